#pragma once

// What the settings page remembers from one frame to the next.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mirefold::app {

// What the settings page keeps between frames outside the toolkit: the probe for the earlier
// edition's data, made when the page opens and after a bring-over rather than at every frame, and
// the tries left of a meaning-pack removal waiting for the passage finder's lock.
struct SettingsPageMemory {
    std::optional<std::uint64_t> last_frame;
    std::optional<std::filesystem::path> legacy_profile;
    int removal_tries_left = 0;
};

}
