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
            place_caret(pane.session, 0, 0, core::CharIndex { way.from }, core::CharIndex { way.from });
            pane.frame();
            pane.frame();
            pane.frame({ shifted_arrow(way.right), shifted_arrow(way.right), shifted_arrow(way.right), shifted_arrow(way.right) });
            ASSERT_EQ(core::to_size(pane.session.anchor), way.anchor);

            c.step(pane);
            pane.frame();
            pane.frame();
            ASSERT_TRUE(c.applied(pane));
            pane.frame({ shifted_arrow(way.right) });
            EXPECT_EQ(core::to_size(pane.session.anchor), way.anchor);
            EXPECT_EQ(core::to_size(pane.session.caret), way.caret_after);
        }
    }
}
