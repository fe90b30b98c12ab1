/*
 * Feeds one frame's worth of key and paste events to the board shortcuts and checks the flags and
 * the nudge they yield.
 */
#include "boards/board_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirefold::boards;
using namespace mirefold::ui;

namespace {

KeyEvent key_down(Key key, Modifiers m = {}, bool repeat = false)
{
    return KeyEvent { key, true, repeat, m };
}

}

TEST(Input, BoardShortcuts)
{
    FrameInput input;
    // Left and the repeated Right leave no sideways movement, so only Down's 20 units remain.
    // There is no Ctrl+C, so copy must stay false.
    input.events = { key_down(Key::A, Modifiers::ctrl_only()), PasteEvent { "x" }, key_down(Key::V, Modifiers::ctrl_only()), key_down(Key::ArrowLeft), key_down(Key::ArrowRight, {}, true), key_down(Key::ArrowDown) };
    BoardKeyInput keys = board_clipboard_shortcuts(input);
    EXPECT_TRUE(keys.select_all);
    EXPECT_FALSE(keys.copy);
    EXPECT_TRUE(keys.paste);
    EXPECT_EQ(keys.nudge, (Point { 0, 20 }));
    EXPECT_TRUE(std::any_of(input.events.begin(), input.events.end(), [](auto& e) { return e == InputEvent(key_down(Key::V, Modifiers::ctrl_only())); }))
        << "with a paste event the Ctrl+V press stays";
}
