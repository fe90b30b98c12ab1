#pragma once

// What the Tools panel's controls ask for, and how the host application carries it out after the frame.

#include "core/commands.hpp"
#include "toolpanel/tools_state.hpp"
#include "store/library_store.hpp"
#include "store/recovery_copy.hpp"
#include "workspace/workspace.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirefold::toolpanel {

enum class OpenKind : std::uint8_t { DocumentItem = 0, FolderItem = 1, BoardItem = 2 };

// Whether a notice confirms the command appended just before it by the same press, and so must
// not be shown when that command was refused.
enum class ConfirmsCommand : bool { No, Yes };

namespace tool_action {
// Opens a document, selects a folder in the binder or opens a board; closes the Tools panel.
struct OpenItem {
    OpenKind kind = OpenKind::DocumentItem;
    std::string id;
};
struct RunCommand {
    core::ProjectCommand command;
    std::optional<std::string> merge_key;
};
// An empty text shows nothing.
struct Notice {
    std::string text;
    ConfirmsCommand confirms = ConfirmsCommand::No;
};
// Stores the open project's daily word goal, already checked to lie in 1 to 1,000,000.
struct SaveDailyGoal {
    std::int64_t goal = 0;
};
// Keeps an unprotected recovery copy of the open project.
struct KeepRecoveryCopy { };
// Saves a complete backup of the open project to a file the writer chooses.
struct SaveBackup { };
// Imports the copy's project as a separate new project and opens it.
struct RestoreRecoveryCopy {
    store::RecoveryCopy copy;
};
// Opens the dialog that deletes this copy once the writer has reviewed it.
struct OpenDialog {
    store::RecoveryCopy copy;
};
// Saves the copy's project text to a file the writer chooses.
struct ExportRecoveryCopy {
    store::RecoveryCopy copy;
};
struct RefreshExportPreview { };
struct ExportManuscript { };
struct OpenPrintPreview { };
}

// What a Tools panel control asks the application to do once the panel has been drawn.
using ToolAction = std::variant<tool_action::OpenItem, tool_action::RunCommand, tool_action::Notice, tool_action::SaveDailyGoal,
    tool_action::KeepRecoveryCopy, tool_action::SaveBackup, tool_action::RestoreRecoveryCopy, tool_action::OpenDialog,
    tool_action::ExportRecoveryCopy, tool_action::RefreshExportPreview, tool_action::ExportManuscript, tool_action::OpenPrintPreview>;

// The parts of the application that carrying out tool actions reads and changes.
struct ToolHost {
    std::optional<store::LibraryStore>& store;
    std::optional<workspace::Workspace>& workspace;
    ToolsPanelState& panel;
    // The chosen tab, nothing while the panel is closed.
    std::optional<int>& tool_tab;
    // True while the planning space is shown instead of the manuscript.
    bool& boards_space;
    std::optional<std::string>& error_text;
    // Shows a non-empty notice, stamped with the time it was set.
    std::function<void(std::string)> show_notice;
    // Opens the board in the planning space.
    std::function<void(const std::string&)> select_board;
    // The library's recovery copies, oldest first, as last read; none when not given.
    const std::vector<store::RecoveryCopy>* recovery_copies = nullptr;
    // Imports a project text as a separate new project, opens it and resets the per-project views,
    // showing the import's notice or its failure as the library page does; true when imported.
    std::function<bool(std::string_view)> import_project;
    // Opens the deletion dialog over the copy, replacing a dialog that was open.
    std::function<void(const store::RecoveryCopy&)> open_delete_dialog;
    // The library's files changed outside the open project (goal, recovery copies): whatever the
    // window cached from them is read again.
    std::function<void()> library_changed;
};

// Carries out the actions in the order they were appended, each after the pending editor changes
// were committed; a failure is reported and the next action still runs. Empties the list.
void carry_out_tool_actions(ToolHost& host, std::vector<ToolAction>& actions);

// True when the workspace shows its binder sorted by title.
bool binder_sorted_by_title(const std::optional<workspace::Workspace>& workspace);

}
