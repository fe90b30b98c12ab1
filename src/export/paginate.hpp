#pragma once

// Cutting an export into virtual pages of a paper size, for the paged publication page and its print preview.

#include "export/document.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::exporter {

// One virtual page in CSS pixels.
struct PageGeometry {
    double width = 0;
    double height = 0;
    double padding = 0;
};

struct PagePreset {
    std::string_view key;
    std::string_view css_size;
    PageGeometry geometry;
};

// Exact, case-sensitive keys: "letter" and "a4".
std::optional<PagePreset> find_page_preset(std::string_view key);

struct PublicationPage {
    std::vector<ExportNode> nodes;
    std::uint64_t number = 1;
    double used_height = 0;
    bool overflow = false;
};

std::vector<PublicationPage> paginate_document(const ExportNode& body, const PageGeometry& geometry);
std::uint64_t text_units(const ExportNode& node);
ExportNode slice_text_block(const ExportNode& block, std::uint64_t from, std::uint64_t to);
void count_block_lines(const ExportNode& block, std::uint64_t chars_per_line, std::uint64_t& lines);

}
