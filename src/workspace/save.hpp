#pragma once

// Saving the workspace's edits after a pause in typing, and running project commands, undo and redo through
// the store.

#include "core/commands.hpp"
#include "store/library_session.hpp"
#include "store/library_store.hpp"
#include "workspace/workspace.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::workspace {

// How long every dirty editor must have been idle before its typing is saved.
inline constexpr std::chrono::nanoseconds EDITOR_PAUSE = std::chrono::milliseconds(500);
// A document without a recorded edit is idle this long: it never delays a save.
inline constexpr std::chrono::nanoseconds LONGEST_IDLE = std::chrono::nanoseconds::max();

using store::HistoryStep;

// One command of the planning space's queue for a frame, with its optional merge key.
struct QueuedCommand {
    core::ProjectCommand command;
    std::optional<std::string> merge_key;
};

// The undo merge key of an editor save.
std::string document_merge_key(const std::string& file_id);

// The store's clock in the editor's unit: monotonic milliseconds.
std::int64_t now_millis(const store::LibraryStore& store);

// The time since the document's last edit; zero when the clock reads earlier, the longest idle
// time when no edit was recorded.
std::chrono::nanoseconds idle_time(const document::EditorDocument& document, std::int64_t now_ms);

// The smallest of `start` and the idle times of the other panes' dirty documents.
std::chrono::nanoseconds shortest_idle_time(const std::vector<Pane>& panes, std::chrono::nanoseconds start, std::int64_t now_ms);

// Whether an open document holds edits whose save the store refused (they are only in the window).
bool holds_refused_edits(const Workspace& workspace);

// Puts the refused documents' blocks into a copy of the project, so that a copy kept elsewhere holds
// every word the window shows.
void put_refused_edits(const Workspace& workspace, core::Project& project);

// Sends every loaded editor with unsaved edits as one ReplaceDocument, the focused pane first. A
// failure becomes `error` and leaves its document dirty for the next save; the others still go.
void save_workspace(Workspace& workspace, store::LibraryStore& store);

// The wait until every dirty editor has been idle for the pause, or nothing after saving them (and
// nothing when no editor is dirty).
std::optional<std::chrono::nanoseconds> autosave_after_pause(Workspace& workspace, store::LibraryStore& store);

// Saves the editors, then runs one command; a refusal becomes `error` and gives nothing.
std::optional<core::CopiedIds> run_workspace_command(Workspace& workspace, store::LibraryStore& store,
    const core::ProjectCommand& command, std::optional<std::string> merge_key = std::nullopt);

// Runs the queue in order and stops at the first failure, whose sentence becomes `error`.
void apply_queued_commands(std::optional<std::string>& error, store::LibraryStore& store, std::vector<QueuedCommand> queue);

// Saves the editors so that pending typing is part of the step, then steps the history; a title
// being typed is abandoned.
void undo_redo_project_change(Workspace& workspace, store::LibraryStore& store, HistoryStep step);

}
