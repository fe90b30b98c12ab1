#pragma once

// Writing the export document tree as HTML, with the typography of paragraphs and headings as CSS.

#include "export/document.hpp"
#include "export/html_build.hpp"

#include <string>
#include <vector>

namespace mirefold::exporter {

// The style attribute text written for a paragraph's or heading's typography.
std::string typography_style(const core::Typography& typography);

// A number as CSS takes it: whole values without a fraction, others in their shortest exact form,
// never in exponent notation.
std::string format_css_number(double value);

core::HtmlNode render_export_node(const ExportNode& node);
core::HtmlNode mark_element(const Mark& mark);
core::HtmlNode render_node_with_marks(const ExportNode& node);
// Renders siblings, sharing the elements of their common leading marks.
std::vector<core::HtmlNode> render_export_nodes(const std::vector<ExportNode>& nodes);

}
