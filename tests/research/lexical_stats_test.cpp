/*
 * Checks word statistics over passages of text: echoes, vocabulary, term counts and term
 * comparisons. Small texts with results worked out by hand come first, then
 * run_query_lexical_stats with JSON arguments, then comparisons against slower reference code. In
 * that last part hard_texts, and random passages built from it, go through both lexical_statistics
 * and reference_statistics, and the two results must be equal. lexical_words and sort_vocabulary
 * are held in the same way against word_pattern and core::locale_compare. A change to what counts
 * as a word, or to the sort order, therefore has to agree on both sides.
 */
#include "research/lexical_stats.hpp"

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include "core/chars.hpp"
#include "core/collation.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"
#include "research/passage_index.hpp"
#include "research/tool_calls.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

// The id joins document and number, so passage 2 of "d" is "d-2", and the number doubles as the
// position. The document name goes both into the location and into the excerpt itself;
// reference_statistics groups echoes by the excerpt's own copy.
ScopeExcerpt excerpt(const std::string& document, std::size_t number, std::string text)
{
    const std::string id = document + "-" + std::to_string(number);
    ResearchSourceRef location{.position = number, .kind = "block", .id = id, .document_id = document, .board_id = {},
                               .label = document + " · Passage " + std::to_string(number)};
    return {location, std::move(text), id, document};
}

// Positions count from 1 and length is a number of words: ({1, 3}, 4) gives "echo w2 echo w4 ".
// The numbered fillers all differ, so "echo" is the one word that can pair with itself.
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
    // The uses at 1, 10 and 40 lie 9 and 30 words apart. A window of 25 admits the first pair
    // alone and a window of 30 admits both, so the limit is inclusive. The use at 40 pairs with
    // the nearest one at 10, not with the one at 1, which would give 39.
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
        // The count may exceed the list once the list is cut, but these cases have two echoes at
        // most, so here both must agree.
        EXPECT_EQ(result.echo_count, c.distances.size()) << c.name;
    }
    // A distance does not tell which passage holds which use, so this run checks the two ends as
    // well.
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
    // The matches are one in the first passage, none in the second, where the apostrophe makes
    // "Mira's" a different word, and three in the third, where a hyphen is a word boundary: 1 + 0
    // + 3 = 4. With case kept, "Mira" and the end of "e-Mira" remain, hence 2.
    const std::vector<ScopeExcerpt> excerpts{excerpt("d", 1, "Mira met Miranda."), excerpt("d", 2, "Mira's coat."),
                                             excerpt("d", 3, "MIRA, e-Mira and mira.")};
    const LexicalStatsResult result = lexical_statistics(excerpts, {.term = "Mira"});
    EXPECT_EQ(result.term_count, 4U);
    ASSERT_EQ(result.occurrences.size(), 2U);
    // An occurrence stands for a passage together with its number of matches, not for a single
    // match, and a passage without a match gets no entry.
    EXPECT_EQ(result.occurrences[0], (Occurrence{excerpts[0].location, 1}));
    EXPECT_EQ(result.occurrences[1], (Occurrence{excerpts[2].location, 3}));
    EXPECT_TRUE(std::ranges::any_of(result.vocabulary, [](const VocabularyEntry& e) { return e.word == "mira's"; }));
    EXPECT_EQ(lexical_statistics(excerpts, {.term = "Mira", .case_sensitive = true}).term_count, 2U);

    const LexicalStatsResult none = lexical_statistics(excerpts, {});
    EXPECT_EQ(none.term_count, 0U);
    EXPECT_TRUE(none.occurrences.empty());
    // 3 + 2 + 5 words: "Mira's" is one word, while "e-Mira" is two.
    EXPECT_EQ(none.total_words, 10U);
    EXPECT_FALSE(none.vocabulary.empty());
    // The dot in the term is a plain character, not a wildcard, so "axb" does not match. The range
    // is in bytes with an exclusive end.
    EXPECT_EQ(whole_word_matches("a.b axb", "a.b", true), (std::vector<ByteRange>{{0, 3}}));
}

TEST(SortVocabulary, CountThenDisplayOrder)
{
    // Every pair enters in the opposite of its expected order, so a sort that looked at counts
    // alone and kept ties as they came would fail. The expected order puts lower case before
    // upper, digits before letters and plain letters before accented ones.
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
        // It enters last and sorts last by spelling, so only its higher count can bring it to the
        // front.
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
    // One word more than the vocabulary list holds: the list stops at 50, while distinct_words
    // still reports 51.
    const LexicalStatsResult words = lexical_statistics({excerpt("d", 1, fifty_one)}, {});
    EXPECT_EQ(words.distinct_words, 51U);
    EXPECT_EQ(words.vocabulary.size(), 50U);
    EXPECT_TRUE(words.capped);
    EXPECT_FALSE(lexical_statistics({excerpt("d", 1, "w1 w2")}, {}).capped);

    std::vector<ScopeExcerpt> hundred;
    // Each passage gets its own document, so the repeated word makes no echoes and the vocabulary
    // has one entry. The capped flag below can then come from the occurrence list alone, and a
    // list of exactly 100 already sets it.
    for (std::size_t i = 1; i <= 100; ++i)
        hundred.push_back(excerpt("d" + std::to_string(i), 1, "quiet"));
    const LexicalStatsResult occurrences = lexical_statistics(hundred, {.term = "quiet"});
    EXPECT_EQ(occurrences.occurrences.size(), 100U);
    EXPECT_TRUE(occurrences.capped);
    hundred.push_back(excerpt("last", 1, "quiet"));
    EXPECT_EQ(lexical_statistics(hundred, {.term = "quiet"}).term_count, 101U);

    // 151 uses in a row make 150 neighbouring pairs, of which 100 are listed. The single
    // vocabulary word and the empty term keep the other two lists from setting the flag.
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
    // Two uses in each of seven passages give 14. Locations are listed once per passage and stop
    // at five, so the fifth is d-5 although the count runs on to the end.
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
    // Values at a limit are paired with values just past it, and cases with two bad arguments fix
    // which message wins. The emoji case has 200 code points and is still refused, so an emoji
    // weighs more than one in the length. A term of false passes where 5 does not, and
    // compareTerms may be an empty array but not null.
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
    // Word counts per passage are 3, 2 and 1. "quiet" occurs twice in the first and once in the
    // second, giving 3 uses in 2 passages, and "rain" occurs in the first and third.
    ResearchSnapshot snapshot = testing::manuscript_snapshot({"Quiet, quiet rain.", "Still quiet.", "Rain."});
    // The nested braces fill the entity's location, whose kind "file" is what scope_locations
    // reports further down.
    snapshot.entities.push_back({{{}, "file", "file", "file", {}, "Manuscript / Chapter"}, "file", "file", "Chapter", {}, {}});
    const auto whole = run_query_lexical_stats(
        snapshot, {{"scopeId", "file"}, {"term", "quiet"}, {"compareTerms", {"still", "rain"}}, {"caseSensitive", false}});
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->term_count, 3U);
    EXPECT_EQ(whole->occurrences.size(), 2U);
    EXPECT_EQ(whole->total_words, 6U);
    EXPECT_EQ(whole->scope_label, "Manuscript / Chapter");
    // No proximity was passed, so this is the default window.
    EXPECT_EQ(whole->echo_window, 25U);
    ASSERT_EQ(whole->comparisons.size(), 2U);
    EXPECT_EQ(whole->comparisons[1].term, "rain");
    EXPECT_EQ(whole->comparisons[1].count, 2U);
    ASSERT_EQ(whole->scope_locations.size(), 1U);
    EXPECT_EQ(whole->scope_locations[0].kind, "file");

    // A passage range stands for itself by its first passage; a scope without an entity by nothing.
    const auto range = run_query_lexical_stats(snapshot, {{"scopeId", "file"}, {"blockFrom", 2}, {"proximity", 3}});
    ASSERT_TRUE(range) << range.error();
    // Passages 2 and 3 remain, with 2 + 1 words: blockFrom counts from 1 and includes the passage
    // it names.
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

namespace mirefold::research {
namespace {

// Text that trips a word scanner: apostrophes straight and curly, hyphens, digits of several scripts,
// accents precomposed and combining, marks with nothing to follow, CJK, emoji with joiners and
// modifiers, curly quotes, case that lowers to more characters, letters of Unicode 15, which the
// regular-expression engine does not know, and words that sort alike but for case or accent.
const std::vector<std::string>& hard_texts()
{
    static const std::vector<std::string> texts{
        "Don't can't rock'n'roll o'clock 'tis \u2019tis 'quoted' rock\u2019n\u2019roll dogs' ends\u2019 a''b it\u2019\u2019s x'",
        "well-known e-mail --dash \u2014 em\u2014dash x-ray 3-4 -lead trail- a_b snake_case",
        "1984 3.14 2nd 10,000 \u00BD \u00B2 \u216B \u0663\u0664 \u0967\u0968 \u00AA\u00BA 42\u2019s 7'\u00E9",
        "\u00C9clair \u00E9clair \u00C9CLAIR caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m stra\u00DFe STRASSE \u0130stanbul \u1E9E",
        "cafe\u0301 e\u0301clair \u0301lead a\u0308\u0308b x'\u0301y \u0915\u094D\u0937 \u0928\u092E\u0938\u094D\u0924\u0947",
        "\u6F22\u5B57\u304B\u306A\u30AB\u30BF\u30AB\u30CA \uD55C\uAD6D\uC5B4 \u4E2D\u6587\uFF0C\u6807\u70B9\u3002 \u0E20\u0E32\u0E29\u0E32",
        "\U0001F44D\U0001F3FD family\U0001F468\u200D\U0001F469\u200D\U0001F467 flag\U0001F1EB\U0001F1F7 word\U0001F600word \u2764\uFE0F",
        "\u201CQuoted,\u201D she said. \u2018Single\u2019 \u2018tis \u201Ehalb\u201C \u00ABguillemets\u00BB",
        "Zeta zeta ZETA alpha Alpha item2 itema eclair \u00E9clair \u00C9clair \u00DF ss \u00E6 ae \u00F8 o \u00FE th",
        "\u03A3\u039F\u03A6\u039F\u03A3 \u03C3\u03BF\u03C6\u03BF\u03C2 \u041C\u043E\u0441\u043A\u0432\u0430 \u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627",
        "kawi a\U00011F04b \U00011F04 cjk\U00031350 \U0001E030x nag\U0001E4D0 \u212Aelvin kelvin",
        "tab\there\nnew\u00A0line\u2028sep\u200Bzero\u200Dwidth\u3000ideographic",
    };
    return texts;
}

// A seeded text of `words` words from the hard texts' words and plain syllables, with separators
// that join, split or stand apart, cut into passages of documents that come back after others.
std::vector<ScopeExcerpt> generated_excerpts(std::size_t words)
{
    // Pieces are cut at the plain space only, and a run of spaces yields no empty piece. The last
    // hard text has no plain space, so it enters the pool whole, with its tabs and odd separators
    // inside. The loop runs one step past the end to close the final piece.
    std::vector<std::string> pool;
    for (const std::string& text : hard_texts()) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == ' ') {
                if (i > start)
                    pool.push_back(text.substr(start, i - start));
                start = i + 1;
            }
    }
    for (const char* syllable : {"the", "The", "lan", "tern", "ka", "mi", "ra", "storm", "Storm", "a", "I"})
        pool.emplace_back(syllable);
    // The plain space is listed three times, so it is drawn in 3 of 12 cases on average. An
    // apostrophe between two pieces can fuse them into one word, so the number of words found
    // differs from the number of pieces drawn.
    const char* separators[] = {" ", " ", " ", ", ", ". ", "-", "'", "\u2019", "\u2014", "\n", " \u201C", "\u201D "};
    // The standard fixes the output of mt19937 for a given seed, and the plain modulo below avoids
    // the distributions, whose results may differ between libraries. The same texts therefore come
    // up on every platform.
    std::mt19937 random(20261217);
    std::vector<ScopeExcerpt> excerpts;
    std::string text;
    for (std::size_t i = 1; i <= words; ++i) {
        text += pool[random() % pool.size()];
        text += separators[random() % std::size(separators)];
        // The second condition closes the last, shorter passage: 20,000 pieces make 206 passages
        // of 97 and one of 18.
        if (i % 97 == 0 || i == words) {
            // In each group of five passages, three go to a document of their own and two to
            // d1000: passages 0 to 2 are d0, 3 and 4 are d1000, 5 to 7 are d1, 8 and 9 are d1000
            // again. Pairs in d1000 thus reach across the words of other documents.
            const std::string document = "d" + std::to_string(excerpts.size() % 5 < 3 ? excerpts.size() / 5 : 1000);
            excerpts.push_back(excerpt(document, excerpts.size() + 1, std::move(text)));
            // A moved-from string holds an unspecified value, so it must be emptied before the
            // next passage is built.
            text.clear();
        }
    }
    return excerpts;
}

// The counting pass as first written, on the word pattern of the regular-expression engine and
// locale_compare: what the faster pass must give byte for byte.
LexicalStatsResult reference_statistics(const std::vector<ScopeExcerpt>& excerpts, const LexicalOptions& options)
{
    LexicalStatsResult result;
    result.term = options.term;
    result.echo_window = options.echo_window;
    // Maps a word to its index in result.vocabulary. An index stays valid as the vector grows,
    // which a pointer or reference to an entry would not.
    std::unordered_map<std::string, std::size_t> vocabulary_at;
    // For a document and a vocabulary index: the position of the latest use and a pointer to its
    // location. The pointers lead into the caller's excerpts, which do not change during the pass.
    // An ordered map is used because std::pair has no standard hash.
    std::map<std::pair<std::string, std::size_t>, std::pair<std::uint64_t, const ResearchSourceRef*>> last_use;
    for (const ScopeExcerpt& excerpt : excerpts) {
        if (!options.term.empty()) {
            const std::size_t n = whole_word_matches(excerpt.text, options.term, options.case_sensitive).size();
            // The total grows for every passage, while the list below stops at its maximum.
            result.term_count += n;
            if (n > 0 && result.occurrences.size() < MAX_OCCURRENCES)
                result.occurrences.push_back({excerpt.location, n});
        }
        for (const pattern::Span& m : word_pattern().find_all(excerpt.text)) {
            std::string word = excerpt.text.substr(m.start, m.end - m.start);
            // Folding comes before the lookup, so that "The" and "the" share one entry. The entry
            // and the echoes then show the folded form.
            if (!options.case_sensitive)
                word = core::is_ascii(word) ? core::ascii_lower(word) : pattern::unicode_lower(word);
            // try_emplace leaves an existing index alone, so an entry keeps the location of its
            // first use.
            const auto [at, added] = vocabulary_at.try_emplace(word, result.vocabulary.size());
            if (added)
                result.vocabulary.push_back({excerpt.location, word, 0});
            ++result.vocabulary[at->second].count;
            const auto key = std::pair{excerpt.document_id, at->second};
            if (const auto found = last_use.find(key); found != last_use.end()) {
                // total_words is the position of the current word counted from 0 over all
                // excerpts, so words of other documents in between add to the distance. In "the
                // the" the positions are 0 and 1, distance 1.
                const std::uint64_t distance = result.total_words - found->second.first;
                if (distance <= options.echo_window) {
                    ++result.echo_count;
                    if (result.echoes.size() < MAX_ECHOES)
                        result.echoes.push_back({*found->second.second, excerpt.location, word, distance});
                }
            }
            // Must follow the lookup above, or a word would pair with itself at distance 0. It
            // runs even when no echo was in reach, so that the next use measures from the nearest
            // one.
            last_use[key] = {result.total_words, &excerpt.location};
            ++result.total_words;
        }
    }
    result.comparisons = compare_term_counts(options.compare_terms, excerpts, options.case_sensitive);
    // Taken before the list is cut, so that it counts every distinct word. The sort below must
    // also wait until the pass is over, since last_use and vocabulary_at refer to entries by
    // index.
    result.distinct_words = result.vocabulary.size();
    std::ranges::stable_sort(result.vocabulary, [](const VocabularyEntry& a, const VocabularyEntry& b) {
        return a.count != b.count ? a.count > b.count : core::locale_compare(a.word, b.word) < 0;
    });
    if (result.vocabulary.size() > MAX_VOCABULARY_ENTRIES)
        result.vocabulary.resize(MAX_VOCABULARY_ENTRIES);
    // Occurrences carry no count of passages beyond the list, so a full list counts as cut. Echoes
    // and vocabulary have complete counts, and exactly 50 distinct words do not set the flag.
    result.capped = result.occurrences.size() == MAX_OCCURRENCES || result.echo_count > result.echoes.size() ||
                    result.distinct_words > MAX_VOCABULARY_ENTRIES;
    return result;
}

TEST(LexicalWords, SameWordsAsTheWordPattern)
{
    std::vector<std::string> texts = hard_texts();
    // The engine refuses malformed UTF-8 anywhere in the text: a stray byte, a cut sequence, an
    // overlong form, a surrogate, a code point past U+10FFFF.
    for (const char* malformed : {"\xFF", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        texts.push_back(std::string("valid words around ") + malformed + " one bad sequence");
    // The length is passed because the constructor from a C string would stop at the NUL: 3 + 1 +
    // 6 = 10 bytes.
    texts.push_back(std::string("nul\0inside", 10));
    texts.push_back("");
    for (const std::string& text : texts)
        EXPECT_EQ(lexical_words(text), word_pattern().find_all(text)) << text;
    // Every assigned character as a word's start, inside a word and after a joining apostrophe. What
    // ICU has unassigned or private is so for the engine too (assignments are never taken back), so
    // of those a sample.
    std::string every;
    // Compares one batch and empties it for the next. The number in the message is an upper bound
    // for the character at fault, not the character itself.
    const auto check = [&](char32_t below) {
        EXPECT_EQ(lexical_words(every), word_pattern().find_all(every)) << "below U+" << std::hex
                                                                        << static_cast<std::uint32_t>(below);
        every.clear();
    };
    for (char32_t c = 0; c < 0x110000; ++c) {
        const auto type = u_charType(static_cast<UChar32>(c));
        // Surrogates have no valid UTF-8 form, and a single one would make the engine refuse the
        // whole batch and hide the other characters in it.
        if ((c >= 0xD800 && c <= 0xDFFF) || ((type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR) && c % 61 != 0))
            continue;
        every += 'a';
        core::append_utf8(every, c);
        every += '\'';
        core::append_utf8(every, c);
        every += ' ';
        if (every.size() > 200'000)
            check(c);
    }
    // The last batch rarely ends exactly at the size limit, so what remains is compared here.
    check(0x110000);
}

// The excerpts with the i-th one moved to document "doc" + document_of(i).
template<class DocumentOf>
std::vector<ScopeExcerpt> with_documents(std::vector<ScopeExcerpt> excerpts, DocumentOf document_of)
{
    // Only the excerpt's own document_id changes; its location keeps the old one. That is enough
    // to regroup the echoes and leaves the reported locations alone.
    for (std::size_t i = 0; i < excerpts.size(); ++i)
        excerpts[i].document_id = "doc" + std::to_string(document_of(i));
    return excerpts;
}

TEST(LexicalStatistics, SameResultAsTheRegexPass)
{
    std::vector<ScopeExcerpt> hard;
    // Each text is doubled within its passage, so that its words repeat and give echoes to
    // compare.
    for (const std::string& text : hard_texts())
        hard.push_back(excerpt("hard", hard.size() + 1, text + " " + text));
    // With i % 3 the twelve passages go to documents 0, 1, 2, 0 and so on, so each document is
    // interrupted by the others; with i / 3 they come in runs of three. The window of 500 lets
    // pairs reach across those gaps.
    const struct {
        const char* name;
        std::vector<ScopeExcerpt> excerpts;
        LexicalOptions options;
    } cases[] = {
        {"hard cases", hard, {.term = "rock'n'roll", .compare_terms = {"zeta", "\u00E9clair"}}},
        {"hard cases, case kept", hard, {.term = "Zeta", .case_sensitive = true, .compare_terms = {"ZETA"}}},
        {"generated", generated_excerpts(20'000), {.term = "storm", .compare_terms = {"the", "kelvin"}}},
        {"generated, wide window", generated_excerpts(5'000), {.echo_window = 500, .case_sensitive = true}},
        {"documents in turn", with_documents(hard, [](std::size_t i) { return i % 3; }), {.echo_window = 500}},
        {"documents one after another", with_documents(hard, [](std::size_t i) { return i / 3; }), {.echo_window = 500}},
    };
    // The whole results are compared, so list order, locations, totals and the capped flag must
    // match too, not just the counts.
    for (const auto& c : cases)
        EXPECT_EQ(lexical_statistics(c.excerpts, c.options), reference_statistics(c.excerpts, c.options)) << c.name;
}

TEST(SortVocabulary, SameOrderAsLocaleCompare)
{
    // Besides words, this holds strings the word scanner would not yield: empty, blank, with inner
    // spaces, and two with malformed UTF-8 at the end. The sort has to place them as the
    // comparison does.
    std::vector<std::string> words{"", " ", "a", "A", "ab", "aB", "a b", "ab ", "a-b", "a'b", "a\u0301", "\u00E1", "\u00C1",
                                   "a1", "a10", "a9", "\u212A", "K", "k", "\u00DF", "ss", "\u0130", "i\u0307", "\u00FF",
                                   "\u0178", "x\xFF", "x\xC3"};
    for (const std::string& text : hard_texts())
        for (const pattern::Span& m : word_pattern().find_all(text))
            words.push_back(text.substr(m.start, m.end - m.start));
    // Steps through the code points by 1 below U+0800, by 7 below U+3000 and by 389 above, which
    // keeps the list small enough to sort while touching many scripts. The step is also taken
    // after a skipped surrogate.
    for (char32_t c = 1; c < 0x110000; c += c < 0x800 ? 1 : c < 0x3000 ? 7 : 389) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string word;
        core::append_utf8(word, c);
        words.push_back(word);
        // The first push stored a copy of the single character. Now the word holds it twice, so
        // for "b" the list gains "b" and "xbb".
        core::append_utf8(word, c);
        words.push_back("x" + word);
    }
    std::vector<VocabularyEntry> entries;
    std::mt19937 random(17);
    // With just three counts for so many words, nearly every position is decided by the comparison
    // of words.
    for (const std::string& word : words)
        entries.push_back({{}, word, 1 + random() % 3});
    std::vector<VocabularyEntry> expected = entries;
    // The sort is stable, so different spellings that compare as equal stay in the order they were
    // entered, and sort_vocabulary has to keep that order as well.
    std::ranges::stable_sort(expected, [](const VocabularyEntry& a, const VocabularyEntry& b) {
        return a.count != b.count ? a.count > b.count : core::locale_compare(a.word, b.word) < 0;
    });
    sort_vocabulary(entries);
    ASSERT_EQ(entries.size(), expected.size());
    // Stops at the first difference, since one misplaced word shifts those after it.
    for (std::size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(entries[i].word, expected[i].word) << "at " << i;
}

}
}
