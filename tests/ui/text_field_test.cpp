/*
 * Checks text editing at two levels: edit_field_text on a plain string and cursor, and text_field
 * drawn in headless frames. The first tests pass events straight in and compare text, caret and
 * outcome. The TextFieldFrame tests click the field to make it active, put events in `input`, run
 * frame() and read the result it stored. Texts are written as UTF-8 bytes, while carets count
 * characters, so an emoji of four bytes moves the caret by one.
 */
#include "../support/headless_gui.hpp"

#include "ui/text_field.hpp"

#include "core/text_offsets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

using namespace mirefold::ui;

namespace {

KeyEvent key_press(Key key, Modifiers modifiers = {}) { return KeyEvent { key, true, false, modifiers }; }

const Modifiers CTRL_KEYS = Modifiers::ctrl_only();

}

// What a field is given is what it holds, byte for byte, whatever the plane of the characters,
// and the caret steps over whole characters with the marks drawn on them.
TEST(TextFieldEdit, KeepsEveryCharacterAndStepsOverWholeCharacters)
{
    // One edit: the starting text and cursor, the events applied in order, and the text and caret
    // they must leave. Cursor and caret are in characters: "ab" plus an emoji is six bytes, with
    // the caret at 3. A cursor with two different numbers is a selection, in either direction.
    struct Case {
        const char* name;
        std::string text;
        FieldCursor cursor;
        std::vector<InputEvent> events;
        // In the order the rows fill it: whether line breaks are kept, the most characters the
        // text may hold, and whether only digits are let in.
        FieldRules rules;
        // Handed out by the callback when a key asks for a paste; a PasteEvent carries its own
        // text instead.
        std::string clipboard;
        std::string expected;
        std::size_t caret;
    };
    // A letter and its combining mark are two characters but one step: Backspace in "xe" plus an
    // acute goes from caret 3 to 1. With a cap of 3, replacing the selection from 1 to 3 in "abc"
    // leaves one character, so two of the three pasted clefs fit.
    const Case cases[] = {
        { "typed emoji", "ab", { 2, 2 }, { TextEvent { "\xF0\x9F\x98\x80" } }, {}, "", "ab\xF0\x9F\x98\x80", 3 },
        { "typed clef", "", {}, { TextEvent { "\xF0\x9D\x84\x9E" } }, {}, "", "\xF0\x9D\x84\x9E", 1 },
        { "typed CJK", "a", { 0, 0 }, { TextEvent { "\xE5\xA1\xA9" } }, {}, "", "\xE5\xA1\xA9" "a", 1 },
        { "Ctrl+V", "x", { 1, 1 }, { key_press(Key::V, CTRL_KEYS) }, {}, "\xF0\x9F\x98\x80\xE5\xA1\xA9\xF0\x9D\x84\x9E",
            "x\xF0\x9F\x98\x80\xE5\xA1\xA9\xF0\x9D\x84\x9E", 4 },
        { "paste over a selection", "old", { 3, 0 }, { PasteEvent { "\xE5\xA1\xA9\xF0\x9F\x98\x80" } }, {}, "", "\xE5\xA1\xA9\xF0\x9F\x98\x80", 2 },
        { "Backspace after an emoji", "a\xF0\x9F\x98\x80", { 2, 2 }, { key_press(Key::Backspace) }, {}, "", "a", 1 },
        { "Backspace after a clef", "\xF0\x9D\x84\x9E" "b", { 1, 1 }, { key_press(Key::Backspace) }, {}, "", "b", 0 },
        { "Backspace after a combining mark", "xe\xCC\x81", { 3, 3 }, { key_press(Key::Backspace) }, {}, "", "x", 1 },
        { "Backspace after a joiner", "x\xF0\x9F\x91\xA8\xE2\x80\x8D", { 3, 3 }, { key_press(Key::Backspace) }, {}, "", "x", 1 },
        { "Delete before a combining mark", "e\xCC\x81y", { 0, 0 }, { key_press(Key::Delete) }, {}, "", "y", 0 },
        { "Left over an emoji", "a\xF0\x9F\x98\x80", { 2, 2 }, { key_press(Key::ArrowLeft), TextEvent { "\xE5\xA1\xA9" } }, {}, "",
            "a\xE5\xA1\xA9\xF0\x9F\x98\x80", 2 },
        { "Ctrl+Backspace takes the word", "one two", { 7, 7 }, { key_press(Key::Backspace, CTRL_KEYS) }, {}, "", "one ", 4 },
        { "Ctrl+A then typing", "old", { 0, 0 }, { key_press(Key::A, CTRL_KEYS), TextEvent { "\xF0\x9F\x98\x80" } }, {}, "", "\xF0\x9F\x98\x80", 1 },
        { "cap counts characters", "ab", { 2, 2 }, { TextEvent { "\xF0\x9F\x98\x80\xE5\xA1\xA9" } }, { false, 3, false }, "",
            "ab\xF0\x9F\x98\x80", 3 },
        { "cap counts a selection as room", "abc", { 3, 1 }, { PasteEvent { "\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E" } },
            { false, 3, false }, "", "a\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E", 3 },
        { "digits only", "1", { 1, 1 }, { TextEvent { "2a\xE5\xA1\xA9" "3" } }, { false, 5, true }, "", "123", 3 },
        { "single line drops line breaks", "", {}, { PasteEvent { "a\r\nb\n\xF0\x9F\x98\x80" } }, {}, "", "ab\xF0\x9F\x98\x80", 3 },
        { "multi-line keeps line breaks", "", {}, { PasteEvent { "a\r\nb" }, key_press(Key::Enter) }, { true }, "", "a\nb\n", 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        FieldCursor cursor = c.cursor;
        // The text and cursor are edited in place, which is why each row is copied first.
        FieldEditOutcome out = edit_field_text(text, cursor, c.events, c.rules, [&] { return c.clipboard; });
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(cursor.caret, c.caret);
        EXPECT_EQ(out.changed, c.expected != c.text);
    }
}

// The selection from 3 back to 1 holds the emoji and the ideograph, bytes 1 to 8 of the string.
// Copying must leave text and cursor as they were, since the cut that follows uses the same ones.
TEST(TextFieldEdit, CopyAndCutGiveTheSelectedCharactersWhole)
{
    std::string text = "a\xF0\x9F\x98\x80\xE5\xA1\xA9" "b";
    FieldCursor cursor { 3, 1 };
    FieldEditOutcome copied = edit_field_text(text, cursor, { key_press(Key::C, CTRL_KEYS) }, {}, {});
    EXPECT_EQ(copied.copied, "\xF0\x9F\x98\x80\xE5\xA1\xA9");
    EXPECT_FALSE(copied.changed);
    FieldEditOutcome cut = edit_field_text(text, cursor, { CutEvent {} }, {}, {});
    EXPECT_EQ(cut.copied, "\xF0\x9F\x98\x80\xE5\xA1\xA9");
    EXPECT_EQ(text, "ab");
}

// The field drawn in a frame: a click gives it the keys, the window's text input reaches it
// unchanged, and Enter ends the editing as the GUI library's own single-line fields do.
class TextFieldFrame : public ::testing::Test {
protected:
    mirefold::test_support::HeadlessGui gui { 800, 600, &mirefold::test_support::interface_font_atlas() };
    mirefold::test_support::HeadlessShell shell { 800, 600 };
    FrameInput input;
    TextFieldOptions options { "Untitled", {}, false, 0, 0 };
    std::string text;
    TextFieldResult result;
    ImGuiID id = 0;
    bool deactivated = false;

    // Runs one whole frame with the field at (20, 20), 300 points wide, and stores what the field
    // reported. Tests set input.events before calling it.
    void frame()
    {
        // Must be alive while text_field runs, as it is what offers `input` to the field.
        FieldInputScope scope(input);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("##fields", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        ImGui::SetNextItemWidth(300);
        result = text_field(shell, "##title", text, options);
        // GetItemID and IsItemDeactivated speak of the last item submitted, so both are read
        // before anything else is drawn.
        id = ImGui::GetItemID();
        deactivated = ImGui::IsItemDeactivated();
        ImGui::End();
        ImGui::Render();
        // Each event is meant for one frame; left in place, a typed character would be entered
        // again by the next call.
        input.events.clear();
    }
};

TEST_F(TextFieldFrame, TypedAndPastedCharactersReachTheTextWhole)
{
    mirefold::test_support::click_at(40, 30, [&] { frame(); });
    ASSERT_EQ(ImGui::GetActiveID(), id);
    // The library takes a widget's wish for text input into its IO state at the next NewFrame, so
    // the wish may still be waiting in the context.
    EXPECT_TRUE(ImGui::GetIO().WantTextInput || ImGui::GetCurrentContext()->WantTextInputNextFrame == 1);
    input.events = { TextEvent { "\xF0\x9F\x98\x80" }, TextEvent { "\xE5\xA1\xA9" } };
    frame();
    EXPECT_TRUE(result.changed);
    ImGui::SetClipboardText("\xF0\x9D\x84\x9E");
    input.events = { key_press(Key::V, CTRL_KEYS) };
    frame();
    EXPECT_EQ(text, "\xF0\x9F\x98\x80\xE5\xA1\xA9\xF0\x9D\x84\x9E");
    input.events = { key_press(Key::Backspace) };
    frame();
    EXPECT_EQ(text, "\xF0\x9F\x98\x80\xE5\xA1\xA9");
    input.events = { key_press(Key::Enter) };
    frame();
    EXPECT_TRUE(result.enter);
    // Losing the active state may show as the item's deactivation or as a changed active ID; after
    // one more frame the ID must be gone in any case.
    EXPECT_TRUE(deactivated || ImGui::GetActiveID() != id);
    frame();
    EXPECT_NE(ImGui::GetActiveID(), id);
}

TEST_F(TextFieldFrame, AClickElsewhereEndsTheEditing)
{
    mirefold::test_support::click_at(40, 30, [&] { frame(); });
    ASSERT_EQ(ImGui::GetActiveID(), id);
    // The point lies right of the field's edge at 320 and well below it, but still inside the
    // window.
    mirefold::test_support::click_at(500, 400, [&] { frame(); });
    EXPECT_NE(ImGui::GetActiveID(), id);
}

// A caller's bound the rules do not count (here four UTF-16 units, a character beyond 16 bits
// counting two) is kept before the field draws the edit; the caret stands where the caller puts
// it, and an edit the bound takes back whole is no change.
TEST_F(TextFieldFrame, AnEditRefittedByTheCallerIsWhatTheFieldHolds)
{
    // Gets the edited text to shorten in place and the caret the edit would leave, and returns the
    // caret to use. Text within four units keeps its caret; longer text is cut and the caret sent
    // to 0, a place the field would not choose by itself.
    options.refit = [](std::string_view, std::string& edited, std::size_t caret) {
        if (mirefold::core::utf16_length(edited) <= 4)
            return caret;
        edited.resize(static_cast<std::size_t>(mirefold::core::utf16_advance_leaving_out_straddler(edited, mirefold::core::ByteOffset { 0 }, 4)));
        return std::size_t(0);
    };
    text = "b";
    // Clicking right of the short text puts the caret after "b", where the emoji is then expected.
    mirefold::test_support::click_at(200, 30, [&] { frame(); });
    ASSERT_EQ(ImGui::GetActiveID(), id);
    input.events = { TextEvent { "\xF0\x9F\x98\x80" } };
    frame();
    EXPECT_EQ(text, "b\xF0\x9F\x98\x80");
    // One unit for "b", two for the emoji and one for each ideograph make five, so the second
    // ideograph is dropped.
    input.events = { TextEvent { "\xE5\xA1\xA9\xE5\xA1\xA9" } };
    frame();
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(text, "b\xF0\x9F\x98\x80\xE5\xA1\xA9");
    // The caret went to the start.
    input.events = { TextEvent { "a" } };
    frame();
    EXPECT_EQ(text, "ab\xF0\x9F\x98\x80");
    // The last refit put the caret at the start again. End moves it behind the emoji, so "c" is
    // the fifth unit and cutting it restores the old text; typed at the start it would have pushed
    // the emoji out instead.
    input.events = { key_press(Key::End), TextEvent { "c" } };
    frame();
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(text, "ab\xF0\x9F\x98\x80");
}
