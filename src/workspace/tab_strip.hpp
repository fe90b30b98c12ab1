#pragma once

// The strip of a pane's open tabs: its geometry and its drawing.

#include "editor/document_column.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/workspace.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

inline constexpr float STRIP_HEIGHT_INTEGRATED = 34;
inline constexpr float STRIP_HEIGHT_CLASSICAL = 32;
// The label's padding and the close area around it: the label starts 12 in, the body ends 24
// past the label, the close area takes 22 more.
inline constexpr float TAB_CHROME_WIDTH = 46;
inline constexpr float TAB_GAP = 2;

struct StripGeometry {
    float height = STRIP_HEIGHT_INTEGRATED;
    // Width kept free at the strip's right end for the window's floating buttons.
    float right_inset = 0;
    // The strip lies along the window's top edge; its free space moves the window.
    bool drag_strip = false;
    bool integrated = false;
};

struct FittedLabel {
    std::string text;
    float width = 0;

    bool operator==(const FittedLabel&) const = default;
};

// The tab's label starting at `x`: the title (or "Untitled document") cut to 32 characters, shrunk
// a character at a time down to three and "…" while the tab would pass `limit`; nothing when even
// that does not fit.
std::optional<FittedLabel> fit_tab_label(std::string_view title, const std::function<float(std::string_view)>& measure, float x,
    float limit);

// Whether the tabs head the only pane, or one pane of a split layout.
enum class StripOf : bool { OnlyPane, SplitPane };

// The focused pane's row of tabs at the top of the area, with the close buttons, the drag start,
// "Close this pane" in a split layout and the page jump of the integrated page view; a click closes
// or activates a tab after drawing.
void tab_strip(Workspace& workspace, ui::Shell& shell, store::LibraryStore& store, const ui::Palette& palette,
    StripOf pane, bool focused, const StripGeometry& geometry, const editor::EditorOptions& options);

}
