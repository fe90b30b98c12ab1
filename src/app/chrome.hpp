#pragma once

// The window chrome's shared pieces: what moves the window when dragged, its buttons, the space switch, the
// wordmark and the bars' framed buttons.

#include "app/app_state.hpp"
#include "ui/label.hpp"
#include "ui/text_layout.hpp"
#include "ui/window_shell.hpp"

#include <string_view>
#include <vector>

namespace mirefold::app {

// The parts of the window that move it when pressed, gathered while the chrome draws: the drag
// areas, less the widgets drawn over them, which take their own clicks.
struct DragAreas {
    std::vector<ui::Rect> areas;
    std::vector<ui::Rect> widgets;
};

// What is left of the areas once every widget rectangle is cut out of them.
std::vector<ui::Rect> uncovered_drag_areas(const DragAreas& drag);

// Makes the rectangle a window drag handle; a double click on it maximises or restores the window.
void window_drag_area(DragAreas& drag, ui::Shell& shell, ui::Rect rect);

// The window buttons, Close at `right` and then Maximize or Restore and Minimize leftwards, each
// 46 wide and `height` high from `top`. Returns the left edge of the three.
float draw_window_controls(ui::Shell& shell, const Palette& palette, DragAreas& drag, float right, float top, float height);
inline constexpr float WINDOW_BUTTON_WIDTH = 46.0f;

// The two spaces of a project window: the manuscript, or its whiteboards.
enum class Space : bool { Write, Boards };

// Makes the space active, the editor's typing flushed first.
void switch_space(AppState& state, Space space);

// The Write/Boards switch with its top left corner at the cursor; returns its rectangle.
ui::Rect space_switch_buttons(AppState& state, ui::Shell& shell, DragAreas& drag, float side_margin);

// The wordmark "Mirefold": its first three letters bold, the rest regular, adjoining.
ui::Rect draw_wordmark(ui::Shell& shell, const Palette& palette, float size);

// Text measured and painted with the application's own fonts.
ui::Galley text_galley(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color);
using ui::paint_galley;

// A framed text button (corner radius 6, 1-point border, surface fill) of at least `min_height`;
// a disabled one is dimmed and ignores input. True when clicked.
bool framed_text_button(ui::Shell& shell, const Palette& palette, const char* id, std::string_view label, float min_height,
    bool enabled = true, ui::Color32 text_color = 0);
// The same filled with the danger colour, white text.
bool danger_text_button(ui::Shell& shell, const Palette& palette, const char* id, std::string_view label);

// Opens the settings page in place of any open dialog.
void open_settings_dialog(AppState& state);

}
