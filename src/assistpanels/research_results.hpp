#pragma once

// How the research panel shows an answer: its figures, lists and sections, and the lines they are written in.

#include "research/research_index.hpp"
#include "assistpanels/research_widgets.hpp"
#include "research/tool_calls.hpp"
#include "ui/palette.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

inline constexpr std::string_view RANKING_PASSAGES = "Ranking passages by meaning on this device\u2026";
inline constexpr unsigned MEANING_SHOWN_STEP = 10;

// "1 occurrence", and "occurrences" for every other count.
std::string_view occurrence_word(std::uint64_t count);
// How many more passages a press of "Show {} more" adds; 0 when all are shown (no button).
std::size_t show_more_count(std::size_t total, std::size_t shown);
// The alternatives most used first, equal counts in the engine's order.
std::vector<const research::TermComparison*> ordered_alternatives(std::span<const research::TermComparison> alternatives);
// The excerpt's highlight spans (UTF-16 units, any order, possibly overlapping) as ascending byte
// ranges: by start, the longer of equal starts first, a span starting inside the one before skipped.
std::vector<research::ByteRange> context_highlights(std::string_view text, std::span<const research::EntityHighlight> spans);
// The arguments of "Next source excerpts": the last call's arguments with the next batch's start.
nlohmann::json next_batch_arguments(const nlohmann::json& last_arguments, const research::ScopedContextResult& context);
// What "Analysis performed" says a tool did.
std::string_view analysis_sentence(std::string_view tool);
// "{kind}: {label}", or "Unlabelled connection" in place of an empty label.
std::string connection_line(const research::SnapshotRelation& relation);
// "Literal name mention: {title} ({count})", the title of the mentioned card's entity, or the
// label of the card's source when the result holds no such entity.
std::string mention_line(const research::WorldGraphResult& graph, const research::TitleMention& mention);

// The answer's figures, lists and sections; requests go into the context.
void draw_research_results(ui::Shell& shell, const ui::Palette& palette, std::uint64_t sequence, const research::ResearchAnswer& answer,
    ResearchResultsContext& context);

// One exchange: the question, then its answer, the waiting caption or the failure. A word the
// results asked to copy goes to the clipboard and becomes the copy notice.
void draw_research_exchange(ui::Shell& shell, const ui::Palette& palette, const research::ResearchExchange& exchange, ResearchResultsContext& context,
    std::string& copy_notice);

}
