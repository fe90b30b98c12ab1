#pragma once

#include <string>

namespace mirefold::continuity {

// The writer's switches for the continuity checks, in their declaration order (the order in which
// the scan settings carry them).
struct Preferences {
    bool enabled = false;
    bool paused = false;
    bool parent_names = true;
    bool birthplaces = true;
    bool relationships = true;
    bool attributes = true;
    bool timeline = true;
    bool plot_states = true;
    bool contextual_references = true;
    bool reported_accounts = false;
    bool open_threads = false;
    bool include_cards = true;
    bool include_links = true;
    friend bool operator==(const Preferences&, const Preferences&) = default;
};

// The writer's decision on one name of one story entity: "confirmed" adds the name to the entity,
// any other decision suppresses a name the registry would have derived.
struct SavedAlias {
    std::string entity_id;
    std::string entity_title;
    std::string entity_kind;
    std::string name;
    std::string key;
    std::string decision;
    std::string updated_at;
    friend bool operator==(const SavedAlias&, const SavedAlias&) = default;
};

}
