/*
 * Reduces each source to a short record, keyed by its ref, so that two scans can be compared
 * without keeping the texts. The identity covers text, path and meta line; owner, kind and
 * position are stored beside it and do not enter the hash.
 */
#include "continuity/scan/source_records.hpp"

#include "continuity/text/text_hash.hpp"

namespace mirefold::continuity {

namespace {

// Matches exact lower-case words; every other type, the empty one included, is a reference card.
// The views point at string literals, so records may keep them.
SourceKind kind_of_card_type(std::string_view type)
{
    if (type == "character")
        return "character_card";
    if (type == "location")
        return "location_card";
    if (type == "timeline")
        return "timeline_card";
    if (type == "lore")
        return "lore_card";
    return "reference_card";
}

// An empty id counts as absent, so an empty file id falls through to the board.
std::optional<std::string> source_owner(const SourceLocation& location)
{
    if (location.file_id && !location.file_id->empty())
        return location.file_id;
    if (location.board_id && !location.board_id->empty())
        return location.board_id;
    return std::nullopt;
}

}

bool is_reference_card_type(std::string_view type)
{
    return kind_of_card_type(type) == "reference_card";
}

SourceKind source_kind(const ScanSource& source, const std::unordered_map<std::string, std::string>& card_types)
{
    if (source.group == GROUP_LINK)
        return "relationship_link";
    if (source.group == GROUP_MANUSCRIPT)
        return "manuscript_passage";
    if (source.card_id)
        if (const auto it = card_types.find(*source.card_id); it != card_types.end())
            return kind_of_card_type(it->second);
    return kind_of_card_type(source.card_type.value_or(""));
}

std::string source_meta_line(const ScanSource& source)
{
    if (!source.meta)
        return {};
    // For example "Ann|Inn|draft|a,b"; without tags the line ends at the last bar.
    std::string line = source.meta->pov + "|" + source.meta->location + "|" + source.meta->status + "|";
    for (std::size_t i = 0; i < source.tags.size(); ++i) {
        if (i > 0)
            line += ',';
        line += source.tags[i];
    }
    return line;
}

void build_source_records(const std::vector<ScanSource>& sources, std::uint64_t start,
                          const std::unordered_map<std::string, std::string>& card_types, SourceTable& table)
{
    // The length is given because a view made from the bare literal would stop at the NUL and be
    // empty. The separator keeps text "ab" with path "c" apart from text "a" with path "bc".
    static constexpr std::string_view NUL("\0", 1);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ScanSource& source = sources[i];
        std::uint32_t hash = utf16_fnv1a(source.text);
        hash = utf16_fnv1a(NUL, hash);
        hash = utf16_fnv1a(source.path, hash);
        hash = utf16_fnv1a(NUL, hash);
        hash = utf16_fnv1a(source_meta_line(source), hash);
        table[source.ref] = SourceRecord{hex8(hash), source_owner(source.location), source_kind(source, card_types),
                                         start + i};
    }
}

std::unordered_map<std::string, std::string> card_type_map(const std::vector<CardEntry>& cards)
{
    std::unordered_map<std::string, std::string> out;
    for (const auto& card : cards)
        out.emplace(card.id, card.type);
    return out;
}

}
