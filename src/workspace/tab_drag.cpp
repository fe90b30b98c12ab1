/*
 * Follows a tab from press to drop. While workspace.tab_drag is set, handle_tab_drag turns the
 * pointer into a target each frame, using the tab rectangles recorded while the strips were drawn,
 * then cancels, drops or paints a preview. A drop runs in a fixed order: save, focus the target
 * pane, remove the tab from its source, insert it. The focused pane's tabs are held by the
 * workspace itself and the other panes' tabs in panes, and so focusing has to come before both
 * list changes.
 */
#include "workspace/tab_drag.hpp"

#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/drag_label.hpp"
#include "workspace/save.hpp"
#include "workspace/tabs.hpp"

#include <algorithm>
#include <imgui.h>
#include <variant>

namespace mirefold::workspace {

namespace {

bool contains(const ui::Rect& r, float x, float y)
{
    return x >= r.min_x && x <= r.max_x && y >= r.min_y && y <= r.max_y;
}

// False when the pane named cannot be made the focused one.
bool focus_target(Workspace& workspace, store::LibraryStore& store, const std::string& pane_id)
{
    if (workspace.pane_id == pane_id)
        return true;
    auto found = std::ranges::find(workspace.panes, pane_id, &Pane::id);
    if (found != workspace.panes.end())
        focus_pane(workspace, store, static_cast<std::size_t>(found - workspace.panes.begin()));
    return workspace.pane_id == pane_id;
}

// False when the source pane or its tab of the document is gone.
bool take_from_source(Workspace& workspace, store::LibraryStore& store, const TabDrag& drag)
{
    auto source = std::ranges::find(workspace.panes, drag.pane_id, &Pane::id);
    if (source == workspace.panes.end() || !remove_tab(source->tabs, source->active_tab, drag.file_id))
        return false;
    if (source->tabs.empty())
        close_pane(workspace, store, drag.pane_id);
    return true;
}

// A document already among the tabs is moved rather than added, so the pane never gets a second
// tab for it. A drop on the body leaves such a tab where it is.
void place_in_focused(Workspace& workspace, const TabDrag& drag, const std::optional<std::size_t>& strip_index)
{
    auto& tabs = workspace.tabs;
    auto held = std::ranges::find(tabs, drag.file_id);
    if (held != tabs.end()) {
        if (!strip_index)
            return;
        auto q = static_cast<std::size_t>(held - tabs.begin());
        // The index was counted with the dragged tab still in the row, so taking it out shifts
        // later places left by one. With A B C D, dropping A at index 3 inserts at 2 and gives B C
        // A D; dropping D at index 1 stays at 1 and gives A D B C.
        std::size_t at = q < *strip_index ? *strip_index - 1 : *strip_index;
        tabs.erase(held);
        tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(std::min(at, tabs.size())), drag.file_id);
        return;
    }
    evict_for_new_tab(tabs, workspace.active_tab);
    // Clamped to the size left after eviction, so an index past the end appends instead of
    // reaching outside the vector.
    std::size_t at = strip_index ? std::min(*strip_index, tabs.size()) : tabs.size();
    tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(at), drag.file_id);
}

}

// With several presses in one frame the last one wins, whichever button it was.
std::optional<ui::Point> press_position(const ui::FrameInput& input)
{
    std::optional<ui::Point> at;
    for (const auto& event : input.events)
        if (const auto* button = std::get_if<ui::PointerButton>(&event); button && button->pressed)
            at = button->pos;
    return at;
}

std::optional<TabDropTarget> tab_drop_target(const PaneRects& panes, const std::vector<TabRect>& tab_rects, float x, float y,
    float strip_height)
{
    auto pane = std::ranges::find_if(panes, [&](const auto& entry) { return contains(entry.second, x, y); });
    if (pane == panes.end())
        return std::nullopt;
    if (y >= pane->second.min_y + strip_height)
        return TabDropTarget { pane->first, std::nullopt };
    // A pointer exactly on a middle counts as before that tab. For tabs from 0 to 100 and 102 to
    // 202 the middles are 50 and 152, so x = 50 gives index 0, x = 60 gives 1 and x = 160 gives 2.
    auto before = std::ranges::count_if(tab_rects, [&](const TabRect& tab) {
        return tab.pane_id == pane->first && (tab.rect.min_x + tab.rect.max_x) / 2 < x;
    });
    return TabDropTarget { pane->first, static_cast<std::size_t>(before) };
}

void drop_tab(Workspace& workspace, store::LibraryStore& store, const TabDrag& drag, const TabDropTarget& target)
{
    save_workspace(workspace, store);
    if (!focus_target(workspace, store, target.pane_id))
        return;
    // Within one pane nothing is taken out here; place_in_focused does the reordering. If the
    // source tab is gone the drop ends, though the focus has already moved to the target.
    if (drag.pane_id != target.pane_id && !take_from_source(workspace, store, drag))
        return;
    place_in_focused(workspace, drag, target.strip_index);
    // Set only after the insertion, so that eviction still protects the tab that was active before
    // the drop.
    workspace.active_tab = drag.file_id;
    workspace.selected_item = drag.file_id;
    workspace.view_changed = true;
}

namespace {

void paint_tab_drop_preview(const Workspace& workspace, const ui::Palette& p, const PaneRects& panes, const TabDropTarget& target,
    const TabDrag& drag, float strip_height)
{
    using Role = ui::PaletteRole;
    auto pane = std::ranges::find(panes, target.pane_id, &PaneRects::value_type::first);
    if (pane == panes.end())
        return;
    const ui::Rect& r = pane->second;
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    // The index counts this pane's drawn tabs in order, so the same filtered list is rebuilt to
    // turn it back into a position.
    if (target.strip_index) {
        std::vector<const TabRect*> drawn;
        for (const auto& tab : workspace.tab_rects)
            if (tab.pane_id == target.pane_id)
                drawn.push_back(&tab);
        // An empty strip puts the line where tab_strip would start its first tab. Otherwise it
        // falls in the middle of the gap: with tabs ending at 100 and starting at 102, the line is
        // at 101, and past a last tab ending at 100 it is at 101 too.
        float x0 = drawn.empty()               ? r.min_x + 14
            : *target.strip_index < drawn.size() ? drawn[*target.strip_index]->rect.min_x
                                                 : drawn.back()->rect.max_x + 2;
        draw.AddLine(ImVec2(x0 - 1, r.min_y), ImVec2(x0 - 1, r.min_y + strip_height), p[Role::Accent], 2);
    } else if (target.pane_id != drag.pane_id) {
        ImVec2 min(r.min_x + 2, r.min_y + 2), max(r.max_x - 2, r.max_y - 2);
        draw.AddRectFilled(min, max, ui::scale_color(p[Role::AccentSoft], 0.35f), 6);
        draw.AddRect(min, max, p[Role::Accent], 6, 0, 2);
    }
}

}

void handle_tab_drag(Workspace& workspace, ui::Shell& shell, const ui::FrameInput& input, store::LibraryStore& store,
    const ui::Palette& palette, const PaneRects& panes, float strip_height)
{
    if (!workspace.tab_drag)
        return;
    ui::PointerState pointer = ui::escape_and_pointer_state(input);
    std::optional<TabDropTarget> target;
    if (pointer.pointer)
        target = tab_drop_target(panes, workspace.tab_rects, pointer.pointer->x, pointer.pointer->y, strip_height);
    // Checked before the release, so Escape wins when both arrive in the same frame.
    if (pointer.escape) {
        workspace.tab_drag.reset();
        return;
    }
    if (pointer.released) {
        // The drag is taken out of the workspace before the drop runs, so it ends even when the
        // pointer was over no pane.
        TabDrag drag = *std::exchange(workspace.tab_drag, std::nullopt);
        if (target)
            drop_tab(workspace, store, drag, *target);
        return;
    }
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (target)
        paint_tab_drop_preview(workspace, palette, panes, *target, *workspace.tab_drag, strip_height);
    if (pointer.pointer)
        paint_drag_label(shell, palette, *pointer.pointer, workspace.tab_drag->title);
    shell.request_repaint();
}

}
