#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The icon table and its SVG documents, apart from drawing, so that the program baking the
// icons' pixels at build time compiles them without the GUI.
namespace mirefold::ui {

inline constexpr std::size_t ICON_COUNT = 49;
// The icon every name outside the table is drawn with.
inline constexpr std::string_view FALLBACK_ICON = "notes";
inline constexpr std::string_view ICON_STROKE_WIDTH = "1.65";

// The names of the icon table, in table order.
std::span<const std::string_view> icon_names();
// The 24 x 24 path data of a name in the table (case-sensitive); none for any other name.
std::optional<std::string_view> icon_path_data(std::string_view name);

// "bytes://icon/{name}.svg": the name as asked for, also when it falls back to the page shape, so
// each name keeps its own cache entry.
std::string icon_address(std::string_view name);
// The whole SVG document of an icon: white strokes on nothing, for the draw tint to colour.
std::string icon_svg_text(std::string_view name);
// The table position of the shape an SVG document draws, when the document is one icon_svg_text
// makes; none for any other document.
std::optional<std::size_t> icon_shape_in_svg(std::string_view svg);

}
