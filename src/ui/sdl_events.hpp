#pragma once

// What the window's SDL events mean to the interface: the key and modifier tables, and the frame
// input each event gives.

#include "ui/input.hpp"

#include <SDL.h>

#include <optional>

namespace mirefold::ui {

// The interface's key for an SDL key, for the keys the interface takes.
std::optional<Key> key_from_sdl(SDL_Keycode code);
// The scan code the GUI library files the key under; unknown for a key it has none for.
SDL_Scancode scancode_for(Key key);
// Ctrl is the command key on these systems.
Modifiers modifiers_from_sdl(Uint16 mod);

// What events leave besides a frame's input: where the pointer is, where the press that still
// holds a button began, whether the primary button is down, and whether the window system lost
// the window's picture since the last frame.
struct EventTrack {
    std::optional<Point> pointer;
    std::optional<Point> press_origin;
    bool primary_down = false;
    bool exposed = false;
    // The modifiers of the key press whose text SDL sends next, none after a release. SDL sends a
    // press's text as an event of its own right after the press.
    Uint16 press_modifiers = 0;
};

// Whether a press with these modifiers types its text: a Ctrl chord is a command and types
// nothing, though SDL sends text for it. AltGr types, and so does Ctrl+Alt, which is how Windows
// layouts deliver AltGr.
bool press_types_text(Uint16 mod);

// Adds what the event means to the frame's input and keeps the track up to date.
void translate_event(const SDL_Event& event, FrameInput& input, EventTrack& track);

}
