#pragma once

// The window's panels around the central area, with the library error page, the error banner and the notice
// toast.

#include "app/app_state.hpp"
#include "ui/input.hpp"
#include "ui/panels.hpp"
#include "ui/window_shell.hpp"

namespace mirefold::app {

// The panels around the central area, by id, side and size.
ui::PanelSpec title_bar_panel(const Palette& palette);
ui::PanelSpec rail_panel(const Palette& palette);
ui::PanelSpec sidebar_panel(const Palette& palette);
ui::PanelSpec slim_sidebar_panel(const Palette& palette);
ui::PanelSpec command_bar_panel(const Palette& palette);
ui::PanelSpec status_bar_panel(const Palette& palette);

void draw_window_layout(AppState& state, ui::Shell& shell, ui::FrameInput& input);
void show_library_error_page(const Palette& palette, const std::optional<std::string>& error, ui::Shell& shell);

// The banner and the toast return true when the writer dismissed them.
bool show_error_banner(AppState& state, ui::Shell& shell, const std::string& text);
bool show_notice_toast(AppState& state, ui::Shell& shell, const std::string& text);

}
