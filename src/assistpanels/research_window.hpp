#pragma once

// The continuity research window's column: the quiet checks card, the research panel and the project memory
// card.

#include "continuity/entities/entity_registry.hpp"
#include "assist/continuity_actions.hpp"
#include "assist/continuity_schedule.hpp"
#include "assistpanels/research_widgets.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

inline constexpr std::string_view RESEARCH_HELPER_OFF = "Turn on the Research helper in Settings to use continuity research.";
inline constexpr std::string_view MEMORY_UNAVAILABLE = "Saved names are unavailable until the saved settings can be read.";

// A card of the column: a 42-point header that flips the open flag when clicked, and the body under
// it while open. ID names the card for the GUI library: the title may change while it is pressed
// (a status in it), and a click must still reach the card it began on.
void draw_collapsible_card(ui::Shell& shell, bool& open, const ui::Palette& palette, std::string_view id, std::string_view title,
    const std::function<void()>& body);

// The body of the "Project memory" card: names and aliases, source reviews, the error line and the
// index rebuild.
void draw_names_and_aliases(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& palette,
    std::span<const continuity::EntityEntry> entities, bool index_current, std::vector<assist::ContinuityPanelAction>& actions);

// What the column needs besides the research state.
struct ProjectMemoryInputs {
    std::uint64_t change_count = 0;
    std::span<const continuity::EntityEntry> entities;
    bool index_current = false;
    // Draws the research panel between the two cards; none leaves the scope empty.
    std::function<void()> research_panel;
};

// The research window's column: the quiet checks card, the research panel and the memory card.
void draw_project_memory(ui::Shell& shell, assist::ResearchState& state, const ui::Palette& palette, std::vector<assist::ContinuityPanelAction>& actions,
    const ProjectMemoryInputs& inputs);

// The height of the window's scroll area for an application window this high: 88 % less 140,
// kept to 200 … 760.
float research_scroll_height(float window_height);

// The set with the ref of every saved source review added, each once.
void extend_string_set(SavedSources& set, const std::vector<continuity::Review>& reviews);

// What the research results ask becomes a request of the column: a review saved as "pending" with
// an empty note, or a source to open.
assist::ContinuityPanelAction research_panel_action(ResearchResultAction action);

// The research window: the helper's sentence without a research state or store; else the index
// kept current for the open project, the column in its scroll area with the research panel between
// the two cards, and the frame's actions applied in order at once (before the frame's poll),
// handing back the last source asked to be opened. `input` carries the frame's key presses for the
// question field's Enter.
std::optional<assist::panel_action::OpenSource> draw_research_window(ui::Shell& shell, const ui::Palette& palette,
    std::optional<assist::ResearchState>& research, const store::LibraryStore* store, const assist::ActionTime& time, bool letter = false,
    ui::FrameInput* input = nullptr);

}
