#pragma once

// The workspace sidebar, full and slim, and where its collapsed state is kept.

#include "app/app_state.hpp"
#include "app/frame.hpp"
#include "ui/window_shell.hpp"

#include <string>

namespace mirefold::app {

inline constexpr float SIDEBAR_IDENTITY_HEIGHT = 128;
inline constexpr float SIDEBAR_FOOTER_HEIGHT = 48;

// What a toggle request of the drawn sidebar changes: below 900 points the in-memory flag, else
// the stored setting. Returns true when the settings must be saved.
bool toggle_sidebar(AppState& state, float window_width);

// The full and the slim sidebar; each returns the toggle request (collapse or expand clicked).
bool draw_sidebar(ui::Shell& shell, ui::Rect rect, AppState& state, ui::FrameInput& input);
bool draw_slim_sidebar(ui::Shell& shell, ui::Rect rect, AppState& state);

}
