#pragma once

#include "app/app_state.hpp"
#include "ui/input.hpp"
#include "ui/panels.hpp"
#include "ui/window_shell.hpp"

#include <string_view>

namespace mirefold::app {

// How the modal window of each dialog is framed.
struct DialogFrame {
    std::string_view title;
    float width = 0;
    ui::Margin margin;
    float corner_radius = 12;
};
DialogFrame dialog_frame(const AppDialog& dialog);

// Hosts the open dialog as a modal window over a dimmed backdrop; closes it on its own request, a
// click on the backdrop or Escape, and carries out a source the research window asked to show.
void show_dialog(AppState& state, ui::Shell& shell, ui::FrameInput& input);

void close_dialog(AppState& state);
void open_research_target(AppState& state, const ResearchOpenTarget& target);

// The open dialog's content inside the modal window.
void run_pending_dialog(std::string_view title, float width, const Palette& palette, bool settings_page, AppState& state,
    ui::Shell& shell, ui::FrameInput& input, bool& close, std::optional<ResearchOpenTarget>& target);

}
