#include "export/text.hpp"

#include "export/markdown.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace mirefold::exporter {

namespace {

std::string render_list(const ExportNode& node, bool markdown)
{
    bool ordered = node.kind == NodeKind::OrderedList;
    std::int64_t first = ordered ? node.start : 1;
    if (markdown && ordered && !node.children.empty() && !markdown_numbers_expressible(node))
        return markdown_html_fallback(node);
    // A reader of original Markdown takes up to four columns of indentation off every line of an
    // item, whatever its marker, so code in an item is only code to it with the marker padded to
    // four columns; readers that line the content up under the marker read the same.
    bool padded = markdown && markdown_holds_code_block(node);
    std::int64_t counter = first;
    std::vector<std::string> items;
    for (const ExportNode& item : node.children) {
        std::string marker = "- ";
        if (ordered) {
            if (item.value)
                counter = *item.value;
            marker = std::to_string(counter) + ". ";
            ++counter;
        }
        if (padded && marker.size() < 4)
            marker.append(4 - marker.size(), ' ');
        std::string content = render_block_text(item, markdown);
        std::string continuation = "\n";
        continuation.append(marker.size(), ' ');
        items.push_back(marker + replace_all(content, "\n", continuation));
    }
    return join(items, "\n\n");
}

std::string render_inline_block(const ExportNode& node, bool markdown)
{
    std::string out;
    for (const ExportNode& child : node.children) {
        if (markdown) {
            std::string piece = render_markdown_inline(child);
            // Backticks that meet would join two code spans' fences into one run, which closes
            // neither and leaves code text to be read as Markdown; an empty comment keeps them apart.
            if (!out.empty() && out.back() == '`' && piece.starts_with('`'))
                out += "<!-- -->";
            out += piece;
            continue;
        }
        std::string text = flatten_node_text(child);
        auto link = std::ranges::find_if(child.marks, [](const Mark& m) { return m.kind == MarkKind::Link; });
        if (link != child.marks.end() && !link->href.empty() && link->href != text)
            text += " (" + link->href + ")";
        out += text;
    }
    return out;
}

bool is_list(NodeKind kind)
{
    return kind == NodeKind::BulletList || kind == NodeKind::OrderedList;
}

// Whether the last line of a written block is a list marker with nothing after it: an empty last
// item.
bool ends_with_bare_marker(std::string_view written)
{
    std::size_t start = written.rfind('\n');
    std::string_view line = written.substr(start == std::string_view::npos ? 0 : start + 1);
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    if (line == "-")
        return true;
    return line.size() >= 2 && line.back() == '.'
        && line.find_first_not_of("0123456789-") == line.size() - 1;
}

}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    std::size_t at = 0;
    while (true) {
        std::size_t found = text.find(from, at);
        out += text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at);
        if (found == std::string_view::npos)
            return out;
        out += to;
        at = found + from.size();
    }
}

std::string render_block_text(const ExportNode& node, bool markdown)
{
    auto children_joined = [&] {
        std::vector<std::string> parts;
        std::optional<NodeKind> last_written;
        bool after_empty_item = false;
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const ExportNode& child = node.children[i];
            // Two lists of one kind in a row would be read as one list; an empty comment between
            // them keeps them apart.
            if (markdown && i > 0 && is_list(child.kind) && child.kind == node.children[i - 1].kind)
                parts.push_back("<!-- -->");
            // A reader of original Markdown runs an empty last item on to the next empty line with
            // text after it, taking the line end after the marker as the item's text; a second
            // empty line keeps the following block out of the list.
            if (markdown && std::exchange(after_empty_item, false))
                parts.push_back("");
            // Indented code would be read as more of a list or code block before it, and as the
            // first thing in an item it would lose its indentation to the marker; an empty comment
            // before it ends what comes before and starts the item.
            if (markdown && child.kind == NodeKind::CodeBlock
                && (last_written ? is_list(*last_written) || *last_written == NodeKind::CodeBlock
                                 : node.kind == NodeKind::ListItem))
                parts.push_back("<!-- -->");
            // That reader reads an item without an empty line as text alone, and the empty lines
            // of a quotation hold its marker; an empty comment before a quotation that holds code
            // gives the item one.
            if (markdown && child.kind == NodeKind::Blockquote && !last_written && node.kind == NodeKind::ListItem
                && markdown_holds_code_block(child))
                parts.push_back("<!-- -->");
            // That reader takes indented code only at the start of the quotation's text or after
            // an empty line, and it empties a quoted line of blanks (an empty first line of code),
            // which then stands first; two empty lines open the quotation before code that comes
            // first in it, so that its first line always follows an empty one.
            if (markdown && child.kind == NodeKind::CodeBlock && !last_written && node.kind == NodeKind::Blockquote)
                parts.push_back("");
            std::string written = render_block_text(child, markdown);
            // An item that begins with an empty line ends there for a CommonMark reader, and what
            // follows is no longer in it; an empty block before anything else in it is left out.
            if (markdown && written.empty() && !last_written && node.kind == NodeKind::ListItem && parts.empty())
                continue;
            parts.push_back(std::move(written));
            if (!parts.back().empty()) {
                last_written = child.kind;
                after_empty_item = is_list(child.kind) && ends_with_bare_marker(parts.back());
            }
        }
        return join(parts, "\n\n");
    };
    switch (node.kind) {
    case NodeKind::HorizontalRule: return "---";
    case NodeKind::Table: {
        if (markdown)
            return markdown_html_fallback(node);
        std::vector<std::string> rows;
        for (const ExportNode& row : node.children) {
            std::vector<std::string> cells;
            for (const ExportNode& cell : row.children) {
                std::vector<std::string> parts;
                for (const ExportNode& block : cell.children)
                    parts.push_back(render_block_text(block, false));
                cells.push_back(join(parts, " "));
            }
            rows.push_back(join(cells, "\t"));
        }
        return join(rows, "\n");
    }
    default: break;
    }
    bool text_block = node.kind == NodeKind::Paragraph || node.kind == NodeKind::Heading;
    if (markdown && text_block && markdown_needs_html(node))
        return markdown_html_fallback(node);
    switch (node.kind) {
    case NodeKind::Doc:
    case NodeKind::ListItem: return children_joined();
    case NodeKind::Blockquote: return "> " + replace_all(children_joined(), "\n", "\n> ");
    case NodeKind::CodeBlock: {
        std::string text = flatten_node_text(node);
        return markdown ? markdown_indented_code(text) : text;
    }
    case NodeKind::OrderedList:
    case NodeKind::BulletList: return render_list(node, markdown);
    default: break;
    }
    std::string inline_text = render_inline_block(node, markdown);
    if (node.kind == NodeKind::Heading)
        return markdown ? std::string(node.level, '#') + " " + inline_text : inline_text;
    return markdown ? markdown_protect_leading_blank(std::move(inline_text)) : inline_text;
}

std::string flatten_node_text(const ExportNode& node)
{
    switch (node.kind) {
    case NodeKind::NoteRef: return "[" + node.note_id + "]";
    case NodeKind::Text: return node.text;
    case NodeKind::HardBreak: return "\n";
    default: break;
    }
    std::string out;
    for (const ExportNode& child : node.children)
        out += flatten_node_text(child);
    return out;
}



std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        auto at = text.find('\n', from);
        if (at == std::string_view::npos) {
            lines.emplace_back(text.substr(from));
            return lines;
        }
        lines.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string export_plain_text(const ExportDocument& document)
{
    std::vector<std::string> texts;
    for (const ExportedDocument& exported : document.documents) {
        std::string notes;
        if (!exported.notes.empty()) {
            std::vector<std::string> lines;
            for (const core::Note& note : exported.notes)
                lines.push_back("[" + note.id + "] " + note.text);
            notes = "\n\nNotes\n" + join(lines, "\n");
        }
        texts.push_back(exported.title + "\n\n" + render_block_text(exported.body, false) + notes);
    }
    return join(texts, "\n\n\n") + "\n";
}


}
