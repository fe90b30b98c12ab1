#pragma once

// The names and aliases section, where the writer saves or ignores another name for an entity.

#include "continuity/entities/entity_registry.hpp"
#include "assist/continuity_actions.hpp"
#include "assist/continuity_schedule.hpp"
#include "ui/controls.hpp"
#include "ui/palette.hpp"

#include <span>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

inline constexpr std::size_t ALIAS_NAME_CHARS = 120;

// One drop-down choice per memory entity, in list order: its id and its title.
std::vector<ui::Choice> alias_entity_choices(std::span<const continuity::EntityEntry> entities);

// "NAMES AND ALIASES": the alias form, the chosen entity's suggested names and every saved alias
// with its check against the current entities. Only the alias form's members change.
void draw_names_section(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& palette,
    std::span<const continuity::EntityEntry> entities, std::vector<assist::ContinuityPanelAction>& actions);

}
