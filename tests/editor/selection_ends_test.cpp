/*
 * Drives an editor pane frame by frame with made-up key and pointer input and checks where the two
 * ends of the selection lie afterwards. Both tests pair each way of making a selection with each
 * edit or press, on a fresh pane every time, so that nothing carries over. The pointer helpers
 * find their targets from the rectangles of drawn paragraphs, so the pane must have run a frame
 * before they are used.
 */
#include "editor_pane.hpp"

#include "editor/block_format.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace mirefold;

namespace {

ui::InputEvent shifted_arrow(bool right)
{
    ui::Modifiers m;
    m.shift = true;
    return ui::KeyEvent { right ? ui::Key::ArrowRight : ui::Key::ArrowLeft, true, false, m };
}

ui::InputEvent pressed(ui::Key key, ui::Modifiers m = {})
{
    return ui::KeyEvent { key, true, false, m };
}

}

// A selection the writer is making keeps its moving end through a mark, a paragraph format or an
// indent: the next Shift+Arrow goes on growing it from that end, whichever way it was made.
TEST(SelectionEnds, TheMovingEndStaysTheCaretAfterAnEditThatRefocuses)
{
    using Step = std::function<void(editor::testing::EditorPane&)>;
    // The applied check proves that the step changed the document. Without it, a step that did
    // nothing would leave the selection alone and the caret checks would pass for the wrong
    // reason.
    struct Case {
        const char* name;
        Step step;
        std::function<bool(const editor::testing::EditorPane&)> applied;
    } cases[] = {
        { "Ctrl+B", [](auto& pane) { pane.frame({ pressed(ui::Key::B, ui::Modifiers::ctrl_only()) }); },
            [](auto const& pane) { return pane.document.blocks[0].units[0].runs.size() > 1; } },
        { "Heading 1", [](auto& pane) { (void)editor::set_block_kind(pane.document, pane.session, editor::BlockFormat::Heading, 1); },
            [](auto const& pane) { return pane.document.blocks[0].tag == "h1"; } },
        { "Tab", [](auto& pane) { pane.frame({ pressed(ui::Key::Tab) }); },
            [](auto const& pane) { return pane.document.blocks[0].typography && pane.document.blocks[0].typography->indent > 0; } },
    };
    // Four arrows select "word", characters 5 to 9, and the fifth comes after the edit. Left to
    // right the caret goes 5, 9, 10; right to left it goes 9, 5, 4. Had the edit swapped the ends
    // in the second way, the caret would stand at 9 and end at 8, with the anchor at 5.
    struct Way {
        const char* name;
        bool right;
        std::size_t from;
        std::size_t anchor;
        std::size_t caret_after;
    } ways[] = {
        { "left to right", true, 5, 5, 10 },
        { "right to left", false, 9, 9, 4 },
    };
    for (auto const& c : cases) {
        for (auto const& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            editor::testing::EditorPane pane({ { "b0", "p", "Some word here", std::nullopt } });
            pane.frame();
            // Both ends are equal, so this places a bare caret. The two frames after it let the
            // paragraph's widget take the caret before any key arrives.
            place_caret(pane.session, 0, 0, core::CharIndex { way.from }, core::CharIndex { way.from });
            pane.frame();
            pane.frame();
            pane.frame({ shifted_arrow(way.right), shifted_arrow(way.right), shifted_arrow(way.right), shifted_arrow(way.right) });
            ASSERT_EQ(core::to_size(pane.session.anchor), way.anchor);

            c.step(pane);
            // The edit focuses the paragraph again, and its widget needs frames to take the ends
            // back before the next arrow is sent.
            pane.frame();
            pane.frame();
            ASSERT_TRUE(c.applied(pane));
            pane.frame({ shifted_arrow(way.right) });
            EXPECT_EQ(core::to_size(pane.session.anchor), way.anchor);
            EXPECT_EQ(core::to_size(pane.session.caret), way.caret_after);
        }
    }
}

namespace {

// The pointer's button as the window reports it: to the GUI library's state and, in the same frame,
// as an event of the frame's input.
void button(editor::testing::EditorPane& pane, ImVec2 at, bool down)
{
    // MouseDown keeps its value from frame to frame, so every press needs a release; press_at and
    // the drag both end with one.
    ImGui::GetIO().MouseDown[0] = down;
    pane.frame({ ui::PointerButton { { at.x, at.y }, 0, down } });
}

void press_at(editor::testing::EditorPane& pane, ImVec2 at)
{
    ImGui::GetIO().MousePos = at;
    // The move has a frame of its own, so the pointer already rests on the spot when the button
    // goes down.
    pane.frame({ ui::PointerMoved { { at.x, at.y } } });
    button(pane, at, true);
    button(pane, at, false);
}

// The rectangle is that of the block's first drawn unit. A block that was not drawn gives a
// failure that does not stop the test, and an empty rectangle; a fatal assertion cannot be used in
// a function that returns a value.
ui::Rect unit_rect(const editor::testing::EditorPane& pane, std::size_t block)
{
    for (auto const& drawn : pane.view.drawn_units)
        if (drawn.unit.block == block)
            return drawn.rect;
    ADD_FAILURE() << "block " << block << " was not drawn";
    return {};
}

// A drag from the second paragraph into the fifth: a selection across them, whose start unit's
// widget selects from the press to its end.
void drag_from_second_into_fifth(editor::testing::EditorPane& pane)
{
    ui::Rect from = unit_rect(pane, 1), to = unit_rect(pane, 4);
    ImVec2 start(from.min_x + 60, (from.min_y + from.max_y) / 2), end(to.min_x + 40, (to.min_y + to.max_y) / 2);
    ImGui::GetIO().MousePos = start;
    pane.frame({ ui::PointerMoved { { start.x, start.y } } });
    button(pane, start, true);
    // Each step is a frame of its own, so the drag passes over the paragraphs between as a hand
    // would. The eighth step has the fraction 8/8 and lands on the end point, where the button is
    // released.
    for (int step = 1; step <= 8; ++step) {
        ImVec2 at(start.x + (end.x - start.x) * static_cast<float>(step) / 8, start.y + (end.y - start.y) * static_cast<float>(step) / 8);
        ImGui::GetIO().MousePos = at;
        pane.frame({ ui::PointerMoved { { at.x, at.y } } });
    }
    button(pane, end, false);
    ASSERT_TRUE(pane.session.cross_selection) << "the drag selects across the paragraphs";
}

// A double click on the second paragraph's second word.
void select_a_word(editor::testing::EditorPane& pane)
{
    ui::Rect word = unit_rect(pane, 1);
    ImVec2 at(word.min_x + 60, (word.min_y + word.max_y) / 2);
    // Two presses on the same spot in successive frames make the double click.
    press_at(pane, at);
    press_at(pane, at);
    // A selection inside one paragraph lives in the session's anchor and caret alone.
    ASSERT_FALSE(pane.session.cross_selection);
}

}

// A press off the text leaves no selection: neither the one across paragraphs nor the one the
// focused paragraph's own widget holds. The next letter goes in at the caret and replaces nothing.
TEST(SelectionEnds, APressOffTheTextLeavesNoSelectionForTheNextKey)
{
    using Place = std::function<ImVec2(const editor::testing::EditorPane&)>;
    struct Selection {
        const char* name;
        std::function<void(editor::testing::EditorPane&)> make;
    } selections[] = {
        { "across paragraphs", drag_from_second_into_fifth },
        { "inside one paragraph", select_a_word },
    };
    // The places are functions because the rectangles are known only after the pane has been
    // drawn.
    struct Press {
        const char* name;
        Place at;
    } presses[] = {
        { "left margin", [](auto const& pane) {
             ui::Rect r = unit_rect(pane, 1);
             return ImVec2(r.min_x - 16, (r.min_y + r.max_y) / 2);
         } },
        { "between paragraphs", [](auto const& pane) {
             ui::Rect above = unit_rect(pane, 2), below = unit_rect(pane, 3);
             return ImVec2(above.min_x + 80, (above.max_y + below.min_y) / 2);
         } },
    };
    const std::vector<std::string> paragraphs { "Opening words.", "Before the storm broke.", "Rain on the roof.", "Wind in the eaves.",
        "After it all." };
    for (auto const& selection : selections) {
        for (auto const& press : presses) {
            SCOPED_TRACE(std::string(selection.name) + ", " + press.name);
            std::vector<core::Block> blocks;
            for (std::size_t i = 0; i < paragraphs.size(); ++i)
                blocks.push_back({ "b" + std::to_string(i), "p", paragraphs[i], std::nullopt });
            editor::testing::EditorPane pane(std::move(blocks));
            pane.frame();
            pane.frame();
            selection.make(pane);
            // A fatal assertion inside a helper leaves only that helper, so the test has to look
            // for it and stop by itself.
            if (::testing::Test::HasFatalFailure())
                return;
            // With equal ends here, the later check that nothing stays selected would prove
            // nothing.
            ASSERT_NE(pane.session.anchor, pane.session.caret) << "the focused paragraph's widget selects part of its text";
            ASSERT_EQ(pane.session.focus, (document::UnitRef { 1, 0 }));
            // The offset is read, not written down, because the character under a pixel position
            // depends on the font.
            std::size_t caret = core::to_size(pane.session.caret);

            ImVec2 at = press.at(pane);
            ASSERT_GT(at.x, 8.0f) << "the press lies inside the pane";
            press_at(pane, at);
            EXPECT_FALSE(pane.session.cross_selection);
            EXPECT_EQ(core::to_size(pane.session.caret), caret) << "the caret stays where it was";
            EXPECT_EQ(core::to_size(pane.session.anchor), caret) << "nothing stays selected";

            pane.frame({ ui::TextEvent { "Q" } });
            std::vector<std::string> expected = paragraphs;
            // The caret counts characters while insert takes bytes, hence the conversion.
            expected[1].insert(document::char_to_byte_offset(expected[1], caret), "Q");
            std::string joined;
            // A letter that replaced the selection across paragraphs would also merge them, and
            // the joined text would have fewer bars.
            for (auto const& text : expected)
                joined += (joined.empty() ? "" : "|") + text;
            EXPECT_EQ(pane.text(), joined);
        }
    }
}
