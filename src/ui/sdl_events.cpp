/*
 * Translates SDL key codes, modifiers and events into the interface's own input types.
 * translate_event takes one event at a time, adds to the frame's input, and keeps in EventTrack
 * what later events depend on, such as the pointer's place and the modifiers of the last key
 * press. Events must be passed in the order they arrived, because a text event is judged by the
 * key event before it.
 */
#include "ui/sdl_events.hpp"

namespace mirefold::ui {

std::optional<Key> key_from_sdl(SDL_Keycode code)
{
    // Relies on Key::A to Key::Z being declared in alphabetical order without gaps: SDLK_c is 2
    // past SDLK_a and gives Key::A + 2.
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    switch (code) {
    case SDLK_DOWN: return Key::ArrowDown;
    case SDLK_LEFT: return Key::ArrowLeft;
    case SDLK_RIGHT: return Key::ArrowRight;
    case SDLK_UP: return Key::ArrowUp;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    default: return std::nullopt;
    }
}

// Goes back to a physical key. It is not a full inverse of key_from_sdl: both Enter keys became
// Key::Enter, which gives the main Return key here.
SDL_Scancode scancode_for(Key key)
{
    if (key >= Key::A && key <= Key::Z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (static_cast<int>(key) - static_cast<int>(Key::A)));
    switch (key) {
    case Key::ArrowDown: return SDL_SCANCODE_DOWN;
    case Key::ArrowLeft: return SDL_SCANCODE_LEFT;
    case Key::ArrowRight: return SDL_SCANCODE_RIGHT;
    case Key::ArrowUp: return SDL_SCANCODE_UP;
    case Key::Escape: return SDL_SCANCODE_ESCAPE;
    case Key::Backspace: return SDL_SCANCODE_BACKSPACE;
    case Key::Enter: return SDL_SCANCODE_RETURN;
    case Key::Delete: return SDL_SCANCODE_DELETE;
    case Key::Tab: return SDL_SCANCODE_TAB;
    case Key::Home: return SDL_SCANCODE_HOME;
    case Key::End: return SDL_SCANCODE_END;
    case Key::PageUp: return SDL_SCANCODE_PAGEUP;
    case Key::PageDown: return SDL_SCANCODE_PAGEDOWN;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

Modifiers modifiers_from_sdl(Uint16 mod)
{
    Modifiers m;
    m.alt = (mod & KMOD_ALT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.shift = (mod & KMOD_SHIFT) != 0;
    // Command follows Ctrl; the Windows or Command key itself is not read.
    m.command = m.ctrl;
    return m;
}

bool press_types_text(Uint16 mod)
{
    // Ctrl+C must not type a letter, but AltGr can be reported as Ctrl+Alt or as the mode flag,
    // and such a press does type a character.
    return (mod & KMOD_CTRL) == 0 || (mod & (KMOD_ALT | KMOD_MODE)) != 0;
}

// Events are built in place in the list: pushing a temporary event moves a whole variant,
// which g++ 12 at -O2 takes for a read of the text of an alternative the event does not hold.
void translate_event(const SDL_Event& event, FrameInput& input, EventTrack& track)
{
    switch (event.type) {
    case SDL_QUIT:
        input.close_requested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            input.close_requested = true;
        // With the pointer outside the window there is no position to keep; the press origin
        // stays, as a drag may still be going on.
        if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            track.pointer.reset();
        // The window system lost what the window showed there: a frame that changes nothing
        // shows the kept one again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
            track.exposed = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Recorded even for keys that have no Key value, since those can type text as well. A
        // release sets 0, which lets text through that comes without a press, as from an input
        // method.
        track.press_modifiers = event.type == SDL_KEYDOWN ? event.key.keysym.mod : 0;
        if (auto key = key_from_sdl(event.key.keysym.sym))
            input.events.emplace_back(KeyEvent { *key, event.type == SDL_KEYDOWN, event.key.repeat != 0, modifiers_from_sdl(event.key.keysym.mod) });
        break;
    case SDL_TEXTINPUT:
        if (press_types_text(track.press_modifiers))
            input.events.emplace_back(TextEvent { event.text.text });
        break;
    case SDL_MOUSEMOTION:
        track.pointer = Point { float(event.motion.x), float(event.motion.y) };
        input.events.emplace_back(PointerMoved { *track.pointer });
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Point pos { float(event.button.x), float(event.button.y) };
        track.pointer = pos;
        // 0 is left, 1 is right, and every other button, side buttons included, counts as 2.
        int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        input.events.emplace_back(PointerButton { pos, button, down });
        if (button == 0)
            track.primary_down = down;
        // The newest press sets the origin, and it is cleared only when left, right and middle are
        // all up: letting go of right while left is held keeps it.
        if (down)
            track.press_origin = pos;
        else if (!(SDL_GetMouseState(nullptr, nullptr) & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK)))
            track.press_origin.reset();
        break;
    }
    case SDL_MOUSEWHEEL: {
        // The wheel event carries no modifiers, so the current keyboard state is asked.
        bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        // Zoom multiplies by a fixed step per event, whatever the wheel's amount: two up give
        // 1.21, and one up and one down cancel out. Scrolling adds up in proportion instead, so
        // 0.5 of a notch is 25.
        if (ctrl)
            input.zoom_delta *= event.wheel.preciseY > 0 ? 1.1f : (event.wheel.preciseY < 0 ? 1.0f / 1.1f : 1.0f);
        else {
            input.scroll_delta.x += event.wheel.preciseX * 50.0f;
            input.scroll_delta.y += event.wheel.preciseY * 50.0f;
        }
        break;
    }
    default:
        break;
    }
}

}
