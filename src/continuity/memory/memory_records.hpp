#pragma once

// The records of the project's assistant memory: the check switches, saved aliases, decisions on findings and
// source reviews.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One evidence item kept with a decision, so the decision still shows what it was about after the
// text changed.
struct SavedEvidence {
    std::string ref;
    std::string excerpt;
    std::string source_digest;
    friend bool operator==(const SavedEvidence&, const SavedEvidence&) = default;
};

// The writer's decision on one finding, kept by the finding's fingerprint.
struct Decision {
    std::string fingerprint;
    std::string title;
    std::string revision;
    // "pending", "intentional" or "dismissed".
    std::string decision;
    std::string note;
    std::vector<SavedEvidence> evidence;
    std::string updated_at;
    friend bool operator==(const Decision&, const Decision&) = default;
};

// The writer's review of one source passage, kept by its ref.
struct Review {
    std::string ref;
    std::string source_digest;
    std::string excerpt;
    std::string label;
    std::string revision;
    // "pending", "confirmed", "intentional" or "dismissed".
    std::string decision;
    std::string note;
    std::string updated_at;
    friend bool operator==(const Review&, const Review&) = default;
};

// What the writer decided about the continuity checks of one project.
struct AssistantMemory {
    std::vector<Decision> findings;
    std::vector<SavedAlias> aliases;
    // In ascending byte order of ref.
    std::vector<Review> reviews;
    Preferences preferences;
    // Reading the stored memory dropped at least one record; never stored.
    bool unreadable_records = false;
    // How many records reading dropped, so the writer can be told what was lost; never stored.
    std::uint64_t unreadable_count = 0;
    friend bool operator==(const AssistantMemory&, const AssistantMemory&) = default;
};

inline constexpr std::size_t MAX_DECISION_TITLE_UNITS = 500;
inline constexpr std::size_t MAX_NOTE_UNITS = 1'000;
inline constexpr std::size_t MAX_SAVED_EVIDENCE = 8;
inline constexpr std::size_t MAX_SAVED_EXCERPT_UNITS = 1'000;
inline constexpr std::size_t MAX_REVIEW_EXCERPT_UNITS = 2'000;
inline constexpr std::size_t MAX_ALIAS_NAME_UNITS = 120;

bool decision_is_valid(const Decision& decision);
bool review_is_valid(const Review& review);
bool alias_is_valid(const SavedAlias& alias);

// The switch of a finding group; false for every group without one of its own.
bool preferences_flag_for_group(const Preferences& preferences, std::string_view group);

}
