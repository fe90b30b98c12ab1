#include "ui/sdl_events.hpp"

#include <gtest/gtest.h>

#include <set>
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
