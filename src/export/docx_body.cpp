/*
 * Turns export nodes into Word body items and writes those as WordprocessingML. In the first step
 * write_docx_paragraphs walks the tree and registers lists in the shared context, whose positions
 * become numbering ids. In the second, write_docx_table and the writers below it append XML to one
 * string and collect notes and link targets in DocxRunWriter. The ids written into the XML are the
 * positions in those lists, so their entries must keep their order.
 */
#include "export/docx.hpp"

#include "export/docx_fixed.hpp"
#include "export/text.hpp"

#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace mirefold::exporter {

namespace {

// A horizontal rule is an empty paragraph with a bottom border; border sizes count eighths of a
// point, so 6 is 0.75 pt.
constexpr std::string_view RULE_PROPERTIES =
    "<w:pBdr><w:bottom w:val=\"single\" w:color=\"808080\" w:sz=\"6\"/></w:pBdr>";
// A width of type pct counts fiftieths of a percent, so 5000 is the full width.
constexpr std::string_view TABLE_PROPERTIES =
    "<w:tblPr><w:tblW w:type=\"pct\" w:w=\"5000\"/><w:tblBorders><w:top w:val=\"single\" w:color=\"auto\" "
    "w:sz=\"4\"/><w:left w:val=\"single\" w:color=\"auto\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:color=\"auto\" "
    "w:sz=\"4\"/><w:right w:val=\"single\" w:color=\"auto\" w:sz=\"4\"/><w:insideH w:val=\"single\" "
    "w:color=\"auto\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:color=\"auto\" w:sz=\"4\"/></w:tblBorders></w:tblPr>";

// Converts toward zero and clamps, since casting a NaN or an out-of-range double to an integer is
// undefined.
std::int64_t saturate(double v)
{
    if (std::isnan(v))
        return 0;
    // As a double this constant is exactly 2^63, one past the largest int64, hence the test with
    // >=.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// Whole values as integers, others in the shortest decimal form that reads back exactly.
std::string format_number(double v)
{
    // 160.0 gives "160" and 2.5 gives "2.5"; infinities and NaN fail this test and go to to_chars.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e21)
        return std::to_string(saturate(v));
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

bool has_mark(const ExportNode& node, MarkKind kind)
{
    for (auto const& mark : node.marks)
        if (mark.kind == kind)
            return true;
    return false;
}

// Builds the inner XML of a run's properties. The elements come in the order the schema lays down:
// bold, italic, strike, underline, vertical alignment.
std::string run_properties(const ExportNode& text, bool in_code_block)
{
    std::string p;
    if (in_code_block || has_mark(text, MarkKind::Code))
        p += docx_fixed::CODE_FONT;
    // Absent marks are written as false rather than left out, because a paragraph style such as a
    // heading's could otherwise switch them on.
    p += has_mark(text, MarkKind::Strong) ? "<w:b/><w:bCs/>" : "<w:b w:val=\"false\"/><w:bCs w:val=\"false\"/>";
    p += has_mark(text, MarkKind::Em) ? "<w:i/><w:iCs/>" : "<w:i w:val=\"false\"/><w:iCs w:val=\"false\"/>";
    p += has_mark(text, MarkKind::Strike) ? "<w:strike/>" : "<w:strike w:val=\"false\"/>";
    if (has_mark(text, MarkKind::Underline))
        p += "<w:u w:val=\"single\"/>";
    if (has_mark(text, MarkKind::Sub))
        p += "<w:vertAlign w:val=\"subscript\"/>";
    if (has_mark(text, MarkKind::Sup))
        p += "<w:vertAlign w:val=\"superscript\"/>";
    return p;
}

// Builds the inner XML of a paragraph's properties in schema order: style, numbering, spacing,
// indent, alignment. The alignment is also handed back by itself, as expand_row_spans needs it
// without the rest.
std::string paragraph_properties(const ExportNode& node, unsigned depth, bool in_list, unsigned list_index,
    bool in_quote, std::optional<std::string>& alignment)
{
    std::string p;
    // The branches leave at most one style element: a heading keeps its heading style inside a
    // list, and a code block is kept out of the list branch.
    if (node.kind == NodeKind::Heading)
        p += fmt::format("<w:pStyle w:val=\"Heading{}\"/>", node.level);
    else if (in_list && node.kind != NodeKind::CodeBlock)
        p += "<w:pStyle w:val=\"ListParagraph\"/>";
    if (node.kind == NodeKind::CodeBlock)
        p += "<w:pStyle w:val=\"Code\"/>";
    // The registry position plus 2 is the numbering id. The cast widens before the addition, so a
    // large index cannot wrap.
    if (in_list)
        p += fmt::format("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"{}\"/></w:numPr>",
            static_cast<std::uint64_t>(list_index) + 2);
    auto const& style = node.style;
    if (!style)
        p += "<w:spacing w:after=\"160\"/>";
    else
        p += fmt::format("<w:spacing w:after=\"{}\" w:before=\"{}\" w:line=\"{}\"/>", format_number(style->after * 20),
            format_number(style->before * 20), saturate(std::round(style->line * 240)));
    p += "<w:ind";
    // A left indent on a numbered paragraph would override the one of its numbering level, so it
    // is written for the others only. Depth 1 inside a quote gives 720 + 360 = 1080.
    if (!in_list && (depth > 0 || in_quote))
        p += fmt::format(" w:left=\"{}\"", static_cast<std::int64_t>(depth) * 720 + (in_quote ? 360 : 0));
    if (style)
        p += fmt::format(" w:firstLine=\"{}\"", saturate(std::floor(style->indent * 20)));
    p += "/>";
    if (style && !style->align.empty()) {
        // Word calls justified text "both".
        alignment = style->align == "justify" ? std::string("both") : style->align;
        p += "<w:jc w:val=\"";
        append_escaped_xml(p, *alignment);
        p += "\"/>";
    }
    return p;
}

// Finds the first note with this id, or null when there is none or the context has no notes. The
// pointer refers into the context's notes and lives as long as they do.
const core::Note* find_note(const DocxBodyContext& context, std::string_view id)
{
    if (!context.notes)
        return nullptr;
    for (auto const& note : *context.notes)
        if (note.id == id)
            return &note;
    return nullptr;
}

// A reference to a note its document does not hold fails the whole export: a document written
// without it would lose the reference silently.
Status paragraph_runs(const DocxBodyContext& context, const ExportNode& node, std::vector<DocxRun>& runs)
{
    bool const code_block = node.kind == NodeKind::CodeBlock;
    for (auto const& child : node.children) {
        if (child.kind == NodeKind::NoteRef) {
            auto const* note = find_note(context, child.note_id);
            if (!note)
                return fail("Missing publication note");
            // The note's lines travel inside the run; its number is given out later, when
            // write_docx_run reaches it.
            runs.push_back({ DocxNoteReference { note->kind == "endnote", split_lines(note->text) } });
            continue;
        }
        if (child.kind == NodeKind::HardBreak) {
            runs.push_back({ DocxLineBreak {} });
            continue;
        }
        auto const properties = run_properties(child, code_block);
        std::vector<DocxRun> pieces;
        bool first = true;
        // A newline inside a text element is no line break in Word, so "a\nb" becomes text, break,
        // text, with the same properties on both texts.
        for (auto& line : split_lines(child.text)) {
            if (!first)
                pieces.push_back({ DocxLineBreak {} });
            first = false;
            pieces.push_back({ DocxTextRun { properties, std::move(line) } });
        }
        auto const link = std::find_if(child.marks.begin(), child.marks.end(),
            [](const Mark& mark) { return mark.kind == MarkKind::Link; });
        // The pieces of a linked text go into a single hyperlink, breaks included, so a text of
        // several lines stays one link.
        if (link != child.marks.end())
            runs.push_back({ DocxHyperlink { link->href, std::move(pieces) } });
        else
            for (auto& piece : pieces)
                runs.push_back(std::move(piece));
    }
    return {};
}

// The empty text run keeps write_docx_paragraph from shortening this to a bare paragraph element.
DocxParagraph empty_cell_paragraph()
{
    return DocxParagraph { "", { DocxRun { DocxTextRun {} } }, std::nullopt };
}

// Registers the list and writes its items one level deeper. Word counts the items by itself, so an
// ordered list needs a new registry entry wherever an item's own value breaks the count.
Status write_list(DocxBodyContext& context, const ExportNode& node, unsigned depth, bool in_quote,
    std::vector<DocxBodyItem>& out)
{
    if (node.children.empty())
        return {};
    bool const ordered = node.kind == NodeKind::OrderedList;
    std::int64_t expected = ordered ? node.start : 1;
    // A value on the first item takes precedence over the list's start.
    if (auto const& value = node.children.front().value)
        expected = *value;
    context.lists.push_back({ expected, depth, ordered });
    auto position = static_cast<unsigned>(context.lists.size() - 1);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        auto const& item = node.children[i];
        if (ordered && i > 0) {
            // Added as unsigned, because signed overflow at the largest value would be undefined.
            expected = static_cast<std::int64_t>(static_cast<std::uint64_t>(expected) + 1);
            // With start 1 and a third item valued 5, the count expects 3, so a second list
            // starting at 5 is registered and the items from there on use its position.
            if (item.value && *item.value != expected) {
                expected = *item.value;
                context.lists.push_back({ expected, depth, true });
                position = static_cast<unsigned>(context.lists.size() - 1);
            }
        }
        MF_TRY_STATUS(write_docx_paragraphs(context, item, depth + 1, true, position, in_quote, out));
    }
    return {};
}

// Converts the cells row by row, then adds the continuation cells that Word needs for merged rows.
Status write_table(DocxBodyContext& context, const ExportNode& node, std::vector<DocxBodyItem>& out)
{
    DocxTable table;
    for (auto const& row : node.children) {
        DocxRow cells;
        for (auto const& cell : row.children) {
            DocxCell converted;
            // Cell content starts afresh at depth 0, outside any list or quote around the table,
            // so no outer indent or number reaches into the cell.
            for (auto const& child : cell.children)
                MF_TRY_STATUS(write_docx_paragraphs(context, child, 0, false, 0, false, converted.content));
            if (converted.content.empty())
                converted.content.push_back({ empty_cell_paragraph() });
            // A span of 0 counts as 1, so the column sums made later still advance over the cell.
            converted.grid_span = cell.colspan == 0 ? 1 : cell.colspan;
            converted.row_span = cell.rowspan == 0 ? 1 : cell.rowspan;
            cells.push_back(std::move(converted));
        }
        table.rows.push_back(std::move(cells));
    }
    table.rows = expand_row_spans(std::move(table.rows));
    out.push_back({ std::move(table) });
    return {};
}

// Splits "page.html#part" into target and anchor; a leading "#" or an empty or overlong fragment
// keeps the whole text as target.
std::pair<std::string_view, std::optional<std::string_view>> split_href(std::string_view href)
{
    auto const hash = href.find('#');
    if (hash == std::string_view::npos || hash == 0)
        return { href, std::nullopt };
    auto const fragment = href.substr(hash + 1);
    // Counted in UTF-16 units, so a character beyond U+FFFF counts twice toward the limit.
    auto const units = core::utf16_length(fragment);
    if (units < 1 || units > 255)
        return { href, std::nullopt };
    return { href.substr(0, hash), fragment };
}

}

std::string escape_xml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_escaped_xml(out, text);
    return out;
}

// Appends the text escaped for both element content and attribute values. Bytes from 0x80 up are
// copied as they are, apart from the two noncharacters below, so UTF-8 stays intact.
void append_escaped_xml(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        case '\t': case '\n': case '\r': out += static_cast<char>(c); continue;
        default: break;
        }
        // XML 1.0 has no way to write the other control characters, not even as references, so
        // they are dropped.
        if (c < 0x20)
            continue;
        // U+FFFE and U+FFFF are not XML characters either.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF
            && (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
            // Together with the loop's own step this passes over the three bytes of the character.
            i += 2;
            continue;
        }
        out += static_cast<char>(c);
    }
}

// `properties` goes in as ready XML, while `text` is escaped here.
std::string write_text_run(std::string_view properties, std::string_view text)
{
    std::string out = "<w:r>";
    if (!properties.empty()) {
        out += "<w:rPr>";
        out += properties;
        out += "</w:rPr>";
    }
    // Without the space attribute, blanks at the ends of a run could be lost, and with them the
    // gaps between differently marked words.
    out += "<w:t xml:space=\"preserve\">";
    append_escaped_xml(out, text);
    out += "</w:t></w:r>";
    return out;
}

DocxParagraph docx_title_paragraph(std::string_view title)
{
    return DocxParagraph { "<w:pStyle w:val=\"Heading1\"/>", { DocxRun { DocxTextRun { "", std::string(title) } } },
        std::nullopt };
}

// Walks a node depth first and appends its body items in document order. Containers add no item of
// their own; they only change what is passed down, such as the quote flag.
Status write_docx_paragraphs(DocxBodyContext& context, const ExportNode& node, unsigned depth, bool in_list,
    unsigned list_index, bool in_quote, std::vector<DocxBodyItem>& out)
{
    switch (node.kind) {
    case NodeKind::Doc:
    case NodeKind::Blockquote:
    case NodeKind::ListItem: {
        bool const quote = in_quote || node.kind == NodeKind::Blockquote;
        bool first = true;
        for (auto const& child : node.children) {
            // Only the first child of a list item carries the number; a second paragraph is
            // indented by depth instead of being counted as a new item.
            MF_TRY_STATUS(write_docx_paragraphs(context, child, depth, first && in_list, list_index, quote, out));
            first = false;
        }
        return {};
    }
    case NodeKind::HorizontalRule:
        // Takes no indent or list number, whatever surrounds the rule.
        out.push_back({ DocxParagraph { std::string(RULE_PROPERTIES), {}, std::nullopt } });
        return {};
    case NodeKind::OrderedList:
    case NodeKind::BulletList:
        return write_list(context, node, depth, in_quote, out);
    case NodeKind::Table:
        return write_table(context, node, out);
    default: {
        DocxParagraph paragraph;
        // Must be set before the move below; the call fills both the properties and the separate
        // alignment.
        paragraph.properties = paragraph_properties(node, depth, in_list, list_index, in_quote, paragraph.alignment);
        MF_TRY_STATUS(paragraph_runs(context, node, paragraph.runs));
        out.push_back({ std::move(paragraph) });
        return {};
    }
    }
}

// Word wants a cell in each row a merged cell covers. A cell with a row span puts a continuation
// with a span one smaller into the next row, and the loop then meets that one in turn. A span of 3
// in row 0 gives a continuation of 2 in row 1 and of 1 in row 2. The last row passes nothing on,
// so a span reaching past the table is cut off there.
std::vector<DocxRow> expand_row_spans(std::vector<DocxRow> rows)
{
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        // The grid column where the current cell starts. It counts column spans rather than cells,
        // as rows can hold different numbers of cells.
        std::int64_t offset = 0;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            // This reference stays valid through the insertion below, which changes the next row
            // and not this one.
            auto const& cell = rows[r][c];
            if (cell.row_span > 1) {
                DocxCell continuation;
                if (!cell.content.empty()) {
                    // The continuation takes over just the alignment of the cell's last paragraph.
                    // When the cell ends in a table it stays empty, and write_docx_table adds the
                    // paragraph.
                    if (auto const* last = std::get_if<DocxParagraph>(&cell.content.back().value)) {
                        DocxParagraph paragraph;
                        if (last->alignment) {
                            paragraph.properties = "<w:jc w:val=\"" + escape_xml(*last->alignment) + "\"/>";
                            paragraph.alignment = last->alignment;
                        }
                        continuation.content.push_back({ std::move(paragraph) });
                    }
                }
                continuation.grid_span = cell.grid_span;
                continuation.row_span = cell.row_span - 1;
                continuation.merge = "continue";
                auto& next = rows[r + 1];
                std::int64_t sum = 0;
                auto at = next.end();
                for (auto it = next.begin(); it != next.end(); ++it) {
                    sum += it->grid_span;
                    // The first cell that reaches past `offset` is the one to push right. With a
                    // next row of one single-column cell and offset 1, the sum 1 is not past it,
                    // so the continuation goes to the end.
                    if (sum > offset) {
                        at = it;
                        break;
                    }
                }
                next.insert(at, std::move(continuation));
            }
            offset += rows[r][c].grid_span;
        }
    }
    return rows;
}

// Appends one run and records what other parts of the package need from it. Call it in document
// order, since note and link numbers follow from the order of calls.
void write_docx_run(DocxRunWriter& writer, const DocxRun& run, std::string& out)
{
    if (auto const* text = std::get_if<DocxTextRun>(&run.value)) {
        out += write_text_run(text->properties, text->text);
    } else if (std::holds_alternative<DocxLineBreak>(run.value)) {
        out += "<w:r><w:br/></w:r>";
    } else if (auto const* note = std::get_if<DocxNoteReference>(&run.value)) {
        auto& list = note->is_endnote ? writer.endnotes : writer.footnotes;
        // Added before the id is written, so the list's size is the note's number, starting at 1.
        // Footnotes and endnotes count separately.
        list.push_back(note->lines);
        if (note->is_endnote)
            out += fmt::format("<w:r><w:rPr><w:rStyle w:val=\"EndnoteReference\"/></w:rPr>"
                               "<w:endnoteReference w:id=\"{}\"/></w:r>",
                list.size());
        else
            out += fmt::format("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/></w:rPr>"
                               "<w:footnoteReference w:id=\"{}\"/></w:r>",
                list.size());
    } else if (auto const* link = std::get_if<DocxHyperlink>(&run.value)) {
        // A link gets its own id even when its target was used before. Target and id are pushed
        // together, so equal positions in the two lists belong together.
        auto const id = fmt::format("link{}", writer.link_ids.size() + 1);
        auto const [target, anchor] = split_href(link->href);
        writer.link_targets.emplace_back(target);
        writer.link_ids.push_back(id);
        out += "<w:hyperlink w:history=\"1\"";
        if (anchor) {
            out += " w:anchor=\"";
            append_escaped_xml(out, *anchor);
            out += '"';
        }
        // The first link is written as "rIdlink1"; the list holds the id without the "rId" prefix.
        out += fmt::format(" r:id=\"rId{}\">", id);
        for (auto const& inner : link->runs)
            write_docx_run(writer, inner, out);
        out += "</w:hyperlink>";
    }
}

// Writes a paragraph, with `extra_properties` after its own. That place suits section properties,
// which the schema puts behind alignment and the rest.
void write_docx_paragraph(DocxRunWriter& writer, const DocxParagraph& paragraph,
    const std::optional<std::string>& extra_properties, std::string& out)
{
    bool const has_properties = !paragraph.properties.empty() || (extra_properties && !extra_properties->empty());
    if (!has_properties && paragraph.runs.empty()) {
        out += "<w:p/>";
        return;
    }
    out += "<w:p>";
    if (has_properties) {
        out += "<w:pPr>";
        out += paragraph.properties;
        if (extra_properties)
            out += *extra_properties;
        out += "</w:pPr>";
    }
    for (auto const& run : paragraph.runs)
        write_docx_run(writer, run, out);
    out += "</w:p>";
}

// Writes either kind of body item: a paragraph is passed on, a table is written here, and its
// cells come back through this function, so tables can nest.
void write_docx_table(DocxRunWriter& writer, const DocxBodyItem& item, std::int64_t width,
    const std::optional<std::string>& section_properties, std::string& out)
{
    if (auto const* paragraph = std::get_if<DocxParagraph>(&item.value)) {
        write_docx_paragraph(writer, *paragraph, section_properties, out);
        return;
    }
    auto const& table = std::get<DocxTable>(item.value);
    // The widest row sets the number of grid columns; shorter rows leave the rest of the grid
    // unused.
    std::int64_t columns = 0;
    for (auto const& row : table.rows) {
        std::int64_t sum = 0;
        for (auto const& cell : row)
            sum += cell.grid_span;
        columns = std::max(columns, sum);
    }
    std::int64_t column_width = 0;
    out += "<w:tbl>";
    out += TABLE_PROPERTIES;
    if (columns > 0) {
        // Columns share the width evenly: 9026 over 3 columns gives 3009 each.
        column_width = saturate(std::round(static_cast<double>(width) / static_cast<double>(columns)));
        out += "<w:tblGrid>";
        auto const col = fmt::format("<w:gridCol w:w=\"{}\"/>", column_width);
        for (std::int64_t i = 0; i < columns; ++i)
            out += col;
        out += "</w:tblGrid>";
    } else {
        out += "<w:tblGrid/>";
    }
    for (auto const& row : table.rows) {
        if (row.empty())
            continue;
        out += "<w:tr>";
        std::int64_t position = 0;
        for (auto const& cell : row) {
            // Counts at least one column, so `position` moves on with each cell.
            auto const span = std::max<std::int64_t>(cell.grid_span, 1);
            // The width handed to nested tables is cut at the grid's edge: a span of 2 starting at
            // column 2 of 3 gets one column's width.
            auto const content_width
                = position < columns ? std::min(span, columns - position) * column_width : DOCX_TEXT_WIDTH;
            out += fmt::format("<w:tc><w:tcPr><w:gridSpan w:val=\"{}\"/>", cell.grid_span);
            // Tested before the row span, because a continuation can still have a span above 1 and
            // must not restart the merge.
            if (cell.merge)
                out += fmt::format("<w:vMerge w:val=\"{}\"/>", *cell.merge);
            else if (cell.row_span > 1)
                out += "<w:vMerge w:val=\"restart\"/>";
            out += "</w:tcPr>";
            // Section properties belong to the body and not to cells, so none are passed down.
            for (auto const& content : cell.content)
                write_docx_table(writer, content, content_width, std::nullopt, out);
            // Word requires a cell to end with a paragraph, so one is added after a nested table
            // or in an empty cell.
            if (cell.content.empty() || std::holds_alternative<DocxTable>(cell.content.back().value))
                out += "<w:p/>";
            out += "</w:tc>";
            position += span;
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

}
