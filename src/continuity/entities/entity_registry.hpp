#pragma once

// The registry of the story's entities and their names, built from the cards and the saved aliases, for
// finding names in text.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "continuity/entities/alias_reader.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/scan_input.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

// A name of an entity as written, with where it came from: "title", "derived" or "author".
struct EntityName {
    std::string name;
    std::string source;
    // The word key of `name`, kept so that lookups do not tokenise the registry's names again.
    std::string key;
    friend bool operator==(const EntityName&, const EntityName&) = default;
};

struct EntityEntry {
    std::string id;
    // As stored on the card, not trimmed.
    std::string title;
    std::string kind;
    // At least one; no two with the same word key.
    std::vector<EntityName> names;
    friend bool operator==(const EntityEntry&, const EntityEntry&) = default;
};

struct RegistryEntity {
    std::string id;
    std::string title;
    std::string kind;
    friend bool operator==(const RegistryEntity&, const RegistryEntity&) = default;
};

struct EntityRegistry {
    std::vector<EntityEntry> entries;
    // Eight lower-case hex digits identifying the entries; the scan reuses its state only while equal.
    std::string signature;
    std::unordered_set<std::string> narrator_card_ids;
    std::unordered_set<std::string> narrator_names;
    // Word key of a name to every entity with a name of that key, in entry order.
    std::unordered_map<std::string, std::vector<RegistryEntity>> name_index;
    std::size_t max_name_words = 1;
};

// One occurrence of a registry name in a text.
struct RegistryMatch {
    // The matched tokens as written, joined by single spaces.
    std::string text;
    std::vector<RegistryEntity> entities;
    std::uint64_t start = 0;
    bool ambiguous = false;
    friend bool operator==(const RegistryMatch&, const RegistryMatch&) = default;
};

struct SavedAliasGroups {
    std::vector<AliasGroup> confirmed;
    std::map<std::string, std::vector<std::string>> ignored;
};

// The saved decisions that still fit their card (same id, title and type), by entity.
SavedAliasGroups group_saved_aliases(const std::vector<SavedAlias>& saved, const std::vector<CardEntry>& cards);

// One entry per eligible card with its title, derived and author names.
std::vector<EntityEntry> build_entity_entries(const std::vector<CardEntry>& cards, const std::vector<AliasGroup>& aliases,
                                              const std::map<std::string, std::vector<std::string>>& ignored);

// The name index and signature over the entries; the narrator tables are left empty.
EntityRegistry index_registry_names(std::vector<EntityEntry> entries);

// The compact JSON of the entries that the signature hashes.
std::string registry_signature_json(const std::vector<EntityEntry>& entries);
std::string registry_signature(const std::vector<EntityEntry>& entries);

EntityRegistry build_entity_registry(const ScanInput& input, const std::vector<CardText>& card_texts,
                                     const std::vector<SavedAlias>& saved, bool include_cards);

// Longer windows of adjacent word tokens first, then left to right; a token joins one match at most.
std::vector<RegistryMatch> match_registry_names(const EntityRegistry& registry, std::string_view text);

// The lower-cased last word of a character card's bare title of two or more words.
std::optional<std::string> surname_key(const CardEntry& card);
std::vector<std::string_view> split_on_whitespace(std::string_view text);
// The title with a leading "the", "a" or "an" and the space after it removed.
std::string_view remove_leading_article(std::string_view title);

// Whether tokens a and a + 1 may stand in one name: only spaces or tabs between them, or a full
// stop after an honorific or an initial ("Dr. Morrow", "A. Morrow").
bool tokens_adjacent(std::string_view text, const std::vector<pattern::Span>& tokens, std::size_t a);
// A capitalised word that is not a question or command word.
bool is_name_like_word(std::string_view token);

}
