#pragma once

// The binder panel as drawn in one frame, with its rows and their menus.

#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"
#include "workspace/binder.hpp"
#include "workspace/workspace.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// The binder's lines for the store's project now: those last built, unless the project, its
// change count or the order changed since.
const BinderRows& current_binder_rows(Workspace& workspace, const store::LibraryStore& store);

// The folders an item can move to, for its menu's "Move to folder…": one plain button per folder
// other than the item itself, its title drawn by the text engine. A click puts the move into `slot`
// and closes the whole menu; the buttons after it are still drawn in this frame.
void move_to_folder_list(ui::Shell& shell, const std::vector<FolderEntry>& folders, const std::string& item_id, std::optional<BinderAction>& slot);

// The binder for one frame: heading with the document count (and the collapse button when shown),
// the tree with its menus, rename field and drag, the sort chooser and the add buttons. The one
// action of the frame is carried out after everything is drawn.
void draw_binder_panel(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store, const ui::Palette& palette,
    ui::CollapseButton collapse);

// The collapsed rail: one click target over the whole rail with the chevron and the label turned to
// read downwards; true when clicked.
bool draw_collapsed_rail(ui::Shell& shell, ui::Rect rail, ui::Color32 hover, ui::Color32 icon, std::string_view label,
    std::string_view hover_text);

}
