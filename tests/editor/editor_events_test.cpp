/*
 * Checks how editor events act on a selection that spans several units, and how such a selection
 * is made, validated and dropped. Most tests build the same three paragraphs, put a selection over
 * them in the Session, and pass a FrameInput to the function under test. That call changes the
 * document and session in place and takes the events it handled out of the input, so the tests
 * look at all three afterwards. The selection remembers the unit it began in, and that unit has to
 * stay the focused one for the selection to survive.
 */
#include "document_fixture.hpp"

#include "document/convert.hpp"
#include "editor/editor_events.hpp"
#include "editor/session.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;
using ui::Key;
using ui::Modifiers;

namespace {

// The focus is put on "beta", block 1, because select_across names that unit as the one its
// selection began in.
OpenDocument three_paragraphs()
{
    core::Project project = one_document_project({ block("p", "alpha"), block("p", "beta"), block("p", "gamma") });
    OpenDocument open { new_editor_document(std::get<core::File>(project.tree.children[0]), 1), {} };
    open.session.focus = UnitRef { 1, 0 };
    return open;
}

// From "ph" in the first paragraph to "ga" in the last.
void select_across(Session& session)
{
    // Offset 3 leaves "alp" before the selection and offset 2 leaves "mma" after it, so a deletion
    // gives "alpmma" and removes "beta" whole. The first member is the unit the selection began
    // in, here the focused middle paragraph rather than either end.
    session.cross_selection = CrossSelection { { 1, 0 }, { { 0, 0 }, core::CharIndex { 3 } }, { { 2, 0 }, core::CharIndex { 2 } } };
}

// Joins the stored html of the blocks, so a line break shows as "<br>" within a paragraph while a
// split shows as "|".
std::string texts(const EditorDocument& document)
{
    std::string out;
    for (const auto& b : document.blocks)
        out += (out.empty() ? "" : "|") + editor_block_to_block(b).html;
    return out;
}

}

TEST(EditorEvents, ActionsOnASelectionAcrossUnits)
{
    struct Case {
        std::string name;
        std::vector<ui::InputEvent> events;
        std::string blocks;
        // Whether the selection is still there after the events.
        bool kept;
    };
    // Edits start from "alp" and "mma": typing X and Y puts both between them, while Enter leaves
    // them as two paragraphs. Keys that only move the caret or carry Ctrl leave the text alone and
    // differ in whether the selection survives.
    const std::vector<Case> cases = {
        { "typing replaces it, every typed piece together", { ui::TextEvent { "X" }, ui::TextEvent { "Y" } }, "alpXYmma", false },
        { "Backspace removes it", { press(Key::Backspace) }, "alpmma", false },
        { "Enter removes it and splits at its start", { press(Key::Enter) }, "alp|mma", false },
        { "a paste of two lines gives two paragraphs", { ui::PasteEvent { "one\ntwo" } }, "alpone|twomma", false },
        { "Shift+Enter is a line break", { press(Key::Enter, { false, false, true, false, false }) }, "alp<br>mma", false },
        { "Left collapses it", { press(Key::ArrowLeft) }, "alpha|beta|gamma", false },
        { "Shift+Right drops it and is left to the unit", { press(Key::ArrowRight, { false, false, true, false, false }) }, "alpha|beta|gamma",
            false },
        { "a key with Ctrl keeps it", { press(Key::Enter, Modifiers::ctrl_only()) }, "alpha|beta|gamma", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the actions change both the document and the session.
        auto [document, session] = three_paragraphs();
        select_across(session);
        ui::FrameInput input;
        input.events = c.events;
        (void)take_editor_events(document, session, input, false);
        EXPECT_EQ(texts(document), c.blocks);
        EXPECT_EQ(session.cross_selection.has_value(), c.kept);
    }
}

TEST(EditorEvents, CutCopiesThePlainTextThenDeletes)
{
    auto [document, session] = three_paragraphs();
    select_across(session);
    ui::FrameInput input;
    input.events = { ui::CutEvent {} };
    // One call both returns the copied text and deletes it. The parts of different paragraphs are
    // joined by newlines, without markup.
    EXPECT_EQ(take_editor_events(document, session, input, false).copied, "ha\nbeta\nga");
    EXPECT_EQ(texts(document), "alpmma");
    // The cut is consumed, so nothing later in the frame can act on it a second time.
    EXPECT_TRUE(input.events.empty());
}

TEST(EditorEvents, CollapseGoesToTheEndPointAndAFocusChangeDropsTheSelection)
{
    auto [document, session] = three_paragraphs();
    select_across(session);
    ui::FrameInput input;
    input.events = { press(Key::Escape) };
    (void)take_editor_events(document, session, input, false);
    // Escape moves the focus from the middle paragraph, where the selection began, to the one
    // where it ends.
    EXPECT_EQ(session.focus, (UnitRef { 2, 0 }));
    ASSERT_TRUE(session.focus_request);
    // The caret is asked for at offset 2 of "gamma", the selection's end point. Collapsing edits
    // nothing, so the document must not become dirty.
    EXPECT_EQ(core::to_size(session.focus_request->anchor), 2u);
    EXPECT_FALSE(document.dirty);

    select_across(session);
    // The selection began in unit {1, 0}. With the focus elsewhere it no longer applies, so the
    // typed "x" must not replace it and stays in the input for the focused unit.
    session.focus = UnitRef { 0, 0 };
    input.events = { ui::TextEvent { "x" } };
    (void)take_editor_events(document, session, input, false);
    EXPECT_FALSE(session.cross_selection);
    EXPECT_EQ(input.events.size(), 1u);
}

TEST(EditorEvents, SelectAllSpansTheDocumentOnlyWhenItHasMoreThanOneUnit)
{
    auto [document, session] = three_paragraphs();
    ui::FrameInput input;
    input.events = { press(Key::A, Modifiers::ctrl_only()) };
    ASSERT_TRUE(select_all_across_units(document, session, input));
    // The selection runs from offset 0 of "alpha" to offset 5, the length of "gamma", and keeps
    // the focused unit as the one it began in.
    EXPECT_EQ(session.cross_selection, (CrossSelection { { 1, 0 }, { { 0, 0 }, core::CharIndex { 0 } }, { { 2, 0 }, core::CharIndex { 5 } } }));
    EXPECT_TRUE(input.events.empty());

    core::Project one = one_document_project({ block("p", "only") });
    EditorDocument single = new_editor_document(std::get<core::File>(one.tree.children[0]), 1);
    Session single_session;
    single_session.focus = UnitRef { 0, 0 };
    input.events = { press(Key::A, Modifiers::ctrl_only()) };
    // With a single unit the function declines and leaves Ctrl+A in the input, so the unit can
    // still handle the key itself.
    EXPECT_FALSE(select_all_across_units(single, single_session, input));
    EXPECT_EQ(input.events.size(), 1u);
}

TEST(EditorEvents, ASelectionNamingAMissingUnitOrOffsetIsDropped)
{
    auto [document, session] = three_paragraphs();
    // Offset 9 lies past the end of "gamma", which has 5 characters.
    session.cross_selection = CrossSelection { { 1, 0 }, { { 0, 0 }, core::CharIndex { 3 } }, { { 2, 0 }, core::CharIndex { 9 } } };
    validate_cross_selection(document, session);
    EXPECT_FALSE(session.cross_selection);
    // Both end points are valid here, but the unit the selection began in is block 5 of a document
    // with three blocks. That alone is enough to drop it.
    session.cross_selection = CrossSelection { { 5, 0 }, { { 0, 0 }, core::CharIndex { 3 } }, { { 2, 0 }, core::CharIndex { 1 } } };
    validate_cross_selection(document, session);
    EXPECT_FALSE(session.cross_selection);
}

TEST(EditorEvents, DragAcrossUnitsSelectsInDocumentOrderAndScrollsNearTheEdge)
{
    std::vector<ui::Rect> rects = { { 0, 0, 100, 50 }, { 0, 60, 100, 120 }, { 200, 60, 300, 120 } };
    // The point is 5 away from both the first and the second rectangle, and the lower index wins
    // the tie. The next point is likewise 50 from the second and the third.
    EXPECT_EQ(nearest_rect(rects, 50, 55), 0u);
    EXPECT_EQ(nearest_rect(rects, 150, 90), 1u);
    EXPECT_EQ(nearest_rect(rects, 260, 500), 2u);
    EXPECT_EQ(nearest_rect({}, 0, 0), std::nullopt);

    // Dragging from a paragraph onto the one above: the start is in the upper one, the end at the
    // drag's starting cursor.
    UnitPoint anchor { { 2, 0 }, core::CharIndex { 4 } }, pointer { { 0, 0 }, core::CharIndex { 1 } };
    // Both directions give the same start and end in document order. What differs is the first
    // member, which stays the unit where the drag began.
    EXPECT_EQ(drag_selection(anchor, pointer), (CrossSelection { { 2, 0 }, pointer, anchor }));
    EXPECT_EQ(drag_selection(pointer, anchor), (CrossSelection { { 0, 0 }, pointer, anchor }));

    // The step equals the distance past the edge, limited to 40: 100 below the view scrolls 40, 10
    // below scrolls 10, and 5 above scrolls -5. Inside the view nothing scrolls.
    EXPECT_FLOAT_EQ(drag_scroll_step(1100, 0, 1000), 40);
    EXPECT_FLOAT_EQ(drag_scroll_step(1010, 0, 1000), 10);
    EXPECT_FLOAT_EQ(drag_scroll_step(-5, 0, 1000), -5);
    EXPECT_FLOAT_EQ(drag_scroll_step(500, 0, 1000), 0);
}

// One action per frame acts on the selection; what follows it waits for the next frame instead of
// replacing it, so typing and then Return over a selection keep both.
TEST(EditorEvents, EventsAfterTheSelectionsActionWaitForTheNextFrame)
{
    auto [document, session] = three_paragraphs();
    select_across(session);
    ui::FrameInput input;
    input.events = { ui::TextEvent { "x" }, ui::TextEvent { "y" }, ui::KeyEvent { Key::Enter, true, false, {} }, ui::TextEvent { "z" } };
    (void)take_editor_events(document, session, input, false);
    // The two neighbouring text events count as one action, so "xy" replaces the selection as a
    // whole.
    EXPECT_EQ(texts(document), "alpxymma");
    EXPECT_TRUE(input.events.empty());
    // The held events start at the first one that is not part of that action and keep their order,
    // so "z" is typed after the split.
    EXPECT_EQ(input.held, (std::vector<ui::InputEvent> { ui::KeyEvent { Key::Enter, true, false, {} }, ui::TextEvent { "z" } }));
}

TEST(EditorEvents, APressInTheEditorAreaButNotOnItsScrollBarDropsTheSelection)
{
    // Left, top, right and bottom. The press at x 590 is inside the area but only 10 from its
    // right edge, where the scroll bar lies; y 400 is the bottom edge itself and still counts as
    // inside.
    const ui::Rect area { 100, 50, 600, 400 };
    struct Case {
        const char* name;
        ui::Point press;
        bool dropped;
    } cases[] = {
        { "page margin", { 110, 200 }, true },
        { "bottom edge", { 300, 400 }, true },
        { "scroll bar strip", { 590, 200 }, false },
        { "above the area", { 300, 40 }, false },
        { "left of the area", { 90, 200 }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, session] = three_paragraphs();
        select_across(session);
        ui::FrameInput input;
        input.events = { ui::PointerButton { c.press, 0, true } };
        drop_cross_selection_on_press(session, input, area);
        EXPECT_EQ(!session.cross_selection, c.dropped);
    }
    auto [document, session] = three_paragraphs();
    select_across(session);
    ui::FrameInput release;
    // The same kind of event with its last value false is a release, at a point where a press
    // would drop the selection.
    release.events = { ui::PointerButton { { 300, 200 }, 0, false } };
    drop_cross_selection_on_press(session, release, area);
    EXPECT_TRUE(session.cross_selection) << "a release is no press";
}
