#pragma once

// The release manifest the update check reads: the latest version and its download for each platform.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::update {

struct ReleasePlatform {
    std::string signature;
    std::string url;
};

struct Manifest {
    std::string version;
    std::optional<std::string> notes;
    std::map<std::string, ReleasePlatform, std::less<>> platforms;
};

// The release manifest, strictly: a key repeated in the manifest or in one platform entry, a
// value of the wrong type (null only for notes), anything but JSON white space around the
// document, or a byte-order mark make it unreadable. Unknown keys are skipped; a platform key
// that repeats keeps its later entry. The manifest may also be the array [version, notes,
// platforms] (the last two optional) and a platform the array [signature, url].
[[nodiscard]] std::optional<Manifest> parse_release_manifest(std::string_view text);

}
