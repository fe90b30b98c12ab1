/*
 * Shows the dialog held in the app state as one centred modal popup, drawn anew each frame.
 * show_dialog picks the frame for the dialog's type, opens the popup and has the matching content
 * function draw inside it. The content reports back through a close flag and an optional research
 * target. These are applied to the state after the popup and its styles have ended, closing the
 * dialog first and then opening the target. What a dialog works on may live outside it: the item
 * to delete sits in the workspace, so closing has to clear it there too.
 */
#include "app/dialog.hpp"

#include "app/chrome.hpp"
#include "app/chrome_text.hpp"
#include "app/frame.hpp"
#include "app/projects_page.hpp"
#include "app/settings.hpp"
#include "app/settings_page.hpp"
#include "app/unsaved_close.hpp"
#include "core/ids.hpp"
#include "assistpanels/research_window.hpp"
#include "store/recovery.hpp"
#include "ui/font_families.hpp"
#include "workspace/workspace.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "ui/tooltip.hpp"
#include "workspace/save.hpp"
#include "workspace/tabs.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::app {

namespace {

// All dialogs share this one popup id, so replacing the dialog in the state changes the content of
// the popup already open. Dear ImGui does not display text from ## on.
constexpr const char* DIALOG_ID = "##app-dialog";

}

// The branch is chosen at compile time from the type held. The last one takes whatever is not
// named above it, so a dialog type added without its own branch would get the research title and
// size.
DialogFrame dialog_frame(const AppDialog& dialog)
{
    return std::visit(
        [](const auto& d) -> DialogFrame {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, dialog::SettingsPage>)
                return { "Settings", 498, { 30, 30, 30, 30 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::ProjectsPage>)
                return { "Projects", 762, { 28, 28, 28, 28 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::DeleteRecoveryCopy>)
                return { "Delete this recovery copy?", 400, { 30, 30, 30, 30 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::DeleteManuscriptItem>)
                return { "Delete manuscript item?", 400, { 30, 30, 30, 30 }, 12 };
            else if constexpr (std::is_same_v<D, dialog::UnsavedClose>)
                return { UNSAVED_CLOSE_TITLE, 520, { 30, 30, 30, 30 }, 12 };
            else
                return { "Read-only continuity research", 728, { 26, 26, 24, 20 }, 14 };
        },
        dialog);
}

void close_dialog(AppState& state)
{
    // Has to come before the reset below, since it reads which dialog is open. Without it the item
    // would stay marked for deletion after the dialog was dismissed.
    if (state.dialog && std::holds_alternative<dialog::DeleteManuscriptItem>(*state.dialog) && state.views.workspace)
        state.views.workspace->pending_delete.reset();
    state.dialog.reset();
}

// Goes to the place a research source names. An unknown kind is treated as a board if it carries a
// board id; with no board id, just the last two lines have an effect.
void open_research_target(AppState& state, const ResearchOpenTarget& target)
{
    // Saving comes first, before the tab, the selection or the space changes.
    if (state.store && state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
    // Returns whether there is a workspace, which guards the dereferences after each call. The
    // boards space is left even when the answer is false.
    auto show_in_write_space = [&] {
        state.boards_space = false;
        if (!state.views.workspace)
            return false;
        state.views.workspace->outline_mode = false;
        state.views.workspace->view_changed = true;
        return true;
    };
    if (target.kind == "file" || target.kind == "block") {
        // The order of the test matters: the switch to the Write space happens even without a
        // store, and the tab is opened just when both exist.
        if (show_in_write_space() && state.store) {
            workspace::open_document_tab(*state.views.workspace, *state.store, target.file_id);
            // The tab is open by now; the jump to the block is left pending in the workspace, with
            // the source's text beside the ids.
            if (target.kind == "block")
                state.views.workspace->pending_jump = workspace::PendingJump { target.file_id, target.block_id, target.text };
        }
    } else if (target.kind == "folder") {
        if (show_in_write_space())
            state.views.workspace->selected_item = target.folder_id;
    } else if (!target.board_id.empty()) {
        state.boards_space = true;
        // Guards the project dereference below; without an open project the boards space is still
        // shown, with no board selected.
        if (has_open_project(state)) {
            select_board(state.boards, *state.store->project, target.board_id);
            state.boards.focus_card = target.card_id;
        }
    }
    state.views.open_tool.reset();
    state.views.focus_mode = false;
}

namespace {

using Role = ui::PaletteRole;

// The settings page gets a title over the full width and no cross, because its content ends with a
// Close button of its own.
void dialog_header(ui::Shell& shell, std::string_view title, const Palette& p, bool settings_page, float width, bool& close)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ui::Rect heading = ui::text_label(shell, title, ui::FACE_HEADING, p[Role::Text], settings_page ? width : width - 40);
    if (settings_page)
        return;
    ImVec2 after = ImGui::GetCursorScreenPos();
    // The button keeps to the right edge and is centred on the heading's height. With a width of
    // 400 the title gets 360 and the button runs from 368 to 400, leaving a gap of 8. A heading
    // from y 100 to 124 has its middle at 112, so the button starts at 97 and ends at 127.
    ImVec2 button(pos.x + width - 32, (heading.min_y + heading.max_y) / 2 - 15);
    ImGui::SetCursorScreenPos(button);
    if (ImGui::InvisibleButton("##dialog-close", ImVec2(32, 30)))
        close = true;
    bool hovered = ImGui::IsItemHovered();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The hover fill is drawn before the two lines of the cross, or it would cover them.
    if (hovered) {
        list.AddRectFilled(button, ImVec2(button.x + 32, button.y + 30), p[Role::Subtle], 6);
        ui::tooltip(shell, ui::item_rect(), "Close");
    }
    ImVec2 c(button.x + 16, button.y + 15);
    list.AddLine(ImVec2(c.x - 5, c.y - 5), ImVec2(c.x + 5, c.y + 5), p[Role::Muted], 1.5f);
    list.AddLine(ImVec2(c.x + 5, c.y - 5), ImVec2(c.x - 5, c.y + 5), p[Role::Muted], 1.5f);
    // Placing the button moved the cursor; putting it back makes the content start below the
    // heading.
    ImGui::SetCursorScreenPos(after);
}

void small_label(ui::Shell& shell, const Palette& p, std::string_view text, float width)
{
    ui::text_label(shell, text, ui::FACE_LABEL, p[Role::Muted], width);
}

// The settings page in its scroll area, then what it asked for, once the page is drawn.
void settings_content(AppState& state, ui::Shell& shell, float width, bool& close)
{
    const Palette& p = state.palette;
    // The scroll area takes 85% of the window's height less 150, held between 200 and 700. A
    // height of 800 gives 530, one of 400 would give 190 and is raised to 200, and from 1000 on it
    // stays at 700.
    float h = std::clamp(0.85f * shell.inner_height() - 150.0f, 200.0f, 700.0f);
    ImGui::BeginChild("##settings-page", ImVec2(width, h), false);
    SettingsPageResult result = draw_settings_page(state, shell);
    ImGui::EndChild();
    ImGui::Dummy(ImVec2(0, 14));
    if (ui::colored_text_button(shell, p, "Close", 44).clicked)
        close = true;
    finish_settings_page(state, result);
}

void recovery_copy_content(AppState& state, ui::Shell& shell, const store::RecoveryCopy& copy, float width, bool& close)
{
    const Palette& p = state.palette;
    ui::text_label(shell, recovery_copy_line(copy), ui::FACE_DIALOG_TEXT, p[Role::Text], width);
    small_label(shell, p, recovery_copy_warning(copy), width);
    ImGui::Dummy(ImVec2(0, 8));
    if (!ui::danger_button(shell, p, "Delete reviewed copy").clicked)
        return;
    // A refused delete leaves its message in action_error. The dialog closes and the lists are
    // marked as not loaded in either case.
    if (state.store)
        if (auto deleted = store::delete_recovery_copy(*state.store, copy.id, true); !deleted)
            state.action_error = deleted.error().to_string();
    state.lists_key.loaded = false;
    close = true;
}

void delete_item_content(AppState& state, ui::Shell& shell, float width, bool& close)
{
    const Palette& p = state.palette;
    // The title is looked up in the workspace each frame and is empty when no delete is pending.
    std::string title = state.views.workspace && state.views.workspace->pending_delete ? state.views.workspace->pending_delete->title : std::string();
    ui::text_label(shell, delete_item_question(title), ui::FACE_DIALOG_TEXT, p[Role::Text], width);
    small_label(shell, p, "You can undo this from the command bar. Relationships to removed writing are cleaned up.", width);
    ImGui::Dummy(ImVec2(0, 8));
    if (ui::danger_button(shell, p, "Delete item and contents").clicked) {
        // The pending item is still set here: close is just a flag, and close_dialog clears the
        // item later in the frame.
        if (state.store && state.views.workspace)
            workspace::confirm_pending_delete(*state.views.workspace, *state.store);
        close = true;
    }
    ImGui::SameLine(0, 10);
    if (ui::colored_text_button(shell, p, "Cancel", 40).clicked) {
        if (state.views.workspace)
            state.views.workspace->pending_delete.reset();
        close = true;
    }
}

// The store's sentence of the failed save, then the three ways on. Closing the dialog any other way
// keeps writing.
void unsaved_close_content(AppState& state, ui::Shell& shell, const dialog::UnsavedClose& shown, float width, bool& close)
{
    const Palette& p = state.palette;
    if (state.store && state.store->error)
        ui::text_label(shell, *state.store->error, ui::FACE_DIALOG_TEXT, p[Role::Text], width);
    small_label(shell, p, UNSAVED_CLOSE_CHOICES, width);
    if (shown.copy_error)
        ui::text_label(shell, *shown.copy_error, ui::FACE_LABEL, p[Role::Danger], width);
    ImGui::Dummy(ImVec2(0, 8));
    // The choice is collected first and carried out after all three buttons are drawn, so the row
    // is complete in the frame of the click.
    std::optional<UnsavedCloseChoice> choice;
    if (framed_text_button(shell, p, "##save-copy", SAVE_COPY_LABEL, 40))
        choice = UnsavedCloseChoice::SaveCopyElsewhere;
    ImGui::SameLine(0, 10);
    if (framed_text_button(shell, p, "##keep-writing", KEEP_WRITING_LABEL, 40))
        choice = UnsavedCloseChoice::KeepWriting;
    ImGui::SameLine(0, 10);
    if (danger_text_button(shell, p, "##close-unsaved", CLOSE_WITHOUT_SAVING_LABEL))
        choice = UnsavedCloseChoice::CloseWithoutSaving;
    if (!choice)
        return;
    choose_on_unsaved_close(state, shell, *choice);
    // Carrying out the choice decides whether the dialog stays: while the state still holds an
    // UnsavedClose, the popup remains open for another choice.
    if (!state.dialog || !std::holds_alternative<dialog::UnsavedClose>(*state.dialog))
        close = true;
}

}

// Returns false and opens nothing when there is no store, when the name is not one of the three
// below, or when the dialog would have nothing to show.
bool open_dialog_by_name(AppState& state, std::string_view name)
{
    if (!state.store)
        return false;
    if (name == "DeleteRecoveryCopy") {
        // A list that could not be read counts the same as an empty one.
        auto copies = store::list_recovery_copies(*state.store);
        if (!copies || copies->empty())
            return false;
        state.dialog = dialog::DeleteRecoveryCopy { copies->front() };
        return true;
    }
    if (name == "DeleteManuscriptItem") {
        if (!state.views.workspace || !state.store->project || state.store->project->tree.children.empty())
            return false;
        auto [id, title] = std::visit([](const auto& item) { return std::pair { item.id, item.title }; }, state.store->project->tree.children.front());
        // The dialog itself carries no data: its question and its delete button both work from
        // this pending item, so it is set together with the dialog.
        state.views.workspace->pending_delete = workspace::PendingDelete { id, title };
        state.dialog = dialog::DeleteManuscriptItem {};
        return true;
    }
    if (name == "ContinuityResearch") {
        state.dialog = dialog::ContinuityResearch {};
        return true;
    }
    return false;
}

void open_dialog_from_env(AppState& state)
{
    const char* name = std::getenv(OPEN_DIALOG_ENV);
    // The null test comes first because an unset variable gives a null pointer, which must not
    // become a string_view. The debug flag is needed as well.
    if (name && debug_flag_from_env())
        (void)open_dialog_by_name(state, name);
}

namespace {

// Sorts the source's single item id into the field its kind calls for. Kind "block" with item "b7"
// in file "f2" gives file_id "f2" and block_id "b7"; kind "whiteboard" with item "w1" and no board
// id gives board_id "w1".
ResearchOpenTarget research_target(const assist::panel_action::OpenSource& open)
{
    const continuity::SourceLocation& at = open.target;
    ResearchOpenTarget target;
    target.kind = at.kind;
    target.file_id = at.file_id.value_or(at.kind == "file" ? at.item_id : std::string());
    if (at.kind == "block")
        target.block_id = at.item_id;
    else if (at.kind == "folder")
        target.folder_id = at.item_id;
    else if (at.kind == "node")
        target.card_id = at.item_id;
    target.board_id = at.board_id.value_or(at.kind == "whiteboard" ? at.item_id : std::string());
    target.text = open.target_text;
    return target;
}

// The research window, which keeps its own scroll area; its actions are applied before the frame's poll.
void research_content(AppState& state, ui::Shell& shell, float width, ui::FrameInput& input, std::optional<ResearchOpenTarget>& target)
{
    assist::ActionTime time { std::chrono::steady_clock::now(), core::now_iso_timestamp() };
    ImGui::Dummy(ImVec2(width, 0));
    auto open = assistpanels::draw_research_window(shell, state.palette, state.research, state.store ? &*state.store : nullptr, time,
        state.settings.page_size == PageSize::Letter, &input);
    // The source is handed up, not opened here, so the state changes after the popup has ended.
    if (open)
        target = research_target(*open);
}

}

// Draws the header and then the content for the dialog held. state.dialog must have a value, as it
// is dereferenced unchecked.
void run_pending_dialog(std::string_view title, float width, const Palette& palette, bool settings_page, AppState& state,
    ui::Shell& shell, ui::FrameInput& input, bool& close, std::optional<ResearchOpenTarget>& target)
{
    // An empty item of the full width keeps the self-fitting window from shrinking to a narrow
    // content.
    ImGui::Dummy(ImVec2(width, 0));
    dialog_header(shell, title, palette, settings_page, width, close);
    ImGui::Dummy(ImVec2(0, 8));
    // The content may replace the open dialog; it draws from a copy of the one it started with.
    AppDialog shown = *state.dialog;
    // The pointers taken below lead into this copy, so they stay valid when the content resets or
    // replaces state.dialog.
    if (std::holds_alternative<dialog::SettingsPage>(shown))
        settings_content(state, shell, width, close);
    else if (std::holds_alternative<dialog::ProjectsPage>(shown))
        draw_projects_page(state, shell, input, width, ProjectsPageIn::Dialog);
    else if (auto* copy = std::get_if<dialog::DeleteRecoveryCopy>(&shown))
        recovery_copy_content(state, shell, copy->copy, width, close);
    else if (std::holds_alternative<dialog::DeleteManuscriptItem>(shown))
        delete_item_content(state, shell, width, close);
    else if (auto* unsaved = std::get_if<dialog::UnsavedClose>(&shown))
        unsaved_close_content(state, shell, *unsaved, width, close);
    else
        research_content(state, shell, width, input, target);
}

namespace {

// The dialog's content, then the closing rules of the modal window around it.
void dialog_content(AppState& state, ui::Shell& shell, ui::FrameInput& input, const DialogFrame& frame, bool& close,
    std::optional<ResearchOpenTarget>& target)
{
    // Read before the content runs, which may leave state.dialog empty.
    bool settings_page = std::holds_alternative<dialog::SettingsPage>(*state.dialog);
    run_pending_dialog(frame.title, frame.width, state.palette, settings_page, state, shell, input, close, target);
    ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImVec2 mouse = ImGui::GetIO().MousePos;
    // The right and bottom edges count as outside: a window at x 100 with a width of 400 covers
    // 100 up to, but not including, 500.
    bool outside = mouse.x < min.x || mouse.y < min.y || mouse.x >= min.x + size.x || mouse.y >= min.y + size.y;
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && outside)
        close = true;
    // Escape belongs to a popup opened over the dialog while one is.
    bool topmost = ImGui::GetTopMostPopupModal() == ImGui::GetCurrentWindow() && !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
    // The shortcut is tried last, so Escape is not consumed while the dialog is not topmost.
    if (topmost && ui::consume_shortcut(input, ui::Modifiers::none(), ui::Key::Escape))
        close = true;
    // Dear ImGui closes the popup being drawn, so this has to run inside it; the state follows in
    // show_dialog.
    if (close || target)
        ImGui::CloseCurrentPopup();
}

}

namespace {

// The window fits itself to its content a frame after the content changed; until its size holds
// still, another frame is drawn, so the dialog never stays half-placed.
void settle_size(ui::Shell& shell)
{
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    ImGuiID width_id = ImGui::GetID("##last-width"), height_id = ImGui::GetID("##last-height");
    ImVec2 size = ImGui::GetWindowSize();
    // The sizes of the last frame are kept in the window's own storage. If the height goes from
    // 300 to 340, this frame differs and asks for another; the next finds 340 stored and the
    // repaints stop.
    if (ImGui::IsWindowAppearing() || storage.GetFloat(width_id) != size.x || storage.GetFloat(height_id) != size.y)
        shell.request_repaint();
    storage.SetFloat(width_id, size.x);
    storage.SetFloat(height_id, size.y);
}

}

void show_dialog(AppState& state, ui::Shell& shell, ui::FrameInput& input)
{
    if (!state.dialog)
        return;
    // Taken before the content runs, so the frame stays the same through this pass even if the
    // dialog is replaced.
    DialogFrame frame = dialog_frame(*state.dialog);
    const Palette& p = state.palette;
    bool close = false;
    std::optional<ResearchOpenTarget> target;
    {
        // The scope objects in this block are destroyed in reverse order at its end: the popup
        // first, then the styles, and all of them before the state changes below.
        ui::StyleColors colors;
        colors.push(ImGuiCol_ModalWindowDimBg, IM_COL32(0, 0, 0, 100))
            .push(ImGuiCol_PopupBg, p[ui::PaletteRole::Surface])
            .push(ImGuiCol_Border, p[ui::PaletteRole::Border]);
        ui::StyleVars vars;
        vars.push(ImGuiStyleVar_PopupBorderSize, 1.0f).push(ImGuiStyleVar_PopupRounding, frame.corner_radius);
        // The backend pads top and bottom alike; the shorter side is the padding and the difference is
        // added as space above the content.
        float vertical = std::min(frame.margin.top, frame.margin.bottom);
        vars.push(ImGuiStyleVar_WindowPadding, ImVec2(frame.margin.left, vertical));
        // The state decides what is open: a dialog set there gets its popup opened again if Dear
        // ImGui has closed it.
        if (!ImGui::IsPopupOpen(DIALOG_ID))
            ImGui::OpenPopup(DIALOG_ID);
        // Set each frame with the pivot at the middle, so the dialog stays centred as its height
        // or the shell's size changes.
        ImGui::SetNextWindowPos(ImVec2(shell.inner_width() / 2, shell.inner_height() / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        // A height of 0 leaves the height to the content. The width adds the side margins: the
        // settings page is 498 + 30 + 30 = 558 wide.
        ImGui::SetNextWindowSize(ImVec2(frame.width + frame.margin.left + frame.margin.right, 0));
        ui::PopupModalScope popup(DIALOG_ID, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
                | ImGuiWindowFlags_AlwaysAutoResize);
        if (popup.open()) {
            // The dialog floats on the window shadow, with its own fill and border over it.
            ui::floating_window_back(p, frame.corner_radius);
            // With a top margin of 24 and a bottom one of 20, the padding is 20 and 4 more are
            // added here.
            if (frame.margin.top > vertical)
                ImGui::Dummy(ImVec2(0, frame.margin.top - vertical));
            dialog_content(state, shell, input, frame, close, target);
            settle_size(shell);
        }
    }
    // Following a source also closes the dialog, and does so first.
    if (target || close)
        close_dialog(state);
    if (target)
        open_research_target(state, *target);
}

}
