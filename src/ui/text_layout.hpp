#pragma once

// The program's own text engine: laying text out into galleys, and the carets and selections over them.

#include "ui/font_families.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::ui {

// Colours are RGBA, 8 bits a channel, packed as the GUI library packs them (R in the low byte).
using Color32 = std::uint32_t;

inline constexpr Color32 rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return static_cast<Color32>(r) | (static_cast<Color32>(g) << 8) | (static_cast<Color32>(b) << 16) | (static_cast<Color32>(a) << 24);
}

struct Stroke {
    float width = 0.0f;
    Color32 color = 0;

    bool operator==(const Stroke&) const = default;
};

enum class VerticalAlign : std::uint8_t { Bottom, Top };
enum class HorizontalAlign : std::uint8_t { Left, Center, Right };

struct TextFormat {
    std::string family { FAMILY_PROPORTIONAL };
    float size = 14.0f;
    Color32 color = rgba(0, 0, 0);
    std::optional<Stroke> underline;
    std::optional<Stroke> strikethrough;
    std::optional<Color32> background;
    VerticalAlign valign = VerticalAlign::Bottom;
    // Row height this section asks for; the font's own height when absent.
    std::optional<float> line_height;
    // Extra advance after every character, as spaced-out capitals have.
    float letter_spacing = 0.0f;

    bool operator==(const TextFormat&) const = default;
};

struct LayoutSection {
    // Empty space before the section's first character (a first-line indent).
    float leading_space = 0.0f;
    std::size_t byte_start = 0;
    std::size_t byte_end = 0;
    TextFormat format;

    bool operator==(const LayoutSection&) const = default;
};

struct LayoutJob {
    std::string text;
    std::vector<LayoutSection> sections;
    float wrap_width = 1e9f;
    HorizontalAlign halign = HorizontalAlign::Left;
    bool justify = false;
    // Right-to-left runs (Arabic, Hebrew) are shaped right to left and each row is put in visual
    // order, its direction taken from its paragraph's first strong character. For text that is
    // only drawn: the caret and selection functions assume clusters placed in text order.
    bool visual_order = false;

    bool operator==(const LayoutJob&) const = default;
};

struct PlacedGlyph {
    std::uint32_t glyph_id = 0;
    std::uint16_t face = 0;
    float size = 0.0f;
    // Pen position of the glyph: x from the galley's left edge, y of its baseline from the top.
    float x = 0.0f;
    float baseline = 0.0f;
};

// The characters drawn as one shaping unit (a base character with its combining marks, a
// ligature); the caret moves over clusters.
struct Cluster {
    std::size_t byte_start = 0;
    std::size_t byte_end = 0;
    std::size_t char_start = 0;
    std::size_t char_end = 0;
    std::uint32_t section = 0;
    float x = 0.0f;
    float width = 0.0f;
    std::uint32_t glyph_start = 0;
    std::uint32_t glyph_end = 0;
    bool is_space = false;
    bool is_newline = false;
};

struct Row {
    float top = 0.0f;
    float height = 0.0f;
    // Left and right edges of the drawn content.
    float left = 0.0f;
    float right = 0.0f;
    std::uint32_t cluster_start = 0;
    std::uint32_t cluster_end = 0;
    // First character of the row and the one after its last visible character (a row-ending
    // newline is not counted in char_end).
    std::size_t char_start = 0;
    std::size_t char_end = 0;
    bool ends_with_newline = false;

    float bottom() const { return top + height; }
};

struct Rect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    bool operator==(const Rect&) const = default;
};

// A laid-out job: rows of clusters of glyphs, ready to draw and to hit-test.
struct Galley {
    LayoutJob job;
    std::vector<Row> rows;
    std::vector<Cluster> clusters;
    std::vector<PlacedGlyph> glyphs;
    float width = 0.0f;
    float height = 0.0f;
    std::size_t char_count = 0;
    // Painted behind the text, e.g. a selection.
    std::vector<Rect> selection;
    Color32 selection_color = 0;
};

// A caret: a character index plus the row it shows on, since the end of a wrapped row and the
// start of the next one are the same index.
struct Caret {
    std::size_t index = 0;
    std::size_t row = 0;
};

class FontLibrary;

Galley layout_text(FontLibrary& fonts, LayoutJob job);

// How many of the galley's glyphs are the missing glyph (glyph 0 of its face): characters no face
// of their family could draw.
std::size_t missing_glyph_count(const Galley& galley);

// The caret nearest to a point (galley coordinates); a point past a row's end gives the row's end.
Caret caret_at(const Galley& galley, float x, float y);
// The caret for a character index, preferring the start of the next row at a wrap.
Caret caret_for_index(const Galley& galley, std::size_t index);
// The caret's rectangle: zero width at its x, spanning its row.
Rect caret_rect(const Galley& galley, Caret caret);
// Rectangles covering characters [start, end) row by row.
std::vector<Rect> selection_rects(const Galley& galley, std::size_t start, std::size_t end);
void paint_selection(Galley& galley, std::size_t start, std::size_t end, Color32 color);

}
