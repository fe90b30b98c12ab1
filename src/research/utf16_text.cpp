/*
 * Converts between UTF-8 and UTF-16 units, splitting code points above U+FFFF into surrogate pairs
 * and joining them again on the way back.
 */
#include "research/utf16_text.hpp"

#include "core/utf8.hpp"

namespace mirefold::research {

namespace {

bool is_high_surrogate(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool is_low_surrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

}

std::u16string to_utf16_units(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t cp : core::to_utf32(text)) {
        if (cp > 0xFFFF) {
            // U+1F600 less 0x10000 is 0xF600; its top bits, 0x3D, give 0xD83D and its low ten
            // bits, 0x200, give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string from_utf16_units(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // The length check comes before the read of the next unit, so a high surrogate at the end
        // counts as unpaired.
        if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            core::append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            core::append_utf8(out, U'\uFFFD');
        } else {
            core::append_utf8(out, unit);
        }
    }
    return out;
}

}
