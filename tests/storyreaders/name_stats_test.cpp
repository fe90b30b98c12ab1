/*
 * Tests the choice of person names from word counts, and the helpers that gather word lists, name
 * records, split pieces and regex matches into containers. is_name_candidate judges a single word,
 * and names_from_word_counts returns the accepted words of a whole table in order. Several helpers
 * return string views, so the tests also check whose text those views point into.
 */
#include "storyreaders/name_stats.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace mirefold::storyreaders {
namespace {

TEST(NameCandidates, CountsListsLengthAndLowerCaseUse)
{
    struct Case {
        std::string_view word;
        std::size_t count;
        LowerCaseCounts lower;
        std::size_t minimum;
        bool name;
    };
    // The minimum is inclusive: with 8, seven uses fail and eight pass. Lower-case use counts
    // against a word if it is the same word, so "cat" does not hurt Anna. For 40 uses of "Will",
    // two of "will" are tolerated and three are not. A high count does not rescue "Al", "Lady" or
    // "Monday".
    const Case cases[] = {
        { "Anna", 1, {}, 2, false },
        { "Anna", 3, { { "cat", 4 } }, 2, true },
        { "Will", 40, { { "will", 2 } }, 2, true },
        { "Will", 40, { { "will", 3 } }, 2, false },
        { "Al", 50, {}, 2, false },
        { "Lady", 50, {}, 2, false },
        { "Monday", 50, {}, 2, false },
        { "Prince", 50, {}, 2, true },
        { "Anna", 7, {}, 8, false },
        { "Anna", 8, {}, 8, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " x" + std::to_string(c.count));
        EXPECT_EQ(is_name_candidate(c.word, c.count, c.lower, c.minimum), c.name);
    }
}

TEST(NameCandidates, NamesComeOutInByteOrder)
{
    // "Oh" has the highest count and is still left out, so frequency alone does not make a name.
    const CapitalisedCounts capitalised { { "Zoe", 3 }, { "Anna", 3 }, { "Bea", 3 }, { "Oh", 9 } };
    const auto names = names_from_word_counts(capitalised, {}, 2);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string> { "Anna", "Bea", "Zoe" }));
}


TEST(NameListHelpers, WordListsFlattenInTableOrderThenListOrder)
{
    const std::vector<std::vector<std::string_view>> lists { { "ran", "went" }, {}, { "said", "ran" } };
    const auto words = flatten_word_lists(lists);
    EXPECT_EQ(words, (std::vector<std::string_view> { "ran", "went", "said", "ran" }));
    // Each word views the table's own text.
    EXPECT_EQ(words[2].data(), lists[2][0].data());
}

TEST(NameListHelpers, NameStatsAreCollectedUntilTheIteratorEnds)
{
    std::deque<NameStat> source { { "Anna", Gender::female }, { "Tom", Gender::male }, { "Sam", Gender::unknown } };
    // The lambda holds source by reference and removes what it returns. The first collection
    // therefore drains the queue, and the second one gets nullopt at once and must be empty. A
    // record of unknown gender does not end the collection.
    const auto next = [&]() -> std::optional<NameStat> {
        if (source.empty())
            return std::nullopt;
        NameStat record = source.front();
        source.pop_front();
        return record;
    };
    EXPECT_EQ(collect_name_stats(next),
        (std::vector<NameStat> { { "Anna", Gender::female }, { "Tom", Gender::male }, { "Sam", Gender::unknown } }));
    EXPECT_TRUE(collect_name_stats(next).empty());
}

TEST(NameListHelpers, SplitPiecesKeepEmptyOnes)
{
    struct Case {
        std::string_view text;
        std::vector<std::string_view> pieces;
    };
    // The number of pieces is the number of separators plus one, so empty text gives one empty
    // piece and a lone space gives two.
    const Case cases[] = {
        { "a  b", { "a", "", "b" } },
        { "", { "" } },
        { " ", { "", "" } },
        { "North Wales", { "North", "Wales" } },
        { "Bath ", { "Bath", "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(collect_split_pieces(c.text, ' '), c.pieces);
    }
}

TEST(NameListHelpers, MatchSpansAndKnownWordValues)
{
    const auto word = pattern::compile_reader_regex(R"(\b[A-Z][a-z]+\b)");
    // Must stop the test on failure, since the result is dereferenced twice below.
    ASSERT_TRUE(word);
    const PeopleIndex people { { "Anna", Gender::female }, { "Tom", Gender::male } };
    struct Case {
        std::string_view text;
        std::vector<Span> spans;
        std::vector<std::string_view> names;
    };
    // Spans are byte offsets with an exclusive end: Bea in the second text is 9 to 12. Bea has a
    // span but no value, as she is not in the index, and the repeated Anna is kept twice.
    const Case cases[] = {
        { "no capitals here", {}, {} },
        { "Anna met Bea. Anna left with Tom.", { { 0, 4 }, { 9, 12 }, { 14, 18 }, { 29, 32 } }, { "Anna", "Anna", "Tom" } },
        // Only a whole match is looked up: "Annabel" is not Anna.
        { "Annabel and Tomas", { { 0, 7 }, { 12, 17 } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(collect_match_spans(**word, c.text), c.spans);
        const auto names = collect_known_word_values(**word, c.text, people);
        EXPECT_EQ(names, c.names);
        for (std::string_view name : names)
            EXPECT_EQ(name.data(), people.find(name)->first.data()) << "the index's own text";
    }
}

}
}
