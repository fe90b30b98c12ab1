#include "app/frame.hpp"

#include "app/command_bar.hpp"
#include "app/dialog.hpp"
#include "ui/controls.hpp"
#include "app/layouts.hpp"
#include "app/save_status.hpp"
#include "app/spelling.hpp"
#include "app/style.hpp"
#include "app/unsaved_close.hpp"
#include "models/checker_models.hpp"
#include "models/pack_manifest.hpp"
#include "assist/continuity_schedule.hpp"
#include "assist/meaning_search.hpp"
#include "platform/clock.hpp"
#include "platform/desktop_open.hpp"
#include "platform/thread.hpp"
#include "store/autosave.hpp"
#include "store/library_session.hpp"
#include "toolpanel/tool_files.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Clock = std::chrono::steady_clock;

void refresh_theme(AppState& state)
{
    if (state.applied_theme == state.palette.dark)
        return;
    apply_palette_style(state.palette);
    state.applied_theme = state.palette.dark;
}

void edge_resize_cursor(ui::Shell& shell, const ui::FrameInput& input)
{
    if (ui::window_maximized_or_fullscreen(input) || !input.pointer)
        return;
    switch (ui::resize_direction(input.pointer->x, input.pointer->y, shell.inner_width(), shell.inner_height())) {
    case ui::ResizeDirection::NorthWest:
    case ui::ResizeDirection::SouthEast: shell.set_cursor(ui::CursorIcon::ResizeNwSe); break;
    case ui::ResizeDirection::NorthEast:
    case ui::ResizeDirection::SouthWest: shell.set_cursor(ui::CursorIcon::ResizeNeSw); break;
    case ui::ResizeDirection::West:
    case ui::ResizeDirection::East: shell.set_cursor(ui::CursorIcon::ResizeHorizontal); break;
    case ui::ResizeDirection::North:
    case ui::ResizeDirection::South: shell.set_cursor(ui::CursorIcon::ResizeVertical); break;
    case ui::ResizeDirection::None: break;
    }
}

void error_banner(AppState& state, ui::Shell& shell)
{
    std::optional<std::string> none;
    std::optional<std::string>* texts[] = { &state.action_error, &state.error, state.views.workspace ? &state.views.workspace->error : &none,
        &state.boards.error };
    const std::string* shown = nullptr;
    for (auto* text : texts)
        if (text->has_value()) {
            shown = &text->value();
            break;
        }
    if (!shown)
        return;
    if (show_error_banner(state, shell, *shown))
        for (auto* text : texts)
            text->reset();
}

void notice_toast(AppState& state, ui::Shell& shell)
{
    if (!state.notice)
        return;
    if (!notice_visible(state.notice->set_at, Clock::now())) {
        state.notice.reset();
        return;
    }
    if (show_notice_toast(state, shell, state.notice->text)) {
        state.notice.reset();
        return;
    }
    // A frame every half second while the notice shows, so that its going is seen without input.
    shell.request_repaint_after(NOTICE_REPAINT_SECONDS);
}

template<class Duration>
std::optional<double> seconds(std::optional<Duration> wait)
{
    if (!wait)
        return std::nullopt;
    return std::chrono::duration<double>(*wait).count();
}

bool autosave_stopped(store::SaveState state)
{
    return state == store::SaveState::SaveFailed || state == store::SaveState::WindowConflict;
}

// With the setting on: the development copy read at start-up, else the installed passage finder
// while every file is current and no download or check of it runs, with the runtime library's
// and the model's digests from the manifest. Otherwise none, which stops the worker.
std::optional<assist::MeaningSearchConfig> meaning_search_config(const AppState& state)
{
    if (!state.settings.meaning_search)
        return std::nullopt;
    if (const auto& dev = state.passage_finder_paths)
        return assist::MeaningSearchConfig { *dev, state.passage_finder_slot };
    const models::PackSlot& slot = state.passage_finder;
    if (!slot.installed.manifest || !slot.install_status.complete || slot.install_status.has_stale_file || slot.download || slot.check_job)
        return std::nullopt;
    auto digest = [&](std::string_view name) -> std::optional<std::string> {
        for (const models::PackFile& file : slot.installed.manifest->files)
            if (file.name == name)
                return std::string(file.sha256);
        return std::nullopt;
    };
    constexpr std::string_view MODEL = "model.fp16-weights.onnx";
    return assist::MeaningSearchConfig { { models::pack_file_path(slot.installed, MODEL), models::pack_file_path(slot.installed, "tokenizer.json"),
                                             models::pack_file_path(slot.installed, "passage.json"),
                                             models::pack_file_path(slot.installed, models::RUNTIME_LIBRARY_FILE),
                                             digest(models::RUNTIME_LIBRARY_FILE), digest(MODEL), digest("tokenizer.json"),
                                             digest("passage.json") },
        state.passage_finder_slot };
}

// An opener that could not open a file is told about when it ends, so the line that said the file
// was opened is not left standing.
void show_opener_failures(AppState& state)
{
    for (const auto& failure : platform::take_opener_failures()) {
        std::string sentence = toolpanel::opener_failure_text(failure);
        state.views.tools_panel.status_message = sentence;
        state.action_error = std::move(sentence);
    }
}

// Continuity checks and meaning search follow the research helper setting; the model packs'
// download polls run every frame.
std::optional<double> background_work(AppState& state)
{
    bool research = has_open_project(state) && state.settings.research_helper;
    if (!research && state.dialog && std::holds_alternative<dialog::ContinuityResearch>(*state.dialog))
        state.dialog.reset();
    assist::ContinuityFrame checks { state.settings.research_helper, state.settings.continuity_pack,
        state.store ? &*state.store : nullptr, state.views.workspace && state.views.workspace->editor && state.views.workspace->editor->document.dirty,
        &state.continuity_pack, Clock::now() };
    auto checks_wait = seconds(assist::poll_continuity_checks(state.research, checks,
        assist::continuity_worker_thread(ui::wake_window_thread)));
    if (state.research && state.store)
        assist::start_meaning_search(state.research->meaning, meaning_search_config(state),
            state.store->root / "meaning" / (state.research->project_id + ".bin"), ui::wake_window_thread);
    show_opener_failures(state);
    auto continuity_wait = seconds(models::poll_pack_download(state.continuity_pack.slot));
    auto passage_wait = seconds(models::poll_pack_download(state.passage_finder));
    return platform::earlier(checks_wait, platform::earlier(continuity_wait, passage_wait));
}

// Flushes the workspace's typing and writes the open project; the error sentence when that failed.
std::optional<std::string> save_open_work(AppState& state)
{
    if (!state.store)
        return std::nullopt;
    if (state.views.workspace)
        workspace::save_workspace(*state.views.workspace, *state.store);
    if (auto saved = store::save_project_checked(*state.store); !saved)
        return saved.error().to_string();
    return std::nullopt;
}

// What the save label says now; none while no store is open.
std::optional<SaveStatus> shown_save_status(const AppState& state)
{
    if (!state.store)
        return std::nullopt;
    return save_status(*state.store, document_dirty(state), edits_refused(state), state.palette);
}

// The first frame opens the window without any count: the manuscript's is started by the next
// one, and until the count is in the window takes no rest, so what it shows at rest holds it. A
// few seconds at the most: a count held up that long comes in by the worker's wake-up, without
// the window drawing for it all that time.
constexpr auto COUNT_HOLDS_REST = std::chrono::seconds(3);

void count_manuscript_words(AppState& state, ui::Shell& shell)
{
    // The editors' saves of this frame: the count reads those documents again rather than the book.
    if (state.views.workspace)
        for (store::ReplacedDocument& saved : std::exchange(state.views.workspace->saved_documents, {}))
            store::note_replaced_document(state.word_counter.replaced, std::move(saved));
    if (!state.store || !state.store->project || shell.frame_count() == 0)
        return;
    start_word_count(state.word_counter, *state.store, ui::wake_window_thread, platform::spawn_named);
    // The copy for the count goes on in the next frame.
    if (state.word_counter.copying)
        shell.request_repaint();
    if (const auto& job = state.word_counter.running; job && Clock::now() - job->started < COUNT_HOLDS_REST)
        shell.request_repaint_after(ui::REST_HORIZON_SECONDS);
}

void install_update(AppState& state, ui::Shell& shell)
{
    auto installer = poll_update_state(state.update_state, [&](double after) { shell.request_repaint_after(after); });
    if (installer)
        hand_over_update(state, *installer);
}

}

// What one frame may spend on the texts the next save will need.
constexpr auto SAVE_TEXT_SLICE = std::chrono::milliseconds(2);

std::optional<double> run_autosaves(AppState& state)
{
    if (!state.store)
        return std::nullopt;
    std::optional<double> deadline;
    if (state.views.workspace)
        deadline = seconds(workspace::autosave_after_pause(*state.views.workspace, *state.store));
    bool stopped = autosave_stopped(state.store->save_state);
    // The save writes on a thread of its own and wakes the window when done, so this frame does
    // not wait on the disk; a later one takes the outcome.
    deadline = platform::earlier(deadline, seconds(store::autosave_in_background(*state.store, ui::wake_window_thread)));
    // While there is something to save, the frames before the save copy the files it would
    // otherwise copy whole, a little in each, so that the save's own frame stays short; their texts
    // are made by the save's thread.
    if ((state.store->dirty || document_dirty(state)) && store::prepare_save_text(*state.store, SAVE_TEXT_SLICE))
        deadline = 0.0;
    // An autosave that fails says why at once, as Ctrl+S does: the status alone does not tell the
    // writer that the disk is full.
    if (!stopped && autosave_stopped(state.store->save_state) && state.store->error)
        state.action_error = state.store->error;
    if (!deadline && state.store->dirty)
        deadline = 0.6;
    return deadline;
}

void hand_over_update(AppState& state, const std::filesystem::path& installer, const InstallerLauncher& launch)
{
    if (auto unsaved = save_open_work(state)) {
        set_update_failed(state.update_state, "Your work could not be saved first (" + *unsaved + "), so the installer was not started.");
        return;
    }
    if (auto refused = launch(installer)) {
        set_update_failed(state.update_state, std::move(*refused));
        return;
    }
    // The installer replaces this program: nothing else of the frame or the exit runs.
    std::_Exit(0);
}

void apply_global_shortcuts(AppState& state, ui::FrameInput& input)
{
    using ui::Key;
    using ui::Modifiers;
    if (state.dialog || !has_open_project(state))
        return;
    if (state.views.workspace) {
        auto& current = *state.views.workspace;
        if (ui::consume_shortcut(input, Modifiers::ctrl_shift(), Key::Z) || ui::consume_shortcut(input, Modifiers::ctrl_only(), Key::Y))
            workspace::undo_redo_project_change(current, *state.store, workspace::HistoryStep::Redo);
        if (ui::consume_shortcut(input, Modifiers::ctrl_only(), Key::Z))
            workspace::undo_redo_project_change(current, *state.store, workspace::HistoryStep::Undo);
    }
    if (ui::consume_shortcut(input, Modifiers::ctrl_only(), Key::S))
        save_project_now(state);
    if (ui::consume_shortcut(input, Modifiers::ctrl_shift(), Key::F)) {
        state.views.focus_mode = !state.views.focus_mode;
        state.views.open_tool.reset();
    }
    if (ui::escape_pressed(input) && state.views.focus_mode)
        state.views.focus_mode = false;
}

bool has_open_project(const AppState& state)
{
    return state.store && state.store->project.has_value();
}

std::optional<std::size_t> pending_reviews(const AppState& state)
{
    // The helper's state is opened by the frame's background work, after the drawing: the window's
    // first frame shows the helper on with nothing waiting, as the next one does, rather than make
    // room for it a frame later.
    if (!state.research && state.settings.research_helper && has_open_project(state))
        return 0;
    return assist::pending_review_count(state.research, state.settings.research_helper, state.store ? state.store->change_count : 0);
}

void save_project_now(AppState& state)
{
    if (auto unsaved = save_open_work(state))
        state.action_error = std::move(*unsaved);
}

bool notice_visible(Clock::time_point set_at, Clock::time_point now)
{
    if (now <= set_at)
        return true;
    return std::chrono::duration<double>(now - set_at).count() <= NOTICE_SECONDS;
}

SidebarKind sidebar_kind(float window_width, bool open_narrow, bool collapsed_setting)
{
    if (window_width < NARROW_WINDOW)
        return open_narrow ? SidebarKind::Full : SidebarKind::Slim;
    return collapsed_setting ? SidebarKind::Slim : SidebarKind::Full;
}

std::string frame_time_line(double milliseconds)
{
    return fmt::format("  ui took {:.1f} ms\n", milliseconds);
}

void update_app(AppState& state, ui::Shell& shell, ui::FrameInput& input)
{
    bool debug = debug_flag_from_env();
    auto frame_start = Clock::now();
    if (debug)
        ui::input_debug_print(input);
    refresh_theme(state);
    // Before the drawing, so that a count that came in is drawn by this frame; and the look over
    // the opened book before any command of this frame, which then may run in place.
    if (state.store) {
        collect_word_count(state.word_counter, *state.store);
        store::collect_settled_state(*state.store);
    }
    edge_resize_cursor(shell, input);
    apply_global_shortcuts(state, input);
    // The first frame shows no underlines either way: the checker's load starts once it is on
    // screen, so that its worker does not hold up the window's opening. So does the look over the
    // opened book that lets the first edit run in place.
    if (shell.frame_count() > 0) {
        // The look's copy of a long book is taken over the next frames.
        if (state.store && store::settle_open_project(*state.store, platform::spawn_named))
            shell.request_repaint();
        sync_spellchecker(state);
    } else {
        shell.request_repaint();
    }
    draw_window_layout(state, shell, input);
    show_dialog(state, shell, input);
    // A click lands when its button is released, which may be a frame without input of its own;
    // what it changed is drawn by one more frame.
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left))
        shell.request_repaint();
    error_banner(state, shell);
    notice_toast(state, shell);
    // Every window of the frame is drawn: the drag areas leave out all that stands in front of them.
    ui::hand_over_drag_areas(shell);
    // The save label was drawn above, before the saves below run: one that changes what the label
    // says asks for the next frame, which shows it, instead of leaving it until the next input.
    std::optional<SaveStatus> drawn_status = shown_save_status(state);
    std::optional<double> deadline = run_autosaves(state);
    deadline = platform::earlier(deadline, background_work(state));
    // Ten milliseconds late, so the deadline has surely passed when the frame runs.
    if (deadline)
        shell.request_repaint_after(*deadline + 0.010);
    count_manuscript_words(state, shell);
    install_update(state, shell);
    apply_close_request(state, shell, input);
    if (shown_save_status(state) != drawn_status)
        shell.request_repaint();
    if (debug) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - frame_start).count();
        std::fputs(frame_time_line(ms).c_str(), stderr);
    }
}

}
