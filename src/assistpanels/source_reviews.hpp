#pragma once

// The project memory card's list of sources the writer saved for review, each with its note and decision.

#include "assist/continuity_actions.hpp"
#include "assist/continuity_schedule.hpp"
#include "ui/palette.hpp"

#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// The decision a saved review shows: "Confirmed by you", "Intentional", "Dismissed" or "To review".
std::string_view review_decision_label(std::string_view decision);

// "SOURCE REVIEWS": the rows the research window prepared, each with its note and decisions.
// Returns false when the rows are not ready, which ends the memory card there.
bool draw_source_reviews(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& palette, bool index_current,
    std::vector<assist::ContinuityPanelAction>& actions);

}
