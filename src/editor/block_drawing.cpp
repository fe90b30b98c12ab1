/*
 * Turns a block's kind, tag and typography into the numbers needed to set and place it: text
 * style, list marker, marker column and the space around it. Sizes grow from one base that depends
 * on page view, so headings, code and spacing scale together. Typography left at its default
 * spacing gives way to the view's own values, while custom spacing overrides even a heading's. The
 * functions keep no state, so the same block and view give the same result.
 */
#include "editor/block_drawing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::cell_of_unit;
using document::is_heading_tag;

namespace {

constexpr float HEADING_LINE = 1.25f;

// Reads the digit straight from the tag, which relies on is_heading_tag having accepted it first.
std::optional<int> heading_level(const EditorBlock& block)
{
    if (block.kind != BlockKind::Text || !is_heading_tag(block.tag))
        return std::nullopt;
    return block.tag[1] - '0';
}

float heading_size(int level, float base)
{
    switch (level) {
    case 1:
        return 2 * base;
    case 2:
        return 1.5f * base;
    case 3:
        return 1.17f * base;
    default:
        return base;
    }
}

// The space around a heading, smaller than its text.
float heading_space(int level, float base)
{
    switch (level) {
    case 1:
        return 2 * base * 0.67f;
    case 2:
        return 1.5f * base * 0.83f;
    case 3:
        return 1.17f * base;
    default:
        return 1.08f * base;
    }
}

// Rounds to the nearest 1/32. A level 2 heading at base 16 has a space of 1.5 * 16 * 0.83 = 19.92,
// which becomes 637/32 = 19.90625.
float to_32nds(double points)
{
    return static_cast<float>(std::round(points * 32) / 32);
}

// The three values compared are the defaults. Typography that holds only these counts as unset for
// spacing, so outside page view the wider 1.85 line factor stays in use instead of 1.6.
bool custom_spacing(const std::optional<core::Typography>& t)
{
    return t && (t->line != 1.6 || t->before != 0 || t->after != 12);
}

bool header_cell(const EditorBlock& block, std::size_t unit)
{
    if (block.kind != BlockKind::Table || !block.table || block.table->cells.empty())
        return false;
    return block.table->cells[cell_of_unit(*block.table, unit)].header;
}

// from_chars does not accept a leading plus, so it is removed first. The whole text must be
// consumed: "+7" gives 7, while "7a", an empty text or a number too large for the type gives
// nothing.
std::optional<long long> signed_decimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}

float base_text_size(bool page_view)
{
    return page_view ? 16.0f : 18.0f;
}

ui::ParagraphStyle unit_paragraph_style(const EditorBlock& block, std::size_t unit, bool page_view, const ui::Palette& palette)
{
    float base = base_text_size(page_view);
    ui::ParagraphStyle style;
    style.size = base;
    style.line_factor = page_view ? 1.6f : 1.85f;
    style.color = palette[ui::PaletteRole::Text];
    if (auto level = heading_level(block)) {
        style.size = heading_size(*level, base);
        style.line_factor = HEADING_LINE;
        style.bold = true;
    } else if (block.kind == BlockKind::Quote) {
        style.color = palette[ui::PaletteRole::Muted];
    } else if (block.kind == BlockKind::Code) {
        style.size = 0.8f * base;
        style.line_factor = 1.5f;
        style.monospace = true;
    } else if (header_cell(block, unit)) {
        style.bold = true;
        style.align = ui::HorizontalAlign::Center;
    }
    // Applied after the kind's own settings, so a custom line factor replaces a heading's 1.25.
    // Alignment and indent apply even when the spacing is at its defaults. An alignment other than
    // center or right is set left, and justify is a flag on top of that. An indent of 18 becomes
    // 24.
    if (block.kind == BlockKind::Text && block.typography) {
        const core::Typography& t = *block.typography;
        if (custom_spacing(block.typography))
            style.line_factor = static_cast<float>(t.line);
        style.align = t.align == "center" ? ui::HorizontalAlign::Center : t.align == "right" ? ui::HorizontalAlign::Right : ui::HorizontalAlign::Left;
        style.justify = t.align == "justify";
        style.first_line_indent = static_cast<float>(t.indent * 4 / 3);
    }
    return style;
}

std::optional<std::string> list_marker(const EditorBlock& block, std::size_t unit)
{
    if (block.kind == BlockKind::BulletList)
        return "\xE2\x80\xA2";
    if (block.kind != BlockKind::NumberedList)
        return std::nullopt;
    // The position counts from 1, so a third item without a readable value shows "3.", whatever
    // the items before it show.
    long long number = static_cast<long long>(unit) + 1;
    if (unit < block.item_values.size() && block.item_values[unit])
        number = signed_decimal(*block.item_values[unit]).value_or(number);
    return std::to_string(number) + ".";
}

// Quotes and code get a column too, although list_marker returns nothing for them.
float marker_column_width(BlockKind kind, bool page_view)
{
    switch (kind) {
    case BlockKind::BulletList:
    case BlockKind::NumberedList:
        return 40;
    case BlockKind::Quote:
        return base_text_size(page_view);
    case BlockKind::Code:
        return 10;
    default:
        return 0;
    }
}

float marker_offset(const ui::Galley& unit, const ui::Galley& marker)
{
    if (marker.glyphs.empty())
        return 0;
    // Glyph baselines are measured from each galley's own top, so their difference moves the
    // marker down onto the text's line: 24 against 15 gives 9.
    if (!unit.glyphs.empty())
        return unit.glyphs.front().baseline - marker.glyphs.front().baseline;
    // An empty item has no glyph to stand on: the marker is centred in its first line instead.
    if (!unit.rows.empty())
        return (unit.rows.front().height - marker.height) / 2;
    return 0;
}

BlockSpacing block_spacing(const EditorBlock& block, bool page_view)
{
    float base = base_text_size(page_view);
    std::optional<float> heading;
    if (auto level = heading_level(block))
        heading = to_32nds(heading_space(*level, base));
    // Custom spacing is tested before the heading and without regard to the block's kind. The
    // default 12 after, scaled by 4/3, would be 16, the page view base.
    if (custom_spacing(block.typography))
        return { to_32nds(block.typography->before * 4 / 3), to_32nds(block.typography->after * 4 / 3) };
    if (heading)
        return { *heading, *heading };
    return { 0, base };
}

std::string kept_block_label(const std::string& tag)
{
    if (tag == "ul" || tag == "ol")
        return "Nested list";
    if (tag == "div")
        return "Section";
    if (tag == "table")
        return "Table";
    return "Formatted block";
}

std::vector<std::pair<float, float>> page_break_dashes(float left, float right)
{
    std::vector<std::pair<float, float>> dashes;
    // Each start is computed from the index, so rounding errors do not add up along a wide line.
    // From 0 to 23 the dashes are (0, 6), (10, 16) and (20, 23); if left is not below right there
    // are none.
    for (int i = 0; left + 10.0f * static_cast<float>(i) < right; ++i) {
        float x = left + 10.0f * static_cast<float>(i);
        dashes.emplace_back(x, std::min(x + 6, right));
    }
    return dashes;
}

std::string page_break_text(unsigned page)
{
    return fmt::format("Page {} \u00b7 approximate", page);
}

}
