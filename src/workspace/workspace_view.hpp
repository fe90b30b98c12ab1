#pragma once

// The central area of the writing space: its panes and their documents, or the outline.

#include "editor/document_column.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/workspace.hpp"

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// The central area of the writing space: every pane of the layout with its tab strip and
// document, or the outline while outline mode is on (never in focus mode, which shows the focused
// document alone); a strip at the top switches between them. The view state is written after.
// `right_inset` keeps the integrated layout's floating buttons clear of the top-right strip.
void draw_workspace_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, bool focus_mode, float right_inset = 0);

}
