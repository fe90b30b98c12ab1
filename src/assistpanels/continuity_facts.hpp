#pragma once

// The continuity column's sections of the story facts the checks read, with their evidence, and of the names
// suggested for an entity.

#include "continuity/entities/entity_registry.hpp"
#include "continuity/facts/facts.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "continuity/facts/story_facts.hpp"
#include "assist/continuity_actions.hpp"
#include "ui/palette.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// Where an evidence item was read, as its location button names it: the passage's path in the
// scan, or its ref when the passage is not among the scan's.
std::string evidence_location_label(const continuity::PassageSet* passages, const continuity::Evidence& evidence);

// The facts whose subject, kind, value and story marker hold every word of the query, in any case
// and order; all of them for an empty query.
std::vector<const continuity::StoryFact*> filter_readings(std::span<const continuity::StoryFact> facts, std::string_view query);

// What the facts section works over: the scan's facts, whether the list was cut, and where they
// were read.
struct ReadingsInput {
    std::span<const continuity::StoryFact> facts;
    bool cut = false;
    const continuity::PassageSet* passages = nullptr;
};

// "Facts read by these checks": the story facts with a word filter, their evidence and its
// location buttons. Only the query and the shown count change.
void research_readings_section(ui::Shell& shell, const ui::Palette& palette, std::string_view project_id, std::string& query,
    std::size_t& shown, const ReadingsInput& input, std::vector<assist::ContinuityPanelAction>& actions);

// "Suggested names for {title}": the entity's names derived from its card title, each to confirm
// or ignore.
void derived_names_section(ui::Shell& shell, const ui::Palette& palette, const continuity::EntityEntry& entity,
    std::vector<assist::ContinuityPanelAction>& actions);

}
