/*
 * Checks one text order in two forms: locale_compare, which compares two texts, and
 * locale_order_key, whose keys must sort by their bytes in the same way. The comparison is pinned
 * by a fixed list and the shared pairs; the keys are then measured against the comparison.
 */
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
    // Digits are compared one by one, not as numbers: the 1 of 10 sorts before 2.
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


// Both comparisons promise only a sign, not a size, so results are reduced to -1, 0 or 1 before
// they are compared.
int sign(int value) { return (value > 0) - (value < 0); }

// Every pair, both ways, so that a key that merely sorts a list the same way but ties or splits
// texts locale_compare finds equal or unequal is caught too.
TEST(LocaleOrderKey, ByteOrderIsLocaleCompareOrder)
{
    std::vector<std::string> texts { "", " ", " lead", "_x", "-x", "$x", "10", "9", "a", "A", "ab", "aB", "Ab", "apple",
        "Apple", "eclair", "\u00e9clair", "\u00c9clair", "fig", "Chapter 2", "Chapter 10", "\u00e6", "ae", "\u00df", "\u00de",
        "\u00fe", "\u00ff", "z", "\u0130", "\u4e2d\u6587", "\U0001f600", "\u00a0x", "x\u0301" };
    // Some of these repeat texts already in the list, which is harmless: equal texts must give
    // equal keys.
    for (const auto& c : test_cases::COLLATION_CASES) {
        texts.emplace_back(c.lower);
        texts.emplace_back(c.higher);
    }
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            SCOPED_TRACE(a + " vs " + b);
            EXPECT_EQ(sign(locale_order_key(a).compare(locale_order_key(b))), sign(locale_compare(a, b)));
        }
}
}
}
