#pragma once

// What a fact, value or finding is about, as a reference whose key says when two of them mean the same thing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::continuity {

// The registered entity that a written name nearly equals.
struct NearCanonical {
    std::string entity_id;
    std::string title;
    std::string kind;
    std::string name;
    friend bool operator==(const NearCanonical&, const NearCanonical&) = default;
};

// What a fact, value or finding is about. Two references denote the same thing exactly when their
// keys are equal. The field order is the order of the compact JSON form inside fingerprints.
struct EntityRef {
    std::string key;
    std::string title;
    std::optional<std::string> entity_id;
    std::optional<std::string> kind;
    bool unconfirmed = false;
    std::optional<NearCanonical> near_canonical;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> day_index;
    bool relative_day = false;
    std::optional<std::int64_t> number;
    std::optional<std::string> action_key;
    friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

EntityRef entity_ref_new(std::string_view key, std::string_view title);
EntityRef entity_ref_from_key(std::string&& key, std::string_view title);
EntityRef entity_ref_with_title(std::string_view key, std::string&& title);
// Key "entity:" followed by the id, with the id as `entity_id`.
EntityRef entity_ref_with_key(std::string_view entity_id, std::string_view title);

// The compact JSON object of the reference: "key" and "title" always, every other member only when
// present (the two flags only when set), in field order. Finding fingerprints hash this text, so
// the order and the escapes are a stored format.
void write_fact_key_json(const EntityRef& ref, std::string& out);
std::string fact_key_json(const EntityRef& ref);

// Equal keys; or, when either is unconfirmed, one title's word key followed by a space begins the other's.
bool record_values_agree(const EntityRef& first, const EntityRef& second);

}
