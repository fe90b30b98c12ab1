#pragma once

#include <string_view>

namespace mirefold::test_cases {

// Pairs in ascending text order. The letters ß, æ, ð, ø and þ (and Þ, whose lower case is þ) are
// letters of their own and sort after z; the other accented Latin-1 letters fold to their base
// letter. Shared by every place that sorts with the one order.
struct CollationCase {
    std::string_view lower;
    std::string_view higher;
};

inline constexpr CollationCase COLLATION_CASES[] = {
    { "z", "\u00df" },
    { "sb", "\u00dfa" },
    { "z", "\u00e6" },
    { "ae", "\u00e6" },
    { "z", "\u00f0" },
    { "z", "\u00f8" },
    { "z", "\u00fe" },
    { "u", "\u00de" },
    { "\u00fe", "\u00de" },
    { "\u00e9", "f" },
    { "\u00c5b", "ac" },
    { "\u00ff", "z" },
};

}
