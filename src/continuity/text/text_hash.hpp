#pragma once

// Hashing text over its UTF-16 units, as the stored keys of the continuity checks need.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/utf8.hpp"

namespace mirefold::continuity {

inline constexpr std::uint32_t FNV_OFFSET_BASIS = 0x811C9DC5u;
inline constexpr std::uint32_t FNV_PRIME = 0x01000193u;

// Calls `visit` with every UTF-16 code unit of the text in order (a character above U+FFFF gives its
// two surrogates; malformed bytes count as U+FFFD, as everywhere else in the tree).
template<class Visit>
void for_each_utf16_unit(std::string_view text, Visit visit)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = core::decode_utf8(text, pos);
        if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            visit(static_cast<char16_t>(0xD800 + (v >> 10)));
            visit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            visit(static_cast<char16_t>(cp));
        }
    }
}

// 32-bit FNV-1a over whole UTF-16 code units, continuing from `hash`.
std::uint32_t utf16_fnv1a(std::string_view text, std::uint32_t hash = FNV_OFFSET_BASIS);

// Exactly eight lower-case hexadecimal digits.
std::string hex8(std::uint32_t value);

}
