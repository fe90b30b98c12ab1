/*
 * Reads version text into three numbers, each through the same strict number parser, so that
 * versions compare by value and not as text: 0.4.10 is newer than 0.4.9.
 */
#include "update/release_version.hpp"

#include "core/chars.hpp"

#include <array>
#include <limits>

namespace mirefold::update {

std::expected<std::uint64_t, VersionNumberError> parse_version_number(std::string_view text)
{
    if (text.empty())
        return std::unexpected(VersionNumberError::EmptyText);
    if (text.front() == '+')
        text.remove_prefix(1);
    // A lone plus is reported as a bad character, not as empty text.
    if (text.empty())
        return std::unexpected(VersionNumberError::BadCharacter);
    std::uint64_t value = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    for (char c : text) {
        if (!core::is_ascii_digit(c))
            return std::unexpected(VersionNumberError::BadCharacter);
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying so the result cannot wrap: at 1844674407370955161 a next digit
        // of 5 gives the largest value, and 6 is refused.
        if (value > (max - digit) / 10)
            return std::unexpected(VersionNumberError::OutOfRange);
        value = value * 10 + digit;
    }
    return value;
}

std::optional<ReleaseVersion> parse_release_version(std::string_view text)
{
    text = core::trim_unicode_white(text);
    while (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    std::array<std::uint64_t, 3> parts {};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t dot = text.find('.');
        const bool last = i + 1 == parts.size();
        if (last != (dot == std::string_view::npos))
            return std::nullopt;
        auto number = parse_version_number(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        parts[i] = *number;
        text.remove_prefix(last ? text.size() : dot + 1);
    }
    return ReleaseVersion { parts[0], parts[1], parts[2] };
}

}
