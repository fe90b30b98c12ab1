/*
 * Draws the section where other names are attached to story entities, and turns button clicks into
 * actions appended to the caller's list instead of editing the saved memory. Each frame runs from
 * the form, which edits the alias members of the research state, down to one row per saved alias.
 * The two halves meet in that state: a row's correction button loads entity, name and key into the
 * form, which was already drawn, so the form shows them from the next frame. While a key is
 * stored, the form works as a correction.
 */
#include "assistpanels/names_aliases.hpp"

#include "continuity/memory/memory_edits.hpp"
#include "core/text_offsets.hpp"
#include "assistpanels/continuity_facts.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::assistpanels {

namespace {

// False for an empty name and for one of spaces alone. The lambda takes an unsigned char because
// std::isspace is undefined for the negative values that UTF-8 bytes above 0x7F can have as plain
// char.
bool has_text(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), [](unsigned char c) { return !std::isspace(c); });
}

// The result points into the caller's span, so it must not outlive that storage; null means that
// no entity has the id.
const continuity::EntityEntry* find_entity(std::span<const continuity::EntityEntry> entities, std::string_view id)
{
    auto found = std::find_if(entities.begin(), entities.end(), [&](const continuity::EntityEntry& e) { return e.id == id; });
    return found == entities.end() ? nullptr : &*found;
}

void alias_form(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::span<const continuity::EntityEntry> entities,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    // A selected entity that has left the list is replaced by the first one. front() needs a
    // non-empty list, which draw_names_section checks before it calls this.
    if (!find_entity(entities, state.alias_entity_id))
        state.alias_entity_id = entities.front().id;
    bool correcting = state.alias_correction_key.has_value();
    ui::small_body_label(shell, p, "Entity for alias");
    {
        // A correction stays with the entity its key was taken from, so the drop-down is locked
        // until the key is gone.
        ui::EnabledArea area(!correcting);
        auto choices = alias_entity_choices(entities);
        ui::keyed_choice_dropdown(shell, p, { "alias-entity", state.project_id }, state.alias_entity_id, choices, 320, 34, ui::FACE_LABEL);
    }
    ui::small_body_label(shell, p, "Alias name");
    if (ui::single_line_field(shell, "##alias-name", state.alias_name, { ui::FACE_LABEL, 320, 0 })) {
        // The limit counts characters but resize counts bytes, so the character position is turned
        // into a byte offset first: 120 two-byte letters keep 240 bytes.
        auto end = core::advance_chars(state.alias_name, core::ByteOffset { 0 }, ALIAS_NAME_CHARS);
        state.alias_name.resize(static_cast<std::size_t>(end));
    }
    {
        ui::EnabledArea area(has_text(state.alias_name));
        if (small_button(shell, p, correcting ? "Save alias correction" : "Confirm alias").clicked)
            actions.push_back(assist::panel_action::SaveAlias { state.alias_entity_id, state.alias_name, state.alias_correction_key, "confirmed", true });
    }
    if (correcting) {
        ImGui::SameLine();
        if (small_button(shell, p, "Cancel alias correction").clicked) {
            state.alias_correction_key.reset();
            state.alias_name.clear();
        }
    }
    // Looked up again because the drop-down above may have changed the id during this frame.
    if (const continuity::EntityEntry* chosen = find_entity(entities, state.alias_entity_id))
        derived_names_section(shell, p, *chosen, actions);
}

void saved_alias(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::span<const continuity::EntityEntry> entities,
    const continuity::SavedAlias& alias, std::vector<assist::ContinuityPanelAction>& actions)
{
    ImGui::Dummy(ImVec2(0, 8));
    // Every decision other than "confirmed" is labelled as an ignored suggestion.
    std::string_view kind = alias.decision == "confirmed" ? "Confirmed alias" : "Ignored suggested alias";
    panel_label(shell, fmt::format("{} → {} · {}", alias.name, alias.entity_title, kind), ui::FACE_ROW_TEXT,
        p[ui::PaletteRole::Text]);
    std::vector<continuity::EntityEntry> list(entities.begin(), entities.end());
    continuity::SavedEntityState check = continuity::check_saved_entity(alias, list);
    using Kind = continuity::SavedEntityState::Kind;
    if (check.kind == Kind::changed)
        hint_text(shell, p, fmt::format("The entity changed to {}. Review this association before it is used again.", check.title));
    else if (check.kind == Kind::missing)
        hint_text(shell, p, "The entity is no longer available.");
    // A missing entity leaves removal as the row's one button. The closing SameLine sits inside
    // this block so that the removal button then starts its own line.
    if (check.kind != Kind::missing) {
        if (small_button(shell, p, "Confirm association").clicked)
            actions.push_back(assist::panel_action::SaveAlias { alias.entity_id, alias.name, std::nullopt, "confirmed", false });
        ImGui::SameLine();
        if (small_button(shell, p, "Correct alias").clicked) {
            state.alias_entity_id = alias.entity_id;
            state.alias_name = alias.name;
            state.alias_correction_key = alias.key;
        }
        ImGui::SameLine();
    }
    if (small_button(shell, p, "Remove alias decision").clicked)
        actions.push_back(assist::panel_action::RemoveAlias { alias.entity_id, alias.key });
}

}

std::vector<ui::Choice> alias_entity_choices(std::span<const continuity::EntityEntry> entities)
{
    std::vector<ui::Choice> choices;
    choices.reserve(entities.size());
    for (const continuity::EntityEntry& entity : entities)
        choices.push_back({ entity.id, entity.title });
    return choices;
}

void draw_names_section(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& p, std::span<const continuity::EntityEntry> entities,
    std::vector<assist::ContinuityPanelAction>& actions)
{
    if (!state.memory)
        return;
    ImGui::Dummy(ImVec2(0, 4));
    memory_heading(shell, p, "NAMES AND ALIASES");
    // Saved aliases are still listed below when there are no entities, so their decisions can be
    // removed.
    if (entities.empty())
        hint_text(shell, p, "Add character, location or other story cards on a board to give them aliases.");
    else
        alias_form(shell, state, p, entities, actions);
    // The rows draw from a copy: a button may not change the memory, but the list must not move under them.
    std::vector<continuity::SavedAlias> aliases = state.memory->aliases;
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        // The rows repeat the same button labels, so the index keeps their widget ids apart.
        ui::IdScope id_scope(static_cast<int>(i));
        saved_alias(shell, state, p, entities, aliases[i], actions);
    }
}

}
