#pragma once

// The continuity panel's list of saved decisions on findings no longer shown as cards.

#include "assist/continuity_actions.hpp"
#include "assist/continuity_schedule.hpp"
#include "ui/palette.hpp"

#include <span>
#include <string>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// The saved decisions whose fingerprint is not among those shown as cards, in stored order.
std::vector<const continuity::Decision*> collect_decision_rows(const continuity::AssistantMemory& memory,
    std::span<const std::string> shown_fingerprints);

// The caption of the list's button: "Show" or "Hide", and the number of all saved decisions.
std::string decisions_caption(bool open, std::size_t count);

// The last block of the continuity panel: the saved decisions of findings not shown above, each
// with its evidence and a remove button. Nothing without a loaded memory.
void draw_continuity_decisions(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& palette,
    std::span<const std::string> shown_fingerprints, std::vector<assist::ContinuityPanelAction>& actions);

}
