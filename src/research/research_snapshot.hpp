#pragma once

// Taking the research snapshot of a project: its documents cut into passages and pages as the editor shows
// them.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/html.hpp"
#include "core/model.hpp"
#include "research/snapshot.hpp"
#include "document/text_unit.hpp"

namespace mirefold::research {

// One position of a text unit: its UTF-16 width and its character; a note marker has width 1 and
// no character, so it takes a position without showing in the text.
struct UnitChar {
    std::uint8_t width = 1;
    std::optional<char32_t> character;
    friend bool operator==(const UnitChar&, const UnitChar&) = default;
};

struct DocumentLayout {
    std::vector<research::SnapshotPassage> passages;
    // Never empty.
    std::vector<research::SnapshotPage> pages;
};

// The plain-text picture of the project that research questions are answered against: every
// manuscript block a passage, every file laid out on approximate A4 or letter pages.
research::ResearchSnapshot build_research_snapshot(const core::Project& project, bool letter);

// The passages of one file and its approximate pages; `page_size` only enters the labels.
DocumentLayout write_snapshot_document(const core::File& file, std::string_view path, bool letter,
                                       std::string_view page_size);
std::vector<UnitChar> unit_char_map(const document::TextUnit& unit);
// The UTF-16 length of the text nodes plus the positions the block elements take.
std::uint64_t html_text_length(const core::HtmlNodes& nodes);

}
