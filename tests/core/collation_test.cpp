#include "core/collation.hpp"

#include "collation_cases.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirefold::core {
namespace {

TEST(LocaleCompare, OrdersTitlesAsWritersExpect)
{
    std::vector<std::string> ordered { " lead", "_x", "-x", "$x", "10", "9", "apple", "Apple", "eclair", "\u00c9clair",
        "fig" };
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        SCOPED_TRACE(ordered[i] + " < " + ordered[i + 1]);
        EXPECT_LT(locale_compare(ordered[i], ordered[i + 1]), 0);
        EXPECT_GT(locale_compare(ordered[i + 1], ordered[i]), 0);
    }
    EXPECT_LT(locale_compare("Chapter 10", "Chapter 2"), 0);
    EXPECT_LT(locale_compare("a", "ab"), 0);
    EXPECT_EQ(locale_compare("same", "same"), 0);
}

TEST(LocaleCompare, LettersOfTheirOwnStayUnfolded)
{
    for (const auto& c : test_cases::COLLATION_CASES) {
        SCOPED_TRACE(std::string(c.lower) + " < " + std::string(c.higher));
        EXPECT_LT(locale_compare(c.lower, c.higher), 0);
        EXPECT_GT(locale_compare(c.higher, c.lower), 0);
    }
}

}
}
