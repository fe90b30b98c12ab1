/*
 * Spreads the top-level blocks of a document over fixed-size pages by estimating line counts from
 * text length, without measuring glyphs. Paragraphs, headings and code blocks are cut across
 * pages, while every other block is placed whole. Both paths work on the last page in the list and
 * add to its used height, which decides when the next page opens. Positions are UTF-16 units
 * counted by text_units, and cutting, measuring and slicing must all use that same count.
 */
#include "export/paginate.hpp"

#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "export/parse.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace mirefold::exporter {

namespace {

// A4 is 1122.52 CSS pixels tall when printed; a virtual page of 1123 would spill a sliver onto a
// blank printed page after every page, so the virtual page is a whole pixel shorter.
constexpr std::array<PagePreset, 2> PRESETS {
    PagePreset { "letter", "letter", { 816, 1056, 83 } },
    PagePreset { "a4", "A4", { 794, 1122, 83 } },
};

constexpr double BODY_FONT = 16;

double points_to_pixels(double points)
{
    return points * 4 / 3;
}

// Leaves out the two units text_units adds for the node itself, so positions inside a block start
// at 0 with its first child.
std::uint64_t children_units(const ExportNode& node)
{
    std::uint64_t total = 0;
    for (const ExportNode& child : node.children)
        total += text_units(child);
    return total;
}

bool is_text_block(NodeKind kind)
{
    return kind == NodeKind::Paragraph || kind == NodeKind::Heading || kind == NodeKind::CodeBlock;
}

// The divisor must be at least 1, which measure guarantees for chars_per_line.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

std::uint64_t to_unsigned(double value)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(value > 0))
        return 0;
    // Converting a double beyond the 64-bit range is undefined; this bound lies just under 2^64.
    if (value >= 1.8e19)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

struct BlockMetrics {
    double space_before = 0;
    double space_after = 16;
    double line_height = 0;
    std::uint64_t chars_per_line = 1;
};

BlockMetrics measure(const ExportNode& block, double content_width)
{
    double font = BODY_FONT;
    if (block.kind == NodeKind::Heading)
        font = BODY_FONT * (1.7 - 0.12 * (static_cast<double>(block.level) - 1));
    double factor = 1.6;
    double indent = 0;
    BlockMetrics m;
    if (block.style) {
        // A line factor of 0 keeps the default of 1.6.
        if (block.style->line != 0)
            factor = block.style->line;
        m.space_before = points_to_pixels(block.style->before);
        m.space_after = points_to_pixels(block.style->after);
        indent = points_to_pixels(block.style->indent);
    }
    // At least 1, even when the indent uses up the width, since the value is a divisor later.
    m.chars_per_line = std::max<std::uint64_t>(1, to_unsigned(std::floor((content_width - indent) / (0.52 * font))));
    m.line_height = font * factor;
    return m;
}

void new_page(std::vector<PublicationPage>& pages)
{
    PublicationPage page;
    page.number = pages.size() + 1;
    pages.push_back(std::move(page));
}

// Calls `visit(start, end, code point)` with the unit span of every character of the block's text
// children, a line break counting as a line feed, until the characters reach `limit`.
template<class Visit>
void walk_characters(const ExportNode& block, std::uint64_t limit, Visit visit)
{
    std::uint64_t at = 0;
    for (const ExportNode& child : block.children) {
        if (at >= limit)
            return;
        // A character that starts before the limit is visited even if it ends beyond it;
        // round_up_to_character relies on that.
        if (child.kind == NodeKind::HardBreak)
            visit(at, at + 1, U'\n');
        if (child.kind == NodeKind::Text) {
            std::uint64_t unit = at;
            for (std::size_t pos = 0; pos < child.text.size() && unit < limit;) {
                char32_t cp = core::decode_utf8(child.text, pos);
                std::uint64_t end = unit + core::utf16_width(cp);
                visit(unit, end, cp);
                unit = end;
            }
        }
        // Note references are not visited but still take their unit, which keeps later positions
        // in step with slice_text_block.
        at += text_units(child);
    }
}

// The end of the last character starting before `position`, so that a character above U+FFFF cut
// in half goes wholly to the earlier piece.
std::uint64_t round_up_to_character(const ExportNode& block, std::uint64_t position)
{
    std::uint64_t rounded = position;
    walk_characters(block, position, [&](std::uint64_t start, std::uint64_t end, char32_t) {
        if (start < position && position < end)
            rounded = end;
    });
    return rounded;
}

// Just after the last white space of the units from..to, so that a cut there splits no word; `to`
// itself when that stretch holds none.
std::uint64_t back_to_word_break(const ExportNode& block, std::uint64_t from, std::uint64_t to)
{
    std::uint64_t cut = to;
    walk_characters(block, to, [&](std::uint64_t start, std::uint64_t end, char32_t cp) {
        if (start >= from && end <= to && is_ecma_space(cp))
            cut = end;
    });
    return cut;
}

// Fills the current page with as many lines as fit and continues on new pages until the block is
// used up. On an empty letter page a plain paragraph gets floor((890 - 16) / 25.6) = 34 lines, or
// 2652 units; one of 3000 units leaves 348 for the next page, counted as 5 lines.
void cut_block(std::vector<PublicationPage>& pages, const ExportNode& block, const BlockMetrics& m,
    double content_height)
{
    std::uint64_t total = children_units(block);
    std::uint64_t position = 0;
    // The estimate runs on its own positions; the pieces end at word breaks at or before them.
    std::uint64_t piece_start = 0;
    while (true) {
        PublicationPage* page = &pages.back();
        // An empty page is never skipped: a line too tall for it would be too tall for the next
        // one too, and the loop would not end.
        if (m.space_before + page->used_height + m.line_height + m.space_after > content_height
            && !page->nodes.empty()) {
            new_page(pages);
            // Adding a page can move the vector's elements, so the pointer is fetched again.
            page = &pages.back();
        }
        double fit = std::floor((content_height - page->used_height - m.space_before - m.space_after) / m.line_height);
        // At least one line is taken each round, so position always advances.
        std::uint64_t lines = std::max<std::uint64_t>(1, to_unsigned(fit));
        // Both the product and the sum below stop at the largest value instead of wrapping round
        // to a small position.
        std::uint64_t room = lines > UINT64_MAX / m.chars_per_line ? UINT64_MAX : lines * m.chars_per_line;
        std::uint64_t end = room > UINT64_MAX - position ? UINT64_MAX : position + room;
        std::uint64_t taken = std::min(end, total);
        // The slice drops a character cut in half from both pieces, so the cut must not fall
        // inside one.
        if (taken < total)
            taken = round_up_to_character(block, taken);
        std::uint64_t piece_end = taken < total ? back_to_word_break(block, piece_start, taken) : total;
        page->nodes.push_back(slice_text_block(block, piece_start, piece_end));
        // The next piece starts exactly where this one ended, so the word moved over the page
        // break is neither lost nor repeated.
        piece_start = piece_end;
        std::uint64_t used_lines = std::max<std::uint64_t>(1, ceil_div(taken - position, m.chars_per_line));
        page->used_height += static_cast<double>(used_lines) * m.line_height + m.space_before + m.space_after;
        if (taken >= total)
            return;
        new_page(pages);
        position = taken;
    }
}

// Estimates the height from the text blocks nested inside. At 78 characters a line, a list with
// paragraphs of 100, 78 and 0 units counts 2 + 1 + 1 = 4 lines, so 16 + 4 * 25.6 = 118.4 pixels.
void place_block(std::vector<PublicationPage>& pages, const ExportNode& block, const BlockMetrics& m,
    double content_height)
{
    std::uint64_t lines = 0;
    count_block_lines(block, m.chars_per_line, lines);
    // A block with no text block inside, such as a horizontal rule, still takes one line.
    lines = std::max<std::uint64_t>(1, lines);
    double height = m.space_after + m.line_height * static_cast<double>(lines);
    if (pages.back().used_height + height > content_height && !pages.back().nodes.empty())
        new_page(pages);
    PublicationPage& page = pages.back();
    page.nodes.push_back(block);
    // True only for a block taller than a whole page, which by now has a page it started itself.
    if (height > content_height)
        page.overflow = true;
    page.used_height += height;
}


}

std::optional<PagePreset> find_page_preset(std::string_view key)
{
    for (const PagePreset& preset : PRESETS) {
        if (preset.key == key)
            return preset;
    }
    return std::nullopt;
}

std::uint64_t text_units(const ExportNode& node)
{
    switch (node.kind) {
    case NodeKind::Text: return core::utf16_length(node.text);
    case NodeKind::NoteRef:
    case NodeKind::HardBreak:
    case NodeKind::HorizontalRule: return 1;
    default: return 2 + children_units(node);
    }
}

// Keeps the block's kind and style on every piece. For units 5 to 12 of two 8-unit texts, the
// first gives its units 5 to 8 and the second its units 0 to 4.
ExportNode slice_text_block(const ExportNode& block, std::uint64_t from, std::uint64_t to)
{
    std::uint64_t total = children_units(block);
    if (from == 0 && to == total)
        return block;
    ExportNode piece = block;
    piece.children.clear();
    piece.marks.clear();
    piece.text.clear();
    std::uint64_t at = 0;
    for (const ExportNode& child : block.children) {
        // Also keeps `to - at` below from wrapping.
        if (at >= to)
            break;
        std::uint64_t units = text_units(child);
        std::uint64_t end = at + units;
        if (end > from) {
            ExportNode copy = child;
            // Only text is cut; any other child that overlaps the range is copied whole.
            if (child.kind == NodeKind::Text && (at < from || end > to)) {
                std::uint64_t lo = from > at ? from - at : 0;
                std::uint64_t hi = std::min(units, to - at);
                copy.text = core::utf16_slice_leaving_out_straddlers(child.text, core::Utf16Index{lo}, core::Utf16Index{hi});
            }
            piece.children.push_back(std::move(copy));
        }
        at = end;
    }
    return piece;
}

// Adds to `lines`, so the caller sets it to 0 first. The block passed in is not counted itself,
// only text blocks below it, and an empty one counts as a line.
void count_block_lines(const ExportNode& block, std::uint64_t chars_per_line, std::uint64_t& lines)
{
    for (const ExportNode& child : block.children) {
        if (is_text_block(child.kind))
            lines += std::max<std::uint64_t>(1, ceil_div(children_units(child), chars_per_line));
        count_block_lines(child, chars_per_line, lines);
    }
}

std::vector<PublicationPage> paginate_document(const ExportNode& body, const PageGeometry& geometry)
{
    double content_width = geometry.width - 2 * geometry.padding;
    double content_height = geometry.height - 2 * geometry.padding;
    std::vector<PublicationPage> pages;
    // The placing functions use pages.back(), so a page must exist first; an empty body therefore
    // gives one empty page.
    new_page(pages);
    for (const ExportNode& block : body.children) {
        BlockMetrics m = measure(block, content_width);
        if (is_text_block(block.kind))
            cut_block(pages, block, m, content_height);
        else
            place_block(pages, block, m, content_height);
    }
    return pages;
}

}
