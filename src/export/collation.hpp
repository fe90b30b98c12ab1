#pragma once

#include <string_view>

namespace mirefold::exporter {

// The title order of sorted exports: a total order that puts blanks before punctuation, that before
// digits (compared one by one) and letters (lower case first, accents folded). Negative, zero or
// positive like strcmp.
int locale_compare(std::string_view a, std::string_view b);

}
