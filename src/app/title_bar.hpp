#pragma once

// The window's title bar and the settings button it carries.

#include "app/app_state.hpp"
#include "app/chrome.hpp"

namespace mirefold::app {

inline constexpr float TITLE_BAR_HEIGHT = 48.0f;

// The title bar in its inner rectangle: drag handle, the project name centred on it, the wordmark,
// the Write/Boards switch while a project is open, Settings and the window buttons at the right
// edge; its bottom line runs across the whole panel.
void draw_title_bar(AppState& state, ui::Shell& shell, DragAreas& drag, ui::Rect panel, ui::Rect rect);

// The labelled settings button with its left edge at x, vertically centred on `centre_y`; opens
// the settings page when clicked.
void settings_text_button(AppState& state, ui::Shell& shell, DragAreas& drag, float x, float centre_y);
float settings_text_button_width(ui::Shell& shell);

}
