#pragma once

// The Tools panel itself: its place in the layout and its drawing in each frame.

#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::toolpanel {

inline constexpr float TOOLS_PANEL_WIDTH = 365;
// The drag strip above the header in the layout without a title bar.
inline constexpr float TOOLS_DRAG_INSET = 34;

// The fixed right-hand panel: 365 points, never resized, in the card colour, no margin.
ui::PanelSpec tools_panel_spec(const ui::Palette& palette);

// Once per frame: with a tab chosen, draws the panel in the layout, applies its close button and
// then carries out the actions its controls appended. With no tab chosen nothing happens.
void show_project_tools(ui::Shell& shell, ui::PanelLayout& layout, ToolHost& host, const ui::Palette& palette, float top_inset);

// The end of a drawn frame: the close button is applied first, so the panel is closed on the next
// frame, and the actions appended in this one are still carried out.
void finish_tools_frame(ToolHost& host, bool close, std::vector<ToolAction>& actions);

// What the tabs show besides the project: the document of the focused pane and the library's
// recovery copies.
struct ToolsContext {
    std::optional<std::string> focused_document;
    const std::vector<store::RecoveryCopy>* recovery_copies = nullptr;
};

// The body of the chosen tab, appending what its controls ask for.
void draw_tools_panel(ui::Shell& shell, float width, ToolTab tab, const ui::Palette& palette, ToolsPanelState& state,
    const store::LibraryStore& store, const ToolsContext& context, std::vector<ToolAction>& actions);

// The "Search & snapshots" tab below its heading: search and replace, then snapshots.
void draw_search_tools(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store,
    const ui::Palette& palette, std::vector<ToolAction>& actions);

// The "Notes & document details" tab: the focused document's details, then publication notes
// and the page layout.
void draw_details_tab(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store,
    const std::optional<std::string>& focused, const ui::Palette& palette, std::vector<ToolAction>& actions);

// The "Connections" tab below its heading: the relationships of the chosen source.
void relationships_section(ui::Shell& shell, float width, ToolsPanelState& state, const core::Project& project,
    const ui::Palette& palette, std::vector<ToolAction>& actions);

// The "Writing progress" tab below its heading.
void draw_progress_tab(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store,
    const ui::Palette& palette, std::vector<ToolAction>& actions);

// The "Recovery copies" block that closes the "Export & recovery" tab; newest copy first.
void draw_recovery_block(ui::Shell& shell, float width, const std::vector<store::RecoveryCopy>& copies, const ui::Palette& palette,
    std::vector<ToolAction>& actions);

// The "Manuscript exports" block of the "Export & recovery" tab, below a separator from the
// backups above it.
void draw_export_block(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store,
    const ui::Palette& palette, std::vector<ToolAction>& actions);

}
