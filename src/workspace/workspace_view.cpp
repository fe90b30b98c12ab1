#include "workspace/workspace_view.hpp"

#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"
#include "workspace/outline.hpp"
#include "workspace/pane_frame.hpp"

#include <imgui.h>

namespace mirefold::workspace {

namespace {

// The switch between the writing pane and the outline, at the top of the central area.
void view_switch(Workspace& workspace, ui::Shell& shell, const ui::Palette& palette)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(pos.x + 16, pos.y + 6));
    if (ui::compact_text_button(shell, palette, workspace.outline_mode ? "Writing" : "Outliner").clicked) {
        workspace.outline_mode = !workspace.outline_mode;
        workspace.view_changed = true;
    }
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + 40));
}

}

void draw_workspace_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, bool focus_mode)
{
    // The classical layout's command bar carries this switch itself.
    if (!focus_mode && options.full_page_layout)
        view_switch(workspace, shell, palette);
    if (focus_mode || !workspace.outline_mode)
        draw_pane_document(workspace, store, shell, input, view, palette, options);
    else
        draw_outline_view(workspace, store, shell, palette);
}

}
