/*
 * Lays out and draws the focused pane's tabs from left to right, each as an invisible body button
 * and an invisible close button with the painted tab over both. Clicks are only noted during the
 * loop and carried out at the very end, because opening or closing a document changes the tab
 * list. The loop also starts a drag in workspace.tab_drag and records each tab's rectangle in
 * workspace.tab_rects, from which the drop code finds its insertion index.
 */
#include "workspace/tab_strip.hpp"

#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/text_layout.hpp"
#include "document/text_unit.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "workspace/pane_frame.hpp"
#include "workspace/tab_drag.hpp"
#include "workspace/tabs.hpp"

#include <algorithm>
#include <imgui.h>
#include <vector>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;

// The ellipsis counts as one of the four; fit_tab_label does not shrink a label below this.
constexpr std::size_t SHORTEST_LABEL = 4;
// Taken off the strip's right end before the tabs are laid out, so the page jump does not overlap
// them.
constexpr float PAGE_JUMP_ROOM = 102;

using ui::vec;

ui::Color32 tab_hover_blend(const ui::Palette& p)
{
    return ui::mix_color(p[Role::Subtle], p[Role::Border], 0.3f);
}

// What the clicks of this frame asked for, kept until drawing is done. When both are set, closing
// goes first and the activation is dropped.
struct StripOutcome {
    std::optional<std::string> close;
    std::optional<std::string> activate;
};

// Reacts to the left and the middle button alike, and the result does not say which; the caller
// asks for the released button. The file id scopes the widget id, since each tab uses the same
// literal name.
bool tab_body(const std::string& id, ui::Rect r)
{
    ImGui::SetCursorScreenPos(vec(r.min_x, r.min_y));
    ui::IdScope id_scope(id.c_str());
    bool clicked = ImGui::InvisibleButton("tab", vec(r.max_x - r.min_x, r.max_y - r.min_y),
        ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    return clicked;
}

// Takes the default left button only, so a middle click closes a tab through its body and not
// through its cross.
bool close_area(const std::string& id, ui::Rect r)
{
    ImGui::SetCursorScreenPos(vec(r.min_x, r.min_y));
    ui::IdScope id_scope(id.c_str());
    bool clicked = ImGui::InvisibleButton("close-tab", vec(r.max_x - r.min_x, r.max_y - r.min_y));
    return clicked;
}

void paint_tab(ui::Shell& shell, const ui::Palette& p, ui::Rect r, const FittedLabel& label, bool active, bool focused, bool hover_body,
    bool hover_close)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ui::Color32 fill = active ? p[Role::Background] : (hover_body || hover_close) ? tab_hover_blend(p) : p[Role::Subtle];
    draw.AddRectFilled(vec(r.min_x, r.min_y), vec(r.max_x, r.max_y), fill, 6, ImDrawFlags_RoundCornersTop);
    if (active)
        draw.AddRectFilled(vec(r.min_x, r.max_y - 2), vec(r.max_x, r.max_y), focused ? p[Role::Accent] : ui::scale_color(p[Role::Muted], 0.55f));
    float mid = (r.min_y + r.max_y) / 2;
    auto text = ui::label_galley(shell, label.text, ui::FACE_LABEL, p[Role::Text]);
    ui::paint_galley(shell, text, r.min_x + 12, mid - text.height / 2);
    auto cross = ui::label_galley(shell, "×", { ui::FAMILY_PROPORTIONAL, 15 }, hover_close ? p[Role::Accent] : p[Role::Text]);
    // The cross is centred 33 past the label's width, within the close area that runs from 24 to
    // 46 past it.
    ui::paint_galley(shell, cross, r.min_x + label.width + 33 - cross.width / 2, mid - cross.height / 2);
}

}

// A label that ends exactly at the limit still fits. Starting at 14 with a limit of 200, the
// chrome of 46 leaves 140 for the text. The measure function is called again for each shortened
// label, as character widths differ.
std::optional<FittedLabel> fit_tab_label(std::string_view title, const std::function<float(std::string_view)>& measure, float x, float limit)
{
    std::string shown = tab_title(title);
    // Starting from the title's real length makes the first step shorten the text: a title of 10
    // characters goes straight to 9 instead of being measured unchanged for each count from 32
    // down.
    std::size_t n = std::min(document::char_count(shown), TAB_LABEL_CHARS);
    FittedLabel label { tab_label(title, n), 0 };
    label.width = measure(label.text);
    while (n >= SHORTEST_LABEL + 1 && x + label.width + TAB_CHROME_WIDTH > limit) {
        --n;
        label.text = tab_label(title, n);
        label.width = measure(label.text);
    }
    if (x + label.width + TAB_CHROME_WIDTH > limit)
        return std::nullopt;
    return label;
}

void tab_strip(Workspace& workspace, ui::Shell& shell, store::LibraryStore& store, const ui::Palette& p,
    StripOf pane, bool focused, const StripGeometry& geometry, const editor::EditorOptions& options)
{
    bool split = pane == StripOf::SplitPane;
    if (!store.project)
        return;
    // Ids that name no document are left out of the drawing but stay in workspace.tabs.
    std::vector<OpenTab> open;
    for (const auto& id : workspace.tabs)
        if (auto tab = open_tab_filter_map(*store.project, id))
            open.push_back(std::move(*tab));
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ui::Rect strip { origin.x, origin.y, origin.x + ImGui::GetContentRegionAvail().x, origin.y + geometry.height };
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(vec(strip.min_x, strip.min_y), vec(strip.max_x, strip.max_y), p[Role::Surface]);
    draw.AddLine(vec(strip.min_x, strip.max_y - 0.5f), vec(strip.max_x, strip.max_y - 0.5f), p[Role::Border], 1);
    bool jump = focused && geometry.integrated && options.page_view;
    float x_end = strip.max_x - geometry.right_inset - (jump ? PAGE_JUMP_ROOM : 0);
    // In a split layout the close button covers x_end - 39 to x_end - 9, so stopping the tabs at
    // x_end - 44 leaves 5 free before it.
    float limit = split ? x_end - 44 : x_end - 8;
    float y0 = strip.min_y, y1 = strip.min_y + geometry.height - 1;
    auto measure = [&](std::string_view text) { return ui::label_galley(shell, text, ui::FACE_LABEL, p[Role::Text]).width; };
    StripOutcome outcome;
    // What takes a click in the strip, left out of its drag area.
    std::vector<ui::Rect> controls;
    float x = strip.min_x + 14;
    for (const auto& tab : open) {
        auto label = fit_tab_label(tab.title, measure, x, limit);
        // The first tab that does not fit ends the row, even if a later one is shorter, so the
        // drawn tabs are an unbroken run from the left.
        if (!label)
            break;
        // A label 80 wide at x = 14 gives a tab from 14 to 140, with the body up to 118 and the
        // close area from there; the next tab starts at 142.
        ui::Rect whole { x, y0, x + label->width + TAB_CHROME_WIDTH, y1 };
        ui::Rect body { x, y0, x + label->width + 24, y1 };
        ui::Rect close { body.max_x, y0, whole.max_x, y1 };
        bool body_clicked = tab_body(tab.file_id, body);
        // Hover and active state belong to the item submitted last, so they must be read before
        // close_area adds the next one.
        bool hover_body = ImGui::IsItemHovered();
        // The second condition keeps a running drag of this tab from being rebuilt every frame.
        // The pane id is stored with it, because the focus may move before the drop.
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)
            && (!workspace.tab_drag || workspace.tab_drag->file_id != tab.file_id))
            workspace.tab_drag = TabDrag { tab.file_id, workspace.pane_id, tab_title(tab.title) };
        bool middle = body_clicked && ImGui::IsMouseReleased(ImGuiMouseButton_Middle);
        bool close_clicked = close_area(tab.file_id, close);
        bool hover_close = ImGui::IsItemHovered();
        if (hover_close)
            ui::tooltip(shell, ui::item_rect(), "Close " + tab_title(tab.title));
        workspace.tab_rects.push_back({ workspace.pane_id, whole });
        controls.push_back(whole);
        paint_tab(shell, p, whole, *label, workspace.active_tab == tab.file_id, focused, hover_body, hover_close);
        // Closing comes before activating, since a middle click is a body click too. The release
        // that ends a drag over its own tab also counts as a click, and the tab_drag check keeps
        // it from activating the tab.
        if (close_clicked || middle)
            outcome.close = tab.file_id;
        else if (body_clicked && !workspace.tab_drag)
            outcome.activate = tab.file_id;
        x = whole.max_x + TAB_GAP;
    }
    float mid = (strip.min_y + strip.max_y) / 2;
    if (split) {
        ImGui::SetCursorScreenPos(vec(x_end - 24 - 15, mid - 13));
        ui::IdScope id_scope(workspace.pane_id.c_str());
        ui::Response close_pane = ui::rounded_choice_button(shell, p, "close", "Close this pane", ui::Selected::No, 30, 26, 14, p[Role::Muted]);
        controls.push_back(close_pane.rect);
        // Only noted here, so the pane is not removed while its strip is still being drawn.
        if (close_pane.clicked)
            workspace.pending_close = workspace.pane_id;
    }
    if (jump && workspace.editor) {
        ImGui::SetCursorScreenPos(vec(x_end + 4, mid - 13));
        page_jump(shell, workspace.editor->document, workspace.editor->session, p, options, 0);
        controls.push_back({ x_end + 4, mid - 13, x_end + 4 + PAGE_JUMP_WIDTH, mid - 13 + PAGE_JUMP_HEIGHT });
    }
    // After the tabs and buttons, whose rectangles are known only now.
    if (geometry.drag_strip)
        ui::window_drag_area(shell, strip, "tab-row-drag", controls);
    // Placing the buttons moved the cursor about; this puts it back at the left edge under the
    // strip for whatever is drawn next.
    ImGui::SetCursorScreenPos(vec(strip.min_x, strip.max_y));
    if (outcome.close)
        close_document_tab(workspace, store, *outcome.close);
    else if (outcome.activate)
        open_document_tab(workspace, store, *outcome.activate);
}

}
