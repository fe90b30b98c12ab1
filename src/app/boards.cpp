/*
 * Draws the Boards space from the open project and the boards state, and passes on the edits made
 * while drawing. The three entry points take the same path: return when no project is open, settle
 * which board is selected, draw while commands collect in a local queue, then apply that queue to
 * the store. Applying comes last because the drawing code works on a reference into the store's
 * project.
 */
#include "app/boards.hpp"

#include "app/app_state.hpp"
#include "boards/draw.hpp"
#include "ui/chrome_metrics.hpp"
#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"
#include "workspace/binder_panel.hpp"
#include "workspace/save.hpp"

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

ui::PanelSpec boards_binder_panel(const ui::Palette& p)
{
    return { .id = "boards-binder", .side = ui::PanelSide::Left, .size = 200, .resizable = true, .min_size = 170, .max_size = 360,
        .fill = p[Role::SurfaceAlt], .margin = { .left = 8, .right = 8, .top = 10, .bottom = 10 } };
}

ui::PanelSpec boards_rail_panel(const ui::Palette& p)
{
    return { .id = "boards-rail", .side = ui::PanelSide::Left, .size = ui::CHROME.rail_width, .fill = p[Role::SurfaceAlt], .margin = {} };
}

// The panel's rectangle less the spec's margins. For the boards-binder spec, a panel from 0, 0 to
// 200, 600 leaves 8, 10 to 192, 590.
ui::Rect inside(const ui::PanelSpec& spec, ui::Rect r)
{
    return { r.min_x + spec.margin.left, r.min_y + spec.margin.top, r.max_x - spec.margin.right, r.max_y - spec.margin.bottom };
}

}

void draw_boards_central(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::Rect rect, bool integrated, float right_inset)
{
    if (!state.store || !state.store->project)
        return;
    // The boards state is kept outside `ProjectViews` and so survives a change of project; the
    // selection has to be settled against the current project before anything draws it.
    boards::ensure_board_selected(state.boards, *state.store->project);
    boards::CommandQueue queue;
    boards::draw_board_area(state.boards, shell, input, *state.store->project, state.palette, queue, rect, integrated, right_inset);
    workspace::apply_queued_commands(state.boards.error, *state.store, std::move(queue));
}

void draw_boards_sidebar(AppState& state, ui::Shell& shell, ui::Rect rect)
{
    if (!state.store || !state.store->project)
        return;
    boards::ensure_board_selected(state.boards, *state.store->project);
    boards::CommandQueue queue;
    boards::boards_library_rail(state.boards, shell, rect, *state.store->project, state.palette, queue, ui::CollapseButton::Hidden);
    workspace::apply_queued_commands(state.boards.error, *state.store, std::move(queue));
}

void boards_rail(AppState& state, ui::Shell& shell, ui::FrameInput& input, ui::PanelLayout& layout)
{
    if (!state.store || !state.store->project)
        return;
    boards::ensure_board_selected(state.boards, *state.store->project);
    boards::CommandQueue queue;
    // Refers into the store, so it must not be used once the queue has been applied below.
    const core::Project& project = *state.store->project;
    // The branch is chosen before the click is seen, so a rail expanded here shows as the full
    // panel from the next frame.
    if (state.boards.rail_collapsed) {
        auto rail = layout.open_panel(boards_rail_panel(state.palette));
        const ui::Palette& p = state.palette;
        if (workspace::draw_collapsed_rail(shell, rail.rect(), p[Role::Subtle], p[Role::Muted], "Boards", "Expand boards"))
            state.boards.rail_collapsed = false;
    } else {
        auto spec = boards_binder_panel(state.palette);
        auto panel = layout.open_panel(spec);
        boards::boards_library_rail(state.boards, shell, inside(spec, panel.rect()), project, state.palette, queue, ui::CollapseButton::Shown);
    }
    {
        auto central = layout.open_central("central", state.palette[Role::Background]);
        boards::draw_board_area(state.boards, shell, input, project, state.palette, queue, central.rect(), false, 0);
    }
    // Both the library panel and the board area fill the one queue, so their commands are applied
    // together after both have been drawn.
    workspace::apply_queued_commands(state.boards.error, *state.store, std::move(queue));
}

}
