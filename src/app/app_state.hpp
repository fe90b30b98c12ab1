#pragma once

// The one application record, owned by the window thread for the whole run, with the dialog, notices and
// requests it carries from frame to frame.

#include "boards/state.hpp"
#include "app/settings.hpp"
#include "app/settings_page_state.hpp"
#include "app/update_state.hpp"
#include "app/word_count.hpp"
#include "editor/document_column.hpp"
#include "toolpanel/tools_state.hpp"
#include "workspace/workspace.hpp"
#include "models/pack_runtime.hpp"
#include "assist/continuity_schedule.hpp"
#include "assist/meaning_search.hpp"
#include "core/progress.hpp"
#include "store/library_store.hpp"
#include "store/project_summary.hpp"
#include "store/recovery_copy.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirefold::app {

namespace dialog {
struct SettingsPage { };
struct ProjectsPage { };
struct DeleteRecoveryCopy {
    store::RecoveryCopy copy;
};
struct DeleteManuscriptItem { };
struct ContinuityResearch { };
// Asked on a close while changes remain that no save could write; a copy that could not be saved
// elsewhere leaves its sentence here.
struct UnsavedClose {
    std::optional<std::string> copy_error;
};
}
// The one modal window that may be open; global shortcuts are off while one is.
using AppDialog = std::variant<dialog::SettingsPage, dialog::ProjectsPage, dialog::DeleteRecoveryCopy, dialog::DeleteManuscriptItem,
    dialog::ContinuityResearch, dialog::UnsavedClose>;

// A source the continuity research window asks to show.
struct ResearchOpenTarget {
    std::string kind;
    std::string file_id;
    std::string block_id;
    std::string folder_id;
    std::string board_id;
    std::string card_id;
    // Selected in a block once its document is open: the first occurrence in the block.
    std::string text;
};

struct Notice {
    std::string text;
    std::chrono::steady_clock::time_point set_at;
};

// When the project and recovery-copy lists were last read; not loaded means the next drawing of
// a page that shows them reads them again.
struct ListsKey {
    bool loaded = false;
    std::uint64_t change_count = 0;
    std::uint64_t revision = 0;
};

// The open project's writing progress as last read, with the store's change counter and saved
// revision at that time.
struct ProgressCache {
    core::Progress progress;
    std::uint64_t change_count = 0;
    std::uint64_t revision = 0;
};

// What the window keeps for the open project alone. Opening, creating or importing another project
// drops it whole and starts a fresh one, so nothing one project's views held reaches the next.
struct ProjectViews {
    std::optional<workspace::Workspace> workspace;
    // The project whose title is being edited, and the text typed so far.
    std::optional<std::pair<std::string, std::string>> title_edit;
    // The chosen Tools panel tab, 0 to 4; nothing while the panel is closed.
    std::optional<int> open_tool;
    // What the Tools panel's tabs keep for the open project.
    toolpanel::ToolsPanelState tools_panel;
    std::optional<ProgressCache> progress_cache;
    bool focus_mode = false;
};

// The one application record, owned by the window thread for the whole run.
struct AppState {
    std::filesystem::path data_dir;
    std::optional<store::LibraryStore> store;
    std::optional<std::string> error;
    Settings settings;
    std::optional<AppDialog> dialog;
    std::optional<Notice> notice;
    std::optional<std::string> action_error;
    std::string new_project_name;
    std::vector<store::ProjectSummary> project_list;
    std::vector<store::RecoveryCopy> recovery_list;
    // The editor's cursors, keyboard focus and laid-out paragraphs, kept between frames.
    editor::EditorView editor_view;
    // Made the first frame spell checking is on, then kept for the run with its personal and
    // ignored words.
    editor::SpellingHandle spelling;
    mirefold::boards::BoardsState boards;
    UpdateUi update_state;
    models::ContinuityPackState continuity_pack;
    // The open project's quiet continuity checks while the research helper is on.
    std::optional<assist::ResearchState> research;
    models::PackSlot passage_finder;
    std::optional<assist::PassageFinderPaths> passage_finder_paths;
    // The loaded passage finder that meaning-search workers share; its lock guards each use.
    assist::SharedPassageFinder passage_finder_slot = std::make_shared<assist::PassageFinderSlot>();
    SettingsPageMemory settings_page;
    ListsKey lists_key;
    ProjectViews views;
    WordCounter word_counter;
    Palette palette;
    bool boards_space = false;
    bool close_handled = false;
    bool sidebar_open_narrow = false;
    std::optional<bool> applied_theme;
};

}
