#pragma once

// The typography choosers of the format popover and the values they offer.

#include "core/model.hpp"
#include "document/document.hpp"
#include "editor/session.hpp"
#include "ui/controls.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

enum class TypographyField : std::uint8_t { Align, Line, Before, After, Indent };

// One choice the writer picked in a typography chooser: the field it sets and the choice's value
// text, as the chooser holds it.
struct TypographyPick {
    TypographyField field = TypographyField::Align;
    std::string value;

    bool operator==(const TypographyPick&) const = default;
};

// One chooser of the format popover: its label, widget id, field and choices.
struct TypographyControl {
    std::string_view label;
    std::string_view id;
    TypographyField field;
    std::vector<ui::Choice> choices;
};

// The five choosers in the popover's order: alignment, line spacing, space before, space after,
// first-line indent.
std::span<const TypographyControl> typography_controls();

// What a numeric field falls back to when its text does not read as a number.
double typography_field_default(TypographyField field);

// The field's value written as its choices write theirs: the alignment as it is, a number as the
// shortest decimal that reads back the same.
std::string typography_value_text(const core::Typography& typography, TypographyField field);

// Sets the picked field. Alignment takes the text unchanged; a numeric field reads it as a whole
// decimal number, and a text that is not one (empty, trailing characters, infinite or not a number,
// which no project file can hold) gives the field's default.
void apply_typography_pick(core::Typography& typography, const TypographyPick& pick);

// The pick over every paragraph and heading of the selection, or over the caret block.
void apply_typography_to_selection(document::EditorDocument& document, Session& session, const TypographyPick& pick);

// A popup that held the keyboard gives it back: at the caret with its selection, or with no caret
// at the start of the document.
void return_focus_to_document(document::EditorDocument& document, Session& session);

}
