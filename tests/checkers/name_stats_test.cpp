/*
 * Checks which capitalised words count as names, given how often they occur, how often the same
 * word occurs in lower case and a minimum count, and then that the names gathered from whole
 * counts come out sorted.
 */
#include "checkers/name_stats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirefold::checkers {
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
    // For "Will" seen 40 times, two lower-case uses are still accepted and three are not. "Al",
    // "Lady" and "Monday" fail however frequent they are, and the minimum itself is enough: 8 of 8
    // passes, 7 does not.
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
    const CapitalisedCounts capitalised { { "Zoe", 3 }, { "Anna", 3 }, { "Bea", 3 }, { "Oh", 9 } };
    const auto names = names_from_word_counts(capitalised, {}, 2);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string> { "Anna", "Bea", "Zoe" }));
}

}
}
