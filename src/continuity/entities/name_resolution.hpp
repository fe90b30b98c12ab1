#pragma once

// Turning a written name into an entity reference, with the registered name it nearly equals when it is no
// exact one.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "continuity/entities/entity_ref.hpp"
#include "continuity/entities/entity_registry.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t MAX_NAME_UNITS = 120;

// The entries with a name of that word key (and of that kind when one is given), in entry order.
std::vector<const EntityEntry*> registry_entries_with_key(const EntityRegistry& registry, std::string_view key,
                                                          const std::optional<std::string_view>& kind);

// The first (key, name) pair with as many words as the query, no mismatching word, exactly one
// near miss (one edit apart, both five units or longer, same first unit) and one exact word at least.
std::optional<std::pair<std::string, std::string>>
near_canonical_name(const std::vector<std::pair<std::string, std::string>>& candidates,
                    const std::vector<std::string_view>& query_words);

// A written name as a reference: the one entity that carries it, else an unconfirmed "name:" key
// (with the entity it nearly equals, when exactly one does), else nothing for an unusable name.
std::optional<EntityRef> entity_ref_for_name(const EntityRegistry& registry, std::string_view name,
                                             const std::optional<std::string_view>& kind);

}
