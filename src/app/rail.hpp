#pragma once

#include "app/app_state.hpp"
#include "ui/text_layout.hpp"
#include "ui/window_shell.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr float RAIL_BUTTON_WIDTH = 34;
inline constexpr float RAIL_TOP_RESERVE = 34;

struct RailTool {
    int value;
    std::string_view icon;
    std::string_view hover;
};
inline constexpr std::array<RailTool, 5> RAIL_TOOLS { {
    { 0, "search", "Search & snapshots" },
    { 1, "notes", "Notes & document details" },
    { 2, "links", "Connections" },
    { 3, "progress", "Writing progress" },
    { 4, "export", "Export & recovery" },
} };
inline constexpr int SEARCH_TOOL = 0;
inline constexpr int PROGRESS_TOOL = 3;

// 26 for a rail lower than 830 points, else 30.
float rail_button_height(float rail_height);
// The lower group: one button per tool and the focus-mode button, the continuity button too
// while the research helper is on, and 8 points.
float rail_lower_group_height(float button_height, bool research_helper);

// A click on a tool button: opens it or, when open, closes the tools panel. Returns whether the
// search field should take focus (the search tool was just opened).
bool click_rail_tool(std::optional<int>& open_tool, int value);

// "Read-only continuity research", or "{n} possible continuity item(s) to review".
std::string continuity_hover_text(std::size_t pending);
// The badge of the pending count at the button's top-right corner, `text_width` wide text.
ui::Rect continuity_badge_rect(ui::Rect button, float text_width);

// What the rail asks of the frame loop after it is drawn.
struct RailRequests {
    bool search_focus = false;
    bool continuity_research = false;
};
RailRequests draw_workspace_rail(ui::Shell& shell, ui::Rect rail, const Palette& palette, bool research_helper, std::size_t pending,
    AppState& state);

}
