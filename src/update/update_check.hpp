#pragma once

// The update check: fetching the release manifest and telling whether a newer release is available for this
// system.

#include "update/http_agent.hpp"

#include <string>
#include <variant>

namespace mirefold::update {

// The address the release manifest is fetched from, a setting of the build.
std::string update_manifest_url();

// The one platform entry a Linux build looks up: it never falls back to another system's
// download, which it would fetch only to refuse.
inline constexpr std::string_view RELEASE_PLATFORM_KEY = "linux-x86_64";

inline constexpr std::size_t MANIFEST_BODY_LIMIT = 1'048'576;

inline constexpr std::string_view CANNOT_REACH_TEXT
    = "Mirefold could not reach its website. Check the internet connection and try again.";
inline constexpr std::string_view NO_UPDATE_INFORMATION_TEXT
    = "The website has no update information right now. Try again later.";
inline constexpr std::string_view UNREADABLE_MANIFEST_TEXT
    = "The website's update information could not be read. Try again later.";

struct AvailableRelease {
    std::string version;
    std::string notes;
    std::string url;
    std::string signature;
    friend bool operator==(const AvailableRelease&, const AvailableRelease&) = default;
};

namespace check_result {
struct Latest {
    friend bool operator==(const Latest&, const Latest&) = default;
};
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
}
using CheckResult = std::variant<check_result::Latest, check_result::Failed, AvailableRelease>;

// One GET of the manifest and its reading: latest, a failure sentence for the writer, or the newer
// release and its download. Never retries and writes nothing.
[[nodiscard]] CheckResult check_for_update(const HttpAgent& agent, const std::string& manifest_url);

// What a body of the manifest says, once it has been read whole.
[[nodiscard]] CheckResult read_manifest_answer(std::string_view body);

}
