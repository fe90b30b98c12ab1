#include "editor_pane.hpp"

#include "core/validate.hpp"
#include "document/convert.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using ui::InputEvent;
using ui::Key;

namespace {

InputEvent text(const char* t)
{
    return ui::TextEvent { t };
}

InputEvent key(Key k, ui::Modifiers m = {})
{
    return ui::KeyEvent { k, true, false, m };
}

InputEvent ctrl(Key k)
{
    return key(k, ui::Modifiers::ctrl_only());
}

// The stored form of every block and where the caret ends.
std::string outcome(const editor::testing::EditorPane& pane)
{
    std::string out;
    for (auto const& block : pane.document.blocks)
        out += document::editor_block_to_block(block).html + "\n";
    const auto& session = pane.session;
    if (session.focus)
        out += "caret " + std::to_string(session.focus->block) + "/" + std::to_string(session.focus->unit) + "/" + std::to_string(core::to_size(session.caret));
    return out;
}

}

// Keys a fast typist sends, or that a slow frame gathers, land as they would one frame each.
TEST(KeyOrder, EventsSharingAFrameLandAsOneFrameEach)
{
    struct Case {
        const char* name;
        std::size_t caret;
        std::vector<InputEvent> events;
        const char* expected_text;
    } cases[] = {
        { "typing then Return", 10, { text(" "), text("a"), text("b"), text("c"), text("d"), key(Key::Enter), text("x") }, "Salt biscu abcd|xits|said Mara." },
        { "Ctrl+End then typing", 4, { ctrl(Key::End), text(" "), text("F") }, "Salt biscuits|said Mara. F" },
        { "Backspace joins between typing", 0, { text("a"), key(Key::Backspace), key(Key::Backspace), text("b") }, "bSalt biscuits|said Mara." },
        { "marks between typing", 4, { text("a"), ctrl(Key::B), text("b"), ctrl(Key::B), text("c") }, "Saltabc biscuits|said Mara." },
        { "paste of lines then typing", 4, { ui::PasteEvent { "one\ntwo" }, text("!") }, "Saltone|two! biscuits|said Mara." },
        { "Return, Backspace, Return", 13, { key(Key::Enter), key(Key::Backspace), text("s"), key(Key::Enter), text("t") }, "Salt biscuitss|t|said Mara." },
        { "arrow into the next paragraph then typing", 13, { key(Key::ArrowRight), text(">") }, "Salt biscuits|>said Mara." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto blocks = std::vector<core::Block> { { "b0", "p", "Salt biscuits", std::nullopt }, { "b1", "p", "said Mara.", std::nullopt } };
        editor::testing::EditorPane together(blocks), apart(blocks);
        for (auto* pane : { &together, &apart }) {
            pane->frame();
            place_caret(pane->session, 1, 0, core::CharIndex {}, core::CharIndex {});
            place_caret(pane->session, 0, 0, core::CharIndex { c.caret }, core::CharIndex { c.caret });
            pane->frame();
            pane->frame();
        }
        together.frame(c.events);
        for (auto const& event : c.events)
            apart.frame({ event });
        EXPECT_EQ(together.text(), c.expected_text);
        EXPECT_EQ(outcome(together), outcome(apart));
    }
}

// Tab in a paragraph indents it and stays in the document: the keys after it are typed there.
TEST(KeyOrder, TabIndentsAndTheNextKeysStayInTheParagraph)
{
    editor::testing::EditorPane pane({ { "b0", "p", "Miles", std::nullopt } });
    pane.frame();
    place_caret(pane.session, 0, 0, core::CharIndex { 5 }, core::CharIndex { 5 });
    pane.frame();
    pane.frame();
    pane.frame({ key(Key::Tab), text("B"), key(Key::Tab), text("C") });
    EXPECT_EQ(pane.text(), "MilesBC");
    ASSERT_TRUE(pane.document.blocks[0].typography);
    EXPECT_EQ(pane.document.blocks[0].typography->indent, 72);
}

// A paste that would make a paragraph longer than the project stores is refused where it is made,
// with a sentence, and leaves the text as it was; the typing around it still lands.
TEST(PasteLimit, APasteTheStoreWouldRefuseIsRefusedAtTheEdit)
{
    editor::testing::EditorPane pane({ { "b0", "p", "Salt biscuits", std::nullopt } });
    pane.frame();
    place_caret(pane.session, 0, 0, core::CharIndex { 4 }, core::CharIndex { 4 });
    pane.frame();
    pane.frame();
    std::string huge(core::BLOCK_HTML_MAX_UNITS, 'w');
    pane.frame({ text("a"), ui::PasteEvent { huge }, text("b") });
    EXPECT_EQ(pane.text(), "Saltab biscuits");
    EXPECT_EQ(pane.view.refused, std::string(document::PASTE_TOO_LONG));

    pane.view.refused.reset();
    pane.frame({ ui::PasteEvent { " and tea" } });
    EXPECT_EQ(pane.text(), "Saltab and tea biscuits");
    EXPECT_FALSE(pane.view.refused);
}

// A double click selects the word under the pointer; a third click soon after selects the whole
// paragraph, as writers expect of a word processor.
TEST(PointerSelection, ATripleClickSelectsTheParagraph)
{
    editor::testing::EditorPane pane({ { "b0", "p", "Salt biscuits by the sea.", std::nullopt }, { "b1", "p", "Another one.", std::nullopt } });
    pane.frame();
    pane.frame();
    ASSERT_FALSE(pane.view.drawn_units.empty());
    ui::Rect first = pane.view.drawn_units.front().rect;
    float x = first.min_x + 60, y = (first.min_y + first.max_y) / 2;
    auto click = [&] { test_support::click_at(x, y, [&] { pane.frame(); }); };
    click();
    click();
    EXPECT_EQ(std::pair(core::to_size(pane.session.anchor), core::to_size(pane.session.caret)), std::pair(std::size_t(5), std::size_t(13)))
        << "the double click selects \"biscuits\"";
    click();
    EXPECT_EQ(std::pair(core::to_size(pane.session.anchor), core::to_size(pane.session.caret)), std::pair(std::size_t(0), std::size_t(25)));
}
