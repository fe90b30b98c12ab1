/*
 * Draws the strip of workspace tool buttons and, apart from it, the binder panel or its collapsed
 * strip at the left. A rail pass takes the button height from the rail's height and the lower
 * group's height from the button height, then places both the scrolled pane toolbar above and the
 * fixed buttons below from those two numbers. Tool, focus-mode and binder clicks act on the views
 * and workspace held by the app state, while the wishes for search focus and continuity research
 * go back to the caller in the returned requests. The focus mode set here is what hides the binder
 * side.
 */
#include "app/rail.hpp"

#include "app/command_bar.hpp"
#include "ui/chrome_metrics.hpp"
#include "ui/controls.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/scroll_area.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "workspace/binder_panel.hpp"
#include "workspace/pane_toolbar.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

using ui::vec;

// Takes the click on an invisible item first and paints over its rectangle afterwards, because
// ImGui knows the hover state and the final rectangle only once the item is submitted. With
// nothing pending it has neither outline nor badge but can still be clicked. A click only raises
// the flag in `requests`, and without one the flag is left as it was.
void continuity_button(ui::Shell& shell, const Palette& p, float height, std::size_t pending, RailRequests& requests)
{
    bool clicked = ImGui::InvisibleButton("##continuity-research", vec(RAIL_BUTTON_WIDTH, height));
    bool hovered = ImGui::IsItemHovered();
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ui::Color32 fill = hovered ? ui::mix_color(p[Role::AccentSoft], p[Role::Accent], 0.92f) : p[Role::AccentSoft];
    draw.AddRectFilled(min, max, fill, 6);
    // The half-point inset puts a one-point outline on pixel centres, so it stays sharp and inside
    // the fill.
    if (pending > 0)
        draw.AddRect(vec(min.x + 0.5f, min.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), p[Role::Accent], 6, 0, 1);
    float cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2;
    ui::paint_icon(shell, "research", { cx - 8.5f, cy - 8.5f, cx + 8.5f, cy + 8.5f }, p[Role::Accent]);
    if (pending > 0) {
        ui::Galley count = ui::label_galley(shell, fmt::format("{}", pending), { ui::FAMILY_PROPORTIONAL, 9 }, p[Role::Paper]);
        ui::Rect badge = continuity_badge_rect({ min.x, min.y, max.x, max.y }, count.width);
        draw.AddRectFilled(vec(badge.min_x, badge.min_y), vec(badge.max_x, badge.max_y), p[Role::Accent], 7);
        // The count is centred in the badge: text 5 wide in the minimum width of 14 leaves 4.5 on
        // either side.
        ui::paint_galley(shell, count, (badge.min_x + badge.max_x - count.width) / 2, (badge.min_y + badge.max_y - count.height) / 2);
    }
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ui::tooltip(shell, { min.x, min.y, max.x, max.y }, continuity_hover_text(pending));
    }
    if (clicked)
        requests.continuity_research = true;
}

// Moves the cursor for the next item only. ImGui goes back to the start of the line after an item,
// so this has to be called before each button. Content wider than the space left stays at the left
// edge instead of moving outside it.
void centred(float width)
{
    float avail = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail - width) / 2));
}

}

// The limit itself counts as tall: 829 gives 26 and 830 gives 30.
float rail_button_height(float rail_height)
{
    return rail_height < 830 ? 26.0f : 30.0f;
}

// The factors are fixed numbers, not taken from TOOL_TABS, so adding or removing a tab means
// changing them too. With 26-point buttons the group is 190 high with the research helper and 164
// without.
float rail_lower_group_height(float button_height, bool research_helper)
{
    return button_height * (research_helper ? 7.0f : 6.0f) + 8;
}

// For a rail 800 high with the helper on, buttons are 26 and the lower group 190, so this area
// runs from 34 to 610.
ui::Rect rail_writing_rect(ui::Rect rail, float button_height, bool research_helper)
{
    return { rail.min_x, rail.min_y + RAIL_TOP_RESERVE, rail.max_x, rail.max_y - rail_lower_group_height(button_height, research_helper) };
}

ui::FloatingScrollBar rail_writing_scroll_bar(const Palette& p)
{
    ui::FloatingScrollBar bar;
    bar.width = 10;
    bar.dormant_width = 2;
    bar.handle_min_length = 12;
    bar.inner_margin = 4;
    bar.outer_margin = 0;
    bar.background_opacity = { 0, 0.4f, 0.7f };
    bar.handle_opacity = { 0, 0.6f, 1.0f };
    bar.background = p[Role::Subtle];
    bar.handle = p[Role::Muted];
    return bar;
}

std::string continuity_hover_text(std::size_t pending)
{
    if (pending == 0)
        return "Read-only continuity research";
    return fmt::format("{} possible continuity {} to review", pending, pending == 1 ? "item" : "items");
}

// The badge reaches 3 points past the button's right edge and 2 above its top, and is 14 high.
// Wider text makes it grow to the left: text 5 wide keeps the minimum of 14, text 12 wide gives
// 18.
ui::Rect continuity_badge_rect(ui::Rect button, float text_width)
{
    float b = std::max(text_width + 6, 14.0f);
    return { button.max_x - b + 3, button.min_y - 2, button.max_x + 3, button.min_y + 12 };
}

RailRequests draw_workspace_rail(ui::Shell& shell, ui::FrameInput& input, ui::Rect rail, const Palette& p, bool research_helper,
    std::size_t pending, AppState& state)
{
    RailRequests requests;
    ui::TooltipColumn tooltips;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddLine(vec(rail.min_x + 0.5f, rail.min_y), vec(rail.min_x + 0.5f, rail.max_y), p[Role::Border], 1);
    ui::StyleVars vars;
    // Buttons must stack without gaps, since the lower group's height counts button heights alone.
    vars.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    float h = rail_button_height(rail.max_y - rail.min_y);
    float g = rail_lower_group_height(h, research_helper);
    draw.AddLine(vec(rail.min_x, rail.max_y - g + 0.5f), vec(rail.max_x, rail.max_y - g + 0.5f), p[Role::Border], 1);
    if (!state.boards_space && state.views.workspace) {
        // The top reserve stays empty: the floating window buttons lie over it. A rail too short
        // for the whole column scrolls it.
        ui::FloatingScrollArea area(shell, "rail-writing", rail_writing_rect(rail, h, research_helper), rail_writing_scroll_bar(p));
        centred(RAIL_BUTTON_WIDTH);
        draw_pane_toolbar(state, shell, input, RAIL_BUTTON_WIDTH, h, { rail.min_x - 6, rail.min_y + 40 });
    }
    // The group's 8 spare points are split in two: 4 below the dividing line and 4 under the last
    // button.
    ImGui::SetCursorScreenPos(vec(rail.min_x, rail.max_y - g + 4));
    for (auto const& tool : TOOL_TABS) {
        centred(RAIL_BUTTON_WIDTH);
        {
            // The scope gives each tab's button its own ImGui ID, and the inner braces end it
            // before the continuity button is drawn.
            ui::IdScope id_scope(tool.value);
            // Read before the click is handled, so a click shows in the highlight from the next
            // frame on.
            bool selected = state.views.open_tool == tool.value;
            if (ui::rounded_choice_button(shell, p, tool.icon, tool.hover, ui::Selected { selected }, RAIL_BUTTON_WIDTH, h, 17, p[Role::Muted]).clicked)
                requests.search_focus = click_tool_tab(state.views.open_tool, tool.value);
        }
        // The continuity button sits right after the search tab, and this condition must agree
        // with the flag given to the height calculation, or the group would no longer fit its
        // space.
        if (tool.value == SEARCH_TOOL && research_helper) {
            centred(RAIL_BUTTON_WIDTH);
            continuity_button(shell, p, h, pending, requests);
        }
    }
    centred(RAIL_BUTTON_WIDTH);
    // This button only turns focus mode on, and closes the open tool along with it.
    if (ui::rounded_choice_button(shell, p, "expand", "Focus mode (Ctrl+Shift+F)", ui::Selected { state.views.focus_mode }, RAIL_BUTTON_WIDTH, h, 17, p[Role::Muted]).clicked) {
        state.views.open_tool.reset();
        state.views.focus_mode = true;
    }
    return requests;
}

void binder_side_panel(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout)
{
    // Returning before any panel is opened leaves the layout's whole width to what comes after.
    if (state.views.focus_mode || !state.views.workspace || !state.store)
        return;
    const Palette& p = state.palette;
    workspace::Workspace& ws = *state.views.workspace;
    if (ws.binder_open) {
        ui::PanelSpec spec { .id = "manuscript-binder", .side = ui::PanelSide::Left, .size = 238, .resizable = true, .min_size = 190,
            .max_size = ui::CHROME.side_panel_max_width, .fill = p[Role::SurfaceAlt], .margin = { .left = 12, .right = 12, .top = 16, .bottom = 16 } };
        auto panel = layout.open_panel(spec);
        ui::Rect r = panel.rect();
        // These insets repeat the spec's margins, 12 at the sides and 16 above and below, so 24
        // and 32 come off the child's size. A panel 238 wide leaves 214 for the binder.
        ImGui::SetCursorScreenPos(vec(r.min_x + 12, r.min_y + 16));
        ImGui::BeginChild("binder-panel", vec(r.max_x - r.min_x - 24, r.max_y - r.min_y - 32));
        workspace::draw_binder_panel(ws, shell, input, *state.store, p, ui::CollapseButton::Shown);
        ImGui::EndChild();
        return;
    }
    ui::PanelSpec spec { .id = "binder-rail", .side = ui::PanelSide::Left, .size = ui::CHROME.rail_width, .fill = p[Role::SurfaceAlt], .margin = {} };
    auto panel = layout.open_panel(spec);
    if (workspace::draw_collapsed_rail(shell, panel.rect(), p[Role::Subtle], p[Role::Muted], "Manuscript", "Expand binder")) {
        // The strip is already drawn for this frame, so the full panel takes its place on the next
        // call.
        ws.binder_open = true;
        ws.view_changed = true;
    }
}

}
