#pragma once

// The spelling underlines and the open spelling menu of one unit widget.

#include "document/document.hpp"
#include "editor/spell_checker.hpp"
#include "editor/spell_menu.hpp"
#include "editor/structure.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/text_layout.hpp"
#include "ui/widgets.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::editor {

// The spelling menu open on a word of one unit widget, kept by the window between frames.
struct OpenSpellingMenu {
    ui::WidgetId widget = 0;
    SpellingTarget target;
};

// The misspelt words of `text` as check_spelling_words finds them. When the state still holds the
// words of `previous` (the same unit's text before an edit), only the white-space separated
// tokens the edit touched are checked again: a key in a long paragraph then costs the words
// around it rather than the whole paragraph. The state keeps the new text's words in place of
// the previous text's, so that typing does not fill it with a copy of the paragraph per key.
SpanList respell_edited_text(SpellingState& state, std::string_view text, std::string_view previous);

// The misspelt words of a unit to underline this frame, checked under the state's lock: without
// the word that ends at `caret` (given while the unit has the focus and nothing is selected) and
// without words that touch inline code. `previous` is the unit's text when it was last spelled.
std::vector<WordSpan> unit_spans_to_mark(SharedSpellingState& spelling, const document::TextUnit& unit, std::optional<std::size_t> caret,
    std::string_view previous = {});

// The text the focused unit widget was last spelled with, kept by the window between frames.
struct SpelledText {
    ui::WidgetId widget = 0;
    std::string text;
};

// The zigzags under the spans, in galley coordinates: one polyline per row a word covers.
std::vector<std::vector<ui::Point>> underline_polylines(const ui::Galley& galley, std::span<const WordSpan> spans);

// Whether the target's characters in the document still hold its word: typing goes on while the
// menu is open, and a suggestion must not replace characters that are no longer the word.
bool spelling_target_fits(const document::EditorDocument& document, const SpellingTarget& target);

// What the spelling step of one unit widget reads this frame.
struct UnitSpellingInput {
    document::UnitRef unit;
    ui::WidgetId widget = 0;
    const ui::Galley& galley;
    // Where the galley was drawn, in screen points.
    ui::Point origin;
    // The caret while the unit holds the focus with nothing selected.
    std::optional<std::size_t> caret;
    // The unit received a secondary click this frame.
    bool secondary_click = false;
    // Given while the unit holds the focus: what it was last spelled with, updated here.
    SpelledText* spelled = nullptr;
};

// The last step of a unit widget's frame: underlines its misspelt words in the palette's danger
// colour and runs the spelling menu of a secondary-clicked word. A chosen suggestion comes back as
// the edit that replaces the word. Nothing happens without a spelling handle or in code blocks.
std::optional<StructureEdit> draw_unit_spelling(ui::Shell& shell, std::optional<OpenSpellingMenu>& menu, const document::EditorDocument& document,
    const UnitSpellingInput& in, const SpellingHandle& spelling, const ui::Palette& palette);

}
