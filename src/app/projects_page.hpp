#pragma once

// The projects page, where the writer creates, opens and imports projects, in the central area or as a
// dialog.

#include "app/app_state.hpp"
#include "ui/input.hpp"
#include "ui/window_shell.hpp"

#include <string_view>

namespace mirefold::app {

inline constexpr float LIBRARY_PAGE_WIDTH = 720.0f;

// What the writer asked of the projects page in one frame; examined in this order.
struct LibraryPageRequests {
    bool create = false;
    std::optional<std::string> open;
    bool import = false;
};

// Reads the project and recovery-copy lists again when the store moved on since they were read.
void reload_library_lists(AppState& state);

// Drops the views of the project that was open and starts fresh ones for the one open now, and has
// the library lists read again.
void reset_project_views(AppState& state);

// Imports a project or backup file's text as a new project and opens it.
void import_into_library(AppState& state, std::string_view bytes);

// Carries out the page's requests: create under the trimmed name, open, import through the
// file dialog.
void carry_out_library_requests(AppState& state, const LibraryPageRequests& requests);

// Where the projects page is drawn: the central area while no project is open, or the Projects dialog.
enum class ProjectsPageIn : bool { CentralArea, Dialog };

// The page at the cursor, `width` wide; then its requests are carried out.
void draw_projects_page(AppState& state, ui::Shell& shell, ui::FrameInput& input, float width, ProjectsPageIn where);

}
