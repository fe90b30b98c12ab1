/*
 * Builds registries from small hand-written card lists and checks which names each card gets, how
 * those names are indexed and signed, and which of them are found in running text. Alias and
 * narrator lines are read by a separate function that is tested directly first. The later tests go
 * through registry_of_cards, except that one signature check hands finished entries to
 * index_registry_names. Matching rests on two smaller rules, word adjacency and name-like words,
 * which the last test checks alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "continuity/entities/alias_reader.hpp"
#include "continuity/entities/entity_registry.hpp"
#include "pattern/patterns.hpp"

using namespace mirefold::continuity;

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;

Names names_of(const EntityEntry& entry)
{
    Names out;
    for (const auto& n : entry.names)
        out.emplace_back(n.name, n.source);
    return out;
}

// The fifth and last fields stay empty, so a decision built here must take effect through its id,
// title, kind, name and decision alone.
SavedAlias saved(std::string id, std::string title, std::string kind, std::string name, std::string decision)
{
    return {std::move(id), std::move(title), std::move(kind), std::move(name), "", std::move(decision), ""};
}

EntityRegistry registry_of_cards(const std::vector<CardEntry>& cards, const std::vector<CardText>& texts = {},
                                 const std::vector<SavedAlias>& decisions = {})
{
    ScanInput input;
    input.cards = cards;
    return build_entity_registry(input, texts, decisions, true);
}

TEST(AliasReader, AliasAndNarratorLines)
{
    const std::vector<CardEntry> cards = {{"k", "Katherine Vane", "character"}, {"t", "Tom", "character"},
                                          {"a", "Anna", "character"},         {"e", "Edith Crane", "character"},
                                          {"n", "Ned", "character"},          {"m", "Mo", "character"}};
    // One character over the length limit: the 121 x's are dropped from the alias list of "n",
    // while the 120 y's beside them are kept.
    const std::string long_alias(121, 'x');
    const std::vector<CardText> texts = {
        {"k", "Notes\nAliases: Kit, the Captain; Kitty.\nAlso known as: Kat", {}},
        {"t", "AKA: Tom | Anna", {}},
        {"e", "Narrator: not unreliable at all\nNicknames: Edie", {}},
        {"n", "AKA: " + long_alias + ", " + std::string(120, 'y'), {"Unreliable-Narrator"}},
        {"gone", "Aliases: Ghost", {}},
    };
    // Four groups come from five texts, because "gone" belongs to no card. Card "m" has no text
    // and gets no group.
    const AliasReading reading = read_alias_and_narrator_lines(texts, cards, true);
    ASSERT_EQ(reading.alias_groups.size(), 4u);
    // Commas and semicolons both separate aliases and the closing full stop is dropped. "Kat", on
    // the second alias line, is not picked up.
    EXPECT_EQ(reading.alias_groups[0], (AliasGroup{"k", {"Kit", "the Captain", "Kitty"}}));
    EXPECT_EQ(reading.alias_groups[1], (AliasGroup{"t", {"Tom"}})) << "another card's title is never an alias";
    EXPECT_EQ(reading.alias_groups[2], (AliasGroup{"e", {"Edie"}}));
    EXPECT_EQ(reading.alias_groups[3], (AliasGroup{"n", {std::string(120, 'y')}}));
    // There are two ways to become a narrator: "e" has a Narrator line, which counts even though
    // it says "not unreliable", and "n" has the entry "Unreliable-Narrator". Their names are
    // stored in lower case and comprise the title, its first word and the accepted aliases, so
    // "edith" is present but "crane" is not.
    EXPECT_EQ(reading.narrator_card_ids, (std::unordered_set<std::string>{"e", "n"}));
    EXPECT_EQ(reading.narrator_names,
              (std::unordered_set<std::string>{"edith crane", "edith", "edie", "ned", std::string(120, 'y')}));

    EXPECT_TRUE(read_alias_and_narrator_lines(texts, cards, false).alias_groups.empty());
    EXPECT_TRUE(read_alias_and_narrator_lines(texts, cards, false).narrator_names.empty());
}

TEST(EntityRegistry, NamesOfEachCard)
{
    // The entry field indexes registry.entries, not cards. The two differ once a card is left out:
    // in the last case the blank title and the map are skipped, so "Age" is entry 0.
    struct Case {
        std::vector<CardEntry> cards;
        std::size_t entry;
        Names names;
    };
    // A title yields itself, the title without its article, and its first and last words. The
    // exceptions are the point here: "Morrow" is not derived for Ada while other cards use it,
    // "Captain Ada Morrow" gives the surname but not "Ada", and the lower-case "ada morrow" gives
    // no surname.
    const Case cases[] = {
        {{{"s", " The Old Soldier ", "character"}},
         0,
         {{"The Old Soldier", "title"}, {"Old Soldier", "derived"}, {"Old", "derived"}, {"Soldier", "derived"}}},
        {{{"a", "Ada Morrow", "character"}, {"t", "Tom Morrow", "character"}, {"m", "Morrow", "character"}},
         0,
         {{"Ada Morrow", "title"}, {"Ada", "derived"}}},
        {{{"a", "Ada Morrow", "character"}, {"t", "Tom Morrow", "character"}, {"m", "Morrow", "character"}},
         2,
         {{"Morrow", "title"}}},
        {{{"c", "Captain Ada Morrow", "character"}}, 0, {{"Captain Ada Morrow", "title"}, {"Morrow", "derived"}}},
        {{{"c", "ada morrow", "character"}}, 0, {{"ada morrow", "title"}, {"ada", "derived"}}},
        {{{"l", "The Mill", "location"}}, 0, {{"The Mill", "title"}, {"Mill", "derived"}}},
        {{{"x", "  ", "timeline"}, {"y", "Atlas", "map"}, {"z", "Age", "timeline"}}, 0, {{"Age", "title"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cards[c.entry].title);
        const EntityRegistry registry = registry_of_cards(c.cards);
        ASSERT_LT(c.entry, registry.entries.size());
        EXPECT_EQ(names_of(registry.entries[c.entry]), c.names);
    }
    // Trimming applies to the names; the entry's own title keeps the card's spacing.
    EXPECT_EQ(registry_of_cards({{"s", " The Old Soldier ", "character"}}).entries[0].title, " The Old Soldier ");
}

TEST(EntityRegistry, SavedAliasDecisions)
{
    const std::vector<CardEntry> cards = {{"e", "Eleanor Voss", "character"}, {"a", "Anna", "character"}};
    // A decision counts when id, title and kind all fit the card, so "Ellie" (title "Eleanor
    // Vosse") and "Vos" (kind "location") have no effect. Ignoring "Voss" removes a derived name,
    // but ignoring the full title leaves the title in place.
    const EntityRegistry registry = registry_of_cards(cards, {{"a", "AKA: anna", {}}},
                                                      {saved("e", "Eleanor Voss", "character", "Nell", "confirmed"),
                                                       saved("e", "Eleanor Voss", "character", "Voss", "ignored"),
                                                       saved("e", "Eleanor Voss", "character", "Eleanor Voss", "ignored"),
                                                       saved("e", "Eleanor Vosse", "character", "Ellie", "confirmed"),
                                                       saved("e", "Eleanor Voss", "location", "Vos", "confirmed")});
    EXPECT_EQ(names_of(registry.entries[0]),
              (Names{{"Eleanor Voss", "title"}, {"Eleanor", "derived"}, {"Nell", "author"}}));
    EXPECT_EQ(names_of(registry.entries[1]), (Names{{"anna", "author"}})) << "same key: the later name takes its place";
    ASSERT_TRUE(registry.name_index.contains("anna"));
}

TEST(EntityRegistry, IndexAndSignature)
{
    // Signatures from a short Python script: FNV-1a over the UTF-16 units of json.dumps(entries,
    // separators=(',', ':'), ensure_ascii=False).
    const EntityRegistry anna = registry_of_cards({{"c1", "Anna Bell", "character"}});
    // The signed text holds id, title, kind and name-source pairs. The normalised keys are not
    // part of it.
    EXPECT_EQ(registry_signature_json(anna.entries),
              R"([["c1","Anna Bell","character",[["Anna Bell","title"],["Anna","derived"],["Bell","derived"]]]])");
    EXPECT_EQ(anna.signature, "cbd00849");
    EXPECT_EQ(anna.max_name_words, 2u);
    EXPECT_EQ(anna.name_index.size(), 3u);
    EXPECT_EQ(anna.name_index.at("anna bell"), (std::vector<RegistryEntity>{{"c1", "Anna Bell", "character"}}));

    EXPECT_EQ(registry_of_cards({}).signature, "741638a5");
    // The longest name is counted as one word even when there are no names.
    EXPECT_EQ(registry_of_cards({}).max_name_words, 1u);

    // Quotes and a tab need JSON escapes, while "ü" stays unescaped and counts as one UTF-16 unit,
    // so hashing the UTF-8 bytes would give another signature.
    std::vector<EntityEntry> entries = {
        {"c1", "Ada \"Kit\" Morrow\t", "character",
         {{"Ada \"Kit\" Morrow", "title", "ada kit morrow"}, {"Ada", "derived", "ada"}, {"Kit", "author", "kit"}}},
        {"l1", "Zürich", "location", {{"Zürich", "title", "zürich"}}},
    };
    EXPECT_EQ(index_registry_names(entries).signature, "dbca8e40");
}

struct MatchCase {
    const char* text;
    std::vector<std::string> matched;
    bool ambiguous = false;
};

TEST(EntityRegistry, MatchingNamesInText)
{
    const EntityRegistry morrow = registry_of_cards({{"m", "Morrow", "character"}, {"a", "Ada", "character"}});
    // A neighbouring name-like word blocks a match: "Then" does so before "Ada", "Did" and "With"
    // do not. "Mr." likewise blocks "Morrow", which may be someone else. A comma or dash between
    // words ends the adjacency, so both names are found, and a possessive ending stays in the
    // matched text.
    const MatchCase cases[] = {
        {"Mr. Morrow said", {}},
        {"Morrow’s Hall was empty", {"Morrow’s"}},
        {"Did Ada know?", {"Ada"}},
        {"With Ada gone", {"Ada"}},
        {"Then Ada left", {}},
        {"Ada,Morrow and Ada — Morrow", {"Ada", "Morrow", "Ada", "Morrow"}},
        {"Ada-Morrow", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        for (const auto& m : match_registry_names(morrow, c.text))
            got.push_back(m.text);
        EXPECT_EQ(got, c.matched);
    }

    // Once a card is called "Mr Morrow", the same sentence matches it and not "Morrow". The text
    // comes back without the full stop, 9 characters against 10 in the source, so its length
    // cannot be used to find the end of the match.
    const EntityRegistry honorific = registry_of_cards({{"m", "Morrow", "character"}, {"x", "Mr Morrow", "character"}});
    const auto matches = match_registry_names(honorific, "Mr. Morrow said");
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].text, "Mr Morrow");
    EXPECT_EQ(matches[0].start, 0u);
    EXPECT_EQ(matches[0].entities, (std::vector<RegistryEntity>{{"x", "Mr Morrow", "character"}}));
}

TEST(EntityRegistry, LongerWindowsFirstAndAmbiguousNames)
{
    const EntityRegistry registry =
        registry_of_cards({{"a", "Ada Morrow", "character"}, {"b", "Ada Quill", "character"}, {"c", "Bea", "character"}});
    // Results come by window length, not by position: the two-word "Ada Morrow" precedes "Bea",
    // which opens the sentence. Its words are used up and not reported again alone. The earlier
    // "Ada" at offset 8 is derived from two cards, so it is ambiguous and lists both.
    const auto matches = match_registry_names(registry, "Bea met Ada and then Ada Morrow.");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].text, "Ada Morrow");
    EXPECT_FALSE(matches[0].ambiguous);
    EXPECT_EQ(matches[1].text, "Bea");
    EXPECT_EQ(matches[2].text, "Ada");
    EXPECT_TRUE(matches[2].ambiguous);
    EXPECT_EQ(matches[2].entities.size(), 2u);
    EXPECT_EQ(matches[2].start, 8u);
}

TEST(EntityRegistry, AdjacencyAndNameLikeWords)
{
    struct Case {
        const char* text;
        bool adjacent;
    };
    // A full stop is bridged after an honorific or a single initial if a space follows; after
    // "Ada" it ends a sentence. Line breaks and commas separate words too.
    const Case cases[] = {{"Ada Morrow", true}, {"Ada\tMorrow", true}, {"Dr. Morrow", true}, {"A. Morrow", true},
                          {"Dr.Morrow", false}, {"Ada. Morrow", false}, {"Ada\nMorrow", false}, {"Ada, Morrow", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = mirefold::pattern::word_pattern().find_all(c.text);
        // Index 0 compares the first token with the second, so both must exist before the call.
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens_adjacent(c.text, tokens, 0), c.adjacent);
    }
    EXPECT_TRUE(is_name_like_word("Then"));
    EXPECT_TRUE(is_name_like_word("Émile"));
    EXPECT_FALSE(is_name_like_word("With"));
    EXPECT_FALSE(is_name_like_word("ada"));
}

}
