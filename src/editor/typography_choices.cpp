/*
 * Supplies the fixed choices of the typography choosers and turns a picked value text into a
 * typography setting and back. Reading, writing and defaulting a field go through one pointer
 * lookup, where null stands for alignment, the field kept as text. A pick for the selection
 * travels as a closure to apply_typography_edit, which finds the blocks and runs it on them.
 */
#include "editor/typography_choices.hpp"

#include "editor/session.hpp"
#include "editor/typography_edit.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace mirefold::editor {

using document::EditorDocument;
using document::default_typography;

namespace {

std::vector<ui::Choice> plain_choices(std::initializer_list<std::string_view> values)
{
    std::vector<ui::Choice> choices;
    for (std::string_view value : values)
        choices.push_back({ std::string(value), std::string(value) });
    return choices;
}

std::vector<ui::Choice> point_choices()
{
    std::vector<ui::Choice> choices;
    for (std::string_view value : { "0", "6", "12", "18", "24", "36", "48", "72" })
        choices.push_back({ std::string(value), std::string(value) + " pt" });
    return choices;
}

// The pointer reaches into the caller's object, so it lasts no longer than that object. A new
// numeric field needs a case here, or it would be read and written as alignment.
double* numeric_field(core::Typography& typography, TypographyField field)
{
    switch (field) {
    case TypographyField::Line:
        return &typography.line;
    case TypographyField::Before:
        return &typography.before;
    case TypographyField::After:
        return &typography.after;
    case TypographyField::Indent:
        return &typography.indent;
    case TypographyField::Align:
        break;
    }
    return nullptr;
}

std::optional<double> read_number(std::string_view text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12 pt" parses as 12 but stops at the space, so the end check rejects it; "inf" parses in
    // full and is stopped by the finite check.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

std::span<const TypographyControl> typography_controls()
{
    // Built on the first call and kept for the life of the program, so the returned span stays
    // valid.
    static const std::vector<TypographyControl> controls {
        { "Alignment", "format-align", TypographyField::Align, plain_choices({ "left", "center", "right", "justify" }) },
        { "Line spacing", "format-line", TypographyField::Line, plain_choices({ "1", "1.15", "1.5", "1.6", "2", "2.5", "3" }) },
        { "Space before", "format-before", TypographyField::Before, point_choices() },
        { "Space after", "format-after", TypographyField::After, point_choices() },
        { "First-line indent", "format-indent", TypographyField::Indent, point_choices() },
    };
    return controls;
}

double typography_field_default(TypographyField field)
{
    core::Typography defaults = default_typography();
    const double* value = numeric_field(defaults, field);
    return value ? *value : 0.0;
}

std::string typography_value_text(const core::Typography& typography, TypographyField field)
{
    core::Typography copy = typography;
    const double* value = numeric_field(copy, field);
    if (!value)
        return typography.align;
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // 12.0 comes out as "12" and 1.5 as "1.5", matching the choices' value texts.
    std::array<char, 32> text {};
    auto written = std::to_chars(text.data(), text.data() + text.size(), *value);
    return std::string(text.data(), written.ptr);
}

void apply_typography_pick(core::Typography& typography, const TypographyPick& pick)
{
    double* value = numeric_field(typography, pick.field);
    if (!value) {
        typography.align = pick.value;
        return;
    }
    *value = read_number(pick.value).value_or(typography_field_default(pick.field));
}

void apply_typography_to_selection(EditorDocument& document, Session& session, const TypographyPick& pick)
{
    apply_typography_edit(document, session, [pick](core::Typography& typography) { apply_typography_pick(typography, pick); });
}

void return_focus_to_document(EditorDocument& document, Session& session)
{
    if (!session.focus) {
        place_caret_at_start(document, session);
        return;
    }
    refocus_selection(session);
}

}
