#pragma once

// The "Quiet continuity checks" card and the texts it shows of the checks' status and of each finding.

#include "continuity/findings/findings.hpp"
#include "assist/continuity_actions.hpp"
#include "assist/continuity_schedule.hpp"
#include "ui/palette.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// The preferences shown while no memory could be read.
continuity::Preferences default_preferences();

// The status line: the status label, its failure text and the dropped-records sentence, with every
// two spaces that meet made one.
std::string continuity_status_line(const assist::ResearchState& state);

// "The continuity pack read both passages and judged them to disagree (88% sure)." for 0.875.
std::string conflict_sentence(double probability);

// The words of the decision saved for a finding: "To review · …", "Marked intentional by you" or
// "Dismissed by you".
std::string_view decision_label(std::string_view decision, std::string_view group);

// Whether the kept result belongs to this change count and generation and the checks are showing it.
bool continuity_result_current(const assist::ResearchState& state, std::uint64_t change_count);

// The body of the "Quiet continuity checks" card; changes only the panel's view members and
// appends the writer's requests.
void draw_continuity_panel(ui::Shell& shell, assist::ResearchState& state, std::uint64_t change_count, const ui::Palette& palette,
    std::vector<assist::ContinuityPanelAction>& actions);

}
