#pragma once

// The continuity pack's checker networks and what a scan keeps of each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"
#include "continuity/findings/findings.hpp"

namespace mirefold::continuity {

// The continuity pack's checker networks, in the order of the scan result and of the answer merges.
enum class PackNetwork : std::size_t {
    EyeAndHair,
    Ages,
    Places,
    Weekdays,
    Years,
    Knowledge,
    NamesAndRelations,
    LifeAndDeath,
    StatedLimits,
    Objects,
};

inline constexpr std::size_t PACK_NETWORK_COUNT = 10;

constexpr std::size_t network_index(PackNetwork network)
{
    return static_cast<std::size_t>(network);
}

// The word of the network's messages ("names-and-relations"); empty for the eye and hair colour network.
std::string_view network_word(PackNetwork network);

// What an answered network did. A network whose answer was not used has none.
struct NetworkStats {
    std::uint64_t pairs_sent = 0;
    std::uint64_t findings_kept = 0;
    friend bool operator==(const NetworkStats&, const NetworkStats&) = default;
};

// A pair waiting for its checker's answer, with the finding shown when the checker confirms it.
struct PendingPair {
    Finding finding;
    models::ScorerPair pair;
    friend bool operator==(const PendingPair&, const PendingPair&) = default;
};

// A network's work in the scan result: the pairs its builder made (absent when it did not run) and the
// sentence its merge recorded when scoring failed (absent when nothing failed).
struct NetworkSlot {
    std::optional<std::vector<PendingPair>> pending;
    std::optional<std::string> message;
};

// Which networks a scan may build pairs for; each is set when its checker is installed.
struct NetworkSwitches {
    bool colour_network = false;
    bool link_names = false;
    bool ages_network = false;
    bool places_network = false;
    bool weekdays_network = false;
    bool years_network = false;
    bool knowledge_network = false;
    bool relations_network = false;
    bool deaths_network = false;
    bool limits_network = false;
    bool objects_network = false;
};

}
