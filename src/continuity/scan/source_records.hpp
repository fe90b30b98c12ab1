#pragma once

// The table of a scan's sources, by which a later scan sees what changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

// "manuscript_passage", "relationship_link", "character_card", "location_card", "timeline_card",
// "lore_card" or "reference_card".
using SourceKind = std::string_view;

// The source table's entry for one ref; a later scan compares identities to find what changed.
struct SourceRecord {
    // Eight lower-case hex digits of the FNV-1a hash of the text, the path and the meta line.
    std::string identity;
    // The owning document, else the owning board.
    std::optional<std::string> owner;
    SourceKind kind;
    std::uint64_t position = 0;
    friend bool operator==(const SourceRecord&, const SourceRecord&) = default;
};

using SourceTable = std::unordered_map<std::string, SourceRecord>;

// The kind word of a source: by its group, else by its card type (the card-type map's entry for its
// card id first, then its own `card_type`).
SourceKind source_kind(const ScanSource& source, const std::unordered_map<std::string, std::string>& card_types);

// True for a note, a plain card, an image or any other card type that does not say what kind of
// story entity the card stands for.
bool is_reference_card_type(std::string_view type);

// "{pov}|{location}|{status}|{tags joined by ','}" for a source with meta, else empty.
std::string source_meta_line(const ScanSource& source);

// From each source's ref to its record, positions counted from `start`; a later duplicate ref wins.
void build_source_records(const std::vector<ScanSource>& sources, std::uint64_t start,
                          const std::unordered_map<std::string, std::string>& card_types, SourceTable& table);

// The card id to card type map of the input's card list (the first entry of an id wins).
std::unordered_map<std::string, std::string> card_type_map(const std::vector<CardEntry>& cards);

}
