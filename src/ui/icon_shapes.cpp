/*
 * Keeps the interface's icons as SVG path strings and turns a name into a path, an address or a
 * whole document. Names are found by a linear search of one constant table, and icon_svg_text sets
 * the path it finds between a fixed prefix and suffix. icon_shape_in_svg runs the other way: it
 * strips the same prefix and suffix and searches the table for the path that is left. The shared
 * data is all constexpr, so the functions keep no state and can be called in any order.
 */
#include "ui/icon_shapes.hpp"

#include <array>
#include <fmt/format.h>

namespace mirefold::ui {

namespace {

// Both views point at string literals, so a copy of an entry, or a path returned from one, stays
// valid for the whole run.
struct IconShape {
    std::string_view name;
    std::string_view path;
};

// Line drawings in a 24 x 24 box, strokes only, so one tint colours the whole shape.
constexpr std::array<IconShape, ICON_COUNT> ICON_TABLE { {
    { "pin", "M12 21s-6-5.5-6-11a6 6 0 0 1 12 0c0 5.5-6 11-6 11zM12 12.5a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5" },
    { "fit", "M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5M10 12h4M12 10v4" },
    { "undo", "M8 4L3 9l5 5M3 9h10a7 7 0 0 1 7 7" },
    { "redo", "M16 4l5 5-5 5M21 9H11a7 7 0 0 0-7 7" },
    { "plus", "M12 4v16M4 12h16" },
    { "book", "M5 4a1 1 0 0 1 1-1h13v16H6a1 1 0 0 0-1 1zM5 20a1 1 0 0 0 1 1h13v-2M9 7h6" },
    { "card", "M3 6h18v12H3zM7 10h10M7 14h6" },
    { "copy", "M9 9h11v11H9zM5 15H4V4h11v1" },
    { "hand", "M8 13V5.5a1.5 1.5 0 0 1 3 0V11M11 10.5V4a1.5 1.5 0 0 1 3 0v7M14 10.5V5.5a1.5 1.5 0 0 1 3 0V13M17 9.5a1.5 1.5 0 0 1 3 0V15a6 6 0 0 1-6 6h-2a6 6 0 0 1-5-2.7L4.3 14a1.5 1.5 0 0 1 2.4-1.8L8 14" },
    { "grid", "M6 6h.01M12 6h.01M18 6h.01M6 12h.01M12 12h.01M18 12h.01M6 18h.01M12 18h.01M18 18h.01" },
    { "bold", "M7 4h6a4 4 0 0 1 0 8H7zM7 12h7a4 4 0 0 1 0 8H7z" },
    { "write", "M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4" },
    { "notes", "M5 3h10l4 4v14H5zM14 3v5h5M8 12h8M8 16h6" },
    { "links", "M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1M9 15l6-6" },
    { "close", "M6 6l12 12M18 6L6 18" },
    { "check", "M4 12l5 5L20 6" },
    { "split", "M3 4h18v16H3zM12 4v16" },
    { "flame", "M12 21a6 6 0 0 0 6-6c0-4-3-6-4-10-2 2-3 4-3 6-1-1-2-2-2-4-2 2-3 4.5-3 8a6 6 0 0 0 6 6z" },
    { "clock", "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18M12 7v5l3 2" },
    { "image", "M3 5h18v14H3zM3 16l5-5 4 4 3-3 6 6M16 9h.01" },
    { "paste", "M9 4h6v3H9zM9 5H6v16h12V5h-3M9 12h6M9 16h4" },
    { "trash", "M4 7h16M9 7V4h6v3M6 7l1 14h10l1-14M10 11v6M14 11v6" },
    { "minus", "M4 12h16" },
    { "quote", "M9 7H5v5h4v1a3 3 0 0 1-3 3M19 7h-4v5h4v1a3 3 0 0 1-3 3" },
    { "boards", "M4 4h7v7H4zM13 4h7v7h-7zM4 13h7v7H4zM13 13h7v7h-7z" },
    { "search", "M10 17a7 7 0 1 0 0-14 7 7 0 0 0 0 14M15 15l6 6" },
    { "export", "M12 15V3M8 7l4-4 4 4M4 13v7h16v-7" },
    { "expand", "M4 9V4h5M4 4l6 6M15 4h5v5M20 4l-6 6M20 15v5h-5M20 20l-6-6M9 20H4v-5M4 20l6-6" },
    { "shrink", "M9 4v5H4M4 4l5 5M15 4v5h5M20 4l-5 5M15 20v-5h5M20 20l-5-5M9 20v-5H4M4 20l5-5" },
    { "folder", "M3 6a1 1 0 0 1 1-1h5l2 2h9a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z" },
    { "target", "M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18M12 16a4 4 0 1 0 0-8 4 4 0 0 0 0 8M12 12h.01" },
    { "person", "M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8M4 21a8 8 0 0 1 16 0" },
    { "sticky", "M4 4h16v11l-5 5H4zM15 20v-5h5" },
    { "italic", "M10 4h8M6 20h8M14 4l-4 16" },
    { "library", "M4 4h4v16H4zM10 4h4v16h-4zM16 5l3.5-.9 3 15.5-3.5.9z" },
    { "chevron", "M8 10l4 4 4-4" },
    { "outline", "M9 6h11M9 12h11M9 18h11M4 6h.01M4 12h.01M4 18h.01" },
    { "details", "M3 4h18v16H3zM15 4v16M17.5 9h1M17.5 13h1" },
    { "bullets", "M9 6h11M9 12h11M9 18h11M5 6a.5.5 0 1 0 0 .01M5 12a.5.5 0 1 0 0 .01M5 18a.5.5 0 1 0 0 .01" },
    { "numbers", "M10 6h10M10 12h10M10 18h10M4 4.5l1.5-1V9M3.5 13.5a1.5 1.5 0 1 1 2.5 1.2L3.5 17h3" },
    { "progress", "M4 20h16M7 16v-4M12 16V6M17 16v-7" },
    { "settings", "M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" },
    { "research", "M9 3h6M10 3v6l-5 9a2 2 0 0 0 1.7 3h10.6a2 2 0 0 0 1.7-3l-5-9V3M7.5 15h9" },
    { "splitDown", "M3 4h18v16H3zM3 12h18" },
    { "selectAll", "M4 8V4h4M16 4h4v4M20 16v4h-4M8 20H4v-4M9 10h6v4H9z" },
    { "underline", "M7 4v6a5 5 0 0 0 10 0V4M5 20h14" },
    { "folderOpen", "M3 18V6a1 1 0 0 1 1-1h5l2 2h7a1 1 0 0 1 1 1v2M3 18l3-7h15l-3 7z" },
    { "chevronLeft", "M15 6l-6 6 6 6" },
    { "chevronRight", "M9 6l6 6-6 6" },
} };

// icon_names hands out a span, which needs the names side by side in one array, while in
// ICON_TABLE each is followed by its path. The copy is made at compile time, and position i is the
// same icon in both arrays.
constexpr std::array<std::string_view, ICON_COUNT> ICON_NAMES = [] {
    std::array<std::string_view, ICON_COUNT> names {};
    for (std::size_t i = 0; i < ICON_COUNT; ++i)
        names[i] = ICON_TABLE[i].name;
    return names;
}();

// The document around an icon's path data; icon_svg_text and icon_shape_in_svg both build on it,
// so a document the table made is always recognised.
constexpr std::string_view SVG_BEFORE_PATH
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" "
      "stroke=\"#ffffff\" stroke-width=\"1.65\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"";
constexpr std::string_view SVG_AFTER_PATH = "\"/></svg>";
// The prefix spells the stroke width out as text, so a change to ICON_STROKE_WIDTH alone stops the
// build here until the prefix follows.
static_assert(SVG_BEFORE_PATH.find(ICON_STROKE_WIDTH) != std::string_view::npos);

}

std::span<const std::string_view> icon_names()
{
    return ICON_NAMES;
}

std::optional<std::string_view> icon_path_data(std::string_view name)
{
    // Names match whole and by case: "splitDown" finds its entry, "splitdown" runs to the end of
    // the table and gives none.
    for (auto const& shape : ICON_TABLE)
        if (shape.name == name)
            return shape.path;
    return std::nullopt;
}

std::string icon_address(std::string_view name)
{
    return fmt::format("bytes://icon/{}.svg", name);
}

std::string icon_svg_text(std::string_view name)
{
    // value_or has its argument evaluated on every call, so the fallback is looked up and
    // dereferenced even when the name itself is found. FALLBACK_ICON must therefore stay a name of
    // the table: dereferencing an empty optional is undefined.
    std::string_view path = icon_path_data(name).value_or(*icon_path_data(FALLBACK_ICON));
    return fmt::format("{}{}{}", SVG_BEFORE_PATH, path, SVG_AFTER_PATH);
}

std::optional<std::size_t> icon_shape_in_svg(std::string_view svg)
{
    // The prefix ends with a quote and the suffix begins with one, so a text in which the two
    // share that quote passes both other tests while one character too short. The length test
    // turns it away before the subtraction below could go under zero and wrap.
    if (svg.size() < SVG_BEFORE_PATH.size() + SVG_AFTER_PATH.size() || !svg.starts_with(SVG_BEFORE_PATH) || !svg.ends_with(SVG_AFTER_PATH))
        return std::nullopt;
    std::string_view path = svg.substr(SVG_BEFORE_PATH.size(), svg.size() - SVG_BEFORE_PATH.size() - SVG_AFTER_PATH.size());
    // Only the path is compared, as the document does not hold the name. What icon_svg_text makes
    // for an unknown name carries the path of "notes" and so gives that icon's position, 12
    // counting from 0.
    for (std::size_t i = 0; i < ICON_COUNT; ++i)
        if (ICON_TABLE[i].path == path)
            return i;
    return std::nullopt;
}

}
