#pragma once

// The Markdown export, and the Markdown forms the block walk it shares with the plain-text export
// asks for.
#include "export/document.hpp"

#include <string>
#include <string_view>

namespace mirefold::exporter {

std::string export_markdown(const ExportDocument& document);
std::string render_markdown_inline(const ExportNode& node);
// Every ASCII punctuation character behind a backslash: read back as itself, never as markup.
std::string escape_markdown(std::string_view text);

// A node as inline HTML, for what Markdown cannot say.
std::string markdown_html_fallback(const ExportNode& node);
// Whether a paragraph or heading must be written as HTML.
bool markdown_needs_html(const ExportNode& text_block);
bool markdown_numbers_expressible(const ExportNode& ordered_list);
bool markdown_holds_code_block(const ExportNode& node);
std::string markdown_indented_code(std::string_view text);
std::string markdown_protect_leading_blank(std::string text);

}
