#pragma once

// The window's modal dialogs: how each is framed and hosted over the dimmed backdrop, and how a window test
// opens one by name.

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

// A window test opens the dialogs that no control of the window opens yet by naming one in this
// variable; it is read only while MIREFOLD_DEBUG is set, so a writer's environment never opens one.
inline constexpr const char* OPEN_DIALOG_ENV = "MIREFOLD_OPEN_DIALOG";
// Opens the named dialog as its own action would: "DeleteRecoveryCopy" over the library's first
// recovery copy, "DeleteManuscriptItem" over the open project's first manuscript item,
// "ContinuityResearch". False for any other name, or when there is nothing of that kind to delete.
bool open_dialog_by_name(AppState& state, std::string_view name);
void open_dialog_from_env(AppState& state);

// The open dialog's content inside the modal window.
void run_pending_dialog(std::string_view title, float width, const Palette& palette, bool settings_page, AppState& state,
    ui::Shell& shell, ui::FrameInput& input, bool& close, std::optional<ResearchOpenTarget>& target);

}
