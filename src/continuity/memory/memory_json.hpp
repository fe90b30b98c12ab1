#pragma once

// The project's assistant memory as stored JSON, read record by record so that one bad record loses only
// itself.

#include <nlohmann/json.hpp>

#include "continuity/memory/memory_records.hpp"
#include "platform/result.hpp"

namespace mirefold::continuity {

using Json = nlohmann::json;

// The stored preferences laid over the defaults: only booleans under known keys count; anything
// but an object gives the defaults.
Preferences preferences_with_defaults(const Json& value);
Json preferences_to_json_value(const Preferences& preferences);

// One reader and one writer per record. The readers accept the object form and, where the stored
// format has one, the array of the fields by position; an error means the record is unreadable.
[[nodiscard]] Result<SavedEvidence> saved_evidence_from_json_value(const Json& value);
[[nodiscard]] Result<Decision> decision_from_json_value(const Json& value);
[[nodiscard]] Result<SavedAlias> saved_alias_from_json_value(const Json& value);
[[nodiscard]] Result<Review> review_from_json_value(const Json& value);
Json saved_evidence_to_json_value(const SavedEvidence& evidence);
Json decision_to_json_value(const Decision& decision);
Json saved_alias_to_json_value(const SavedAlias& alias);
Json review_to_json_value(const Review& review);

// The whole document, every record as it is; nothing is checked or dropped. Never fails.
Json memory_to_json(const AssistantMemory& memory);

// Every record is read and checked on its own: one that cannot be read, is invalid or repeats the
// key of a record already kept is dropped and counted, and everything else stays. Never fails.
AssistantMemory memory_from_json(const Json& document);

// Stable sort by ref in byte order.
void sort_reviews_by_ref(std::vector<Review>& reviews);

}
