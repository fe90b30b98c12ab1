#pragma once

#include "export/document.hpp"

#include <string>
#include <string_view>

namespace mirefold::exporter {

std::string export_plain_text(const ExportDocument& document);
std::string export_markdown(const ExportDocument& document);

std::string render_block_text(const ExportNode& node, bool markdown);
std::string flatten_node_text(const ExportNode& node);
std::string render_markdown_inline(const ExportNode& node);
std::string escape_markdown(std::string_view text);

}
