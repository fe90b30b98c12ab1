/*
 * Draws the command bar, the toolbar for the focused pane and the status bar. For the command bar,
 * all widths are measured first, `fit_command_bar` decides what to shorten or leave out, and then
 * the left part is drawn rightwards and the tool buttons leftwards from the right edge. View,
 * split, tool and focus clicks change the state at once; renaming, undo, redo and research are
 * handed back as `CommandBarRequests` for the caller to carry out. The width sums must match what
 * the drawing functions place, or the two halves run into each other.
 */
#include "app/command_bar.hpp"

#include "app/chrome.hpp"
#include "app/chrome_text.hpp"
#include "app/frame.hpp"
#include "app/rail.hpp"
#include "app/save_status.hpp"
#include "app/writing_progress.hpp"
#include "core/utf8.hpp"
#include "ui/font_families.hpp"
#include "ui/chrome_metrics.hpp"
#include "ui/controls.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "workspace/pane_toolbar.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::app {

// False when no workspace or no editor is open, so callers need no check of their own.
bool document_dirty(const AppState& state)
{
    return state.views.workspace && state.views.workspace->editor && state.views.workspace->editor->document.dirty;
}

bool edits_refused(const AppState& state)
{
    return state.views.workspace && workspace::holds_refused_edits(*state.views.workspace);
}

namespace {

using Role = ui::PaletteRole;
constexpr float ROW_HEIGHT = ui::CHROME.command_row_height;

void divider(ui::Shell& shell, const Palette& p)
{
    ImGui::SameLine();
    ui::vertical_divider(shell, p, ROW_HEIGHT);
}

// The widgets of the row take the bar's row height as their frame height.
void row_height(ui::StyleVars& vars)
{
    // ImGui makes a frame as high as the font size plus twice the vertical padding, so half the
    // difference on each side gives the row height: a 30-point row with a 14-point font would need
    // 8.
    vars.push(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, (ROW_HEIGHT - ImGui::GetFontSize()) / 2));
}

// These widths repeat the sizes the drawing code below passes to its buttons, so that
// `command_bar_left_width` can add them up without drawing. Changing a button or a gap means
// changing its constant too.
constexpr float ROW_SPACING = 10;
constexpr float HISTORY_WIDTH = 28 + 2 + 28;
constexpr float VIEW_ICON_WIDTH = 36;
constexpr float VIEW_ICONS_WIDTH = VIEW_ICON_WIDTH + 2 + VIEW_ICON_WIDTH;
constexpr float SPLITS_WIDTH = 32 + 2 + 32;
constexpr float SAVE_DOT_WIDTH = 6;
// A divider with the row's spacing before it.
constexpr float DIVIDER_STEP = ROW_SPACING + 1;

void title_field(AppState& state, ui::Shell& shell, float width, CommandBarRequests& requests)
{
    // The field edits a copy. A change leaves here as `requests.rename`, and the next frame starts
    // again from `project_title_text`, so typing is lost unless the caller keeps it.
    std::string text = project_title_text(state);
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_FrameBorderSize, 1.0f);
    if (ui::single_line_field(shell, "project-title", text, { ui::FACE_TITLE_FIELD, width, ROW_HEIGHT, 5, 6 }))
        requests.rename = text;
}

void save_status_row(AppState& state, ui::Shell& shell, bool with_text)
{
    ImGui::SameLine();
    ui::StyleVars vars;
    row_height(vars);
    // Needs an open store, which is read without a check.
    SaveStatus status = save_status(*state.store, document_dirty(state), edits_refused(state), state.palette);
    if (with_text) {
        // The slot's width is measured without the current status, so the buttons to the right do
        // not shift as the wording changes.
        save_status_label(shell, state.palette, status, save_status_slot_width(shell, state.palette));
        return;
    }
    // In a narrow bar a dot in the status colour stands in for the words: radius 3, centred 3 from
    // the left, which fills `SAVE_DOT_WIDTH`. The dummy item reserves its place in the row.
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float height = ImGui::GetFrameHeight();
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(pos.x + 3, pos.y + height / 2), 3, status.color);
    ImGui::Dummy(ImVec2(SAVE_DOT_WIDTH, height));
}

void history_buttons(AppState& state, ui::Shell& shell, CommandBarRequests& requests)
{
    const Palette& p = state.palette;
    ImGui::SameLine();
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(2, 0));
    // Typing that has not been saved counts as something to undo even when the store's own list is
    // empty. Redo depends on the store's list alone.
    if (ui::undo_project_button(shell, p, !state.store->undo.empty() || document_dirty(state), 28, ROW_HEIGHT, 18).clicked)
        requests.history = workspace::HistoryStep::Undo;
    ImGui::SameLine();
    if (ui::redo_project_button(shell, p, !state.store->redo.empty(), 28, ROW_HEIGHT, 18).clicked)
        requests.history = workspace::HistoryStep::Redo;
}

// What the focused pane shows: the document being written, or the outline of the manuscript.
enum class PaneView : bool { Writing, Outline };

// Marks the view as changed even when the chosen one is already showing.
void show_view(workspace::Workspace& ws, PaneView view)
{
    ws.view_changed = true;
    ws.outline_mode = view == PaneView::Outline;
}

// The room of the labelled switch: both buttons and the gap of 2 between them, with the same texts
// and face that `view_mode_switch` draws.
float view_mode_switch_width(ui::Shell& shell)
{
    return ui::view_mode_button_width(ui::text_width(shell, "Writing", ui::FACE_LABEL), true) + 2
        + ui::view_mode_button_width(ui::text_width(shell, "Outliner", ui::FACE_LABEL), true);
}

// Icons alone in a narrow bar, with the labels as their hover texts.
void view_mode_switch(AppState& state, ui::Shell& shell, bool labels)
{
    const Palette& p = state.palette;
    auto& ws = *state.views.workspace;
    ImGui::SameLine();
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(2, 0));
    // Both forms answer with a click, so the calls below are the same for either.
    auto button = [&](const char* icon, std::string_view label, bool selected) {
        if (labels)
            return ui::view_mode_button(shell, p, icon, label, selected, ui::FACE_LABEL).clicked;
        return ui::rounded_choice_button(shell, p, icon, label, ui::Selected { selected }, VIEW_ICON_WIDTH, ROW_HEIGHT, 17, p[Role::Muted]).clicked;
    };
    if (button("write", "Writing", !ws.outline_mode))
        show_view(ws, PaneView::Writing);
    ImGui::SameLine();
    if (button("outline", "Outliner", ws.outline_mode))
        show_view(ws, PaneView::Outline);
}

// One way to split, shared by the command bar and the pane toolbar; `hover` is the text while
// splitting is possible.
struct Split {
    const char* icon;
    std::string_view hover;
    workspace::SplitDirection direction;
};
constexpr Split SPLITS[] = { { "split", "Split side by side", workspace::SplitDirection::Horizontal },
    { "splitDown", "Split above and below", workspace::SplitDirection::Vertical } };

// At most four panes: the focused one and three others.
void split_button(AppState& state, ui::Shell& shell, const Split& split, float width, float height)
{
    auto& ws = *state.views.workspace;
    // `panes` leaves out the focused one: with 2 in it three are on screen and a fourth may be
    // added, with 3 the limit is reached.
    bool can_split = ws.panes.size() < 3;
    // At the limit the button stays in place, disabled, and its hover text changes to the one for
    // that case. The click is tested against `can_split` as well, so the limit does not rest on
    // the disabled look.
    ui::EnabledArea area(can_split);
    std::string_view hover = can_split ? split.hover : ui::SPLIT_DISABLED_HOVER;
    if (ui::rounded_choice_button(shell, state.palette, split.icon, hover, ui::Selected::No, width, height, 17, state.palette[Role::Muted]).clicked
        && can_split) {
        ws.view_changed = true;
        workspace::split_pane(ws, split.direction);
    }
}

void split_buttons(AppState& state, ui::Shell& shell)
{
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(2, 0));
    for (const Split& split : SPLITS) {
        ImGui::SameLine();
        split_button(state, shell, split, 32, ROW_HEIGHT);
    }
}

// The room "Research" and its count badge take, and the badge's width (0 without one).
struct ResearchButtonSize {
    float width;
    float badge;
};

// Measures without drawing, so the same result serves the bar's width sum and the button itself.
ResearchButtonSize research_button_size(ui::Shell& shell, std::size_t pending)
{
    float text = ui::text_width(shell, "Research", ui::FACE_LABEL);
    float badge = 0;
    if (pending > 0)
        badge = std::max(ui::text_width(shell, fmt::format("{}", pending), ui::FACE_SMALL) + 8, 18.0f);
    float allowance = badge > 0 ? badge + 6 : 0;
    // The 17 is the 8 outside the filled shape and the 9 inside it before the text; 9 and 8 follow
    // at the other end. A text 56 wide with a count 6 wide gets a badge of 18, the minimum, and a
    // width of 56 + 17 + 24 + 17 = 114.
    return { text + 17 + allowance + 9 + 8, badge };
}

// Opens the read-only continuity research, with the count of findings waiting for the writer.
bool research_button(ui::Shell& shell, const Palette& p, std::size_t pending, ResearchButtonSize size)
{
    // Takes the size from `research_button_size` for the same count; another count's size would
    // leave the badge too wide or too narrow for its number.
    bool clicked = ImGui::InvisibleButton("##research", ImVec2(size.width, ROW_HEIGHT));
    bool hovered = ImGui::IsItemHovered();
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddLine(ImVec2(min.x + 0.5f, min.y), ImVec2(min.x + 0.5f, max.y), p[Role::Border]);
    draw.AddLine(ImVec2(max.x - 0.5f, min.y), ImVec2(max.x - 0.5f, max.y), p[Role::Border]);
    float mid = (min.y + max.y) / 2;
    ImVec2 inner_min(min.x + 8, mid - 14), inner_max(max.x - 8, mid + 14);
    draw.AddRectFilled(inner_min, inner_max, hovered ? ui::mix_color(p[Role::AccentSoft], p[Role::Accent], 0.92f) : p[Role::AccentSoft], 6);
    if (pending > 0)
        draw.AddRect(ImVec2(inner_min.x + 0.5f, inner_min.y + 0.5f), ImVec2(inner_max.x - 0.5f, inner_max.y - 0.5f), p[Role::Accent], 6, 0, 1);
    ui::Galley label = ui::label_galley(shell, "Research", ui::FACE_LABEL, p[Role::Accent]);
    float text_x = inner_min.x + 9;
    ui::paint_galley(shell, label, text_x, mid - label.height / 2);
    if (pending > 0) {
        ui::Galley count = ui::label_galley(shell, fmt::format("{}", pending), ui::FACE_SMALL, p[Role::Paper]);
        // The 6 before the badge is the same 6 that the measured width allows for.
        float left = text_x + label.width + 6;
        draw.AddRectFilled(ImVec2(left, mid - 9), ImVec2(left + size.badge, mid + 9), p[Role::Accent], 9);
        ui::paint_galley(shell, count, left + (size.badge - count.width) / 2, mid - count.height / 2);
    }
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ui::tooltip(shell, ui::item_rect(), continuity_hover_text(pending));
    }
    return clicked;
}

// The tool tabs and the focus mode button, laid out from the right edge inwards, with the research
// button right of "Search" while the research helper is on.
constexpr float FOCUS_BUTTON_WIDTH = 36;
constexpr float TOOL_SPACING = 4;

// Without labels the tab is measured with a text width of 0, matching the empty label
// `tool_buttons` then passes.
float tool_tab_width(ui::Shell& shell, const ToolTab& tab, bool wide)
{
    return ui::tool_tab_button_width(wide ? ui::text_width(shell, tab.label, ui::FACE_SMALL) : 0, wide);
}

// The tool buttons' group, from the left edge of its first button to the bar's right edge.
float tool_buttons_width(AppState& state, ui::Shell& shell, bool wide)
{
    // Adds the same widths and gaps that `tool_buttons` subtracts as it moves left; a button added
    // there has to be counted here.
    float width = FOCUS_BUTTON_WIDTH;
    for (const ToolTab& tab : TOOL_TABS)
        width += TOOL_SPACING + tool_tab_width(shell, tab, wide);
    if (const std::optional<std::size_t> pending = pending_reviews(state))
        width += TOOL_SPACING + research_button_size(shell, *pending).width;
    return width;
}

void tool_buttons(AppState& state, ui::Shell& shell, ui::Rect rect, bool wide, CommandBarRequests& requests)
{
    const Palette& p = state.palette;
    float x = rect.max_x - FOCUS_BUTTON_WIDTH;
    float top = (rect.min_y + rect.max_y - ROW_HEIGHT) / 2;
    ImGui::SetCursorScreenPos(ImVec2(x, top));
    if (ui::rounded_choice_button(shell, p, "expand", "Focus mode (Ctrl+Shift+F)", ui::Selected { state.views.focus_mode }, FOCUS_BUTTON_WIDTH, ROW_HEIGHT, 18,
            p[Role::Muted]).clicked) {
        // Entering focus mode closes the open tool. This button turns the mode on and does not
        // turn it off.
        state.views.open_tool.reset();
        state.views.focus_mode = true;
    }
    const std::optional<std::size_t> pending = pending_reviews(state);
    // Walked backwards because `x` moves left from the focus button, so on screen the tabs read in
    // the order of `TOOL_TABS`. Research is placed just before Search in this walk and so ends up
    // on its right.
    for (auto it = std::rbegin(TOOL_TABS); it != std::rend(TOOL_TABS); ++it) {
        if (it->value == SEARCH_TOOL && pending) {
            ResearchButtonSize size = research_button_size(shell, *pending);
            x -= TOOL_SPACING + size.width;
            ImGui::SetCursorScreenPos(ImVec2(x, top));
            if (research_button(shell, p, *pending, size))
                requests.research = true;
        }
        // A narrow bar shows the icon alone; the hover text below names the tool in both forms.
        std::string_view label = wide ? it->label : "";
        x -= TOOL_SPACING + tool_tab_width(shell, *it, wide);
        ImGui::SetCursorScreenPos(ImVec2(x, top));
        ui::IdScope id_scope(it->value);
        ui::Response tab = ui::tool_tab_button(shell, p, it->icon, label, state.views.open_tool == it->value);
        if (tab.hovered)
            ui::tooltip(shell, tab.rect, it->hover);
        // Written on a click alone: true when the click opened Search, false when it closed it or
        // chose another tab.
        if (tab.clicked)
            state.views.tools_panel.focus_search = click_tool_tab(state.views.open_tool, it->value);
    }
}

}

// Counts whole UTF-8 characters and never cuts inside one: "né!" limited to 2 advances 1 and then
// 2 bytes and keeps "né". If the last character's stated length runs past the end, the minimum
// keeps the resize from lengthening the text.
void limit_chars(std::string& text, std::size_t max_chars)
{
    std::size_t pos = 0;
    for (std::size_t n = 0; n < max_chars && pos < text.size(); ++n)
        pos += core::utf8_char_length(text, pos);
    text.resize(std::min(pos, text.size()));
}

// The left part's width for a given fit, item by item in drawing order. Outside a workspace the
// view switch and split buttons are not drawn and so not counted.
float command_bar_left_width(const CommandBarMeasures& m, const CommandBarFit& fit)
{
    float width = fit.title_width + ROW_SPACING + (fit.save_status_text ? m.save_status_width : SAVE_DOT_WIDTH) + DIVIDER_STEP + ROW_SPACING
        + HISTORY_WIDTH;
    if (!m.workspace_part)
        return width;
    width += DIVIDER_STEP + ROW_SPACING + (fit.view_labels ? m.view_switch_width : VIEW_ICONS_WIDTH);
    if (fit.split_buttons)
        width += DIVIDER_STEP + ROW_SPACING + SPLITS_WIDTH;
    return width;
}

// Finds the first arrangement that fits, giving things up in a fixed order: title width, view
// labels, split buttons, and last the wording of the save status. If even that is too wide, the
// title stays at its minimum width.
CommandBarFit fit_command_bar(const CommandBarMeasures& m)
{
    // The left part ends one row spacing before the tool buttons.
    const float room = m.inner_width - m.tools_width - ROW_SPACING;
    CommandBarFit fit;
    // Worked out anew at each call, so it reflects every change made to `fit` so far.
    auto excess = [&] { return command_bar_left_width(m, fit) - room; };
    // Takes the excess off the title within its two limits: 40 too many makes the title 40
    // narrower, unless it meets the minimum first. A negative excess would widen it, up to the
    // full width.
    auto narrow_title = [&] { fit.title_width = std::clamp(fit.title_width - excess(), TITLE_FIELD_MIN_WIDTH, TITLE_FIELD_WIDTH); };
    if (excess() <= 0)
        return fit;
    narrow_title();
    if (excess() > 0 && m.workspace_part) {
        // Dropping the labels frees room, so the title goes back to full width and is narrowed
        // again by what is still missing. Without this it would stay at its minimum although there
        // was space for more.
        fit.title_width = TITLE_FIELD_WIDTH;
        fit.view_labels = false;
        narrow_title();
    }
    if (excess() > 0 && m.workspace_part) {
        fit.title_width = TITLE_FIELD_WIDTH;
        fit.split_buttons = false;
        narrow_title();
    }
    // This step also applies in the Boards space, where there are no labels or split buttons to
    // give up. A status text 120 wide shrinks to the 6-wide dot and frees 114.
    if (excess() > 0) {
        fit.title_width = TITLE_FIELD_WIDTH;
        fit.save_status_text = false;
        narrow_title();
    }
    return fit;
}

bool click_tool_tab(std::optional<int>& open_tool, int value)
{
    // Decided before `open_tool` changes. With nothing open, a click on Search opens it and
    // returns true; a second click closes it and returns false. Moving to Search from another tab
    // also returns true.
    bool opens_search = value == SEARCH_TOOL && open_tool != SEARCH_TOOL;
    if (open_tool == value)
        open_tool.reset();
    else
        open_tool = value;
    return opens_search;
}

// `rect` is the room for the widgets, `panel` the whole bar that the border line belongs to. The
// store must be open.
CommandBarRequests draw_command_bar(AppState& state, ui::Shell& shell, ui::Rect panel, ui::Rect rect)
{
    CommandBarRequests requests;
    bool wide = wide_command_bar(rect.max_x - rect.min_x);
    bool workspace_part = !state.boards_space && state.views.workspace;
    // Comes before any drawing, since the title field at the far left already depends on how much
    // room the tool buttons need at the right.
    const CommandBarFit fit = fit_command_bar({ rect.max_x - rect.min_x, save_status_slot_width(shell, state.palette), view_mode_switch_width(shell),
        workspace_part, tool_buttons_width(state, shell, wide) });
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(ROW_SPACING, 0));
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x, (rect.min_y + rect.max_y - ROW_HEIGHT) / 2));
    title_field(state, shell, fit.title_width, requests);
    save_status_row(state, shell, fit.save_status_text);
    divider(shell, state.palette);
    history_buttons(state, shell, requests);
    if (workspace_part) {
        divider(shell, state.palette);
        view_mode_switch(state, shell, fit.view_labels);
        if (fit.split_buttons) {
            divider(shell, state.palette);
            split_buttons(state, shell);
        }
    }
    // Sets its own screen positions from the right edge, so it does not depend on where the left
    // part ended.
    tool_buttons(state, shell, rect, wide, requests);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The border runs along the edge of the whole panel, which can lie outside the current clip
    // rectangle, so clipping is widened for this one line.
    list.PushClipRectFullScreen();
    list.AddLine(ImVec2(panel.min_x, panel.max_y - 0.5f), ImVec2(panel.max_x, panel.max_y - 0.5f), state.palette[Role::Border]);
    list.PopClipRect();
    return requests;
}

// The view and split buttons again, stacked in a column of the given button size and acting on the
// same workspace. Draws nothing in the Boards space or without a workspace.
void draw_pane_toolbar(AppState& state, ui::Shell& shell, ui::FrameInput& input, float width, float height, ui::Point anchor)
{
    if (state.boards_space || !state.views.workspace)
        return;
    const Palette& p = state.palette;
    auto& ws = *state.views.workspace;
    float left = ImGui::GetCursorScreenPos().x;
    // ImGui puts the cursor at its own line start after each item; this brings it back to the
    // column's left edge and adds the wanted gap.
    auto next = [&](float space) { ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y + space)); };
    next(3);
    if (ui::rounded_choice_button(shell, p, "write", "Writing", ui::Selected { !ws.outline_mode }, width, height, 17, p[Role::Muted]).clicked)
        show_view(ws, PaneView::Writing);
    next(0);
    if (ui::rounded_choice_button(shell, p, "outline", "Outliner", ui::Selected { ws.outline_mode }, width, height, 17, p[Role::Muted]).clicked)
        show_view(ws, PaneView::Outline);
    for (const Split& split : SPLITS) {
        next(0);
        split_button(state, shell, split, width, height);
    }
    // The outline has no caret to format.
    if (!ws.outline_mode && state.store) {
        next(0);
        workspace::rail_toolbar_divider(p);
        next(0);
        workspace::editor_toolbar(ws, shell, input, *state.store, p, { width, height }, anchor);
    }
    next(3);
}

// Shows the active space and the word count from the left and the writing progress at the right
// end. The result tells whether the progress was clicked; opening something for it is up to the
// caller.
bool draw_status_bar(AppState& state, ui::Shell& shell, ui::Rect panel, ui::Rect rect, const ProgressSummary& summary)
{
    const Palette& p = state.palette;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PushClipRectFullScreen();
    list.AddLine(ImVec2(panel.min_x, panel.min_y + 0.5f), ImVec2(panel.max_x, panel.min_y + 0.5f), p[Role::Border]);
    list.PopClipRect();
    float centre_y = (rect.min_y + rect.max_y) / 2;
    float x = rect.min_x;
    ui::paint_icon(shell, state.boards_space ? "boards" : "write", { x, centre_y - 6.5f, x + 13, centre_y + 6.5f }, p[Role::Muted]);
    x += 13 + 7;
    auto space = text_galley(shell, state.boards_space ? "Planning space" : "Writing space", ui::FACE_CAPTION, p[Role::Muted]);
    paint_galley(shell, space, x, centre_y - space.height / 2);
    x += space.width + 7 + 13 + 7;
    // Without a count nothing is drawn here and the store is not touched; with one, the store must
    // be open.
    if (summary.words) {
        auto words = text_galley(shell, status_bar_words_text(*summary.words, state.store->save_state, holds_save_error(*state.store) || edits_refused(state)),
            ui::FACE_CAPTION, p[Role::Muted]);
        paint_galley(shell, words, x, centre_y - words.height / 2);
    }
    // The same figures give both the width and the drawing, so the progress ends exactly at the
    // right edge.
    const TodayFigures today = today_figures(summary);
    ImGui::SetCursorScreenPos(ImVec2(rect.max_x - writing_progress_width(shell, today, summary.goal), centre_y - 7.5f));
    bool clicked = draw_writing_progress(shell, p, today, summary.goal);
    return clicked;
}

}
