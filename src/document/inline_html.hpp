#pragma once

// A text unit read from inline HTML and written back to it.

#include "core/html.hpp"
#include "document/document.hpp"

#include <string>

namespace mirefold::document {

// Appends the text of the nodes to the unit, with the runs the style and the inline elements give
// (bold, italic, underline, strikethrough, code, sub, sup, safe links, line breaks, note anchors);
// every other element is read as its content. The unit is not normalised.
void collect_inline_runs(const core::HtmlNodes& nodes, const TextStyle& style, TextUnit& unit);

// The nodes read from the empty style into a new, normalised unit.
TextUnit inline_nodes_to_unit(const core::HtmlNodes& nodes);

// The unit as inline HTML before sanitising: a link outside every mark, the marks opened in the
// fixed order em, strong, code, u, s, sub, sup, and as few elements reopened between runs as the
// order allows.
std::string inline_runs_to_html(const TextUnit& unit);

}
