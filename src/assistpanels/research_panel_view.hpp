#pragma once

// The research panel as drawn in one frame: the question form, the status lines and the exchanges.

#include "assist/meaning_search.hpp"
#include "research/research_index.hpp"
#include "assistpanels/research_widgets.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

inline constexpr std::string_view OPENING_MEMORY = "Opening this project\u2019s saved assistant memory\u2026";

// The worker's problem as the panel shows it, with the "Meaning search stopped: " it may already
// begin with said once.
std::string meaning_stopped_line(std::string_view message);

// One frame of the research panel: meaning replies taken in, then the question form, the status
// lines and the exchanges, newest first. Gives back what the results asked for, in order; a
// request for the next source excerpts is asked at once.
std::vector<ResearchResultAction> draw_research_panel(ui::Shell& shell, const ui::Palette& palette, research::ResearchPanelState& panel,
    const research::ResearchIndexKey& current_key, bool read_only, const SavedSources* saved_sources, assist::MeaningSearchHandle* meaning,
    ui::FrameInput* input);

}
