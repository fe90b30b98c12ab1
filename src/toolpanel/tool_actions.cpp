/*
 * Carries out what the panel's controls asked for, after the frame that collected it.
 * carry_out_tool_actions commits pending editor text, then hands each action to one Executor,
 * whose overloads work on the store, workspace and panel state reached through ToolHost. Failures
 * of commands, goals, backups and recovery copies go to error_text, while those of exports and the
 * print preview go to the panel's status_message. A failure does not stop the actions behind it.
 */
#include "toolpanel/tool_actions.hpp"

#include "core/backup.hpp"
#include "toolpanel/export_tools.hpp"
#include "toolpanel/tool_files.hpp"
#include "export/file_name.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "store/stored_project.hpp"
#include "workspace/save.hpp"
#include "workspace/tabs.hpp"

#include <fmt/format.h>
#include <utility>

namespace mirefold::toolpanel {

namespace {

// Carries out one action at a time and remembers whether the one before was a command that did not
// run, whose confirming notice must then stay unseen.
class Executor {
public:
    explicit Executor(ToolHost& host)
        : m_host(host)
    {
    }

    // Only the notice right after a command can confirm it.
    void run(ToolAction& action)
    {
        // The flag moves along one step for each action. After a refused RunCommand m_refused is
        // true; the next run turns that into m_previous_refused and clears m_refused, so a Notice
        // there stays hidden, while the action after it sees false again.
        m_previous_refused = std::exchange(m_refused, false);
        // The executor is its own visitor: the type held by the variant picks the overload, so a
        // new kind of ToolAction does not compile until it has one here.
        std::visit(*this, action);
    }

    void operator()(tool_action::OpenItem& action)
    {
        // Set before the item is looked at, so asking for a document or folder leaves the planning
        // space, and the panel closes below, even when no branch applies.
        m_host.boards_space = action.kind == OpenKind::BoardItem;
        if (action.kind == OpenKind::DocumentItem && m_host.workspace && m_host.store)
            open_document(*m_host.workspace, *m_host.store, action.id);
        else if (action.kind == OpenKind::FolderItem && m_host.workspace)
            m_host.workspace->selected_item = action.id;
        else if (action.kind == OpenKind::BoardItem && m_host.store && m_host.store->project && m_host.select_board)
            m_host.select_board(action.id);
        m_host.tool_tab.reset();
    }

    void operator()(tool_action::RunCommand& action)
    {
        if (!m_host.store) {
            // With no library the command did not run, which counts as a refusal, so its
            // confirming notice is held back too.
            m_refused = true;
            return;
        }
        // The merge key is moved out of the action, which is harmless because the list is emptied
        // after the loop.
        auto applied = store::apply_project_command(*m_host.store, action.command, std::move(action.merge_key));
        if (!applied) {
            m_host.error_text = applied.error().to_string();
            m_refused = true;
        }
    }

    void operator()(tool_action::Notice& action)
    {
        // A notice with ConfirmsCommand::No is shown whatever happened to the action before it.
        if (action.confirms == ConfirmsCommand::Yes && m_previous_refused)
            return;
        if (!action.text.empty() && m_host.show_notice)
            m_host.show_notice(std::move(action.text));
    }

    void operator()(tool_action::SaveDailyGoal& action)
    {
        if (!m_host.store || !m_host.store->project)
            return;
        if (auto saved = store::set_daily_goal(*m_host.store, m_host.store->project->id, action.goal); !saved) {
            m_host.error_text = saved.error().to_string();
            return;
        }
        // Reached only once the goal is stored. The panel's cached progress is dropped before the
        // window is told to read the library again, and a failed save leaves both as they were.
        m_host.panel.progress_cache = {};
        library_changed();
        notice("Daily goal saved.");
    }

    void operator()(tool_action::KeepRecoveryCopy&)
    {
        if (!m_host.store || !m_host.store->project)
            return;
        // The call receives the store as well, so it is given a copy of the project instead of a
        // reference into that same store.
        core::Project copy = *m_host.store->project;
        auto kept = store::create_recovery_copy(*m_host.store, copy, store::REASON_BEFORE_REVISION, false);
        if (!kept) {
            m_host.error_text = kept.error().to_string();
            return;
        }
        library_changed();
        notice("Recovery copy kept on this device.");
    }

    void operator()(tool_action::SaveBackup&)
    {
        if (!m_host.store || !m_host.store->project)
            return;
        core::Project copy = *m_host.store->project;
        // The backup text is built before any dialog opens, so a project that cannot be written as
        // a backup never asks for a file name.
        auto backup = core::write_backup(copy);
        if (!backup) {
            m_host.error_text = fmt::format("Invalid project: {}", backup.error());
            return;
        }
        save_json_with_dialog(exporter::export_file_name(copy.project_name, BACKUP_EXTENSION), *backup, "Complete backup");
    }

    void operator()(tool_action::RestoreRecoveryCopy& action)
    {
        if (!m_host.store || !m_host.import_project)
            return;
        // The panel closes only after a successful import; otherwise it stays open on the same
        // tab.
        if (m_host.import_project(action.copy.content))
            m_host.tool_tab.reset();
    }

    void operator()(tool_action::OpenDialog& action)
    {
        if (m_host.open_delete_dialog)
            m_host.open_delete_dialog(action.copy);
    }

    void operator()(tool_action::ExportRecoveryCopy& action)
    {
        save_json_with_dialog(exporter::export_file_name(action.copy.name, RECOVERY_COPY_EXTENSION), action.copy.content, "Recovery copy");
    }

    void operator()(tool_action::RefreshExportPreview&)
    {
        if (m_host.store)
            refresh_export_preview(m_host.panel, *m_host.store, binder_sorted_by_title(m_host.workspace));
    }

    void operator()(tool_action::ExportManuscript&)
    {
        if (!m_host.store)
            return;
        // The draft comes from the preview held in the panel state, together with the store's
        // change count and the binder order. An error ends the export before the save dialog
        // appears.
        auto file = export_from_preview(m_host.panel, m_host.store->change_count, binder_sorted_by_title(m_host.workspace));
        if (!file) {
            m_host.panel.status_message = file.error();
            return;
        }
        // A cancelled dialog matches neither branch below, so the status message keeps its earlier
        // text.
        auto outcome = save_file_with_dialog(file->file_name, file->bytes, file->label, file->extension);
        if (auto* failed = std::get_if<saved::Failed>(&outcome))
            m_host.panel.status_message = failed->sentence;
        else if (auto* path = std::get_if<saved::Path>(&outcome))
            m_host.panel.status_message = saved_export_message(path->path, file->open_after_saving);
    }

    void operator()(tool_action::OpenPrintPreview&)
    {
        if (!m_host.store)
            return;
        auto html = print_preview_html(m_host.panel, m_host.store->change_count, binder_sorted_by_title(m_host.workspace));
        if (!html) {
            m_host.panel.status_message = html.error();
            return;
        }
        // The page must be on disk before the desktop can open it. Each step that fails leaves its
        // own message and skips the rest.
        auto target = write_print_preview(*html);
        if (!target) {
            m_host.panel.status_message = fmt::format("Could not write the print preview: {}", target.error());
            return;
        }
        auto opened = open_with_shell(*target);
        m_host.panel.status_message = opened ? std::string("Print preview opened in your browser.") : opened.error();
    }

private:
    // Backups and recovery copies: a failure goes to the error text, a saved file to the notice,
    // which names what was saved.
    void save_json_with_dialog(std::string_view suggested_name, std::string_view bytes, std::string_view what)
    {
        // Cancelling is silent here as well: neither the error text nor the notice is touched.
        auto outcome = save_file_with_dialog(suggested_name, bytes, BACKUP_FILTER_LABEL, "json");
        if (auto* failed = std::get_if<saved::Failed>(&outcome))
            m_host.error_text = failed->sentence;
        else if (auto* path = std::get_if<saved::Path>(&outcome))
            notice(fmt::format("{} saved to {}. Use Import project as a separate copy to check it.", what, path->path.string()));
    }

    void notice(std::string text)
    {
        // The host's callbacks may be unset, and calling an empty std::function throws, hence the
        // test before each one.
        if (m_host.show_notice)
            m_host.show_notice(std::move(text));
    }

    void library_changed()
    {
        if (m_host.library_changed)
            m_host.library_changed();
    }

    // The document is shown in the editor pane, not only added as a tab behind the outline.
    static void open_document(workspace::Workspace& workspace, store::LibraryStore& store, const std::string& file_id)
    {
        workspace.outline_mode = false;
        workspace::open_document_tab(workspace, store, file_id);
    }

    static std::string saved_export_message(const std::filesystem::path& path, bool open_after_saving)
    {
        if (!open_after_saving)
            return fmt::format("Saved the previewed draft to {}. Open the file to verify it.", path.string());
        // The file is already saved at this point, so a failure to open it is not reported as an
        // error; the text below asks the writer to open it instead.
        if (open_with_shell(path))
            return fmt::format("Print-ready HTML saved to {} and opened in your browser. Choose Print, then Save as PDF. Page size "
                               "and margins come from the print dialog.",
                path.string());
        return fmt::format("Print-ready HTML saved to {}. Open it in your browser, choose Print, then Save as PDF. Page size and "
                           "margins come from the print dialog.",
            path.string());
    }

    ToolHost& m_host;
    // Whether the action now running is a command that did not run.
    bool m_refused = false;
    // The same answer for the action before it, read only by Notice.
    bool m_previous_refused = false;
};

// The action always sees the writer's latest text.
void commit_pending_edits(ToolHost& host)
{
    if (host.store && host.workspace)
        workspace::save_workspace(*host.workspace, *host.store);
}

}

bool binder_sorted_by_title(const std::optional<workspace::Workspace>& workspace)
{
    return workspace && workspace->sort_by_title;
}

void carry_out_tool_actions(ToolHost& host, std::vector<ToolAction>& actions)
{
    // One executor serves the whole list, since a refusal has to be remembered from one action to
    // the next.
    Executor executor(host);
    for (ToolAction& action : actions) {
        // Repeated for each action, because an earlier one may have changed the workspace, for
        // example by opening a document.
        commit_pending_edits(host);
        executor.run(action);
    }
    actions.clear();
}

}
