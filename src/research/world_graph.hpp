#pragma once

// The world graph: the connections between story entities that card titles and links make.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "research/snapshot.hpp"

namespace mirefold::research {

inline constexpr std::string_view WORLD_GRAPH_METHOD =
    "Literal card-title mentions and explicit project/board links. Shared tags are associations, not story facts.";
inline constexpr std::string_view UNSUPPORTED_ENTITY_KIND = "Unsupported entity kind.";
inline constexpr std::string_view NO_SUCH_ENTITY = "Choose an available entity.";
inline constexpr std::size_t MAX_GRAPH_START_ENTITIES = 200;
inline constexpr std::size_t MAX_GRAPH_ENTITIES = 200;
inline constexpr std::size_t MAX_GRAPH_CONNECTIONS = 500;
inline constexpr std::size_t MAX_GRAPH_MENTIONS = 200;

struct GraphConnection {
    ResearchSourceRef from_location;
    ResearchSourceRef to_location;
    SnapshotRelation link;
    friend bool operator==(const GraphConnection&, const GraphConnection&) = default;
};

// A card whose title the passage uses word for word.
struct TitleMention {
    ResearchSourceRef passage_location;
    ResearchSourceRef card_location;
    std::string card_id;
    std::uint64_t count = 0;
    friend bool operator==(const TitleMention&, const TitleMention&) = default;
};

struct WorldGraphResult {
    std::vector<SnapshotEntity> entities;
    std::vector<GraphConnection> connections;
    std::vector<TitleMention> mentions;
    std::string method;
    std::uint64_t depth = 1;
    // An entity or connection was left out by a cap.
    bool capped = false;
    friend bool operator==(const WorldGraphResult&, const WorldGraphResult&) = default;
};

// Walks the recorded links (and, when asked, shared tags) breadth first from one entity, or from a
// scope's own items and the cards its passages name; it reports only what the project records.
[[nodiscard]] Result<WorldGraphResult> run_query_world_graph(const ResearchSnapshot& snapshot,
                                                             const nlohmann::json& arguments);

}
