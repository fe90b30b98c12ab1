#pragma once

// The plain-text export, and the small text helpers the text-based exports share.

#include "export/document.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace mirefold::exporter {

// The text with every occurrence of `from` replaced by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);
// The pieces between line feeds: one more than there are line feeds.
std::vector<std::string> split_lines(std::string_view text);
// The parts with the separator between each two.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

std::string export_plain_text(const ExportDocument& document);

std::string render_block_text(const ExportNode& node, bool markdown);
std::string flatten_node_text(const ExportNode& node);

}
