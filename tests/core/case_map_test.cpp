/*
 * Checks case mappings that depend on place or change the length: ß becomes SS, Σ becomes ς at the
 * end of a word and σ elsewhere, and the Kelvin sign lowers to a plain k. An invalid byte becomes
 * U+FFFD.
 */
#include "core/case_map.hpp"

#include <gtest/gtest.h>

using namespace mirefold::core;

TEST(CaseMap, BothMappingsAreTheFullOnes)
{
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    } cases[] = {
        { "\u0130", "i\u0307", "\u0130" },
        { "\u039f\u0394\u039f\u03a3 \u03a3\u039f", "\u03bf\u03b4\u03bf\u03c2 \u03c3\u03bf", "\u039f\u0394\u039f\u03a3 \u03a3\u039f" },
        { "Stra\u00dfe", "stra\u00dfe", "STRASSE" },
        { "\u00e9t\u00e9", "\u00e9t\u00e9", "\u00c9T\u00c9" },
        { "wee\u212as", "weeks", "WEE\u212aS" },
        { "\xff", "\ufffd", "\ufffd" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lower_case_full(c.text), c.lower);
        EXPECT_EQ(upper_case_full(c.text), c.upper);
    }
}
