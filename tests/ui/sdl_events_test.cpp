#include "ui/sdl_events.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <variant>

using namespace mirefold::ui;

TEST(SdlEvents, EveryKeyHasAScanCodeOfItsOwn)
{
    // The table is kept by hand: a key filed under another key's scan code would leave the GUI
    // library holding that other key down after the program took this one.
    std::set<SDL_Scancode> codes;
    for (int k = 0; k <= static_cast<int>(Key::Z); ++k) {
        const SDL_Scancode code = scancode_for(static_cast<Key>(k));
        EXPECT_NE(code, SDL_SCANCODE_UNKNOWN) << k;
        EXPECT_TRUE(codes.insert(code).second) << k;
    }
    EXPECT_EQ(scancode_for(Key::Q), SDL_SCANCODE_Q);
    EXPECT_EQ(key_from_sdl(SDLK_q), Key::Q);
    EXPECT_EQ(key_from_sdl(SDLK_KP_ENTER), Key::Enter);
    EXPECT_EQ(key_from_sdl(SDLK_F5), std::nullopt);
}

TEST(SdlEvents, APressAndItsReleaseLeaveThePointerAndTheButtonsState)
{
    FrameInput input;
    EventTrack track;
    SDL_Event event {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_b;
    event.key.keysym.mod = KMOD_LCTRL | KMOD_LSHIFT;
    translate_event(event, input, track);
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 40;
    event.button.y = 12;
    translate_event(event, input, track);
    EXPECT_TRUE(track.primary_down);
    ASSERT_TRUE(track.press_origin);
    EXPECT_EQ(*track.press_origin, (Point { 40, 12 }));

    event.type = SDL_MOUSEBUTTONUP;
    event.button.x = 90;
    translate_event(event, input, track);
    EXPECT_FALSE(track.primary_down);
    EXPECT_FALSE(track.press_origin) << "no button is held any more";
    EXPECT_EQ(track.pointer, (Point { 90, 12 }));

    event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    translate_event(event, input, track);
    EXPECT_TRUE(track.exposed);

    ASSERT_EQ(input.events.size(), 3u);
    const auto* key = std::get_if<KeyEvent>(&input.events[0]);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, Key::B);
    EXPECT_TRUE(key->pressed);
    EXPECT_TRUE(key->modifiers.ctrl && key->modifiers.command && key->modifiers.shift);
    EXPECT_FALSE(key->modifiers.alt);
    const auto* release = std::get_if<PointerButton>(&input.events[2]);
    ASSERT_TRUE(release);
    EXPECT_FALSE(release->pressed);
}

namespace {

SDL_Event key_event(Uint32 type, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event event {};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event text_event(const char* text)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}

// The text the frame got from its events, in order.
std::string typed_text(const FrameInput& input)
{
    std::string out;
    for (const InputEvent& event : input.events)
        if (const auto* text = std::get_if<TextEvent>(&event))
            out += text->text;
    return out;
}

}

// SDL sends the press and then its text; a Ctrl chord is a command and must type nothing, while
// AltGr (KMOD_MODE, or right Alt) and Ctrl+Alt, as Windows layouts send AltGr, still type.
TEST(SdlEvents, ACtrlChordTypesNothingWhileAltGrAndPlainKeysType)
{
    struct Case {
        const char* name;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;
        const char* typed;
    };
    const Case cases[] = {
        { "Ctrl+=", SDLK_EQUALS, KMOD_LCTRL, "=", "" },
        { "Ctrl+-", SDLK_MINUS, KMOD_LCTRL, "-", "" },
        { "Ctrl+0", SDLK_0, KMOD_LCTRL, "0", "" },
        { "Ctrl+1", SDLK_1, KMOD_RCTRL, "1", "" },
        { "Ctrl+,", SDLK_COMMA, KMOD_LCTRL, ",", "" },
        { "Ctrl+.", SDLK_PERIOD, KMOD_LCTRL, ".", "" },
        { "Ctrl+;", SDLK_SEMICOLON, KMOD_LCTRL | KMOD_NUM, ";", "" },
        { "Ctrl+Shift+1", SDLK_1, KMOD_LCTRL | KMOD_LSHIFT, "!", "" },
        { "a", SDLK_a, KMOD_NONE, "a", "a" },
        { "Shift+a", SDLK_a, KMOD_LSHIFT | KMOD_CAPS, "A", "A" },
        { "AltGr+e", SDLK_e, KMOD_MODE, "\u20ac", "\u20ac" },
        { "Ctrl+AltGr+q", SDLK_q, KMOD_LCTRL | KMOD_MODE, "@", "@" },
        { "Right Alt+q", SDLK_q, KMOD_RALT, "@", "@" },
        { "Ctrl+Alt+q", SDLK_q, KMOD_LCTRL | KMOD_LALT, "@", "@" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameInput input;
        EventTrack track;
        translate_event(key_event(SDL_KEYDOWN, c.sym, c.mod), input, track);
        translate_event(text_event(c.text), input, track);
        EXPECT_EQ(typed_text(input), c.typed);
    }
}

// The chord's release ends it: text that comes after Ctrl was let go (from an input method, say)
// is typing again, and the chord's own key still reaches the frame as a key.
TEST(SdlEvents, TextAfterCtrlWasReleasedTypes)
{
    FrameInput input;
    EventTrack track;
    translate_event(key_event(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), input, track);
    translate_event(key_event(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL), input, track);
    translate_event(text_event("s"), input, track);
    translate_event(key_event(SDL_KEYUP, SDLK_s, KMOD_LCTRL), input, track);
    translate_event(key_event(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE), input, track);
    translate_event(text_event("\u00e9"), input, track);
    EXPECT_EQ(typed_text(input), "\u00e9");
    ASSERT_FALSE(input.events.empty());
    const auto* key = std::get_if<KeyEvent>(&input.events.front());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, Key::S);
    EXPECT_TRUE(key->modifiers.ctrl);
}
