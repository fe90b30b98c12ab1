#pragma once

#include <string>
#include <string_view>

namespace mirefold::research {

// The research texts count and cut in UTF-16 units, as the results' offsets do.
std::u16string to_utf16_units(std::string_view text);
// A cut can split a surrogate pair; the half left alone becomes U+FFFD.
std::string from_utf16_units(std::u16string_view units);

// Marks where an excerpt was cut from its text.
inline constexpr std::string_view ELLIPSIS = "…";

}
