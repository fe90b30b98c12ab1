#pragma once

// The running version, and release versions read and compared.

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace mirefold::update {

// The running version: it ends the user agent and is what the update check compares with.
inline constexpr std::string_view APP_VERSION = "0.4.1";

enum class VersionNumberError : std::uint8_t { EmptyText, BadCharacter, OutOfRange };

// One unsigned 64-bit decimal number: an optional single leading "+", then ASCII digits only.
[[nodiscard]] std::expected<std::uint64_t, VersionNumberError> parse_version_number(std::string_view text);

struct ReleaseVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    friend auto operator<=>(const ReleaseVersion&, const ReleaseVersion&) = default;
};

// "major.minor.patch" after trimming white space at both ends and dropping every leading lowercase
// "v"; no pre-release or build part.
[[nodiscard]] std::optional<ReleaseVersion> parse_release_version(std::string_view text);

}
