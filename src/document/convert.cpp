/*
 * Turns stored HTML blocks into editor blocks and back, and tests whether a block or a paste stays
 * within the limit on stored HTML. Reading picks a converter by tag; one that meets a shape it
 * cannot represent returns false, and the block is then kept whole with only its plain text. The
 * block also carries a copy of its source, and writing returns that copy as long as it is there,
 * so an edit has to drop it before new HTML is built from the units. Size tests start from a cheap
 * upper bound and build the real HTML only when the bound exceeds the limit.
 */
#include "document/convert.hpp"

#include "core/block_html.hpp"
#include "core/derived_text.hpp"
#include "core/ids.hpp"
#include "core/sanitize.hpp"
#include "core/text.hpp"
#include "core/validate.hpp"
#include "document/inline_html.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace mirefold::document {

namespace {

// Names that has_block_element looks for. A child with another name, such as "strong" or "td",
// counts as inline content.
constexpr std::array<std::string_view, 15> BLOCK_ELEMENTS = { "p", "ul", "ol", "li", "hr", "h1", "h2", "h3", "h4",
    "h5", "h6", "pre", "div", "table", "blockquote" };

// An empty text is blank too, since no other character is found. A no-break space is not in the
// set, so a text holding one counts as content.
bool is_blank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\f") == std::string_view::npos;
}

// Nodes that the structural readers skip, such as the line breaks and indentation between two "li"
// elements.
bool is_blank_or_comment(const core::HtmlNode& node)
{
    if (std::holds_alternative<core::HtmlComment>(node))
        return true;
    auto* text = node.text();
    return text && is_blank(text->text);
}

// A block the editor cannot take apart: whole, with its plain text to draw.
EditorBlock kept_block(EditorBlock block, const core::Block& stored)
{
    // Units, item values and grid are emptied together, so that a kept block offers nothing to
    // edit and its text is only the derived plain text.
    block.kind = BlockKind::Kept;
    block.units.clear();
    block.item_values.clear();
    block.table.reset();
    block.plain_text = core::derived_text(stored)->plain_text(stored);
    return block;
}

// Keeps item_values parallel to units, with one empty value for each unit. Values set earlier are
// lost, so a caller fills them in afterwards.
void set_units(EditorBlock& block, std::vector<TextUnit> units)
{
    block.units = std::move(units);
    block.item_values.assign(block.units.size(), std::nullopt);
}

TextUnit read_unit(const core::HtmlNodes& nodes)
{
    return inline_nodes_to_unit(nodes);
}

// Refuses before touching the block when a block element sits among the nodes, because one unit
// holds inline content only.
bool convert_text(EditorBlock& block, const core::HtmlNodes& nodes)
{
    if (has_block_element(nodes))
        return false;
    block.kind = BlockKind::Text;
    set_units(block, { read_unit(nodes) });
    return true;
}

// An empty list, a child other than "li", or an item that list_item_unit refuses makes the whole
// list kept, not just that item.
bool convert_list(EditorBlock& block, const core::HtmlNodes& nodes)
{
    auto items = element_children_named(nodes, "li");
    if (!items || items->empty())
        return false;
    auto units = convert_block_list(*items);
    if (!units)
        return false;
    block.kind = block.tag == "ul" ? BlockKind::BulletList : BlockKind::NumberedList;
    set_units(block, std::move(*units));
    // convert_block_list gives one unit per item in the same order, so index i names the same item
    // in both. This has to follow set_units, which clears the values.
    for (std::size_t i = 0; i < items->size(); ++i)
        if (auto value = core::find_attribute_value(*(*items)[i], "value"))
            block.item_values[i] = std::string(*value);
    return true;
}

// Each paragraph becomes one unit. Bare text or another element directly inside the quote refuses
// it, as does a quote without paragraphs.
bool convert_quote(EditorBlock& block, const core::HtmlNodes& nodes)
{
    auto paragraphs = element_children_named(nodes, "p");
    if (!paragraphs || paragraphs->empty())
        return false;
    std::vector<TextUnit> units;
    for (auto* paragraph : *paragraphs) {
        if (has_block_element(paragraph->children))
            return false;
        units.push_back(read_unit(paragraph->children));
    }
    block.kind = BlockKind::Quote;
    set_units(block, std::move(units));
    return true;
}

// True for no nodes at all, which is how an empty "pre" or an empty "code" still converts.
bool all_text(const core::HtmlNodes& nodes)
{
    for (auto const& node : nodes)
        if (!node.text())
            return false;
    return true;
}

// Accepts bare text, or exactly one "code" element holding only text. Markup inside the code, or
// blank text beside the "code" element, leaves the block kept.
bool convert_code(EditorBlock& block, const core::HtmlNodes& nodes, const core::Block& stored)
{
    bool plain = all_text(nodes);
    bool one_code = nodes.size() == 1 && nodes[0].element() && nodes[0].element()->name == "code"
        && all_text(nodes[0].element()->children);
    if (!plain && !one_code)
        return false;
    block.kind = BlockKind::Code;
    // The nodes serve only to check the shape; the text itself is the block's derived plain text,
    // in a single unit.
    set_units(block, { plain_text_unit(core::derived_text(stored)->plain_text(stored)) });
    return true;
}

// The rows of a table: "tr" elements at the top or inside attribute-free "tbody" / "thead".
bool gather_rows(const core::HtmlNodes& nodes, std::vector<const core::HtmlElement*>& rows)
{
    for (auto const& node : nodes) {
        if (is_blank_or_comment(node))
            continue;
        auto* element = node.element();
        if (!element)
            return false;
        if (element->name == "tr") {
            rows.push_back(element);
            continue;
        }
        if ((element->name != "tbody" && element->name != "thead") || !element->attributes.empty())
            return false;
        auto section_rows = element_children_named(element->children, "tr");
        if (!section_rows)
            return false;
        // Rows join one flat list in document order, and the section they came from is not
        // recorded. Header cells are recognised later by their "th" name instead.
        rows.insert(rows.end(), section_rows->begin(), section_rows->end());
    }
    return true;
}

// The grid has no place for merged cells, so a span is accepted only when it says "1". With
// colspan="2", or any other attribute such as a class, the table is kept whole.
bool plain_span_attributes(const core::HtmlElement& cell)
{
    for (auto const& attribute : cell.attributes)
        if ((attribute.name != "colspan" && attribute.name != "rowspan") || attribute.value != "1")
            return false;
    return true;
}

// Appends at least one unit on success: an empty cell has no block element and gives one empty
// unit. On failure some units may already be appended, which does no harm because convert_table
// then drops the whole vector.
bool cell_units(const core::HtmlElement& cell, std::vector<TextUnit>& units)
{
    if (!has_block_element(cell.children)) {
        units.push_back(read_unit(cell.children));
        return true;
    }
    auto paragraphs = element_children_named(cell.children, "p");
    if (!paragraphs)
        return false;
    for (auto* paragraph : *paragraphs) {
        if (!paragraph->attributes.empty() || has_block_element(paragraph->children))
            return false;
        units.push_back(read_unit(paragraph->children));
    }
    return true;
}

bool convert_row(const core::HtmlElement& row, TableGrid& grid, std::vector<TextUnit>& units, std::size_t& cells_in_row)
{
    if (!row.attributes.empty())
        return false;
    cells_in_row = 0;
    for (auto const& node : row.children) {
        if (is_blank_or_comment(node))
            continue;
        auto* cell = node.element();
        if (!cell || (cell->name != "td" && cell->name != "th") || !plain_span_attributes(*cell))
            return false;
        // The cell records how many units it added, not where they start: a cell of two paragraphs
        // stores 2. Readers find a cell's units by walking the cells in order and adding up the
        // counts.
        std::size_t before = units.size();
        if (!cell_units(*cell, units))
            return false;
        grid.cells.push_back({ units.size() - before, cell->name == "th" });
        ++cells_in_row;
    }
    // A row without cells is refused, so a successful row never reports zero.
    return cells_in_row > 0;
}

bool convert_table(EditorBlock& block, const core::HtmlNodes& nodes)
{
    std::vector<const core::HtmlElement*> rows;
    if (!gather_rows(nodes, rows) || rows.empty())
        return false;
    TableGrid grid;
    std::vector<TextUnit> units;
    std::size_t columns = 0;
    for (auto* row : rows) {
        std::size_t cells = 0;
        if (!convert_row(*row, grid, units, cells))
            return false;
        // Zero stands for "no row read yet", which works because convert_row never succeeds with
        // zero cells. Rows of 3, 3 and 2 cells are refused at the third, since the grid stores a
        // single column count.
        if (columns == 0)
            columns = cells;
        else if (cells != columns)
            return false;
    }
    grid.columns = columns;
    block.kind = BlockKind::Table;
    block.table = std::move(grid);
    set_units(block, std::move(units));
    return true;
}

// Answers false for a block to be kept whole. The tag is tested before the HTML is parsed, so an
// unknown tag costs no parsing, and a rule needs none either.
bool convert_by_tag(EditorBlock& block, const core::Block& stored)
{
    const std::string& tag = stored.tag;
    if (tag == "hr") {
        block.kind = BlockKind::Rule;
        return true;
    }
    bool text = tag == "p" || is_heading_tag(tag);
    if (!text && tag != "ul" && tag != "ol" && tag != "blockquote" && tag != "pre" && tag != "table")
        return false;
    core::HtmlNodes nodes = core::parse_html_fragment(stored.html);
    if (text)
        return convert_text(block, nodes);
    if (tag == "ul" || tag == "ol")
        return convert_list(block, nodes);
    if (tag == "blockquote")
        return convert_quote(block, nodes);
    if (tag == "pre")
        return convert_code(block, nodes, stored);
    return convert_table(block, nodes);
}

void append_paragraph(const TextUnit& unit, std::string& html)
{
    html += "<p>";
    html += inline_runs_to_html(unit);
    html += "</p>";
}

// Writes each item's content inside one paragraph, a shape that list_item_unit accepts when the
// list is read again.
std::string list_html(const EditorBlock& block)
{
    std::string html;
    for (std::size_t i = 0; i < block.units.size(); ++i) {
        // item_values may be shorter than units, so the index is checked before the value is read.
        // A missing value simply gives an item without the attribute.
        const auto* value = i < block.item_values.size() && block.item_values[i] ? &*block.item_values[i] : nullptr;
        if (value) {
            // The value came from stored HTML or a caller; it is escaped here rather than trusted
            // to hold nothing that ends the attribute.
            html += "<li value=\"";
            core::escape_html_attribute(*value, html);
            html += "\"><p>";
        } else {
            html += "<li><p>";
        }
        html += inline_runs_to_html(block.units[i]);
        html += "</p></li>";
    }
    return html;
}

std::string table_html(const EditorBlock& block)
{
    const TableGrid& grid = table_grid(block);
    // At least one column, because the remainders below divide by this number.
    std::size_t columns = std::max<std::uint64_t>(grid.columns, 1);
    std::string html = "<tbody>";
    std::size_t next_unit = 0;
    // With 6 cells and 3 columns, rows open at cells 0 and 3 and close at 2 and 5. With 5 cells,
    // the second row is closed at cell 4 because it is the last one.
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        if (i % columns == 0)
            html += "<tr>";
        const TableCell& cell = grid.cells[i];
        html += cell.header ? "<th>" : "<td>";
        // Units are handed out in order across all the cells. The second test stops at the last
        // unit if the counts promise more than the block holds, and the cells left over are
        // written empty.
        for (std::uint64_t k = 0; k < cell.unit_count && next_unit < block.units.size(); ++k)
            append_paragraph(block.units[next_unit++], html);
        html += cell.header ? "</th>" : "</td>";
        if (i % columns == columns - 1 || i + 1 == grid.cells.size())
            html += "</tr>";
    }
    html += "</tbody>";
    return html;
}

// Builds only the inside of the block; the outer tag comes from written_tag. A rule has no inside,
// and a kept block has no units to build from.
std::string built_html(const EditorBlock& block)
{
    switch (block.kind) {
    case BlockKind::Text:
        return block.units.empty() ? std::string() : inline_runs_to_html(block.units.front());
    case BlockKind::BulletList:
    case BlockKind::NumberedList:
        return list_html(block);
    case BlockKind::Quote: {
        std::string html;
        for (auto const& unit : block.units)
            append_paragraph(unit, html);
        return html;
    }
    case BlockKind::Code: {
        std::string html = "<code>";
        // Code is written as escaped text alone, so the unit's runs play no part here.
        if (!block.units.empty())
            core::escape_html_text(block.units.front().text, html);
        html += "</code>";
        return html;
    }
    case BlockKind::Table:
        return table_html(block);
    case BlockKind::Rule:
    case BlockKind::Kept:
        break;
    }
    return {};
}

// The kind decides the tag wherever it implies one, so a block whose kind was changed is written
// correctly even if its tag still names the old one. Text needs the tag itself, to tell "p" from
// the headings.
std::string written_tag(const EditorBlock& block)
{
    switch (block.kind) {
    case BlockKind::BulletList:
        return "ul";
    case BlockKind::NumberedList:
        return "ol";
    case BlockKind::Quote:
        return "blockquote";
    case BlockKind::Code:
        return "pre";
    case BlockKind::Rule:
        return "hr";
    case BlockKind::Table:
        return "table";
    case BlockKind::Text:
    case BlockKind::Kept:
        break;
    }
    return block.tag;
}

}

// Looks at the given nodes only, not at what lies inside them.
bool has_block_element(const core::HtmlNodes& nodes)
{
    for (auto const& node : nodes)
        if (auto* element = node.element(); element && core::is_one_of(element->name, BLOCK_ELEMENTS))
            return true;
    return false;
}

// Nothing is returned when a child is neither blank, a comment nor the named element. An empty
// list means there were no such elements, which callers judge for themselves. The pointers lead
// into `nodes`, which must outlive them.
std::optional<std::vector<const core::HtmlElement*>> element_children_named(const core::HtmlNodes& nodes, std::string_view name)
{
    std::vector<const core::HtmlElement*> elements;
    for (auto const& node : nodes) {
        if (is_blank_or_comment(node))
            continue;
        auto* element = node.element();
        if (!element || element->name != name)
            return std::nullopt;
        elements.push_back(element);
    }
    return elements;
}

// An item is either inline content or exactly one paragraph. Two paragraphs, or a nested list,
// cannot become one unit and give nothing.
std::optional<TextUnit> list_item_unit(const core::HtmlNodes& children)
{
    if (!has_block_element(children))
        return read_unit(children);
    auto paragraphs = element_children_named(children, "p");
    if (!paragraphs || paragraphs->size() != 1)
        return std::nullopt;
    return read_unit(paragraphs->front()->children);
}

std::optional<std::vector<TextUnit>> convert_block_list(const std::vector<const core::HtmlElement*>& items)
{
    std::vector<TextUnit> units;
    for (auto* item : items) {
        auto unit = list_item_unit(item->children);
        if (!unit)
            return std::nullopt;
        units.push_back(std::move(*unit));
    }
    return units;
}

// Gives 2 for "h2", and nothing for "hr", "h7" or "h2x". A number too large for the byte, as in
// "h300", is reported by from_chars as an error and refused too.
std::optional<std::uint8_t> heading_level(std::string_view tag)
{
    if (tag.size() < 2 || tag[0] != 'h')
        return std::nullopt;
    std::string_view digits = tag.substr(1);
    // from_chars does not take a plus sign, so a single one is removed first: "h+3" gives 3. The
    // next test refuses "h+", where nothing is left, and "h++3".
    if (digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-')
        return std::nullopt;
    std::uint8_t level = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    if (ec != std::errc() || end != digits.data() + digits.size() || level < 1 || level > 6)
        return std::nullopt;
    return level;
}

EditorBlock block_to_editor_block(const core::Block& stored)
{
    EditorBlock block;
    block.id = stored.id;
    block.tag = stored.tag;
    block.typography = stored.typography;
    // The copy lets an unedited block be written back exactly as it was stored, including details
    // the units do not hold, such as comments between list items.
    block.source = stored;
    if (!convert_by_tag(block, stored))
        return kept_block(std::move(block), stored);
    return block;
}

core::Block editor_block_to_block(const EditorBlock& block)
{
    // While the source is there, the units are ignored. Code that changes a block must therefore
    // reset the source, as with_unit_text does, or the change would not reach the stored block.
    if (block.source)
        return *block.source;
    core::Block out;
    out.id = block.id;
    out.tag = written_tag(block);
    // Built HTML passes through the sanitizer before it is stored, whereas a block returned from
    // its source above skips this step.
    out.html = core::sanitize_block_html(built_html(block));
    if (block.kind == BlockKind::Text)
        out.typography = block.typography;
    return out;
}

std::vector<core::Block> document_to_blocks(const EditorDocument& document)
{
    std::vector<core::Block> blocks;
    blocks.reserve(std::max<std::size_t>(document.blocks.size(), 1));
    for (auto const& block : document.blocks)
        blocks.push_back(editor_block_to_block(block));
    // An empty document still yields one empty paragraph, which is why room for at least one block
    // is reserved above.
    if (blocks.empty())
        blocks.push_back(core::new_block("p", ""));
    return blocks;
}

// The pointers lead into `blocks` and are good only while that vector is neither resized nor
// destroyed. If two blocks share an id, the later one wins.
std::map<std::string, const EditorBlock*, std::less<>> map_blocks_by_key(const std::vector<EditorBlock>& blocks)
{
    std::map<std::string, const EditorBlock*, std::less<>> map;
    for (auto const& block : blocks)
        map[block.id] = &block;
    return map;
}

}

namespace mirefold::document {

// Code stays in one piece with its line breaks, since a code block holds a single unit; other text
// is split into lines.
std::vector<std::string> paste_lines(std::string_view text, bool code, bool every_line)
{
    if (!code)
        return normalize_line_endings(text, every_line);
    return { crlf_to_lf(text) };
}

namespace {

// The longest a byte of text becomes: "&" is written "&amp;".
constexpr std::size_t ESCAPED_BYTE_MAX = 5;
// Every mark's opening and closing tags together, and a link's tags without its values.
constexpr std::size_t RUN_MARKUP_MAX = 128;
// A unit's paragraph, item or cell tags, and a block's own ("<tbody>", "<code>").
constexpr std::size_t UNIT_MARKUP_MAX = 64;
constexpr std::size_t BLOCK_MARKUP_MAX = 64;
// A note anchor's tags around its id; the id is escaped as an attribute, at most six bytes a byte.
constexpr std::size_t NOTE_ANCHOR_MARKUP = 32;
constexpr std::size_t ESCAPED_ATTRIBUTE_BYTE_MAX = 6;

// An upper bound for the tags around one run. A plain run gives 128; one with a link of 20 bytes
// and no title gives 128 + 6 * 20 = 248.
std::size_t run_markup_bound(const TextRun& run)
{
    std::size_t bound = RUN_MARKUP_MAX;
    if (run.style.link)
        bound += ESCAPED_ATTRIBUTE_BYTE_MAX * (run.style.link->href.size() + run.style.link->title.value_or(std::string()).size());
    if (run.style.note_id) {
        // One anchor is counted for each marker that fits in the run, plus one so that the
        // rounding of the division cannot make the count too low.
        std::size_t markers = run.len / NOTE_MARKER.size() + 1;
        bound += markers * (NOTE_ANCHOR_MARKUP + ESCAPED_ATTRIBUTE_BYTE_MAX * run.style.note_id->size());
    }
    return bound;
}

// The block with unit `unit` holding `text` instead, as replace_unit_text leaves it.
EditorBlock with_unit_text(const EditorBlock& block, std::size_t unit, std::string text)
{
    EditorBlock candidate = block;
    replace_unit_text(candidate.units[unit], std::move(text), std::nullopt);
    // Without this, both the bound and the conversion would answer from the old source and the new
    // text would not be measured.
    candidate.source.reset();
    return candidate;
}

std::size_t runs_markup_bound(const TextUnit& unit)
{
    std::size_t bound = 0;
    for (auto const& run : unit.runs)
        bound += run_markup_bound(run);
    return bound;
}

}

// The most the text can take in the stored HTML, in UTF-16 units: each character once, but for
// those that text is written with escaped ("&amp;", "&lt;", "&nbsp;", a line break's tag), at their
// longest; quotes and apostrophes are escaped only in attributes, which the runs' bound counts. Close
// to the exact length for prose, so that a long paragraph is converted to be measured only when it
// is close to the limit, not at every key from a sixth of it on.
std::size_t text_html_bound(std::string_view text)
{
    // For example "a & b" counts 1 + 1 + 5 + 1 + 1 = 9 units.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '&':
        case '<':
        case '>':
            units += ESCAPED_BYTE_MAX;
            break;
        case '\n':
        // 0xC2 also begins other characters, such as U+00A9, which are then counted as 6 instead
        // of 1. That can only raise the bound, so it still holds.
        case 0xC2:
            // "&nbsp;" for the two bytes of U+00A0, "<br />" at most for a line break.
            units += ESCAPED_ATTRIBUTE_BYTE_MAX;
            break;
        // An "é" is two bytes, counted 1 and 0. An emoji of four bytes counts 2 for its first byte
        // and nothing for the other three.
        default:
            // A continuation byte adds nothing; a four-byte character is two units.
            units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

// A unit "a&b" with one plain run is bounded by 64 + 7 + 128 = 199.
std::size_t stored_html_bound(const TextUnit& unit)
{
    return UNIT_MARKUP_MAX + text_html_bound(unit.text) + runs_markup_bound(unit);
}

namespace {

// The bound of what the block's units convert to, whether or not it is unchanged.
std::size_t stored_html_bound_of_units(const EditorBlock& block)
{
    std::size_t bound = BLOCK_MARKUP_MAX;
    for (auto const& unit : block.units)
        bound += stored_html_bound(unit);
    for (auto const& value : block.item_values)
        bound += value ? ESCAPED_ATTRIBUTE_BYTE_MAX * value->size() : 0;
    return bound;
}

}

std::size_t stored_html_bound(const EditorBlock& block)
{
    // An unchanged block is written back as its source.
    return block.source ? block.source->html.size() : stored_html_bound_of_units(block);
}

// Bounds text not yet in a block, taking each piece as a unit with one run that carries all the
// link bytes. For 100 bytes in 2 pieces without links: 500 + 2 * 192 = 884.
std::size_t added_html_bound(std::size_t text_bytes, std::size_t pieces, std::size_t link_bytes)
{
    return ESCAPED_BYTE_MAX * text_bytes + pieces * (UNIT_MARKUP_MAX + RUN_MARKUP_MAX + ESCAPED_ATTRIBUTE_BYTE_MAX * link_bytes);
}

// False does not mean that the block is too long, only that the bound cannot settle it and the
// HTML has to be measured.
bool surely_fits_store(std::size_t bound)
{
    // The bounds count UTF-16 units or bytes, and a UTF-16 length is never more than a UTF-8 one.
    return bound <= core::BLOCK_HTML_MAX_UNITS;
}

bool block_fits_store(const EditorBlock& block)
{
    if (surely_fits_store(stored_html_bound(block)))
        return true;
    return core::within_utf16_length(editor_block_to_block(block).html, core::BLOCK_HTML_MAX_UNITS);
}

bool paste_fits_store(const EditorBlock& block, std::size_t unit, std::string_view head, const std::vector<std::string>& lines,
    std::string_view tail)
{
    // With no such unit or no lines there is nothing to measure, so the paste is not refused here.
    if (unit >= block.units.size() || lines.empty())
        return true;
    // The pasted text takes the styles already in the unit, so the unit's runs bound its markup
    // once more for the new text; a paragraph well below the limit is not converted to be measured.
    const TextUnit& edited = block.units[unit];
    // The whole includes the edited unit's own bound, so the subtraction cannot fall below zero.
    // What remains covers the other units, the item values and the block's own tags.
    std::size_t others = stored_html_bound_of_units(block) - stored_html_bound(edited);
    std::size_t runs = UNIT_MARKUP_MAX + 2 * runs_markup_bound(edited);
    auto bound = [&](std::size_t text_bytes) { return ESCAPED_BYTE_MAX * text_bytes + runs; };
    if (block.kind != BlockKind::Text) {
        // In a list, a quote or a table every line becomes a unit of this same block.
        std::size_t all = others;
        // Each line gets a full allowance for markup because it becomes a unit of its own. The
        // text around the caret is added once, with an allowance to itself.
        for (auto const& line : lines)
            all += bound(line.size());
        all += bound(head.size() + tail.size());
        if (surely_fits_store(all))
            return true;
        EditorBlock candidate = with_unit_text(block, unit, std::string(head) + lines.front() + (lines.size() == 1 ? std::string(tail) : std::string()));
        // Three lines pasted at unit 2 leave the head and first line in unit 2, put the second
        // line in unit 3, and the third with the tail in unit 4.
        for (std::size_t i = 1; i < lines.size(); ++i)
            insert_unit(candidate, unit + i, plain_text_unit(i + 1 == lines.size() ? lines[i] + std::string(tail) : lines[i]));
        // The cell takes in the added units: three lines raise its count by 2. Otherwise
        // table_html would hand the new units to the following cells and leave the last units out.
        if (candidate.table)
            table_grid(candidate).cells[cell_of_unit(table_grid(candidate), unit)].unit_count += lines.size() - 1;
        return block_fits_store(candidate);
    }
    // In a text block each line is measured alone, in a copy of the block where it replaces the
    // unit's text, so many short lines pass however long they are together.
    auto fits = [&](std::string text) {
        if (surely_fits_store(others + bound(text.size())))
            return true;
        return block_fits_store(with_unit_text(block, unit, std::move(text)));
    };
    if (lines.size() == 1)
        return fits(std::string(head) + lines.front() + std::string(tail));
    if (!fits(std::string(head) + lines.front()) || !fits(lines.back() + std::string(tail)))
        return false;
    // Only the lines between the first and last remain to be tested. With two lines the range is
    // empty and the answer is true.
    return std::all_of(lines.begin() + 1, lines.end() - 1, [&](const std::string& line) { return fits(line); });
}

}
