/*
 * Draws the recovery copies block: heading, hint, the button that keeps a new copy, then one
 * framed card per copy. draw_recovery_block takes its rows from recovery_rows, and each card draws
 * its name, its detail line and its buttons in turn. A click does no work here; it appends an
 * action to the caller's list.
 */
#include "toolpanel/framed_box.hpp"
#include "toolpanel/recovery_copies.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/widgets.hpp"

#include "ui/label.hpp"

#include <algorithm>
#include <imgui.h>
#include <iterator>
#include <string_view>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;

// The three buttons keep the compact size; the room between them gives way first, down to none,
// so that at the panel's width they stay inside the card. A button that still has no room starts
// the next row.
void recovery_copy_actions(ui::Shell& shell, const ui::Palette& p, std::vector<ToolAction>& actions, const store::RecoveryCopy& copy, float inner)
{
    struct Button {
        std::string_view text;
        ToolAction (*action)(const store::RecoveryCopy&);
    };
    const Button buttons[] = { { "Save copy", save_copy_action }, { "Restore as new project", restore_copy_action },
        { "Review deletion", review_deletion_action } };
    float widths[std::size(buttons)];
    float total = 0;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        // Text width plus the frame padding on both sides. The wrapping below is right only while
        // this matches the width the button is drawn with.
        widths[i] = ui::label_galley(shell, buttons[i].text, ui::FACE_SMALL, 0).width + 2 * ImGui::GetStyle().FramePadding.x;
        total += widths[i];
    }
    // The spare width is shared by the two gaps and capped at the normal item spacing. With inner
    // 310 and buttons totalling 300 each gap is at most 5; a total above 310 gives a negative
    // share, which becomes 0.
    float gap = std::clamp((inner - total) / static_cast<float>(std::size(buttons) - 1), 0.0f, ImGui::GetStyle().ItemSpacing.x);
    float x = 0;
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        // x is where the current row ends so far. With inner 300, no gap and widths 80, 150 and
        // 100, the second button ends at 230 and stays, while the third would end at 330 and
        // starts a new row.
        if (i > 0 && x + gap + widths[i] <= inner) {
            ImGui::SameLine(0, gap);
            x += gap;
        } else if (i > 0) {
            x = 0;
        }
        if (ui::compact_text_button(shell, p, buttons[i].text).clicked)
            actions.push_back(buttons[i].action(copy));
        x += widths[i];
    }
}

void recovery_copy_row(ui::Shell& shell, float width, const store::RecoveryCopy& copy, const ui::Palette& p, std::vector<ToolAction>& actions)
{
    float inner = width - 22;
    wrapped(shell, copy.name, ui::FACE_ROW_HEADING, p[Role::Text], inner);
    wrapped(shell, recovery_copy_detail_line(copy), { ui::FAMILY_PROPORTIONAL, 11.5f }, p[Role::Muted], inner);
    recovery_copy_actions(shell, p, actions, copy, inner);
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
        // The cards repeat the same button texts, so the copy's id keeps their ImGui IDs apart.
        ui::IdScope id_scope(copy->id.c_str());
        {
            FramedBox box(width, 10, 10, p[Role::Surface], p[Role::Border]);
            recovery_copy_row(shell, width, *copy, p, actions);
        }
    }
}

}
