/*
 * Turns templates with «KEY» tokens into compiled regexes that know the names in the registry.
 * build_name_pattern comes first: it gathers the names, builds the placeholder map around them and
 * stores it in the context. expand_template then fills a template from that map on demand and
 * keeps the result in the same context. The map has to stay unchanged once templates are expanded,
 * because cached patterns are not rebuilt from it.
 */
#include "continuity/facts/templates.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "continuity/entities/name_resolution.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/value_builders.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::continuity {

namespace {

struct CollectedNames {
    std::vector<std::string> names;
    bool truncated = false;
};

CollectedNames collect_names(const EntityRegistry& registry)
{
    CollectedNames out;
    // Holds views into the registry's strings, so the registry must not change while names are
    // gathered.
    std::unordered_set<std::string_view> seen;
    std::vector<std::pair<std::size_t, std::string_view>> names;
    for (const EntityEntry& entry : registry.entries)
        for (const EntityName& name : entry.names) {
            const std::size_t units = core::utf16_length(name.name);
            if (units > MAX_NAME_UNITS || !seen.insert(name.name).second)
                continue;
            names.emplace_back(units, name.name);
        }
    // A regex alternation takes the first branch that fits, so "Anna Maria" has to stand before
    // "Anna". The order also means the cap below drops the shortest names first. Stability keeps
    // registry order among equal lengths, so an unchanged registry yields the same pattern text.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (names.size() > MAX_NAME_ALTERNATION) {
        names.resize(MAX_NAME_ALTERNATION);
        out.truncated = true;
    }
    for (const auto& [units, name] : names)
        out.names.emplace_back(name);
    return out;
}

std::string name_placeholder(const std::vector<std::string>& names)
{
    if (names.empty())
        return std::string(GENERIC_NAME_PATTERN);
    // The lookarounds refuse a letter or digit on either side, so the branch for "Ann" cannot
    // match inside "Annabel". The generic pattern goes last so that known names are tried first.
    std::string out = "(?<![\\p{L}\\p{N}])(?:";
    for (const std::string& name : names)
        out.append(caseless_char_pattern(name)).append("|");
    out.append(GENERIC_NAME_PATTERN).append(")(?![\\p{L}\\p{N}])");
    return out;
}

PlaceholderMap placeholders(const std::string& name)
{
    const std::string& stop = describing_stop_words_text();
    PlaceholderMap map;
    map["SUBJECT"] = "(?:" + name + "|" + std::string(PRONOUN_PATTERN) + ")";
    map["POSSESSOR"] = "(?:" + name + "['’]s|" + std::string(PRONOUN_PATTERN) + ")";
    map["NAME"] = name;
    // A lookahead only, so the punctuation or conjunction that ends the phrase is left unconsumed.
    // OBJ_END adds more prepositions: in "the sword from the wall" it can stop after "sword",
    // where END cannot.
    map["END"] = R"re((?=\s*(?:[,.;!?\n]|$|\b(?:and|but|because|when|while|though|although|in|on|at|during|before|after)\b)))re";
    map["OBJ_END"] =
        R"re((?=\s*(?:[,.;!?\n]|$|\b(?:and|but|because|when|while|though|although|in|on|at|during|before|after|beneath|under|with|upon|around|inside|into|across|from|to|for|by|over|against|behind|through|near|beside|between|beyond|without)\b)))re";
    // Longer forms come first: with the bare number in front, "1066-10-14" could match as just
    // "1066", and with BC before BCE, "44 BCE" could stop at "44 BC".
    map["DATE"] = R"re((?:\d{4}-\d{2}-\d{2}|\d{1,4}(?:\s+(?:BCE|BC|CE|AD))?))re";
    map["SEASON"] =
        R"re((?:the\s+)?(?:(?:early|late)\s+)?(?:spring|summer|autumn|fall|winter|January|February|March|April|May|June|July|August|September|October|November|December)(?:\s+of)?\s+\d{3,4})re";
    map["EYE"] = "(?:blue|brown|green|grey|gray|hazel|black|amber|violet|silver|golden|gold|crimson)";
    map["HAIR"] = "(?:black|brown|chestnut|auburn|red|ginger|blonde|blond|golden|silver|white|grey|gray)";
    map["SPEECH"] = "(?:said|asked|replied|cried|answered|exclaimed|whispered|shouted|continued|added|observed|returned)";
    map["NOT_DESCRIBING"] = "(?:and|or|but|the|a|an|of|with|to|in|on|at|for|by|from|as|" + stop + ")";
    // Takes up to three lower-case words, as few as possible, each followed by space. The
    // lookahead rejects stop words and pronouns, so the run cannot cross into another phrase
    // through "his" or "them".
    map["FEW"] = "(?:(?!(?:(?:" + stop + ")s?|his|her|hers|him|their|them|its|my|your|our|me)\\b)[\\p{Ll}-]+,?\\s+){0,3}?";
    // A hyphenated word may stand without a comma, but a plain one needs it: "broad-shouldered
    // tall, " matches whole, while "tall " alone does not.
    map["LIST"] = R"re((?:\p{Ll}+(?:-\p{Ll}+)+,?\s+|\p{Ll}+,\s+){0,3})re";
    return map;
}

// Ends the process, since a malformed template has no usable expansion to return.
[[noreturn]] void broken_template(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct ColourContext {
    std::string_view ed;
    std::string_view colours;
};

// Words other than these two give empty views, so «ED» then expands to nothing and «C» to an empty
// group.
ColourContext colour_context(std::string_view word)
{
    if (word == "eyes")
        return {"eyed", "blue|grey|gray|green|brown|hazel|black|dark"};
    if (word == "hair")
        return {"haired", "black|dark|brown|chestnut|fair|golden|flaxen|yellow|blonde|blond|red|auburn|ginger"};
    return {};
}

// Works in one pass from left to right and never rescans inserted text, so a token mark inside a
// name stays literal. For the word "eyes", "«WORD» «ED»" becomes "eyes eyed".
std::string expand(const PlaceholderMap& map, std::string_view text, std::string_view word)
{
    static constexpr std::string_view open = "«";
    static constexpr std::string_view close = "»";
    const ColourContext colour = colour_context(word);
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(open, pos)) != std::string_view::npos;) {
        out.append(text.substr(pos, at - pos));
        const std::size_t key_start = at + open.size();
        const std::size_t end = text.find(close, key_start);
        if (end == std::string_view::npos)
            broken_template("closed token");
        const std::string_view key = text.substr(key_start, end - key_start);
        if (key == "ED")
            out.append(colour.ed);
        else if (key == "WORD")
            out.append(word);
        else if (key == "C")
            out.append("(").append(colour.colours).append(")");
        else if (const auto found = map.find(key); found != map.end())
            out.append(found->second);
        else
            broken_template("no entry found for key");
        pos = end + close.size();
    }
    out.append(text.substr(pos));
    return out;
}

}

FactContext build_name_pattern(const EntityRegistry& registry, const ScanInput& input, const Preferences& preferences)
{
    FactContext context(registry, input, preferences);
    CollectedNames names = collect_names(registry);
    context.placeholders = placeholders(name_placeholder(names.names));
    context.truncated = names.truncated;
    return context;
}

pattern::RegexPtr expand_template(FactContext& context, std::string_view template_text, std::string_view word,
                                  std::string_view flags)
{
    // The word belongs in the key because one template text expands differently for "eyes" and
    // "hair".
    auto key = std::make_pair(std::string(template_text), std::string(word));
    if (const auto found = context.template_cache.find(key); found != context.template_cache.end())
        return found->second;
    // Through the process-wide cache: the next scan of an unchanged registry expands the same
    // sources, and compiling the name alternations again would cost a rescan more than its reading.
    pattern::RegexPtr compiled = pattern::cached_js_regex(expand(context.placeholders, template_text, word), flags);
    context.template_cache.emplace(std::move(key), compiled);
    return compiled;
}

}
