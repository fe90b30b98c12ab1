/*
 * Exercises the handling of one frame's events: shortcuts are taken out of the event list, events
 * that must wait move to a held list, and a frame is split into passes that are run one after
 * another. The tests build a frame by hand, call the functions on it and then look at what is left
 * in its two lists. Order matters throughout, since a shortcut taken or held by one call is no
 * longer there for the next. Queries that only read, the debug line and the widget memory are
 * covered at the end.
 */
#include "ui/input.hpp"

#include <gtest/gtest.h>

using namespace mirefold::ui;

namespace {

// Builds a key going down; the third argument marks a repeat from a key kept down. Releases are
// written out in the tests with the second field false.
KeyEvent press(Key key, Modifiers m = {}, bool repeat = false)
{
    return KeyEvent { key, true, repeat, m };
}

Modifiers shift()
{
    Modifiers m;
    m.shift = true;
    return m;
}

// Sets ctrl but leaves command unset, which is not the same as Modifiers::ctrl_only(): a pattern
// made by that one does not match this.
Modifiers ctrl_only_without_command()
{
    Modifiers m;
    m.ctrl = true;
    return m;
}

}

TEST(Input, ShortcutMatchingRule)
{
    // The modifiers a pattern names must be down. An extra Shift is let through, while an extra
    // Ctrl is refused, so a plain Delete takes Shift+Delete but not Ctrl+Delete.
    struct Case {
        const char* name;
        Modifiers pattern;
        Key key;
        KeyEvent event;
        bool matches;
    } cases[] = {
        { "Ctrl+Z takes Ctrl+Shift+Z", Modifiers::ctrl_only(), Key::Z, press(Key::Z, Modifiers::ctrl_shift()), true },
        { "Ctrl+Z needs ctrl", Modifiers::ctrl_only(), Key::Z, press(Key::Z), false },
        { "Ctrl+Shift+Z needs shift", Modifiers::ctrl_shift(), Key::Z, press(Key::Z, Modifiers::ctrl_only()), false },
        { "plain Delete takes Shift+Delete", Modifiers::none(), Key::Delete, press(Key::Delete, shift()), true },
        { "plain Delete refuses Ctrl+Delete", Modifiers::none(), Key::Delete, press(Key::Delete, Modifiers::ctrl_only()), false },
        { "plain Delete refuses ctrl without command", Modifiers::none(), Key::Delete, press(Key::Delete, ctrl_only_without_command()), false },
        { "command pattern needs command", Modifiers::ctrl_only(), Key::S, press(Key::S, ctrl_only_without_command()), false },
        { "other key", Modifiers::ctrl_only(), Key::S, press(Key::A, Modifiers::ctrl_only()), false },
        { "release is never taken", Modifiers::none(), Key::Enter, KeyEvent { Key::Enter, false, false, {} }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FrameInput input;
        input.events.push_back(c.event);
        EXPECT_EQ(consume_shortcut(input, c.pattern, c.key), c.matches);
        // A match removes the event and a miss leaves it in place, so with a single event the list
        // is empty exactly when the shortcut matched.
        EXPECT_EQ(input.events.empty(), c.matches);
    }
}

TEST(Input, ConsumedPressesAreGoneForLaterQueries)
{
    FrameInput input;
    input.events = { press(Key::Z, Modifiers::ctrl_shift()), press(Key::Delete), press(Key::Delete, {}, true), press(Key::Escape, shift()), TextEvent { "a" } };
    // The pattern with Shift is asked for first, because the plain Ctrl+Z pattern would also take
    // this press. Once it is taken, the plain query below finds nothing.
    EXPECT_TRUE(consume_shortcut(input, Modifiers::ctrl_shift(), Key::Z));
    EXPECT_FALSE(consume_shortcut(input, Modifiers::ctrl_only(), Key::Z));
    EXPECT_TRUE(consume_delete_key(input)) << "both presses, repeat included, go at once";
    EXPECT_FALSE(consume_delete_key(input));
    EXPECT_TRUE(escape_pressed(input)) << "Shift+Escape is still Escape";
    // Asking about Escape removes nothing, so that press and the text are what remain of the five
    // events.
    ASSERT_EQ(input.events.size(), 2u);
    EXPECT_EQ(input.events[1], InputEvent(TextEvent { "a" }));

    FrameInput palette;
    palette.events = { press(Key::P, Modifiers::ctrl_shift()) };
    EXPECT_TRUE(command_palette_shortcut(palette));
    EXPECT_FALSE(command_palette_shortcut(palette));
}

// Keys and text that came before a shortcut are applied first: the shortcut and everything after
// it wait for the next frame, where the shortcut comes first and is taken. A pointer event stays.
TEST(Input, ShortcutAfterTypingWaitsForTheNextFrame)
{
    FrameInput input;
    PointerButton click { { 5, 5 }, 0, true };
    input.events = { TextEvent { "a" }, press(Key::Z, Modifiers::ctrl_only()), click, TextEvent { "b" } };
    // The answer is false although the press is in the list: the "a" before it has to be applied
    // first, so the press moves to the held list instead of being taken.
    EXPECT_FALSE(consume_shortcut(input, Modifiers::ctrl_only(), Key::Z));
    EXPECT_EQ(input.events, (std::vector<InputEvent> { TextEvent { "a" }, click }));
    EXPECT_EQ(input.held, (std::vector<InputEvent> { press(Key::Z, Modifiers::ctrl_only()), TextEvent { "b" } }));

    FrameInput next;
    // Held events open the next frame's list. Nothing is typed ahead of the shortcut now, so it is
    // taken and only "b" is left.
    next.events = std::move(input.held);
    EXPECT_TRUE(consume_shortcut(next, Modifiers::ctrl_only(), Key::Z));
    EXPECT_EQ(next.events, (std::vector<InputEvent> { TextEvent { "b" } }));
    EXPECT_TRUE(next.held.empty());

    // A released key before the shortcut is no key waiting to be applied.
    FrameInput released;
    released.events = { KeyEvent { Key::A, false, false, {} }, press(Key::S, Modifiers::ctrl_only()) };
    EXPECT_TRUE(consume_shortcut(released, Modifiers::ctrl_only(), Key::S));
}

TEST(Input, HeldEventsComeBeforeThoseHeldEarlierInTheFrame)
{
    FrameInput input;
    input.events = { TextEvent { "a" }, TextEvent { "b" }, TextEvent { "c" }, TextEvent { "d" } };
    // The first call holds "d". The second holds "b" and "c" and must put them in front of it, or
    // typed text would come out as "d", "b", "c".
    hold_events_from(input, 3);
    hold_events_from(input, 1);
    EXPECT_EQ(input.events, (std::vector<InputEvent> { TextEvent { "a" } }));
    EXPECT_EQ(input.held, (std::vector<InputEvent> { TextEvent { "b" }, TextEvent { "c" }, TextEvent { "d" } }));
}

// A frame's events go to interface passes of one key, shortcut or clipboard action each, or one
// run of typing; pointer events and releases go with whichever pass they fall in.
TEST(Input, PassesTakeOneActionOrOneRunOfTyping)
{
    KeyEvent up { Key::B, false, false, Modifiers::ctrl_only() };
    PointerMoved moved { { 4, 5 } };
    // The length is how many events from the front make up the first pass. In the run of typing,
    // the two letter presses and three texts give 5, and End is left to start a pass of its own.
    // In the pointer case both moves go with the "a", giving 3, and the paste waits.
    struct Case {
        const char* name;
        std::vector<InputEvent> events;
        std::size_t length;
    } cases[] = {
        { "nothing", {}, 0 },
        { "a run of typing with its letters' presses", { press(Key::A), TextEvent { "a" }, press(Key::B, shift()), TextEvent { "B" }, TextEvent { " " }, press(Key::End) }, 5 },
        { "a key alone", { press(Key::End), TextEvent { "y" } }, 1 },
        { "a shortcut and its release", { press(Key::B, Modifiers::ctrl_only()), up, TextEvent { " " } }, 2 },
        { "typing, then a shortcut", { TextEvent { "a" }, press(Key::B, Modifiers::ctrl_only()) }, 1 },
        { "pointer events with the typing", { moved, TextEvent { "a" }, moved, PasteEvent { "x" } }, 3 },
        { "a paste after a paste", { PasteEvent { "x" }, PasteEvent { "y" } }, 1 },
        { "copy before typing", { CopyEvent {}, TextEvent { "a" } }, 1 },
        { "a letter with Ctrl is a shortcut", { TextEvent { "a" }, press(Key::A, Modifiers::ctrl_only()) }, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pass_length(c.events), c.length);
    }
}

// Every pass sees the frame-wide values; the scroll only the first, the close only the one with
// the last events, and what a pass holds back goes first into the next.
TEST(Input, FramePassesApplyEveryEventInOrder)
{
    FrameInput frame;
    frame.events = { TextEvent { "a" }, press(Key::Enter), TextEvent { "b" }, press(Key::End) };
    frame.scroll_delta = { 0, 3 };
    frame.time = 2.5;
    frame.close_requested = true;
    // One entry is kept for each pass: its events as text, with a mark when the scroll or the
    // close request reached it.
    std::vector<std::string> seen;
    unsigned discarded = 0;
    bool held_once = false;
    run_frame_passes(
        frame,
        [&](FrameInput& pass) {
            EXPECT_EQ(pass.time, 2.5);
            seen.push_back(debug_text(pass.events) + (pass.scroll_delta.y != 0 ? " scroll" : "") + (pass.close_requested ? " close" : ""));
            // The paragraph split holds the keys after it, as the editor does.
            if (!held_once && std::holds_alternative<KeyEvent>(pass.events.front())) {
                // Only the first key pass, Enter, holds something back. Without the flag, the End
                // pass would hold another "!" and so call for a further pass.
                held_once = true;
                pass.held = { TextEvent { "!" } };
            }
            if (pass.close_requested)
                keep_window_open(pass);
        },
        [&] { ++discarded; });
    // Four passes come out: "a" with the scroll, Enter, the held "!" joined with "b" into one run
    // of typing, and End with the close request.
    EXPECT_EQ(seen, (std::vector<std::string> { "[Text(\"a\")] scroll", debug_text(std::vector<InputEvent> { press(Key::Enter) }), "[Text(\"!\"), Text(\"b\")]",
                        debug_text(std::vector<InputEvent> { press(Key::End) }) + " close" }));
    EXPECT_EQ(discarded, 3u) << "every pass but the last closes without being drawn";
    EXPECT_FALSE(frame.close_requested) << "the pass that took the close turned it down";
    EXPECT_TRUE(frame.held.empty());
}

// A frame that would need more passes than a frame may take draws, and holds the rest for the
// next frame.
TEST(Input, FramePassesStopAtTheirLimit)
{
    // Each arrow press needs a pass of its own, so three more presses than the limit leave exactly
    // three in the held list.
    FrameInput frame;
    for (unsigned i = 0; i < MAX_PASSES_PER_FRAME + 3; ++i)
        frame.events.push_back(press(Key::ArrowLeft));
    unsigned passes = 0;
    run_frame_passes(frame, [&](FrameInput&) { ++passes; }, [] {});
    EXPECT_EQ(passes, MAX_PASSES_PER_FRAME);
    EXPECT_EQ(frame.held.size(), 3u);
}

TEST(Input, QueriesThatOnlyRead)
{
    FrameInput input;
    input.events = { press(Key::ArrowUp, shift()) };
    input.modifiers = shift();
    // The answer follows the frame's modifiers, not those stored in the event: clearing only the
    // frame's Shift below turns it to true while the event still carries its own.
    EXPECT_FALSE(arrow_up_or_left_pressed(input));
    input.modifiers = {};
    EXPECT_TRUE(arrow_up_or_left_pressed(input));
    EXPECT_EQ(input.events.size(), 1u);

    FrameInput held;
    // A button that is down with a known origin is not enough; a press is reported only once the
    // frame's events hold the button going down.
    held.press_origin = Point { 3, 4 };
    held.primary_down = true;
    EXPECT_FALSE(delete_key_and_press_pos(held).press) << "no press began this frame";
    held.events.push_back(PointerButton { { 3, 4 }, 0, true });
    EXPECT_EQ(delete_key_and_press_pos(held).press, (Point { 3, 4 }));

    // A frame with nothing set has no pointer position, counts the button as released and is not
    // maximized. Fullscreen alone satisfies the combined query.
    FrameInput outside;
    EXPECT_FALSE(escape_and_pointer_state(outside).pointer);
    EXPECT_TRUE(escape_and_pointer_state(outside).released);
    EXPECT_FALSE(window_maximized(outside));
    outside.fullscreen = Tristate::Yes;
    EXPECT_TRUE(window_maximized_or_fullscreen(outside));
}

TEST(Input, DebugLineAndMemory)
{
    FrameInput input;
    input.frame = 7;
    input.time = 1.25;
    input.focused = true;
    input.events = { TextEvent { "h\"i" } };
    // The time is written with three decimals, quotes inside the text are escaped, and the line
    // ends with a newline.
    EXPECT_EQ(input_debug_line(input), "frame 7 at 1.250s focused true events [Text(\"h\\\"i\")]\n");

    WidgetMemory memory;
    // A key with no saved count answers 10. Saving 25 under key 1 changes that key alone, and key
    // 2 still answers 10.
    EXPECT_EQ(memory.remembered_show_count(1), 10u);
    memory.set_show_count(1, 25);
    EXPECT_EQ(memory.remembered_show_count(1), 25u);
    EXPECT_FALSE(memory.remembered_flag(2));
    EXPECT_EQ(memory.remembered_show_count(2), 10u) << "a value of another type gives the default";
}
