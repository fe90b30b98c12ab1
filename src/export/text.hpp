#pragma once

#include "export/document.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace mirefold::exporter {

// The pieces between line feeds: one more than there are line feeds.
std::vector<std::string> split_lines(std::string_view text);
// The parts with the separator between each two.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

std::string export_plain_text(const ExportDocument& document);
std::string export_markdown(const ExportDocument& document);

std::string render_block_text(const ExportNode& node, bool markdown);
std::string flatten_node_text(const ExportNode& node);
std::string render_markdown_inline(const ExportNode& node);
std::string escape_markdown(std::string_view text);

}
