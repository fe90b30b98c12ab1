#pragma once

// The research panel's question form: the question box and the scope and analysis fields shown for the chosen
// analysis.

#include "research/research_index.hpp"
#include "research/research_scope.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assist {
class MeaningSearchHandle;
}

namespace mirefold::assistpanels {

inline constexpr std::string_view QUESTION_FIELD_ID = "research-question";
inline constexpr std::string_view QUESTION_HINT = "Explore your project";
inline constexpr std::string_view SCOPE_AND_ANALYSIS = "Scope and analysis";
inline constexpr std::size_t TERM_CHAR_LIMIT = 200;
inline constexpr std::size_t PASSAGE_DIGIT_LIMIT = 9;
inline constexpr std::size_t ECHO_DIGIT_LIMIT = 3;

// The fields of the scope section, in layout order.
enum class ScopeField : std::uint8_t {
    Scope = 0,
    Analysis = 1,
    SearchIn = 2,
    WordOrPhrase = 3,
    ScopePage = 4,
    FirstPassage = 5,
    LastPassage = 6,
    EchoWindow = 7,
    MatchCase = 8,
    StartingEntity = 9,
    RelationshipDepth = 10,
    IncludeSharedTags = 11,
};

// The fields shown for the analysis and the chosen scope: "Search in" only for "search", the
// passage range only for a file scope.
std::vector<ScopeField> shown_scope_fields(std::string_view mode, bool file_scope);
// Whether a row of these fields lowers its checkboxes to the controls under the captions.
bool row_has_caption(std::span<const ScopeField> row);

// The question as the field may hold it: at most 2,000 UTF-16 units, cut at a character boundary,
// since the engine counts its limit in those units.
std::string limit_question(std::string_view text);
// An edit that would pass the question's limit keeps what the writer had and as much of the new
// text as fits, the rest of a long paste being dropped; the caret follows the inserted text.
struct QuestionEdit {
    std::string text;
    std::size_t caret = 0;
    friend bool operator==(const QuestionEdit&, const QuestionEdit&) = default;
};
QuestionEdit fit_question_edit(std::string_view before, std::string_view after);
// What a field takes: any character, or the digits 0 to 9 only.
enum class FieldChars : bool { Any, Digits };

// What a field keeps of an edit: only the characters it takes, at most `max_chars` of them.
std::string limit_field_text(std::string_view text, std::size_t max_chars, FieldChars chars);

// The Ask button's fill: the accent, mixed 92 % toward white while hovered, half transparent
// while disabled.
ui::Color32 ask_button_fill(const ui::Palette& palette, bool hovered, bool enabled);
// The button's size: the width of "Ask" in bold 13 points plus 49, by 34.
ui::Rect ask_button_size(ui::Shell& shell);
ui::Response ask_research_button(ui::Shell& shell, const ui::Palette& palette);

// The question field with the Ask button, and under them, once the index exists, the "Scope and
// analysis" section. Enter in the focused question field (Shift and Alt allowed, Ctrl not) or the
// button asks once with the scope's arguments; without an index nothing is asked. `input` carries
// the frame's key presses; without it only the button asks.
void research_question_form(ui::Shell& shell, const ui::Palette& palette, research::ResearchPanelState& panel, assist::MeaningSearchHandle* meaning,
    ui::FrameInput* input);

}
