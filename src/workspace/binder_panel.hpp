#pragma once

#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"
#include "workspace/workspace.hpp"

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// The binder for one frame: heading with the document count (and the collapse button when shown),
// the tree with its menus, rename field and drag, the sort chooser and the add buttons. The one
// action of the frame is carried out after everything is drawn.
// The binder's lines for the store's project now: those last built, unless the project, its
// change count or the order changed since.
const BinderRows& current_binder_rows(Workspace& workspace, const store::LibraryStore& store);

void draw_binder_panel(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store, const ui::Palette& palette,
    ui::CollapseButton collapse);

// The collapsed rail: one click target over the whole rail with the chevron and the label turned to
// read downwards; true when clicked.
bool draw_collapsed_rail(ui::Shell& shell, ui::Rect rail, ui::Color32 hover, ui::Color32 icon, std::string_view label,
    std::string_view hover_text);

}
