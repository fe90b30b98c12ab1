#include "editor_pane.hpp"

#include "core/validate.hpp"
#include "document/convert.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace mirefold;
using ui::InputEvent;
using ui::Key;

namespace {

constexpr std::size_t LIMIT = core::BLOCK_HTML_MAX_UNITS;
const std::string NEXT = "Tea at four";

InputEvent key(Key k, ui::Modifiers m = {})
{
    return ui::KeyEvent { k, true, false, m };
}

// A paragraph of `length` plain letters, whose stored HTML is exactly that long, before a short one.
editor::testing::EditorPane pane_with_paragraph_of(std::size_t length)
{
    return editor::testing::EditorPane({ { "b0", "p", std::string(length, 'w'), std::nullopt }, { "b1", "p", NEXT, std::nullopt } });
}

void caret_at(editor::testing::EditorPane& pane, std::size_t block, std::size_t anchor, std::size_t caret)
{
    place_caret(pane.session, block, 0, core::CharIndex { anchor }, core::CharIndex { caret });
    pane.frame();
}

struct Stored {
    std::vector<std::string> html;
    std::optional<document::UnitRef> focus;
    core::CharIndex caret;
    core::CharIndex anchor;
    std::uint64_t revision;

    bool operator==(const Stored&) const = default;
};

Stored stored(const editor::testing::EditorPane& pane)
{
    Stored out { {}, pane.session.focus, pane.session.caret, pane.session.anchor, pane.document.revision };
    for (auto const& block : pane.document.blocks)
        out.html.push_back(document::editor_block_to_block(block).html);
    return out;
}

bool all_within_limit(const Stored& s)
{
    return std::ranges::all_of(s.html, [](const std::string& html) { return core::within_utf16_length(html, LIMIT); });
}

}

// Every edit that would take a paragraph past what the store keeps is refused where it is made,
// with a sentence, and leaves the document, the caret and the edit count as they were; the same
// edits a little under the limit are made.
TEST(StoreLimit, EditsThatWouldPassTheParagraphLimitAreRefusedWhereTheyAreMade)
{
    struct Case {
        const char* name;
        // Where the caret goes in a document whose first paragraph is `n` letters long.
        std::function<void(editor::testing::EditorPane&, std::size_t n)> place;
        std::vector<InputEvent> events;
    };
    const std::vector<Case> cases = {
        { "typing a letter", [](auto& pane, std::size_t n) { caret_at(pane, 0, n, n); }, { ui::TextEvent { "x" } } },
        { "typing an ampersand, stored as five", [](auto& pane, std::size_t n) { caret_at(pane, 0, n, n); }, { ui::TextEvent { "&" } } },
        { "Ctrl+B over part of it", [](auto& pane, std::size_t) { caret_at(pane, 0, 10, 20); }, { key(Key::B, ui::Modifiers::ctrl_only()) } },
        { "Backspace joining the next paragraph to it", [](auto& pane, std::size_t) { caret_at(pane, 1, 0, 0); }, { key(Key::Backspace) } },
        { "Delete joining the next paragraph to it", [](auto& pane, std::size_t n) { caret_at(pane, 0, n, n); }, { key(Key::Delete) } },
        { "typing over a selection into the next paragraph",
            [](auto& pane, std::size_t n) {
                caret_at(pane, 0, n, n);
                pane.session.cross_selection = editor::CrossSelection { { 0, 0 }, { { 0, 0 }, core::CharIndex { n - 1 } }, { { 1, 0 }, core::CharIndex { 3 } } };
            },
            { ui::TextEvent { "xy" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto pane = pane_with_paragraph_of(LIMIT);
            c.place(pane, LIMIT);
            Stored before = stored(pane);
            pane.frame(c.events);
            EXPECT_EQ(pane.view.refused, std::string(document::EDIT_TOO_LONG));
            Stored after = stored(pane);
            EXPECT_TRUE(after == before) << "the document and the caret are as they were";
            EXPECT_TRUE(all_within_limit(after));
        }
        {
            // 32 under the limit: room for any of these edits (a mark adds 17, the join 11).
            auto pane = pane_with_paragraph_of(LIMIT - 32);
            c.place(pane, LIMIT - 32);
            Stored before = stored(pane);
            pane.frame(c.events);
            EXPECT_FALSE(pane.view.refused);
            Stored after = stored(pane);
            EXPECT_NE(after.html, before.html) << "the edit is made";
            EXPECT_GT(after.revision, before.revision);
            EXPECT_TRUE(all_within_limit(after));
        }
    }
}
