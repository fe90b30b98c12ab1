#include "editor_pane.hpp"

#include "document/document.hpp"
#include "editor/tables.hpp"

#include <gtest/gtest.h>

using namespace mirefold;

namespace {

// The table cell holding the caret, or none outside the table.
std::optional<std::size_t> caret_cell(const document::EditorDocument& document, const editor::Session& session)
{
    if (!session.focus || !document.blocks[session.focus->block].table)
        return std::nullopt;
    return document::cell_of_unit(*document.blocks[session.focus->block].table, session.focus->unit);
}

ui::InputEvent tab_key(bool repeat, bool shift = false)
{
    ui::Modifiers m;
    m.shift = shift;
    return ui::KeyEvent { ui::Key::Tab, true, repeat, m };
}

}

TEST(TableTab, EveryTabOfAHeldKeyMovesOneCellOn)
{
    editor::testing::EditorPane pane;
    pane.frame();
    ASSERT_TRUE(editor::insert_table(pane.document, pane.session));
    for (int i = 0; i < 3; ++i)
        pane.frame();
    ASSERT_EQ(caret_cell(pane.document, pane.session), 0u);
    std::size_t cells = pane.document.blocks[pane.session.focus->block].table->cells.size();
    // A held key sends a press each repeat, one a frame or several in one frame when a frame is
    // slow; each one is a step.
    std::vector<std::vector<ui::InputEvent>> frames = { { tab_key(false) }, { tab_key(true) }, {}, { tab_key(true), tab_key(true) },
        { tab_key(true) }, {} };
    std::size_t presses = 0;
    for (auto& events : frames) {
        presses += events.size();
        pane.frame(events);
        SCOPED_TRACE(presses);
        EXPECT_EQ(caret_cell(pane.document, pane.session), std::min(presses, cells - 1));
    }
    pane.frame({ tab_key(false, true) });
    EXPECT_EQ(caret_cell(pane.document, pane.session), std::min(presses, cells - 1) - 1);
}
