/*
 * Folds UTF-16 units into the hash passed in, so whole-character pieces hashed in turn match their
 * joined text.
 */
#include "continuity/text/text_hash.hpp"

#include <fmt/format.h>

namespace mirefold::continuity {

std::uint32_t utf16_fnv1a(std::string_view text, std::uint32_t hash)
{
    for_each_utf16_unit(text, [&](char16_t unit) { hash = (hash ^ unit) * FNV_PRIME; });
    return hash;
}

std::string hex8(std::uint32_t value)
{
    return fmt::format("{:08x}", value);
}

}
