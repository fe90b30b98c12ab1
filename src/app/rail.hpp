#pragma once

// The workspace rail of tool buttons with its continuity badge, and the classical layout's binder side panel.

#include "app/app_state.hpp"
#include "ui/input.hpp"
#include "ui/panels.hpp"
#include "ui/scroll_area.hpp"
#include "ui/text_layout.hpp"
#include "ui/window_shell.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr float RAIL_BUTTON_WIDTH = 34;
inline constexpr float RAIL_TOP_RESERVE = 34;

// 26 for a rail lower than 830 points, else 30.
float rail_button_height(float rail_height);
// The lower group: one button per tool and the focus-mode button, the continuity button too
// while the research helper is on, and 8 points.
float rail_lower_group_height(float button_height, bool research_helper);

// Where the pane toolbar scrolls: the rail below its top reserve and above the lower group.
ui::Rect rail_writing_rect(ui::Rect rail, float button_height, bool research_helper);
// The look of that area's floating bar.
ui::FloatingScrollBar rail_writing_scroll_bar(const Palette& palette);

// "Read-only continuity research", or "{n} possible continuity item(s) to review".
std::string continuity_hover_text(std::size_t pending);
// The badge of the pending count at the button's top-right corner, `text_width` wide text.
ui::Rect continuity_badge_rect(ui::Rect button, float text_width);

// What the rail asks of the frame loop after it is drawn.
struct RailRequests {
    bool search_focus = false;
    bool continuity_research = false;
};
RailRequests draw_workspace_rail(ui::Shell& shell, ui::FrameInput& input, ui::Rect rail, const Palette& palette, bool research_helper,
    std::size_t pending, AppState& state);

// The classical layout's binder side: the "manuscript-binder" panel with the binder while it is
// open, else the 44-point "binder-rail" strip that opens it. Nothing in focus mode.
void binder_side_panel(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout);

}
