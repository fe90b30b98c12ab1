#pragma once

// The labels, result cards and source chips the research panel draws its answers with, and what their buttons
// ask of the panel.

#include "research/snapshot.hpp"
#include "research/tool_calls.hpp"
#include "ui/formats.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// What the research results ask of the panel: open a source, or save one for review under its
// index key ("block:…" or "card:…").
namespace result_action {
struct OpenSource {
    research::ResearchSourceRef source;
};
struct SaveSourceForReview {
    std::string source_key;
};
}
using ResearchResultAction = std::variant<result_action::OpenSource, result_action::SaveSourceForReview>;

using SavedSources = std::unordered_set<std::string>;

// What the results view reports for the exchanges of one frame; the panel acts on it afterwards.
struct ResearchResultsContext {
    std::optional<std::string> copy_text;
    std::vector<ResearchResultAction> actions;
    std::optional<nlohmann::json> next_batch;
    // Absent while the memory is not loaded: no review button is drawn then.
    const SavedSources* saved_reviews = nullptr;
    bool enabled = true;
};

inline constexpr std::string_view MANUSCRIPT_PASSAGE = "MANUSCRIPT PASSAGE";
inline constexpr std::string_view CARD_HEADER = "CARD";
inline constexpr std::string_view SAVE_SOURCE = "Save source for review";
inline constexpr std::string_view SOURCE_SAVED = "Source saved for review";
inline constexpr std::size_t CARD_TEXT_UNITS = 2'000;

using ui::format_thousands;

// The card text of an entity: cut to 2,000 UTF-16 units at a character boundary, with "…" after
// it when the text was longer.
std::string card_text_excerpt(std::string_view text);

ui::Response small_label(ui::Shell& shell, const ui::Palette& palette, std::string_view text);
ui::Response status_label(ui::Shell& shell, ui::Color32 color, std::string_view text);
ui::Response caption_label(ui::Shell& shell, const ui::Palette& palette, std::string_view text);
ui::Response small_hint_label(ui::Shell& shell, const ui::Palette& palette, std::string_view text);

// The layout of a result card's text: plain pieces in the text colour, highlighted ones in the
// highlight text colour on the accent, every piece with a line height of 1.5 x the size.
ui::LayoutJob result_card_job(const ui::Palette& palette, std::string_view text, std::span<const research::ByteRange> highlights,
    float size, float wrap_width);
// The card fill with the accent bar along its left edge; its text wraps in the card.
ui::Response draw_result_card(ui::Shell& shell, const ui::Palette& palette, std::string_view text,
    std::span<const research::ByteRange> highlights, float size);

ui::Response small_pill_button(ui::Shell& shell, const ui::Palette& palette, std::string_view text, bool enabled);
// The source's label as a chip; a click appends OpenSource with a copy of the source.
ui::Response chip_button(ui::Shell& shell, const ui::Palette& palette, const research::ResearchSourceRef& source,
    ResearchResultsContext& context);

// Items side by side with the given gaps, starting a new line when the next one would pass the
// region's right edge. Call `next(width)` before drawing each item of that width.
class [[nodiscard]] FlowRow {
public:
    FlowRow(float gap_x, float gap_y);
    ~FlowRow();
    FlowRow(const FlowRow&) = delete;
    FlowRow& operator=(const FlowRow&) = delete;

    void next(float width);
    // What is left of the current line.
    float remaining() const;

private:
    float m_left;
    float m_right;
    float m_x;
    float m_top;
    float m_bottom;
    float m_gap_x;
    float m_gap_y;
    bool m_first = true;
};

// Widths of the chip and the pill as they will be drawn, for placing them in a FlowRow.
float chip_width(ui::Shell& shell, std::string_view label);
float pill_width(ui::Shell& shell, std::string_view text);

// A row with a bullet at the left and the content in a column beside it, aligned at the top.
void bullet_row(ui::Shell& shell, const ui::Palette& palette, const std::function<void()>& content);

// The chip, and the review button only when the context carries the saved reviews.
void draw_source_actions_row(ui::Shell& shell, const ui::Palette& palette, const research::ResearchSourceRef& source,
    std::string_view source_key, ResearchResultsContext& context);
void draw_passage_row(ui::Shell& shell, const ui::Palette& palette, const research::MeaningHit& passage,
    ResearchResultsContext& context);
void draw_search_hit_row(ui::Shell& shell, const ui::Palette& palette, const research::PassageHit& hit,
    ResearchResultsContext& context);

// "Meaning search is reading this project on this device: {} of {} passages. …" above a bar filled
// to done / total, at most full.
void draw_meaning_progress(ui::Shell& shell, const ui::Palette& palette, std::uint64_t done, std::uint64_t total);
std::string meaning_progress_text(std::uint64_t done, std::uint64_t total);
float meaning_progress_fraction(std::uint64_t done, std::uint64_t total);

// Draws the content inside a frame of this fill, border and rounding with these inner margins, the
// content taking the full width inside them. Returns the frame's rectangle.
struct BoxStyle {
    ui::Color32 fill = 0;
    std::optional<ui::Color32> border;
    float rounding = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
};
ui::Rect framed_box(const BoxStyle& style, const std::function<void()>& content);

}
