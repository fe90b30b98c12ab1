#pragma once

// Changes to the project's assistant memory: the writer's decisions, aliases and source reviews.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "continuity/entities/entity_registry.hpp"
#include "continuity/findings/findings.hpp"
#include "continuity/memory/memory_records.hpp"
#include "platform/result.hpp"

namespace mirefold::continuity {

// The source part of a review, as the caller supplies it.
struct ReviewSource {
    std::string ref;
    std::string source_digest;
    std::string excerpt;
    std::string label;
    std::string revision;
};

// The entity behind a saved alias: unchanged, changed (with its current title) or gone.
struct SavedEntityState {
    enum class Kind { unchanged, changed, missing };
    Kind kind = Kind::unchanged;
    std::string title;
    friend bool operator==(const SavedEntityState&, const SavedEntityState&) = default;
};

// Replaces the decision of the same fingerprint in its place, else appends; an invalid decision
// changes nothing.
[[nodiscard]] Status save_decision(std::vector<Decision>& decisions, Decision decision);
// The writer's decision on the finding as a record: its fingerprint, title, the scan's revision and
// its evidence; refused with "Invalid continuity review decision." when the record breaks the rules.
[[nodiscard]] Status save_review_decision(std::vector<Decision>& decisions, const Finding& finding, std::string_view decision,
                                          std::string_view note, std::string_view updated_at);
std::vector<SavedEvidence> evidence_to_saved(const std::vector<Evidence>& evidence);
// The stored decision on the fingerprint, or null.
const Decision* find_decision(const AssistantMemory& memory, std::string_view fingerprint);
void remove_review_decision(std::vector<Decision>& decisions, std::string_view fingerprint);

// Keeps the reviews sorted by ref; an invalid review changes nothing.
[[nodiscard]] Status save_source_review(std::vector<Review>& reviews, const ReviewSource& source, std::string_view decision,
                                        std::string_view note, std::string_view updated_at);
void remove_source_review(std::vector<Review>& reviews, std::string_view ref);

// The writer's name for an entity of the list, normalised to single spaces; a given previous key
// that differs from the new one is the correction it replaces.
[[nodiscard]] Status save_alias_correction(AssistantMemory& memory, const std::vector<EntityEntry>& entities,
                                           std::string_view entity_id, std::string_view name, std::string_view decision,
                                           const std::optional<std::string>& previous_key, std::string_view updated_at);
void remove_saved_alias(std::vector<SavedAlias>& aliases, std::string_view entity_id, std::string_view key);

// The saved aliases as the scan and the views take them: without their key and update time.
std::vector<SavedAlias> list_saved_aliases(const AssistantMemory& memory);

// The project's entities as the scan's registry sees them under the saved aliases.
std::vector<EntityEntry> resolve_memory_entity(const AssistantMemory& memory, const std::vector<CardEntry>& cards);

SavedEntityState check_saved_entity(const SavedAlias& alias, const std::vector<EntityEntry>& entities);

}
