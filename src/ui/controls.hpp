#pragma once

// The interface's shared controls: title blocks, settings rows, undo and redo, drop-downs and the like.

#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {

class Shell;

// A block of the given width: the title at 13 points on 20-point lines in the text colour, then,
// when not empty, the second line at 11 points on 17-point lines in the muted colour, 2 points
// below it.
void draw_title_with_subtitle(Shell& shell, const Palette& palette, std::string_view title, std::string_view second_line, float width);

// A title, an optional description under it and a switch at the right; true when it flipped.
bool settings_toggle_row(Shell& shell, const Palette& palette, bool& flag, std::string_view title, std::string_view description);

// Widths of the pane toolbar's view switch and the command bar's tool tabs, from their label's
// width (31 high both).
float view_mode_button_width(float label_width, bool has_icon);
float tool_tab_button_width(float label_width, bool has_label);
Response view_mode_button(Shell& shell, const Palette& palette, std::optional<std::string_view> icon, std::string_view label, bool selected,
    TextFace face);
Response tool_tab_button(Shell& shell, const Palette& palette, std::string_view icon, std::string_view label, bool selected);

// The parts of the area outside every hole, as rectangles that do not overlap.
std::vector<Rect> subtract_rects(Rect area, std::span<const Rect> holes);

// The rectangle moves the window while dragged and maximises or restores it on a double click.
// The window system takes a press in a drag area for itself, so nothing that takes a click may lie
// in one: the rectangles of the widgets given are left out at once, and every window standing in
// front of this one (floating buttons, popups, dialogs) once the frame is drawn. The salt keeps
// several drag areas of one frame apart. Call it after the widgets drawn over the rectangle.
void window_drag_area(Shell& shell, Rect rect, std::string_view salt, std::span<const Rect> widgets = {});
// Drag pieces worked out by the caller, owned by the current window, without the double click.
void queue_drag_pieces(std::span<const Rect> pieces);
// Once every window of the frame is drawn: the frame's drag areas, less the windows in front of
// each, become the window's drag areas (replacing the last frame's).
void hand_over_drag_areas(Shell& shell);

enum class TextFieldState : std::uint8_t { Cancelled = 0, Editing = 1, Done = 2 };
inline constexpr std::size_t TEXT_FIELD_MAX_CHARS = 1000;
// The inline rename field: takes focus with its text selected when first shown.
TextFieldState full_width_text_field(Shell& shell, std::string& text, float width);

// A single-line field of the given face; true in the frame its text changed.
struct TextFieldLook {
    TextFace face = FACE_BODY;
    float width = 0;
    float height = 0;
    float margin_x = 6;
    float margin_y = 4;
};
bool single_line_field(Shell& shell, std::string_view id, std::string& text, const TextFieldLook& look);

// The fixed buttons that may not act: each is drawn in an area disabled when it cannot.
inline constexpr std::string_view UNDO_HOVER = "Undo project change (Ctrl+Z)";
inline constexpr std::string_view REDO_HOVER = "Redo project change (Ctrl+Y)";
inline constexpr std::string_view SPLIT_DISABLED_HOVER = "Up to four panes can be open. Close a pane before splitting again.";
Response undo_project_button(Shell& shell, const Palette& palette, bool enabled, float width, float height, float icon_size);
Response redo_project_button(Shell& shell, const Palette& palette, bool enabled, float width, float height, float icon_size);
// Whether "Create project" can act for the typed name.
bool can_create_project(std::string_view name);
Response close_tools_button(Shell& shell, const Palette& palette);

struct Choice {
    std::string value;
    std::string label;

    bool operator==(const Choice&) const = default;
};
// The rows of a dropdown's popup; a click on any row (the selected one too) takes its value, sets
// `changed` and closes the popup.
void dropdown_choice_list(Shell& shell, std::span<const Choice> options, std::string& current, bool& changed);

}
