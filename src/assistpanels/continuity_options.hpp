#pragma once

// The continuity panel's menus: the switch and check types of the quiet checks, the decisions on a finding
// and the finding filter.

#include "continuity/findings/findings.hpp"
#include "continuity/memory/memory_records.hpp"
#include "assist/continuity_actions.hpp"
#include "ui/controls.hpp"
#include "ui/palette.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// The finding groups the filter offers, "all" first, with their labels.
std::span<const ui::Choice> continuity_filter_choices();

// The switch for the project's quiet checks, the pause button and the check types; edits the copy
// only, and nothing while no memory is loaded.
void continuity_options_menu(ui::Shell& shell, const ui::Palette& palette, bool memory_loaded, continuity::Preferences& preferences,
    std::string_view project_id);

// The three decision buttons under a finding; a click appends SaveDecision with the note as typed.
void continuity_item_menu(ui::Shell& shell, const ui::Palette& palette, bool memory_loaded, std::vector<assist::ContinuityPanelAction>& actions,
    const continuity::Finding& finding, const std::string& note);

// The "Filter continuity items" drop-down over the chosen group.
void filter_continuity_items(ui::Shell& shell, const ui::Palette& palette, std::string_view project_id, std::string& item_filter);

}
