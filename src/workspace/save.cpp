/*
 * Keeps typing in the open editors and the project in the store in step. Each path that changes
 * the project through the workspace first goes through save_workspace, which sends the focused
 * editor and then the other panes to save_editor. A document carries its own save state: the dirty
 * flag, the current revision and the revision last refused. autosave_after_pause is meant to be
 * called repeatedly, and its result tells the caller how long to wait before asking again.
 */
#include "workspace/save.hpp"

#include "core/lookup.hpp"
#include "document/convert.hpp"
#include "store/library_session.hpp"

#include <algorithm>

namespace mirefold::workspace {

namespace {

// Holds only while the revision is still the one that failed; an empty refused_revision equals no
// revision, so a document that was never refused gives false.
bool refused(const document::EditorDocument& document)
{
    return document.dirty && document.refused_revision == document.revision;
}

// A document the store refused is not offered again each frame: only an edit can change the answer.
bool needs_save(const std::optional<editor::OpenDocument>& editor)
{
    return editor && editor->document.dirty && !refused(editor->document);
}

// On success the document becomes clean and takes the store's change count as its loaded revision.
// On failure it stays dirty and remembers the refused revision, which is what makes needs_save
// skip it until the next edit.
void save_editor(document::EditorDocument& document, std::optional<std::string>& error, store::LibraryStore& store,
    std::vector<store::ReplacedDocument>& saved)
{
    core::ReplaceDocument command { document.file_id, document::document_to_blocks(document) };
    // State and count are read before the command runs, because both are compared with what the
    // store holds afterwards. A count of 7 must become exactly 8 for the save to be noted as a
    // pure document replacement.
    const bool settled = store.project_state == core::ProjectState::Settled;
    const std::uint64_t change_count = store.change_count;
    auto outcome = store::apply_project_command(store, command, document_merge_key(document.file_id));
    if (!outcome) {
        error = outcome.error().to_string();
        document.refused_revision = document.revision;
        return;
    }
    // A settled project's document replacement changes its one file's blocks and nothing else of
    // the manuscript; what it makes of an unchecked one is not told apart here.
    if (settled && store.change_count == change_count + 1)
        store::note_replaced_document(saved, { document.file_id, store.change_count });
    document.dirty = false;
    document.refused_revision.reset();
    document.loaded_revision = store.change_count;
}

// The focused pane's editor lives in the workspace itself and the others in panes, so both places
// must be visited. Panes without a loaded editor are skipped.
template<class Visit>
void each_editor(const Workspace& workspace, Visit visit)
{
    if (workspace.editor)
        visit(workspace.editor->document);
    for (auto const& pane : workspace.panes)
        if (pane.editor)
            visit(pane.editor->document);
}

}

bool holds_refused_edits(const Workspace& workspace)
{
    bool any = false;
    each_editor(workspace, [&](const document::EditorDocument& document) { any = any || refused(document); });
    return any;
}

// A refused document whose file is no longer in the given project is passed over. The dirty flags
// stay as they are, since this fills a copy and is not a save.
void put_refused_edits(const Workspace& workspace, core::Project& project)
{
    each_editor(workspace, [&](const document::EditorDocument& document) {
        if (!refused(document))
            return;
        if (core::File* file = core::find_file_from_root_mut(project, document.file_id))
            file->blocks = document::document_to_blocks(document);
    });
}

std::string document_merge_key(const std::string& file_id)
{
    return "doc:" + file_id;
}

// The reading has no relation to the calendar; it is only good for differences against last_edit
// values taken from the same clock.
std::int64_t now_millis(const store::LibraryStore& store)
{
    auto now = store.clock ? store.clock() : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

std::chrono::nanoseconds idle_time(const document::EditorDocument& document, std::int64_t now_ms)
{
    if (!document.last_edit)
        return LONGEST_IDLE;
    if (now_ms <= *document.last_edit)
        return std::chrono::nanoseconds::zero();
    return std::chrono::milliseconds(now_ms - *document.last_edit);
}

std::chrono::nanoseconds shortest_idle_time(const std::vector<Pane>& panes, std::chrono::nanoseconds start, std::int64_t now_ms)
{
    std::chrono::nanoseconds shortest = start;
    for (const auto& pane : panes)
        if (needs_save(pane.editor))
            shortest = std::min(shortest, idle_time(pane.editor->document, now_ms));
    return shortest;
}

void save_workspace(Workspace& workspace, store::LibraryStore& store)
{
    if (needs_save(workspace.editor))
        save_editor(workspace.editor->document, workspace.error, store, workspace.saved_documents);
    for (auto& pane : workspace.panes)
        if (needs_save(pane.editor))
            save_editor(pane.editor->document, workspace.error, store, workspace.saved_documents);
}

// With the focused document idle for 700 ms and another dirty pane for 200 ms, the shortest is 200
// ms, so nothing is saved and the caller is told to wait 300 ms. Refused documents do not count as
// dirty here, so they cannot keep the timer running.
std::optional<std::chrono::nanoseconds> autosave_after_pause(Workspace& workspace, store::LibraryStore& store)
{
    bool focused_dirty = needs_save(workspace.editor);
    if (!focused_dirty && std::ranges::none_of(workspace.panes, [](const Pane& pane) { return needs_save(pane.editor); }))
        return std::nullopt;
    std::int64_t now = now_millis(store);
    // A clean focused document must not hold back the others, so the search then starts from the
    // longest idle time and the panes alone decide.
    auto start = focused_dirty ? idle_time(workspace.editor->document, now) : LONGEST_IDLE;
    auto shortest = shortest_idle_time(workspace.panes, start, now);
    if (shortest < EDITOR_PAUSE)
        return EDITOR_PAUSE - shortest;
    save_workspace(workspace, store);
    return std::nullopt;
}

std::optional<core::CopiedIds> run_workspace_command(Workspace& workspace, store::LibraryStore& store,
    const core::ProjectCommand& command, std::optional<std::string> merge_key)
{
    // Saving first lets the command work on a project that includes the latest typing. A refused
    // save does not stop the command, and its message stays in error if the command succeeds.
    save_workspace(workspace, store);
    auto outcome = store::apply_project_command(store, command, std::move(merge_key));
    if (!outcome) {
        workspace.error = outcome.error().to_string();
        return std::nullopt;
    }
    return std::move(*outcome);
}

// Unlike run_workspace_command, this does not save the editors first. Entries after a failure are
// not run, and nothing here takes back those before it.
void apply_queued_commands(std::optional<std::string>& error, store::LibraryStore& store, std::vector<QueuedCommand> queue)
{
    for (auto& entry : queue) {
        if (auto outcome = store::apply_project_command(store, entry.command, std::move(entry.merge_key)); !outcome) {
            error = outcome.error().to_string();
            return;
        }
    }
}

void undo_redo_project_change(Workspace& workspace, store::LibraryStore& store, HistoryStep step)
{
    save_workspace(workspace, store);
    if (auto stepped = store::undo_or_redo(store, step); !stepped)
        workspace.error = stepped.error().to_string();
    // The title edit is dropped even when the history step failed.
    workspace.title_edit.reset();
}

}
