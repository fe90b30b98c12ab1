/*
 * Checks how a text picked in a typography chooser becomes a value, how a current value is written
 * back as text, and where focus goes afterwards. The first tests work on a bare core::Typography
 * through apply_typography_pick; the later ones turn a small project's file into an EditorDocument
 * and act on it through a Session. Both directions have to agree: typography_value_text must give
 * a string that stands among the choices of the same field.
 */
#include "edit_run.hpp"

#include "editor/session.hpp"
#include "editor/typography_choices.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;

namespace {

// No field holds its default (left, 1.6, 0, 12, 0), so a pick that fell back to the default can be
// told from one that left the old value.
const core::Typography START { "right", 2.5, 6.0, 36.0, 18.0 };

double field_of(const core::Typography& typography, TypographyField field)
{
    switch (field) {
    case TypographyField::Line:
        return typography.line;
    case TypographyField::Before:
        return typography.before;
    case TypographyField::After:
        return typography.after;
    case TypographyField::Indent:
        return typography.indent;
    case TypographyField::Align:
        break;
    }
    // NaN equals nothing, itself included, so asking for Align, which has no number, fails an
    // EXPECT_EQ instead of passing by chance.
    return std::numeric_limits<double>::quiet_NaN();
}

}

// Every way a picked text can fail to read as a number gives that field's default, never the
// value the block had and never a partial read.
TEST(TypographyChoices, NumericPicksReadWholeFiniteNumbersAndFallBackToEachFieldsDefault)
{
    struct Case {
        TypographyField field;
        const char* text;
        double expected;
    };
    // The rejected texts include some that a lenient parser would partly accept: "2pt" must give
    // 1.6 and not 2, and "0x10" must give 0 and not 16. "1e999" is too large for a double and
    // counts as unreadable too.
    const Case cases[] = {
        { TypographyField::Line, "1.15", 1.15 },
        { TypographyField::Line, "", 1.6 },
        { TypographyField::Line, "wide", 1.6 },
        { TypographyField::Line, "2pt", 1.6 },
        { TypographyField::Line, " 2", 1.6 },
        { TypographyField::Line, "nan", 1.6 },
        { TypographyField::Before, "24", 24 },
        { TypographyField::Before, "inf", 0 },
        { TypographyField::Before, "24 pt", 0 },
        { TypographyField::After, "72", 72 },
        { TypographyField::After, "1e999", 12 },
        { TypographyField::After, "twelve", 12 },
        { TypographyField::Indent, "-6", -6 },
        { TypographyField::Indent, "0x10", 0 },
        { TypographyField::Indent, "", 0 },
    };
    for (const Case& c : cases) {
        core::Typography typography = START;
        apply_typography_pick(typography, { c.field, c.text });
        EXPECT_EQ(field_of(typography, c.field), c.expected) << "\"" << c.text << "\"";
        // Starts the field from 1 and picks the same text again, so the result must not depend on
        // the value held before. For "wide" on Line the field goes 1.6, 1, 1.6.
        core::Typography others = typography;
        apply_typography_pick(others, { c.field, "1" });
        apply_typography_pick(others, { c.field, c.text });
        EXPECT_EQ(others, typography) << "only the picked field changes";
        EXPECT_EQ(typography.align, "right");
    }
}

TEST(TypographyChoices, AlignmentTakesThePickedTextUnchanged)
{
    // The empty string is stored as it is here, while for a numeric field it means the default.
    for (const char* text : { "center", "justify", "" }) {
        core::Typography typography = START;
        apply_typography_pick(typography, { TypographyField::Align, text });
        EXPECT_EQ(typography, (core::Typography { text, 2.5, 6.0, 36.0, 18.0 }));
    }
}

// The current value is written as the choices' values are, so that a chooser finds its choice.
TEST(TypographyChoices, CurrentValuesAreWrittenLikeTheChoiceValues)
{
    const core::Typography typography { "justify", 1.15, 0.0, 12.0, 72.0 };
    auto controls = typography_controls();
    // Stops the test on a different count, because the loop reads expected[i] for each control and
    // that array has five entries.
    ASSERT_EQ(controls.size(), 5u);
    const char* expected[] = { "justify", "1.15", "0", "12", "72" };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        std::string text = typography_value_text(typography, controls[i].field);
        EXPECT_EQ(text, expected[i]);
        bool listed = std::ranges::any_of(controls[i].choices, [&](const ui::Choice& c) { return c.value == text; });
        EXPECT_TRUE(listed) << controls[i].label << " lists " << text;
    }
    // 1.4 has no exact double, so the text must be the short form and not a long row of digits.
    EXPECT_EQ(typography_value_text({ "left", 1.4, 0, 0, 0 }, TypographyField::Line), "1.4");
    EXPECT_EQ(controls[3].choices[4], (ui::Choice { "24", "24 pt" }));
}

TEST(TypographyChoices, APickReachesEveryParagraphOfTheSelectionAndLeavesOneAlreadySetAlone)
{
    core::Typography after24 = default_typography();
    after24.after = 24;
    core::Project project = one_document_project({ block("p", "One"), block("p", "Two", after24), block("p", "Three"), block("p", "Four") });
    EditorDocument document = new_editor_document(std::get<core::File>(project.tree.children[0]), 1);
    Session session;
    session.focus = UnitRef { 0, 0 };
    // The selection ends two characters into "Three", yet that paragraph must take the value as a
    // whole.
    session.cross_selection = CrossSelection { { 0, 0 }, { { 0, 0 }, core::CharIndex { 0 } }, { { 2, 0 }, core::CharIndex { 2 } } };
    auto untouched = document.blocks[1];

    apply_typography_to_selection(document, session, { TypographyField::After, "24" });

    for (std::size_t b = 0; b < 3; ++b)
        EXPECT_EQ(document.blocks[b].typography.value_or(default_typography()).after, 24) << b;
    EXPECT_EQ(document.blocks[1], untouched) << "its stored form is written back byte for byte";
    EXPECT_FALSE(document.blocks[3].typography.has_value());
    EXPECT_TRUE(document.dirty);
}

TEST(TypographyChoices, FocusGoesBackToTheCaretOrToTheDocumentsStart)
{
    core::Project project = one_document_project({ block("hr", ""), block("p", "Fog over the marsh") });
    EditorDocument document = new_editor_document(std::get<core::File>(project.tree.children[0]), 1);
    Session session;
    return_focus_to_document(document, session);
    ASSERT_TRUE(session.focus_request);
    EXPECT_EQ(session.focus_request->unit, (UnitRef { 1, 0 })) << "the first block that takes text";

    // The caret stands before the anchor, as after selecting backwards, and the request must keep
    // the two apart and in that order.
    session.focus = UnitRef { 1, 0 };
    session.caret = core::CharIndex { 4 };
    session.anchor = core::CharIndex { 8 };
    session.focus_request.reset();
    return_focus_to_document(document, session);
    EXPECT_EQ(session.focus_request, (FocusRequest { .unit = { 1, 0 }, .anchor = core::CharIndex { 8 }, .caret = core::CharIndex { 4 } }));
}
