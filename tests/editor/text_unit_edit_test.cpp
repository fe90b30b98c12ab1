/*
 * Drives the editing of one text unit, frame by frame, with the events a widget would get. An edit
 * that fits in the unit changes the document and cursor at once; one that crosses its edge only
 * leaves a request, which restructure_blocks applies in the last test. Word selection, clipboard
 * keys, focus requests and the search for a neighbouring unit are also called directly. A
 * UnitCursor is written caret first and anchor second, and its offsets count characters, not
 * bytes.
 */
#include "document_fixture.hpp"

#include "core/utf8.hpp"
#include "document/convert.hpp"
#include "editor/session.hpp"
#include "editor/structure.hpp"
#include "editor/text_unit_edit.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::editor;
using namespace mirefold::document;
using namespace mirefold::editor::testing;
using ui::Key;
using ui::Modifiers;

namespace {

Modifiers shift()
{
    // The flags are given by position and the third is Shift, so a change in the order of the
    // fields would silently turn this into another key.
    return { false, false, true, false, false };
}

// A script of events as a widget would receive them, one frame per entry; the cursor is carried
// from frame to frame as the window keeps it.
struct Typing {
    EditorDocument document;
    UnitRef unit;
    UnitCursor cursor;
    UnitEditOptions options;
    // Holds the last request seen. A later frame without one does not clear it, so a test can send
    // more frames and still read it; copied works the same way.
    std::optional<StructureEdit> request;
    std::optional<std::string> copied;
    Session session;

    Typing& frame(std::vector<ui::InputEvent> events)
    {
        ui::FrameInput input;
        input.events = std::move(events);
        // The cursor and session are updated by this call and passed in again on the next frame,
        // which is how a selection or a pending style lasts from one frame to the next.
        UnitEditOutcome out = edit_focused_unit(document, session, unit, cursor, input, options);
        if (out.request)
            request = out.request;
        if (out.copied)
            copied = out.copied;
        return *this;
    }

    // Every character of the text as its own frame, as a writer types.
    Typing& type(std::string_view text)
    {
        // Splits by code point, not by byte or cluster: an astral character is one event, while a
        // combining mark arrives by itself, after its letter.
        std::u32string chars = core::to_utf32(text);
        for (char32_t c : chars) {
            std::string one;
            core::append_utf8(one, c);
            frame({ ui::TextEvent { one } });
        }
        return *this;
    }

    // Reads the block back as stored HTML, so marks and line breaks are compared along with the
    // letters.
    std::string html() const { return editor_block_to_block(document.blocks[unit.block]).html; }
};

Typing typing(const std::string& html, std::size_t caret, std::string tag = "p")
{
    // Caret and anchor start at the same place, so nothing is selected. The options keep their
    // defaults, under which smart typography is on.
    Typing t { document_of({ block(std::move(tag), html) }), { 0, 0 }, { caret, caret }, {}, {}, {}, {} };
    return t;
}

}

TEST(TextUnitEdit, SmartTypographyAtUnitStartsAfterDigitsAndInsideWords)
{
    struct Case {
        std::string name;
        std::string start;
        std::size_t caret;
        std::string typed;
        std::string html;
        std::size_t caret_after;
    };
    // The character before the caret decides which way a quote turns: none, a space, a bracket or
    // an em dash gives an opening one; a letter, digit, full stop or astral character a closing
    // one. Replacements shorten the text, so "--" typed at 1 leaves the caret at 2, not 3. A third
    // hyphen then follows a dash, not a hyphen, and stays as typed.
    const std::vector<Case> cases = {
        { "double quote at the unit start opens", "", 0, "\"", "\xE2\x80\x9C", 1 },
        { "double quote after a word closes", "word", 4, "\"", "word\xE2\x80\x9D", 5 },
        { "double quote after a space opens", "a ", 2, "\"", "a \xE2\x80\x9C", 3 },
        { "double quote after a bracket opens", "(", 1, "\"", "(\xE2\x80\x9C", 2 },
        { "double quote after an em dash opens", "\xE2\x80\x94", 1, "\"", "\xE2\x80\x94\xE2\x80\x9C", 2 },
        { "single quote inside a word is an apostrophe", "don", 3, "'t", "don\xE2\x80\x99t", 5 },
        { "single quote after a digit closes", "the 90", 6, "'", "the 90\xE2\x80\x99", 7 },
        { "single quote after a full stop closes", "a.", 2, "'", "a.\xE2\x80\x99", 3 },
        { "two hyphens make an em dash", "a", 1, "--", "a\xE2\x80\x94", 2 },
        { "a third hyphen stays a hyphen", "a", 1, "---", "a\xE2\x80\x94-", 3 },
        { "three full stops make an ellipsis", "so", 2, "...", "so\xE2\x80\xA6", 3 },
        { "a fourth full stop stays", "so", 2, "....", "so\xE2\x80\xA6.", 4 },
        { "a full stop after a. stays", "a.", 2, ".", "a..", 3 },
        { "a quote after an astral character closes", "\xF0\x9F\x98\x80", 1, "\"", "\xF0\x9F\x98\x80\xE2\x80\x9D", 2 },
        { "a quote after a combining mark closes", "e\xCC\x81", 2, "'", "e\xCC\x81\xE2\x80\x99", 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t = typing(c.start, c.caret);
        t.type(c.typed);
        EXPECT_EQ(t.html(), c.html);
        // Comparing both ends also shows that a replacement leaves no selection behind.
        EXPECT_EQ(t.cursor, (UnitCursor { c.caret_after, c.caret_after }));
    }
}

TEST(TextUnitEdit, SmartTypographyLeavesCodeSelectionsAndTheSwitchedOffSettingAlone)
{
    Typing code = typing("<code>x</code>", 1, "pre");
    code.type("\"--");
    // The unit's text is read here instead of the HTML, so the code tags stay out of the
    // comparison.
    EXPECT_EQ(code.document.blocks[0].units[0].text, "x\"--");

    Typing off = typing("", 0);
    off.options.smart_typography = false;
    off.type("'--...");
    EXPECT_EQ(off.html(), "'--...");

    Typing over = typing("ab", 0);
    // Caret 1 and anchor 0 select the "a". The typed quote replaces it and stays straight,
    // although without a selection a quote at the unit start would become an opening one.
    over.cursor = { 1, 0 };
    over.type("\"");
    EXPECT_EQ(over.html(), "\"b");

    // Typed in one frame, each character still converts as it would alone.
    Typing fast = typing("", 0);
    // Each event has to see the text left by the one before it: the last quote closes only because
    // the "i" from the same frame already stands there.
    fast.frame({ ui::TextEvent { "\"" }, ui::TextEvent { "H" }, ui::TextEvent { "i" }, ui::TextEvent { "\"" } });
    EXPECT_EQ(fast.html(), "\xE2\x80\x9CHi\xE2\x80\x9D");
}

TEST(TextUnitEdit, CaretMovesOverCharactersClustersAndWords)
{
    // "a" + U+1F600 + "e" + U+0301 + " word": the caret skips the mark with its base letter.
    Typing t = typing("a\xF0\x9F\x98\x80" "e\xCC\x81 word", 0);
    // The letter "e" is at 2 and its mark at 3, so the third press goes from 2 to 4 and the caret
    // never rests between them.
    std::vector<std::size_t> rights;
    for (int i = 0; i < 4; ++i) {
        t.frame({ press(Key::ArrowRight) });
        rights.push_back(t.cursor.caret);
    }
    EXPECT_EQ(rights, (std::vector<std::size_t> { 1, 2, 4, 5 }));
    t.frame({ press(Key::ArrowLeft) });
    EXPECT_EQ(t.cursor.caret, 4u);
    // Backspace takes the letter and its mark together, so the caret drops by two, from 4 to 2.
    t.frame({ press(Key::Backspace) });
    EXPECT_EQ(t.document.blocks[0].units[0].text, "a\xF0\x9F\x98\x80 word");
    EXPECT_EQ(t.cursor.caret, 2u);

    Typing words = typing("one two, three", 0);
    // Going right by words stops at word ends: 3 is after "one" and 7 is after "two", before the
    // comma.
    words.frame({ press(Key::ArrowRight, Modifiers::ctrl_only()) });
    EXPECT_EQ(words.cursor.caret, 3u);
    words.frame({ press(Key::ArrowRight, Modifiers::ctrl_only()) });
    EXPECT_EQ(words.cursor.caret, 7u);
    words.frame({ press(Key::End) });
    EXPECT_EQ(words.cursor.caret, 14u);
    // With Ctrl and Shift the caret moves back to the start of "three" at 9, while the anchor
    // stays at 14 and holds the selection. Home with Shift then stretches the same selection to 0.
    words.frame({ press(Key::ArrowLeft, { false, true, true, false, true }) });
    EXPECT_EQ(words.cursor, (UnitCursor { 9, 14 }));
    words.frame({ press(Key::Home, shift()) });
    EXPECT_EQ(words.cursor, (UnitCursor { 0, 14 }));
    // The session ends up with the same caret and anchor as the unit's own cursor.
    EXPECT_EQ(core::to_size(words.session.caret), 0u);
    EXPECT_EQ(core::to_size(words.session.anchor), 14u);
}

TEST(TextUnitEdit, DoubleClickWordSelection)
{
    // The selection runs from the anchor at the word's start to the caret at its end. "café"
    // covers characters 4 to 8; counted in bytes it would end at 9.
    EXPECT_EQ(word_at("say caf\xC3\xA9 now", 5), (UnitCursor { 8, 4 }));
    // Offset 3 is on the comma, so only the comma is selected, without the word before it or the
    // space after. At the very end of a text, as in the next line, the word before the caret is
    // taken.
    EXPECT_EQ(word_at("one, two", 3), (UnitCursor { 4, 3 }));
    EXPECT_EQ(word_at("end", 3), (UnitCursor { 3, 0 }));
    EXPECT_EQ(word_at("", 0), (UnitCursor {}));
}

TEST(TextUnitEdit, ClipboardCopyCutAndPasteWithinAUnit)
{
    Typing t = typing("hello world", 11);
    t.frame({ press(Key::ArrowLeft, { false, true, true, false, true }) });
    t.frame({ ui::CutEvent {} });
    EXPECT_EQ(t.copied, "world");
    EXPECT_EQ(t.html(), "hello ");
    // A lone carriage return counts as a line break, so this paste has two lines, the second
    // empty. More than one line cannot go into a single paragraph unit, so it becomes a request.
    t.frame({ press(Key::Home), ui::PasteEvent { "say\r" } });
    ASSERT_TRUE(t.request);
    // Gives null if the request is of another kind, which the assertion catches before the pointer
    // is used.
    auto const* lines = std::get_if<PasteLines>(&*t.request);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->lines, (std::vector<std::string> { "say", "" }));

    Typing one = typing("ab", 1);
    one.frame({ ui::PasteEvent { "X" } });
    EXPECT_EQ(one.html(), "aXb");
    EXPECT_EQ(one.cursor.caret, 2u);

    Typing code = typing("<code>x</code>", 1, "pre");
    // A code block keeps line breaks inside its unit, so the same kind of paste is made at once,
    // with the Windows line ending turned into a single newline.
    code.frame({ ui::PasteEvent { "a\r\nb" } });
    EXPECT_FALSE(code.request);
    EXPECT_EQ(code.document.blocks[0].units[0].text, "xa\nb");
}

TEST(TextUnitEdit, ClipboardKeysBecomeClipboardEvents)
{
    ui::FrameInput input;
    input.events = { press(Key::C, Modifiers::ctrl_only()), press(Key::V, Modifiers::ctrl_only()), press(Key::X, Modifiers::ctrl_only()),
        press(Key::V) };
    // The pasted text comes from the callback. Events are changed in place and keep their order,
    // and the V pressed without Ctrl stays an ordinary key.
    clipboard_keys_to_events(input, [] { return std::string("clip"); });
    EXPECT_EQ(ui::debug_text(input.events), ui::debug_text(std::vector<ui::InputEvent> { ui::CopyEvent {}, ui::PasteEvent { "clip" },
                                                 ui::CutEvent {}, press(Key::V) }));
}

TEST(TextUnitEdit, KeysThatCrossTheUnitEdgeBecomeRequests)
{
    // Builds a new document for each use, so no case sees the edits of another. The unit under
    // test is the paragraph after the rule, "second", which is 6 characters long.
    auto two = [] {
        Typing t { document_of({ block("p", "first"), block("hr", ""), block("p", "second") }), { 2, 0 }, {}, {}, {}, {}, {} };
        return t;
    };
    struct Case {
        std::string name;
        UnitCursor cursor;
        ui::KeyEvent key;
        std::string request;
    };
    // Turns a request into a short text, so the table can state the expected kind and offsets in
    // one string.
    auto describe = [](const std::optional<StructureEdit>& r) -> std::string {
        if (!r)
            return "none";
        return std::visit(
            [](const auto& e) -> std::string {
                using E = std::decay_t<decltype(e)>;
                // The kinds of request have different fields, so the branch is picked at compile
                // time; with an ordinary if, reading char_offset would not compile for a kind that
                // lacks it.
                if constexpr (std::is_same_v<E, Split>)
                    return "split " + std::to_string(e.char_offset);
                else if constexpr (std::is_same_v<E, JoinBackward>)
                    return "join back";
                else if constexpr (std::is_same_v<E, JoinForward>)
                    return "join forward";
                else if constexpr (std::is_same_v<E, MoveCaret>)
                    return "move " + std::to_string(e.block) + "/" + std::to_string(e.char_offset);
                else
                    return "other";
            },
            *r);
    };
    // The split uses the smaller of caret 4 and anchor 2. Moving left from block 2 skips the rule
    // in block 1 and lands at the end of "first", hence block 0, offset 5. Down in the last
    // paragraph has no unit to go to, so nothing is requested.
    const std::vector<Case> cases = {
        { "Enter splits at the smaller end of the selection", { 4, 2 }, press(Key::Enter), "split 2" },
        { "Shift+Enter is a line break, not a split", { 3, 3 }, press(Key::Enter, shift()), "none" },
        { "Backspace at the start joins backward", { 0, 0 }, press(Key::Backspace), "join back" },
        { "Backspace over a selection from 0 stays in the unit", { 2, 0 }, press(Key::Backspace), "none" },
        { "Delete at the end joins forward", { 6, 6 }, press(Key::Delete), "join forward" },
        { "Left at the start passes over the rule", { 0, 0 }, press(Key::ArrowLeft), "move 0/5" },
        { "Down at the end has nowhere to go", { 6, 6 }, press(Key::ArrowDown), "none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t = two();
        t.cursor = c.cursor;
        t.frame({ c.key });
        EXPECT_EQ(describe(t.request), c.request);
    }
    // The table only shows that Shift+Enter asks for no split; this shows that the break goes in
    // at the caret, between "sec" and "ond".
    Typing br = two();
    br.cursor = { 3, 3 };
    br.frame({ press(Key::Enter, shift()) });
    EXPECT_EQ(br.html(), "sec<br>ond");
}

// Ctrl+Home and Ctrl+End reach the start and the end of the document from any paragraph, over a
// rule and from a selection too; in the first or last paragraph they move within it.
TEST(TextUnitEdit, CtrlHomeAndCtrlEndGoToTheDocumentsStartAndEnd)
{
    struct Case {
        std::string name;
        std::size_t block;
        UnitCursor cursor;
        Key key;
        // Without a value, the key is expected to move the cursor inside its own unit and to leave
        // no request.
        std::optional<std::size_t> to_block;
        std::size_t offset;
    };
    // The rule is block 2, so the last paragraph is block 3, and offset 4 is the end of "last".
    const std::vector<Case> cases = {
        { "Ctrl+End in the middle paragraph", 1, { 2, 2 }, Key::End, 3, 4 },
        { "Ctrl+Home in the middle paragraph", 1, { 2, 2 }, Key::Home, 0, 0 },
        { "Ctrl+End over a selection", 0, { 1, 3 }, Key::End, 3, 4 },
        { "Ctrl+Home from the last paragraph, over the rule", 3, { 4, 4 }, Key::Home, 0, 0 },
        { "Ctrl+End in the last paragraph stays in it", 3, { 1, 1 }, Key::End, std::nullopt, 4 },
        { "Ctrl+Home in the first paragraph stays in it", 0, { 3, 3 }, Key::Home, std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t { document_of({ block("p", "first"), block("p", "middle"), block("hr", ""), block("p", "last") }), { c.block, 0 }, c.cursor,
            {}, {}, {}, {} };
        t.frame({ press(c.key, Modifiers::ctrl_only()) });
        if (!c.to_block) {
            EXPECT_FALSE(t.request);
            EXPECT_EQ(t.cursor, (UnitCursor { c.offset, c.offset }));
            // There is no request to look into in this case, and the assertion below would fail
            // without one.
            continue;
        }
        // The optional is tested first, since asking for the kind of a missing request would read
        // an empty value.
        ASSERT_TRUE(t.request && std::holds_alternative<MoveCaret>(*t.request));
        const auto& move = std::get<MoveCaret>(*t.request);
        EXPECT_EQ(move.block, *c.to_block);
        EXPECT_EQ(move.unit, 0u);
        EXPECT_EQ(move.char_offset, c.offset);
        EXPECT_EQ(t.cursor, c.cursor) << "the key is the request's, not the text edit's";
    }
}

TEST(TextUnitEdit, BoldShortcutStylesTheNextTypedWordAndTheSelection)
{
    // With nothing selected, Ctrl+B changes no text but sets the style for what is typed next. The
    // second press ends it, so the space before "end" falls outside the bold part.
    Typing t = typing("A ", 2);
    t.frame({ press(Key::B, Modifiers::ctrl_only()) });
    t.type("bold");
    t.frame({ press(Key::B, Modifiers::ctrl_only()) });
    t.type(" end");
    EXPECT_EQ(t.html(), "A <strong>bold</strong> end");
    EXPECT_TRUE(t.document.dirty);

    Typing sel = typing("one two", 7);
    // Anchor 4 and caret 7 select "two", so the shortcut styles the existing text at once.
    sel.cursor = { 7, 4 };
    sel.frame({ press(Key::I, Modifiers::ctrl_only()) });
    EXPECT_EQ(sel.html(), "one <em>two</em>");
}

TEST(TextUnitEdit, FocusRequestSetsTheCursorUntilTheWidgetHoldsTheFocus)
{
    EditorDocument document = document_of({ block("p", "hello") });
    Session session;
    // A focus request is written anchor first and caret second, the reverse of a UnitCursor. Caret
    // 9 lies beyond the 5 characters of "hello" and is brought back to 5, while anchor 2 stands.
    session.focus_request = FocusRequest { { 0, 0 }, core::CharIndex { 2 }, core::CharIndex { 9 } };
    UnitCursor cursor;
    FocusStep first = run_focus_request(document, session, { 0, 0 }, cursor, false);
    EXPECT_TRUE(first.take_focus);
    EXPECT_EQ(cursor, (UnitCursor { 5, 2 }));
    // Stands for a cursor that has moved since the request. Once the widget holds the focus, the
    // request is dropped without setting the cursor again, otherwise the move would be undone.
    cursor = { 1, 1 };
    FocusStep second = run_focus_request(document, session, { 0, 0 }, cursor, true);
    EXPECT_FALSE(second.take_focus);
    EXPECT_EQ(cursor, (UnitCursor { 1, 1 }));
    EXPECT_FALSE(session.focus_request);

    session.focus_request = FocusRequest { { 0, 0 }, core::CharIndex { 0 }, core::CharIndex { 0 } };
    session.focus_request_frames = 0;
    int frames = 0;
    // A widget that never gets the focus must not keep the request for good: it is dropped during
    // the 21st call, counted from the zero set above. The bound of 100 ends the loop even if that
    // never happens.
    while (session.focus_request && frames < 100) {
        run_focus_request(document, session, { 0, 0 }, cursor, false);
        ++frames;
    }
    EXPECT_EQ(frames, 21);
}

TEST(TextUnitEdit, AdjacentUnitPassesOverBlocksWithoutUnits)
{
    // The two list items are two units of block 2, so a step between them stays in the block,
    // while a step between blocks passes over the rule, which has no unit. Beyond the first or
    // last unit there is no result.
    EditorDocument document = document_of({ block("p", "a"), block("hr", ""), block("ul", "<li>x</li><li>y</li>") });
    EXPECT_EQ(adjacent_unit(document.blocks, 0, 0, Toward::Next), (UnitRef { 2, 0 }));
    EXPECT_EQ(adjacent_unit(document.blocks, 2, 0, Toward::Previous), (UnitRef { 0, 0 }));
    EXPECT_EQ(adjacent_unit(document.blocks, 2, 1, Toward::Previous), (UnitRef { 2, 0 }));
    EXPECT_EQ(adjacent_unit(document.blocks, 2, 1, Toward::Next), std::nullopt);
    EXPECT_EQ(adjacent_unit(document.blocks, 0, 0, Toward::Previous), std::nullopt);
}

// Typed astral characters and combining marks count as the characters they are: the caret lands
// after them, a quote beside them turns the right way, and Enter after them splits the paragraph
// where the caret stands.
TEST(TextUnitEdit, TypedAstralCharactersAndCombiningMarksThenEnter)
{
    struct Case {
        std::string name;
        std::string start;
        std::size_t caret;
        std::string typed;
        std::string blocks;
    };
    // The expected text shows the paragraphs after the split, joined by a bar; nothing after the
    // bar means that Enter at the end made an empty paragraph.
    const std::vector<Case> cases = {
        { "an astral character in the middle", "ab", 1, "\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80 | b" },
        { "a combining mark after its letter", "cafe", 4, "\xCC\x81", "cafe\xCC\x81 | " },
        { "an opening quote before an astral character", "", 0, "\"\xF0\x9F\x98\x80\"", "\xE2\x80\x9C\xF0\x9F\x98\x80\xE2\x80\x9D | " },
        { "an apostrophe after a combining mark inside a word", "cafe\xCC\x81s", 5, "'", "cafe\xCC\x81\xE2\x80\x99 | s" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t = typing(c.start, c.caret);
        t.type(c.typed);
        // The count of typed characters gives the caret only because the replacements here are one
        // for one: a straight quote becomes one curly quote. A case with "--" would need a smaller
        // number.
        std::size_t typed_chars = core::to_utf32(c.typed).size();
        EXPECT_EQ(t.cursor, (UnitCursor { c.caret + typed_chars, c.caret + typed_chars }));
        t.frame({ press(Key::Enter) });
        ASSERT_TRUE(t.request.has_value());
        // Editing has only recorded the split so far; this call carries it out on the document and
        // asks for the focus to move.
        restructure_blocks(t.document, t.session, *t.request);
        std::string blocks;
        for (const auto& b : t.document.blocks)
            blocks += (blocks.empty() ? "" : " | ") + editor_block_to_block(b).html;
        EXPECT_EQ(blocks, c.blocks);
        ASSERT_TRUE(t.session.focus_request.has_value());
        // The focus goes to the new second paragraph, so typing would go on after the split.
        EXPECT_EQ(t.session.focus_request->unit, (UnitRef { 1, 0 }));
    }
}
