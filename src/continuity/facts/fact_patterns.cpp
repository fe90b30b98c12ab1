/*
 * Gives the pattern list of the header its bodies: one expansion defines the accessors, another
 * builds the table that lists them. Each accessor compiles its pattern at its first call and hands
 * out the same object afterwards. Patterns, table and word lists are allocated once and never
 * freed, so references to them stay good even while other statics are destroyed at exit.
 */
#include "continuity/facts/fact_patterns.hpp"
#include "pattern/patterns.hpp"

#include <utility>

namespace mirefold::continuity {

// Allows up to two describing words between the determiner and the kin word, each with an optional
// comma. "her tall, quiet sister" matches; "her letter to mother" does not, because the lookahead
// refuses "to" as a describing word.
std::string possessive_kin_phrase_source()
{
    return std::string(R"re(\b(?:his|her|their|my|your|our|the)\s+(?:(?!(?:a|an|the|like|as|of|to|in|on|at|with|for|by|from|and|or|but)\b)[\p{Ll}-]+,?\s+){0,2}(?:)re") +
           std::string(FACT_KIN_LIST) + R"re()s?\b)re";
}

std::string kin_word_source()
{
    return "\\b(?:" + std::string(FACT_KIN_LIST) + ")s?\\b";
}

std::string generic_name_group_source()
{
    return "(" + std::string(GENERIC_NAME_PATTERN) + ")";
}

// The source expression stands inside the static's initialiser, so a source built by a function is
// put together only at the first call. The language makes that initialisation happen once even
// when threads race for it.
#define MIREFOLD_DEFINE_FACT_PATTERN(name, flags, source)                                                \
    const Regex& name()                                                                                  \
    {                                                                                                    \
        static const RegexPtr& compiled = *new const RegexPtr(pattern::compile_js_regex(source, flags)); \
        return *compiled;                                                                                \
    }
MIREFOLD_FACT_PATTERNS(MIREFOLD_DEFINE_FACT_PATTERN)
#undef MIREFOLD_DEFINE_FACT_PATTERN

const std::vector<FactPatternEntry>& fact_pattern_table()
{
#define MIREFOLD_FACT_PATTERN_ENTRY(name, flags, source) FactPatternEntry{#name, flags, source, &name},
    // Filling the table builds the source texts again but only takes the accessors' addresses, so
    // it compiles no pattern.
    static const std::vector<FactPatternEntry>& table = *new const std::vector<FactPatternEntry>{MIREFOLD_FACT_PATTERNS(MIREFOLD_FACT_PATTERN_ENTRY)};
#undef MIREFOLD_FACT_PATTERN_ENTRY
    return table;
}

const Regex* attribute_cue_pattern(std::string_view key)
{
    // Holds accessors instead of patterns, so a lookup compiles just the cue it finds. Cues match
    // inside words too: "person" satisfies "offspring" through "son", so a hit alone proves no
    // statement.
    static const std::pair<std::string_view, const Regex& (*)()> cues[] = {
        {"parent", &parent_cue_pattern},
        {"born", &born_cue_pattern},
        {"partner", &partner_cue_pattern},
        {"member", &member_cue_pattern},
        {"hair", &hair_cue_pattern},
        {"eyes", &eyes_cue_pattern},
        {"reside", &reside_cue_pattern},
        {"lifeEvent", &life_event_cue_pattern},
        {"age", &age_cue_pattern},
        {"happened", &happened_cue_pattern},
        {"happenedOrBegan", &happened_or_began_cue_pattern},
        {"offspring", &offspring_cue_pattern},
        {"revive", &revive_cue_pattern},
        {"knowledge", &knowledge_cue_pattern},
        {"alive", &alive_cue_pattern},
        {"possess", &possess_cue_pattern},
        {"order", &order_cue_pattern},
        {"action", &action_cue_pattern},
    };
    for (const auto& [name, accessor] : cues)
        if (name == key)
            return &accessor();
    return nullptr;
}

const std::string& describing_stop_words_text()
{
    // This is a bare alternation, so a pattern that inserts it needs a group around it.
    static const std::string& text = *new const std::string("had|has|have|was|were|is|are|that|who|which|not|no|" + std::string(FACT_KIN_LIST));
    return text;
}

const std::unordered_set<std::string>& passage_stop_words()
{
    // The words are in lower case and the lookup is exact, so a word must be lowered before it is
    // tested.
    static const std::unordered_set<std::string>& words = *new const std::unordered_set<std::string>(pattern::split_words("a an the he she her his him it they their in on at during before after then later year chapter scene "
            "people i we you your father mother dad mum mom born now back years months weeks"));
    return words;
}

}
