#pragma once

// What a continuity scan reads from the project: its sources, cards and relationships, within the bounds of
// one scan.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model.hpp"

namespace mirefold::continuity {

// The bounds that keep one scan's memory and time in check on very large projects.
inline constexpr std::size_t MAX_SCAN_SOURCES = 20'000;
inline constexpr std::uint64_t MAX_SOURCE_UNITS = 50'000;
inline constexpr std::uint64_t MAX_TOTAL_UNITS = 4'000'000;
inline constexpr std::size_t MAX_CARD_ENTRIES = 1'000;
inline constexpr std::uint64_t MAX_RELATIONSHIP_SOURCES = 1'000;

inline constexpr std::string_view GROUP_MANUSCRIPT = "manuscript";
inline constexpr std::string_view GROUP_CARD = "card";
inline constexpr std::string_view GROUP_LINK = "link";

// Where in the project a source lives: kind "block", "file" or "node".
struct SourceLocation {
    std::string kind;
    std::string item_id;
    std::optional<std::string> file_id;
    std::optional<std::string> board_id;
    friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

struct SourceRelationship {
    std::string from_id;
    std::string to_id;
    std::string label;
    friend bool operator==(const SourceRelationship&, const SourceRelationship&) = default;
};

struct CardEntry {
    std::string id;
    std::string title;
    std::string type;
    friend bool operator==(const CardEntry&, const CardEntry&) = default;
};

// One unit of text for the scan; every text is an owned copy of the project's.
struct ScanSource {
    std::string ref;
    std::string text;
    std::string group;
    std::vector<std::string> tags;
    std::string path;
    SourceLocation location;
    std::optional<core::Meta> meta;
    std::optional<std::string> card_type;
    std::optional<std::string> card_id;
    std::optional<SourceRelationship> relationship;
    // Manuscript blocks only: the block just before it in the same file was left out by the limits.
    bool after_gap = false;
    bool dossier = false;
    friend bool operator==(const ScanSource&, const ScanSource&) = default;
};

struct ScanInput {
    std::string project_id;
    std::string content_modified;
    std::vector<CardEntry> cards;
    std::vector<ScanSource> sources;
    std::uint64_t sources_offered = 0;
    std::uint64_t sources_skipped = 0;
    std::uint64_t total_units = 0;
    bool cards_capped = false;
    bool relationships_capped = false;
};

// Builds one ScanInput under the limits. It keeps the running unit total, the relationship counter
// and the id lookups that the relationship sources need, so each edge costs two hash lookups rather
// than walks over the card and source lists (the results equal those walks: the first entry wins).
class ScanInputBuilder {
public:
    ScanInputBuilder(std::string project_id, std::string content_modified);

    // Appends the card's entry while the list holds fewer than 1,000, else sets `cards_capped`.
    void add_card_entry(const core::Card& card);
    // Counts the offer; accepts the source when the list holds fewer than 20,000 sources, its text
    // has at most 50,000 UTF-16 units and the total stays within 4,000,000. True when accepted.
    bool add_scan_source(ScanSource source);
    // One board edge or project link; adds at most one "link" source (see the .cpp for the rules).
    void add_relationship_sources(std::string_view id, std::string_view from_id, std::string_view to_id,
                                  std::string_view label, std::optional<std::string_view> board_title);

    const ScanInput& input() const { return input_; }
    ScanInput finish() &&;

private:
    ScanInput input_;
    std::uint64_t total_units_ = 0;
    std::uint64_t relationships_ = 0;
    std::unordered_map<std::string, std::size_t> card_by_id_;
    std::unordered_map<std::string, std::size_t> source_by_card_id_;
};

// "&" to "&amp;", then "<" to "&lt;" and ">" to "&gt;"; nothing else changes.
std::string escape_card_html(std::string_view text);

// The project's blocks, dossier notes, cards and relationships as scan sources, in that order.
// Sources over the limits are counted, never reported.
ScanInput build_card_scan_input(const core::Project& project);

}
