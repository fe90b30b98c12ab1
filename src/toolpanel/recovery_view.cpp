#include "toolpanel/framed_box.hpp"
#include "toolpanel/recovery_copies.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;

void recovery_copy_actions(ui::Shell& shell, const ui::Palette& p, std::vector<ToolAction>& actions, const store::RecoveryCopy& copy)
{
    if (ui::compact_text_button(shell, p, "Save copy").clicked)
        actions.push_back(save_copy_action(copy));
    ImGui::SameLine();
    if (ui::compact_text_button(shell, p, "Restore as new project").clicked)
        actions.push_back(restore_copy_action(copy));
    ImGui::SameLine();
    if (ui::compact_text_button(shell, p, "Review deletion").clicked)
        actions.push_back(review_deletion_action(copy));
}

void recovery_copy_row(ui::Shell& shell, float width, const store::RecoveryCopy& copy, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    float inner = width - 22;
    wrapped(shell, copy.name, ui::FACE_ROW_HEADING, p[Role::Text], inner);
    wrapped(shell, recovery_copy_detail_line(copy), { ui::FAMILY_PROPORTIONAL, 11.5f }, p[Role::Muted], inner);
    recovery_copy_actions(shell, p, actions, copy);
}

}

void draw_recovery_block(ui::Shell& shell, float width, const std::vector<store::RecoveryCopy>& copies, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    ui::thin_separator(shell, p);
    ui::serif_text_label(shell, p, "Recovery copies", 17);
    wrapped(shell, RECOVERY_COPIES_HINT, ui::FACE_LABEL, p[Role::Muted], width);
    if (ui::colored_text_button(shell, p, "Keep recovery copy", BUTTON_HEIGHT).clicked)
        actions.push_back(tool_action::KeepRecoveryCopy {});
    auto rows = recovery_rows(copies);
    if (rows.empty()) {
        ui::small_text_label(shell, p, "No recovery copies yet.");
        return;
    }
    for (const store::RecoveryCopy* copy : rows) {
        ui::IdScope id_scope(copy->id.c_str());
        {
            FramedBox box(width, 10, 10, p[Role::Surface], p[Role::Border]);
            recovery_copy_row(shell, width, *copy, p, actions);
        }
    }
}

}
