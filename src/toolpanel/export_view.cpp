/*
 * Draws the manuscript export part of the Tools panel in one immediate-mode pass from top to
 * bottom. Dropdowns and the checkbox write the user's choices straight into ToolsPanelState, while
 * buttons only append a ToolAction to the caller's list, which leaves previewing and exporting to
 * whoever handles that list. The preview box shows whatever `state.export_preview` holds. The
 * state and the store's change count together decide whether that preview is marked stale and
 * whether the save and print buttons can be used.
 */
#include "toolpanel/export_tools.hpp"
#include "toolpanel/framed_box.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;


const std::vector<ui::Choice>& order_choices()
{
    static const std::vector<ui::Choice> choices { { "manual", "Canonical manuscript order" }, { "display", "Current binder display order" } };
    return choices;
}

const std::vector<ui::Choice>& format_choices()
{
    // Built on the first call and then kept, so the list mirrors export_formats() as it stood at
    // that moment, in the same order.
    static const std::vector<ui::Choice> choices = [] {
        std::vector<ui::Choice> list;
        for (const ExportFormat& format : export_formats())
            list.push_back({ std::string(format.key), std::string(format.choice_label) });
        return list;
    }();
    return choices;
}

const std::vector<ui::Choice>& preset_choices()
{
    static const std::vector<ui::Choice> choices { { "a4", "A4" }, { "letter", "Letter" } };
    return choices;
}

void export_order_section(ui::Shell& shell, float width, const ExportPreview& preview, const ui::Palette& p, bool current)
{
    // The surrounding box has a margin of 10 on each side, which takes 20 of the 22; a width of
    // 300 wraps the text at 278.
    float inner = width - 22;
    wrapped(shell, export_summary_line(preview), ui::FACE_ROW_HEADING, p[Role::Text], inner);
    for (const std::string& line : export_order_lines(preview))
        wrapped(shell, line, ui::FACE_LABEL, p[Role::Text], inner);
    // A stale preview is not hidden: its order stays listed and the warning follows it.
    if (!current)
        wrapped(shell, STALE_PREVIEW_WARNING, ui::FACE_LABEL, p[Role::Danger], inner);
}

void export_options(ui::Shell& shell, float width, ToolsPanelState& state, const core::Project& project, const ui::Palette& p)
{
    // These choices depend on the project, so they are rebuilt on each draw instead of being kept
    // in a static like the lists above.
    auto scopes = export_scope_choices(project);
    ui::small_body_label(shell, p, "Export scope");
    ui::choice_dropdown(shell, p, "export-scope", state.export_scope, scopes, width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    ui::small_body_label(shell, p, "Export order");
    // The dropdown works on string keys but the state keeps a bool, so the key is derived before
    // the call and turned back only when a choice was made. With use_binder_order true it starts
    // at "display"; picking "manual" sets the bool to false.
    std::string order = state.use_binder_order ? "display" : "manual";
    if (ui::choice_dropdown(shell, p, "export-order", order, order_choices(), width, DROPDOWN_HEIGHT, ui::FACE_LABEL))
        state.use_binder_order = order == "display";
    ui::small_body_label(shell, p, "Export format");
    ui::choice_dropdown(shell, p, "export-format", state.export_format, format_choices(), width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
}

}

void draw_export_block(ui::Shell& shell, float width, ToolsPanelState& state, const store::LibraryStore& store, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    const core::Project& project = *store.project;
    ui::thin_separator(shell, p);
    ui::serif_text_label(shell, p, "Manuscript exports", 17);
    wrapped(shell,
        "Readable drafts contain manuscript documents only. Images and board attachments are not embedded or fetched; safe web links "
        "remain external references.",
        ui::FACE_LABEL, p[Role::Muted], width);
    // Has to come before export_options, whose dropdowns read the scope and format from the same
    // state.
    settle_export_options(state, project);
    export_options(shell, width, state, project, p);
    if (ui::colored_text_button(shell, p, "Preview export order", BUTTON_HEIGHT).clicked)
        actions.push_back(tool_action::RefreshExportPreview {});
    ImGui::Checkbox("Use editor page boundaries for HTML / PDF (approximate)", &state.use_page_boundaries);
    if (state.use_page_boundaries) {
        ui::small_body_label(shell, p, "Publication page size");
        ui::choice_dropdown(shell, p, "export-preset", state.page_preset, preset_choices(), width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    }
    wrapped(shell,
        "Page view estimates text widths. Large tables and font substitutions can overflow; inspect print preview before publishing. "
        "PDF uses your browser\u2019s print dialog. DOCX is repaginated by Word.",
        ui::FACE_LABEL, p[Role::Muted], width);
    // Worked out after the dropdowns and the checkbox, so a choice changed in this very frame
    // already counts.
    bool current = preview_is_current(state, store.change_count);
    if (state.export_preview) {
        FramedBox box(width, 10, 10, p[Role::Surface], p[Role::Border]);
        export_order_section(shell, width, *state.export_preview, p, current);
    }
    {
        // Covers both buttons below and ends with this block, so the status message is drawn
        // outside it.
        ui::EnabledArea enabled(can_export_preview(state, store.change_count));
        if (ui::secondary_icon_button(shell, p, "export", "Save previewed manuscript").clicked)
            actions.push_back(tool_action::ExportManuscript {});
        if (ui::colored_text_button(shell, p, "Open print preview in browser", BUTTON_HEIGHT).clicked)
            actions.push_back(tool_action::OpenPrintPreview {});
    }
    if (!state.status_message.empty())
        wrapped(shell, state.status_message, ui::FACE_ROW_TEXT, p[Role::Text], width);
}

}
