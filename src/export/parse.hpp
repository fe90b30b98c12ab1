#pragma once

// Reading stored blocks into the export document tree.

#include "export/document.hpp"
#include "export/html_build.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace mirefold::exporter {

// The body of one exported file, read from its stored blocks.
ExportNode convert_file_blocks(const std::vector<core::Block>& blocks);
core::HtmlNode block_to_element(const core::Block& block);
ExportNode parse_export_document(const std::vector<core::HtmlNode>& nodes);

// Optional sign and decimal digits around blanks; anything else (or overflow) reads as 0.
std::int64_t parse_int_attribute(std::string_view text);

// The blanks and line terminators of script text: what a trim removes.
bool is_ecma_space(char32_t c);

// The one rule of acceptable link targets (the sanitiser's), applied again to whatever is read.
bool is_safe_link_target(std::string_view href);

}
