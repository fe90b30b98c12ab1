#include "research/lexical_stats.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "research/tool_calls.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

ScopeExcerpt excerpt(const std::string& document, std::size_t number, std::string text)
{
    const std::string id = document + "-" + std::to_string(number);
    ResearchSourceRef location{.position = number, .kind = "block", .id = id, .document_id = document, .board_id = {},
                               .label = document + " · Passage " + std::to_string(number)};
    return {location, std::move(text), id, document};
}

std::string words_with_repeat(const std::vector<std::size_t>& positions, std::size_t length)
{
    std::string text;
    for (std::size_t i = 1; i <= length; ++i)
        text += (std::ranges::find(positions, i) != positions.end() ? "echo" : "w" + std::to_string(i)) + " ";
    return text;
}

std::vector<std::uint64_t> echo_distances(const LexicalStatsResult& result)
{
    std::vector<std::uint64_t> distances;
    for (const Echo& echo : result.echoes)
        distances.push_back(echo.distance);
    return distances;
}

TEST(LexicalStatistics, EchoesPairTheNearestEarlierUseInOneDocument)
{
    const std::string spaced = words_with_repeat({1, 10, 40}, 40);
    const struct {
        const char* name;
        std::vector<ScopeExcerpt> excerpts;
        LexicalOptions options;
        std::vector<std::uint64_t> distances;
    } cases[] = {
        {"adjacent repeat", {excerpt("d", 1, "the the cat")}, {}, {1}},
        {"case kept apart", {excerpt("d", 1, "The the cat")}, {.case_sensitive = true}, {}},
        {"window 25", {excerpt("d", 1, spaced)}, {.echo_window = 25}, {9}},
        {"window 30", {excerpt("d", 1, spaced)}, {.echo_window = 30}, {9, 30}},
        {"across passages of one document", {excerpt("d", 1, "storm"), excerpt("d", 2, "storm")}, {}, {1}},
        {"never across documents", {excerpt("d", 1, "a storm"), excerpt("e", 1, "storm b")}, {}, {}},
    };
    for (const auto& c : cases) {
        const LexicalStatsResult result = lexical_statistics(c.excerpts, c.options);
        EXPECT_EQ(echo_distances(result), c.distances) << c.name;
        EXPECT_EQ(result.echo_count, c.distances.size()) << c.name;
    }
    const LexicalStatsResult two_passages =
        lexical_statistics({excerpt("d", 1, "storm"), excerpt("d", 2, "storm")}, {});
    ASSERT_EQ(two_passages.echoes.size(), 1U);
    EXPECT_EQ(two_passages.echoes[0].earlier.id, "d-1");
    EXPECT_EQ(two_passages.echoes[0].later.id, "d-2");
    EXPECT_EQ(two_passages.echoes[0].word, "storm");
}

TEST(LexicalStatistics, VocabularyFoldsLetterCaseOfEveryScript)
{
    const std::vector<ScopeExcerpt> excerpts{
        excerpt("d", 1, "Lantern lantern LANTERN \u00C9clair \u00E9clair \u00C9CLAIR \u03A3\u039F\u03A6\u039F\u03A3 \u03C3\u03BF\u03C6\u03BF\u03C2")};
    const auto counts = [](const LexicalStatsResult& result) {
        std::vector<std::pair<std::string, std::uint64_t>> out;
        for (const VocabularyEntry& entry : result.vocabulary)
            out.emplace_back(entry.word, entry.count);
        return out;
    };
    const LexicalStatsResult folded = lexical_statistics(excerpts, {});
    EXPECT_EQ(counts(folded), (std::vector<std::pair<std::string, std::uint64_t>>{
                                  {"\u00E9clair", 3}, {"lantern", 3}, {"\u03C3\u03BF\u03C6\u03BF\u03C2", 2}}));
    EXPECT_EQ(folded.distinct_words, 3U);
    const LexicalStatsResult kept = lexical_statistics(excerpts, {.case_sensitive = true});
    EXPECT_EQ(kept.distinct_words, 8U);
}

TEST(LexicalStatistics, TermCountsWholeWordsOnly)
{
    const std::vector<ScopeExcerpt> excerpts{excerpt("d", 1, "Mira met Miranda."), excerpt("d", 2, "Mira's coat."),
                                             excerpt("d", 3, "MIRA, e-Mira and mira.")};
    const LexicalStatsResult result = lexical_statistics(excerpts, {.term = "Mira"});
    EXPECT_EQ(result.term_count, 4U);
    ASSERT_EQ(result.occurrences.size(), 2U);
    EXPECT_EQ(result.occurrences[0], (Occurrence{excerpts[0].location, 1}));
    EXPECT_EQ(result.occurrences[1], (Occurrence{excerpts[2].location, 3}));
    EXPECT_TRUE(std::ranges::any_of(result.vocabulary, [](const VocabularyEntry& e) { return e.word == "mira's"; }));
    EXPECT_EQ(lexical_statistics(excerpts, {.term = "Mira", .case_sensitive = true}).term_count, 2U);

    const LexicalStatsResult none = lexical_statistics(excerpts, {});
    EXPECT_EQ(none.term_count, 0U);
    EXPECT_TRUE(none.occurrences.empty());
    EXPECT_EQ(none.total_words, 10U);
    EXPECT_FALSE(none.vocabulary.empty());
    EXPECT_EQ(whole_word_matches("a.b axb", "a.b", true), (std::vector<ByteRange>{{0, 3}}));
}

TEST(SortVocabulary, CountThenDisplayOrder)
{
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> expected;
    } cases[] = {
        {{"beta", "alpha"}, {"alpha", "beta"}},
        {{"Zeta", "zeta"}, {"zeta", "Zeta"}},
        {{"itema", "item2"}, {"item2", "itema"}},
        {{"éclair", "eclair"}, {"eclair", "éclair"}},
    };
    for (const auto& c : cases) {
        std::vector<VocabularyEntry> entries;
        for (const std::string& word : c.words)
            entries.push_back({{}, word, 2});
        entries.push_back({{}, "zzz", 3});
        sort_vocabulary(entries);
        ASSERT_EQ(entries.size(), 3U);
        EXPECT_EQ(entries[0].word, "zzz");
        EXPECT_EQ(entries[1].word, c.expected[0]);
        EXPECT_EQ(entries[2].word, c.expected[1]);
    }
}

TEST(LexicalStatistics, ListsAreCutWhileCountsStayComplete)
{
    std::string fifty_one;
    for (int i = 0; i < 51; ++i)
        fifty_one += "w" + std::to_string(i) + " ";
    const LexicalStatsResult words = lexical_statistics({excerpt("d", 1, fifty_one)}, {});
    EXPECT_EQ(words.distinct_words, 51U);
    EXPECT_EQ(words.vocabulary.size(), 50U);
    EXPECT_TRUE(words.capped);
    EXPECT_FALSE(lexical_statistics({excerpt("d", 1, "w1 w2")}, {}).capped);

    std::vector<ScopeExcerpt> hundred;
    for (std::size_t i = 1; i <= 100; ++i)
        hundred.push_back(excerpt("d" + std::to_string(i), 1, "quiet"));
    const LexicalStatsResult occurrences = lexical_statistics(hundred, {.term = "quiet"});
    EXPECT_EQ(occurrences.occurrences.size(), 100U);
    EXPECT_TRUE(occurrences.capped);
    hundred.push_back(excerpt("last", 1, "quiet"));
    EXPECT_EQ(lexical_statistics(hundred, {.term = "quiet"}).term_count, 101U);

    std::string repeats;
    for (int i = 0; i < 151; ++i)
        repeats += "again ";
    const LexicalStatsResult echoes = lexical_statistics({excerpt("d", 1, repeats)}, {});
    EXPECT_EQ(echoes.echo_count, 150U);
    EXPECT_EQ(echoes.echoes.size(), 100U);
    EXPECT_TRUE(echoes.capped);
}

TEST(CompareTermCounts, OneComparisonPerTermInOrderWithFiveLocations)
{
    std::vector<ScopeExcerpt> excerpts;
    for (std::size_t i = 1; i <= 7; ++i)
        excerpts.push_back(excerpt("d", i, "quiet and quiet"));
    excerpts.push_back(excerpt("d", 8, "still"));
    const std::vector<TermComparison> comparisons = compare_term_counts({"quiet", "still"}, excerpts, false);
    ASSERT_EQ(comparisons.size(), 2U);
    EXPECT_EQ(comparisons[0].term, "quiet");
    EXPECT_EQ(comparisons[0].count, 14U);
    ASSERT_EQ(comparisons[0].locations.size(), 5U);
    EXPECT_EQ(comparisons[0].locations[4].id, "d-5");
    EXPECT_EQ(comparisons[1].count, 1U);
    EXPECT_EQ(comparisons[1].locations, (std::vector<ResearchSourceRef>{excerpts[7].location}));
}

}
}

namespace mirefold::research {
namespace {

using nlohmann::json;

TEST(LexicalStatsTool, ArgumentsInCheckOrder)
{
    const ResearchSnapshot snapshot = testing::manuscript_snapshot({"Quiet rain."});
    std::vector<std::string> twenty_one(21, "word");
    const struct {
        json arguments;
        std::string_view outcome;
    } cases[] = {
        {{{"term", std::string(200, 'a')}}, "accepted"},
        {{{"term", std::string(199, 'a') + "😀"}}, "Use a word or phrase of at most 200 characters."},
        {{{"term", 5}}, "Use a word or phrase of at most 200 characters."},
        {{{"term", false}}, "accepted"},
        {{{"proximity", 500}}, "accepted"},
        {{{"proximity", 501}}, "Echo window must be between 1 and 500."},
        {{{"proximity", 0}}, "Echo window must be between 1 and 500."},
        // The echo window is read before the scope.
        {{{"proximity", 0}, {"scopeId", 7}}, "Echo window must be between 1 and 500."},
        {{{"scopeId", 7}}, "Choose an available manuscript scope."},
        {{{"scopeId", 7}, {"compareTerms", nullptr}}, "Choose an available manuscript scope."},
        {{{"compareTerms", nullptr}}, "Compare up to 20 individual words."},
        {{{"compareTerms", json::array()}}, "accepted"},
        {{{"compareTerms", std::vector<std::string>(20, "word")}}, "accepted"},
        {{{"compareTerms", twenty_one}}, "Compare up to 20 individual words."},
        {{{"compareTerms", {"two words"}}}, "Compare up to 20 individual words."},
        {{{"compareTerms", {3}}}, "Compare up to 20 individual words."},
    };
    for (const auto& c : cases) {
        const auto result = run_query_lexical_stats(snapshot, c.arguments);
        EXPECT_EQ(result ? std::string("accepted") : result.error(), c.outcome) << c.arguments.dump();
    }
}

TEST(LexicalStatsTool, CountsTheScopeAndNamesIt)
{
    ResearchSnapshot snapshot = testing::manuscript_snapshot({"Quiet, quiet rain.", "Still quiet.", "Rain."});
    snapshot.entities.push_back({{{}, "file", "file", "file", {}, "Manuscript / Chapter"}, "file", "file", "Chapter", {}, {}});
    const auto whole = run_query_lexical_stats(
        snapshot, {{"scopeId", "file"}, {"term", "quiet"}, {"compareTerms", {"still", "rain"}}, {"caseSensitive", false}});
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->term_count, 3U);
    EXPECT_EQ(whole->occurrences.size(), 2U);
    EXPECT_EQ(whole->total_words, 6U);
    EXPECT_EQ(whole->scope_label, "Manuscript / Chapter");
    EXPECT_EQ(whole->echo_window, 25U);
    ASSERT_EQ(whole->comparisons.size(), 2U);
    EXPECT_EQ(whole->comparisons[1].term, "rain");
    EXPECT_EQ(whole->comparisons[1].count, 2U);
    ASSERT_EQ(whole->scope_locations.size(), 1U);
    EXPECT_EQ(whole->scope_locations[0].kind, "file");

    // A passage range stands for itself by its first passage; a scope without an entity by nothing.
    const auto range = run_query_lexical_stats(snapshot, {{"scopeId", "file"}, {"blockFrom", 2}, {"proximity", 3}});
    ASSERT_TRUE(range) << range.error();
    EXPECT_EQ(range->total_words, 3U);
    EXPECT_EQ(range->echo_window, 3U);
    ASSERT_EQ(range->scope_locations.size(), 1U);
    EXPECT_EQ(range->scope_locations[0].id, "b2");
    const auto root = run_query_lexical_stats(snapshot, json::object());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->scope_locations.empty());
    EXPECT_TRUE(root->term.empty());
    EXPECT_EQ(root->term_count, 0U);
}

}
}
