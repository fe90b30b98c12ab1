/*
 * Renders export nodes as HTML nodes and formats the CSS values they need. A node's kind gives its
 * element, while its marks are wrapped around it separately: for a list of siblings, neighbours
 * with the same leading marks share one set of mark elements, and for a single node each mark gets
 * its own wrapper. Both ways put the first mark outermost.
 */
#include "export/render.hpp"

#include "core/chars.hpp"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace mirefold::exporter {

namespace {

// An alignment word placed into CSS: anything but a plain identifier character is escaped, so a
// stored value can never end the declaration or start another one.
std::string css_identifier(std::string_view word)
{
    std::string out;
    // Other characters become a hexadecimal escape closed by a space, so that a following digit is
    // not read as part of it: a semicolon gives \3b and a space. Bytes from 0x80 pass unchanged,
    // which keeps UTF-8 sequences whole, and a null byte becomes U+FFFD.
    for (unsigned char c : word) {
        bool plain = core::is_ascii_alnum(c) || c == '-'
            || c == '_' || c >= 0x80;
        if (plain)
            out += static_cast<char>(c);
        else
            out += fmt::format("\\{:x} ", c == 0 ? 0xfffdu : static_cast<unsigned>(c));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> style_attributes(const ExportNode& node)
{
    if (!node.style)
        return {};
    return { { "style", typography_style(*node.style) } };
}

// Finishes the innermost mark element and hands it to the one around it, or to the output if it
// was the last. The stack must not be empty. The element is moved out first because pop_back
// destroys its slot.
void close_top(std::vector<std::pair<Mark, core::HtmlNode>>& stack, std::vector<core::HtmlNode>& out)
{
    core::HtmlNode done = std::move(stack.back().second);
    stack.pop_back();
    if (stack.empty())
        out.push_back(std::move(done));
    else
        html::children_of(stack.back().second).push_back(std::move(done));
}

}

// Writes a number without an exponent and without needless decimals: 12.0 gives 12 and 1.6 stays
// 1.6. Infinity and NaN give 0.
std::string format_css_number(double value)
{
    if (!std::isfinite(value))
        return "0";
    // The comparison with 0 also catches negative zero, which would otherwise print as -0.
    if (value == std::trunc(value) && std::fabs(value) < 1e21)
        return fmt::format("{:.0f}", value == 0 ? 0.0 : value);
    // Fixed notation can run to over 300 characters for very large or very small doubles, and 512
    // holds the longest of them.
    char buffer[512];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// The line height has no unit and so scales with the font size, while the margins and the indent
// are in points.
std::string typography_style(const core::Typography& t)
{
    return fmt::format("text-align: {}; line-height: {}; margin-top: {}pt; margin-bottom: {}pt; text-indent: {}pt;",
        css_identifier(t.align), format_css_number(t.line), format_css_number(t.before), format_css_number(t.after),
        format_css_number(t.indent));
}

// Renders the node and its children but not the node's own marks, which are left to the caller.
// The children are rendered through render_export_nodes, so their marks are applied.
core::HtmlNode render_export_node(const ExportNode& node)
{
    // A lambda, so that leaf kinds do not render children they have no place for.
    auto kids = [&] { return render_export_nodes(node.children); };
    switch (node.kind) {
    case NodeKind::Doc: return html::element("div", {}, kids());
    case NodeKind::Paragraph: return html::element("p", style_attributes(node), kids());
    case NodeKind::Blockquote: return html::element("blockquote", {}, kids());
    case NodeKind::HorizontalRule: return html::element("hr");
    case NodeKind::Heading: {
        std::string name = "h";
        name += std::to_string(node.level);
        return html::element(std::move(name), style_attributes(node), kids());
    }
    case NodeKind::CodeBlock: return html::element("pre", {}, { html::element("code", {}, kids()) });
    // The dagger is a placeholder: number_note_references finds the element by data-note-id and
    // replaces its content with a numbered link.
    case NodeKind::NoteRef:
        return html::element("sup", { { "data-note-id", node.note_id }, { "title", "Publication note" } },
            { html::text("\u2020") });
    case NodeKind::Text: return html::text(node.text);
    case NodeKind::HardBreak: return html::element("br");
    case NodeKind::OrderedList: {
        std::vector<std::pair<std::string, std::string>> attributes;
        // 1 is the HTML default, so the attribute is left out; the same holds for the cell spans
        // below.
        if (node.start != 1)
            attributes.emplace_back("start", std::to_string(node.start));
        return html::element("ol", std::move(attributes), kids());
    }
    case NodeKind::BulletList: return html::element("ul", {}, kids());
    case NodeKind::ListItem: {
        std::vector<std::pair<std::string, std::string>> attributes;
        if (node.value)
            attributes.emplace_back("value", std::to_string(*node.value));
        return html::element("li", std::move(attributes), kids());
    }
    case NodeKind::Table: return html::element("table", {}, { html::element("tbody", {}, kids()) });
    case NodeKind::TableRow: return html::element("tr", {}, kids());
    case NodeKind::TableCell:
    case NodeKind::TableHeader: {
        std::vector<std::pair<std::string, std::string>> attributes;
        if (node.colspan != 1)
            attributes.emplace_back("colspan", std::to_string(node.colspan));
        if (node.rowspan != 1)
            attributes.emplace_back("rowspan", std::to_string(node.rowspan));
        return html::element(node.kind == NodeKind::TableCell ? "td" : "th", std::move(attributes), kids());
    }
    }
    return html::element("div", {}, kids());
}

// Returns an element without children; the caller puts the marked content inside.
core::HtmlNode mark_element(const Mark& mark)
{
    switch (mark.kind) {
    case MarkKind::Link: {
        std::vector<std::pair<std::string, std::string>> attributes { { "href", mark.href } };
        if (mark.title)
            attributes.emplace_back("title", *mark.title);
        return html::element("a", std::move(attributes));
    }
    case MarkKind::Em: return html::element("em");
    case MarkKind::Strong: return html::element("strong");
    case MarkKind::Code: return html::element("code");
    case MarkKind::Underline: return html::element("u");
    case MarkKind::Strike: return html::element("s");
    case MarkKind::Sub: return html::element("sub");
    case MarkKind::Sup: return html::element("sup");
    }
    return html::element("span");
}

// For a node rendered apart from its siblings. The marks are applied from last to first, so
// strong, em around x gives strong outside and em inside.
core::HtmlNode render_node_with_marks(const ExportNode& node)
{
    core::HtmlNode current = render_export_node(node);
    for (auto mark = node.marks.rbegin(); mark != node.marks.rend(); ++mark) {
        core::HtmlNode wrapper = mark_element(*mark);
        html::children_of(wrapper).push_back(std::move(current));
        current = std::move(wrapper);
    }
    return current;
}

// Keeps the mark elements still open on a stack, outermost first. For a with strong and b with
// strong, em, the strong element stays open and the result is one strong holding a and an em with
// b.
std::vector<core::HtmlNode> render_export_nodes(const std::vector<ExportNode>& nodes)
{
    std::vector<core::HtmlNode> out;
    std::vector<std::pair<Mark, core::HtmlNode>> stack;
    for (const ExportNode& node : nodes) {
        // Counts the leading marks this node shares with the open ones. Only a common prefix can
        // stay open, because elements must nest: going from strong, em to em alone closes both and
        // opens a new em.
        std::size_t common = 0;
        while (common < node.marks.size() && common < stack.size()
            && marks_equal(node.marks[common], stack[common].first))
            ++common;
        while (stack.size() > common)
            close_top(stack, out);
        for (std::size_t i = common; i < node.marks.size(); ++i)
            stack.emplace_back(node.marks[i], mark_element(node.marks[i]));
        core::HtmlNode rendered = render_export_node(node);
        if (stack.empty())
            out.push_back(std::move(rendered));
        else
            html::children_of(stack.back().second).push_back(std::move(rendered));
    }
    // Marks of the last node are still open here; without this step their content would be lost,
    // as it reaches out only when the outermost element closes.
    while (!stack.empty())
        close_top(stack, out);
    return out;
}

}
