#include "app/tool_host.hpp"

#include "app/boards.hpp"

#include <chrono>
#include <utility>

namespace mirefold::app {

panels::ToolHost tool_host(AppState& state)
{
    return panels::ToolHost {
        .store = state.store,
        .workspace = state.workspace,
        .panel = state.tools_panel,
        .tool_tab = state.open_tool,
        .boards_space = state.boards_space,
        .error_text = state.action_error,
        .show_notice = [&state](std::string text) { state.notice = Notice { std::move(text), std::chrono::steady_clock::now() }; },
        .select_board =
            [&state](const std::string& board_id) {
                if (state.store && state.store->project)
                    select_board(state.boards, *state.store->project, board_id);
            },
    };
}

}
