/*
 * Draws the relationships section: pick a source, pick a target, type a label, add the link, then
 * see the links that touch the source. The entries are built from the project on each call, and
 * the pickers, the add button and the list all work from that one vector. Choices and label text
 * live in ToolsPanelState between frames, while clicks only append actions for the caller.
 */
#include "toolpanel/framed_box.hpp"
#include "toolpanel/relationships.hpp"
#include "toolpanel/tool_fields.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <imgui.h>

namespace mirefold::toolpanel {

namespace {

using Role = ui::PaletteRole;


void relationship_row_actions(ui::Shell& shell, const core::Link& link, const RelationshipEntry* other, std::vector<ToolAction>& actions,
    const ui::Palette& p)
{
    // other is null when the far end of the link matches no entry. The row then has nothing to
    // open, but Remove is still drawn so that such a link can be deleted.
    if (other) {
        if (ui::compact_text_button(shell, p, other->label).clicked)
            actions.push_back(other->opens);
    } else {
        ui::small_text_label(shell, p, "Unavailable target");
    }
    ImGui::SameLine();
    if (ui::compact_text_button(shell, p, "Remove").clicked)
        actions.push_back(remove_link_action(link));
}

void relationship_row(ui::Shell& shell, const core::Link& link, const RelationshipEntry* other, std::vector<ToolAction>& actions,
    const ui::Palette& p, float width)
{
    FramedBox box(width, 10, 10, p[Role::Surface], p[Role::Border]);
    if (!link.label.empty())
        wrapped(shell, link.label, ui::FACE_ROW_HEADING, p[Role::Text], box.inner_width());
    relationship_row_actions(shell, link, other, actions, p);
}

void relationship_list(ui::Shell& shell, const core::Project& project, const std::vector<RelationshipEntry>& entries,
    const std::string& source_id, const ui::Palette& p, std::vector<ToolAction>& actions, float width)
{
    auto links = source_links(project, source_id);
    if (links.empty()) {
        ui::small_text_label(shell, p, "No relationships yet.");
        return;
    }
    for (const core::Link* link : links) {
        // Rows can share button texts, such as Remove, so the link's id keeps their ImGui IDs
        // apart.
        ui::IdScope id_scope(link->id.c_str());
        relationship_row(shell, *link, find_entry(entries, other_end(*link, source_id).id), actions, p, width);
    }
}

}

void relationships_section(ui::Shell& shell, float width, ToolsPanelState& state, const core::Project& project, const ui::Palette& p,
    std::vector<ToolAction>& actions)
{
    wrapped(shell, "Link a document, passage, card or board. These relationships are separate from lines drawn on a board.",
        ui::FACE_LABEL, p[Role::Muted], width);
    auto entries = relationship_entries(project);
    ui::small_body_label(shell, p, "Relationship source");
    ui::choice_dropdown(shell, p, "link-source", state.link_source, link_source_choices(entries), width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    // Looked up after the dropdown, so a source picked in this call is used at once. The pointer
    // leads into entries, which must stay unchanged until the section is drawn. Without a source,
    // the target, label and list are left out.
    const RelationshipEntry* source = link_source_entry(state, entries);
    if (!source)
        return;
    if (ui::compact_text_button(shell, p, "Go to source \u2192").clicked)
        actions.push_back(source->opens);
    ui::small_body_label(shell, p, "Relationship target");
    ui::choice_dropdown(shell, p, "link-target", state.link_target, link_target_choices(entries, source->id), width, DROPDOWN_HEIGHT, ui::FACE_LABEL);
    ui::small_body_label(shell, p, "Relationship label");
    text_field(shell, "##link-label", state.link_label, width);
    {
        // The inner block limits the enabled state to the add button; the list below keeps its own
        // buttons usable when no valid target is chosen.
        ui::EnabledArea enabled(can_add_relationship(state, entries));
        if (ui::colored_text_button(shell, p, "Add relationship", BUTTON_HEIGHT).clicked)
            add_relationship(state, entries, actions);
    }
    gap(6);
    relationship_list(shell, project, entries, source->id, p, actions, width);
}

}
