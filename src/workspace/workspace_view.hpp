#pragma once

#include "editor/document_column.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/workspace.hpp"

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// The central area of the writing space: the focused pane's document, or the outline while
// outline mode is on (never in focus mode); a strip at the top switches between them.
void draw_workspace_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, bool focus_mode);

}
