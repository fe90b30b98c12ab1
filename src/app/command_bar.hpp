#pragma once

// The command bar over the editor: what the writer asks of it in a frame, and how its row gives up room in a
// narrow window.

#include "app/app_state.hpp"
#include "app/project_title.hpp"
#include "workspace/save.hpp"
#include "ui/window_shell.hpp"

#include <optional>
#include <string>

namespace mirefold::app {

inline constexpr std::size_t TITLE_FIELD_MAX_CHARS = 1000;

// Whether the open document has changes not yet saved.
bool document_dirty(const AppState& state);
// An open document holds edits whose save the store refused.
bool edits_refused(const AppState& state);

// What the writer asked of the command bar in one frame; the frame loop carries it out after the
// panel, in this order.
struct CommandBarRequests {
    std::optional<std::string> rename;
    std::optional<workspace::HistoryStep> history;
    bool research = false;
};

// What the command bar's row has to place, in points: its inner width, the save status's slot, the
// labelled Writing/Outliner switch, whether the workspace's part is shown and the tool buttons'
// group at the right end.
struct CommandBarMeasures {
    float inner_width = 0;
    float save_status_width = 0;
    float view_switch_width = 0;
    bool workspace_part = true;
    float tools_width = 0;
};

// How the row's left part fits beside the tool buttons. A narrow bar gives up, in this order: the
// title field's width down to its least, the Writing/Outliner labels (icons only), the split
// buttons (a narrow window has no room for side-by-side panes anyway), then the save status's
// text (its coloured dot stays), after which the title field takes back what room is left.
struct CommandBarFit {
    float title_width = 200;
    bool view_labels = true;
    bool split_buttons = true;
    bool save_status_text = true;
};

inline constexpr float TITLE_FIELD_WIDTH = 200;
inline constexpr float TITLE_FIELD_MIN_WIDTH = 120;

CommandBarFit fit_command_bar(const CommandBarMeasures& measures);
// The width the row's left part takes with `fit`, from its first item to its last one's end.
float command_bar_left_width(const CommandBarMeasures& measures, const CommandBarFit& fit);

// The classical layout's command bar in the panel's inner rectangle, with its bottom line across
// the whole panel.
CommandBarRequests draw_command_bar(AppState& state, ui::Shell& shell, ui::Rect panel, ui::Rect rect);

// The rail's pane toolbar in the Write space, a column of `width` x `height` icon buttons from the
// cursor down: Writing, Outliner, the two splits and, while the panes are shown, the editor toolbar
// of the focused pane, whose popovers open at `anchor`. The column is drawn whole: the rail scrolls
// it where it is taller than the room.
void draw_pane_toolbar(AppState& state, ui::Shell& shell, ui::FrameInput& input, float width, float height, ui::Point anchor);

// The status bar's frame line and its row: the space, the word count and today's progress. True
// when the progress figures were clicked.
bool draw_status_bar(AppState& state, ui::Shell& shell, ui::Rect panel, ui::Rect rect, const ProgressSummary& summary);

// A single-line text field's text cut to at most `max_chars` characters.
void limit_chars(std::string& text, std::size_t max_chars);

// The tool sections of the project tools panel, as the command bar's tabs and the rail's buttons.
struct ToolTab {
    int value;
    const char* icon;
    const char* label;
    const char* hover;
};
inline constexpr ToolTab TOOL_TABS[] = { { 0, "search", "Search", "Search & snapshots" }, { 1, "notes", "Notes", "Notes & document details" },
    { 2, "links", "Links", "Connections" }, { 3, "progress", "Progress", "Writing progress" }, { 4, "export", "Export", "Export & recovery" } };

inline constexpr int SEARCH_TOOL = 0;
inline constexpr int PROGRESS_TOOL = 3;

// A click on a tool tab: the open tab closes, another opens. Returns whether the click opened Search.
bool click_tool_tab(std::optional<int>& open_tool, int value);

}
