#include "workspace/workspace_view.hpp"

#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"
#include "workspace/outline.hpp"
#include "workspace/pane_frame.hpp"

#include <imgui.h>

namespace mirefold::workspace {

namespace {

// The strip at the top of the central area: the switch between the writing pane and the outline
// (the classical layout's command bar has its own), and the page jump in page view.
void pane_strip(Workspace& workspace, ui::Shell& shell, const ui::Palette& palette, const editor::EditorOptions& options)
{
    bool jump = options.page_view && workspace.editor && !workspace.outline_mode;
    if (!options.full_page_layout && !jump)
        return;
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(pos.x + 16, pos.y + 6));
    if (options.full_page_layout && ui::compact_text_button(shell, palette, workspace.outline_mode ? "Writing" : "Outliner").clicked) {
        workspace.outline_mode = !workspace.outline_mode;
        workspace.view_changed = true;
    }
    if (jump) {
        if (options.full_page_layout)
            ImGui::SameLine();
        page_jump(shell, *workspace.editor, palette, options, options.full_page_layout ? 0 : 8);
    }
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y + 40));
}

}

void draw_workspace_view(Workspace& workspace, store::LibraryStore& store, ui::Shell& shell, ui::FrameInput& input, editor::EditorView& view,
    const ui::Palette& palette, const editor::EditorOptions& options, bool focus_mode)
{
    if (!focus_mode)
        pane_strip(workspace, shell, palette, options);
    if (focus_mode || !workspace.outline_mode)
        draw_pane_document(workspace, store, shell, input, view, palette, options);
    else
        draw_outline_view(workspace, store, shell, palette);
}

}
