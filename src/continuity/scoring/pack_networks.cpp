/*
 * Maps a checker network to its message word by its index in a fixed table.
 */
#include "continuity/scoring/pack_networks.hpp"

#include <array>

namespace mirefold::continuity {

std::string_view network_word(PackNetwork network)
{
    // Follows the order of PackNetwork: Ages, index 1, gives "ages".
    static constexpr std::array<std::string_view, PACK_NETWORK_COUNT> WORDS = {
        "", "ages", "places", "weekdays", "years", "knowledge", "names-and-relations", "life-and-death",
        "stated-limits", "objects",
    };
    return WORDS[network_index(network)];
}

}
