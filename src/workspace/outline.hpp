#pragma once

// The outline view of the manuscript: its rows of folders and documents with their details.

#include "core/model.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/workspace.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// One row of the outline: a folder or a document with its details.
struct OutlineRow {
    std::string id;
    std::string title;
    std::size_t depth = 0;
    bool folder = false;
    std::string status;
    std::string pov;
    std::string location;
    std::string tags;

    bool operator==(const OutlineRow&) const = default;
};

// Every folder and document below the manuscript root, depth first, in stored order or the
// binder's title order; collapsed folders hide nothing.
std::vector<OutlineRow> outline_rows(const core::Project& project, bool sort_by_title);

// The outline's five column widths across a table `width` wide: "Document / folder", "Status",
// "Point of view", "Location" and "Tags" at their shares of the width. When the width leaves a
// detail column too narrow to show more than "…", the columns from the right end are left out
// (width 0), Tags first, and the ones kept share the whole width in their proportions; the title
// column takes it all when no detail column fits.
std::array<float, 5> outline_column_widths(float width);
// The narrowest a detail column is shown: 16 points of margins and room for a short word.
inline constexpr float OUTLINE_MIN_DETAIL_COLUMN = 48;

// What a click on the outline asks for.
struct OutlineClick {
    std::string id;
    bool folder = false;
};

// Opens a clicked document in the focused pane and leaves the outline, or selects a clicked folder.
void apply_outline_click(Workspace& workspace, store::LibraryStore& store, const OutlineClick& click);

// The outline table in a scroll area, and what a click on it asks for.
void draw_outline_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, const ui::Palette& palette);

}
