/*
 * Gives the Tools panel its access to the application state: references to the parts it works on
 * and callbacks for changes that reach further. The callbacks capture the state by reference, so
 * it must outlive the host.
 */
#include "app/tool_host.hpp"

#include "app/boards.hpp"
#include "app/projects_page.hpp"

#include <chrono>
#include <utility>

namespace mirefold::app {

namespace {

// An empty text stands for no open project, which lets the import compare ids without a special
// case.
std::string open_project_id(const AppState& state)
{
    return state.store && state.store->project ? state.store->project->id : std::string();
}

// The import opens the new project, whose id is fresh: a failure leaves the open one.
bool import_as_new_project(AppState& state, std::string_view text)
{
    // Success is read from the id: from none to "a", or from "a" to "b", counts as imported; "a"
    // to "a" does not.
    std::string before = open_project_id(state);
    import_into_library(state, text);
    std::string after = open_project_id(state);
    return !after.empty() && after != before;
}

}

toolpanel::ToolHost tool_host(AppState& state)
{
    // The recovery list is read from disk, so only while its tab is shown.
    if (state.views.open_tool == static_cast<int>(toolpanel::ToolTab::ExportAndRecovery))
        reload_library_lists(state);
    return toolpanel::ToolHost {
        .store = state.store,
        .workspace = state.views.workspace,
        .panel = state.views.tools_panel,
        .tool_tab = state.views.open_tool,
        .boards_space = state.boards_space,
        .error_text = state.action_error,
        .show_notice = [&state](std::string text) { state.notice = Notice { std::move(text), std::chrono::steady_clock::now() }; },
        .select_board =
            [&state](const std::string& board_id) {
                // Checked when called, since the project may have closed after the host was made.
                if (state.store && state.store->project)
                    select_board(state.boards, *state.store->project, board_id);
            },
        .recovery_copies = &state.recovery_list,
        .import_project = [&state](std::string_view text) { return import_as_new_project(state, text); },
        .open_delete_dialog = [&state](const store::RecoveryCopy& copy) { state.dialog = dialog::DeleteRecoveryCopy { copy }; },
        .library_changed =
            [&state] {
                // Both hold results drawn from the library, so both are marked stale together.
                state.lists_key.loaded = false;
                state.views.progress_cache.reset();
            },
    };
}

}
