#pragma once

// What the window received in a frame: the pointer, keys, text and requests to close.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirefold::ui {

// The platform's shortcut key is `command`; on this platform it is set together with ctrl.
struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool mac_cmd = false;
    bool command = false;

    bool any() const { return alt || ctrl || shift || mac_cmd || command; }
    bool operator==(const Modifiers&) const = default;

    static Modifiers ctrl_only() { return { false, true, false, false, true }; }
    static Modifiers ctrl_shift() { return { false, true, true, false, true }; }
    static Modifiers none() { return {}; }
};

enum class Key : std::uint8_t {
    ArrowDown, ArrowLeft, ArrowRight, ArrowUp, Escape, Backspace, Enter, Delete, Tab, Home, End, PageUp, PageDown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
};

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct KeyEvent {
    Key key;
    bool pressed = true;
    bool repeat = false;
    Modifiers modifiers;
    bool operator==(const KeyEvent&) const = default;
};
struct TextEvent {
    std::string text;
    bool operator==(const TextEvent&) const = default;
};
struct CopyEvent {
    bool operator==(const CopyEvent&) const = default;
};
struct CutEvent {
    bool operator==(const CutEvent&) const = default;
};
struct PasteEvent {
    std::string text;
    bool operator==(const PasteEvent&) const = default;
};
struct PointerMoved {
    Point pos;
    bool operator==(const PointerMoved&) const = default;
};
struct PointerButton {
    Point pos;
    int button = 0;
    bool pressed = true;
    bool operator==(const PointerButton&) const = default;
};

using InputEvent = std::variant<KeyEvent, TextEvent, CopyEvent, CutEvent, PasteEvent, PointerMoved, PointerButton>;

std::string debug_text(const InputEvent& event);
std::string debug_text(const std::vector<InputEvent>& events);

enum class Tristate : std::uint8_t { Unknown, No, Yes };

// One frame's input as the window shell gathered it. Queries read it; the shortcut queries remove
// the presses they match so that nothing drawn later in the frame sees them.
struct FrameInput {
    std::vector<InputEvent> events;
    Modifiers modifiers;
    std::optional<Point> pointer;
    std::optional<Point> press_origin;
    bool primary_down = false;
    Point scroll_delta;
    float zoom_delta = 1.0f;
    double time = 0.0;
    bool focused = false;
    std::uint64_t frame = 0;
    Tristate maximized = Tristate::Unknown;
    Tristate fullscreen = Tristate::Unknown;
    // The application may turn a close request down (keep_window_open); the window then stays.
    bool close_requested = false;
    // The close request came from a termination signal, not from the writer.
    bool termination_requested = false;
    // Told of every key whose presses a query consumed, so the GUI library's own widgets drawn
    // later in the frame stop seeing them too.
    std::function<void(Key)> on_consume;
    // Keyboard and clipboard events that came after an edit which must land first (a paragraph
    // split, a step to the next cell, a caret moved to another paragraph): they go back at the
    // front of the next interface pass (`run_frame_passes`), before anything newer, so keys that
    // share a frame are applied in the order they were pressed.
    std::vector<InputEvent> held;
    // One of the GUI library's text fields had the keyboard as the frame began: the typing in
    // `events` is its own, and a shortcut read in this frame needs not wait for it.
    bool text_field_active = false;
};

// Whether the event is typing, a key or a clipboard action (what `hold_events_from` holds back).
bool is_keyboard_event(const InputEvent& event);

// How many of the events, from the front, one interface pass applies: one key, shortcut or
// clipboard action, or one run of typing, with the pointer events and key releases among them.
// Every pass acts on what the passes before it left, as if each had had a frame of its own, so the
// keys of a late frame land as they were pressed however the events fell into frames.
std::size_t pass_length(const std::vector<InputEvent>& events);

// At most this many interface passes go into one frame; the events left over are held for the
// next frame, which follows at once.
inline constexpr unsigned MAX_PASSES_PER_FRAME = 64;

// The frame-wide values of FRAME (pointer, modifiers, time, window state), without its events,
// scrolling, zoom or close request: what every interface pass of the frame starts from.
FrameInput frame_state_of(const FrameInput& frame);

// Applies one frame's input in interface passes (see `pass_length`). `run` runs the interface
// over one pass's input; every pass but the last is then closed with `discard` without being
// drawn, and the last one is left open for the caller to draw. The frame-wide values (pointer,
// modifiers, time) go to every pass; the scroll and zoom to the first; a close request to the
// one that takes the last events, and whether it was turned down comes back in `frame`. The events
// that the passes held and could not apply within `MAX_PASSES_PER_FRAME` end in `frame.held`.
void run_frame_passes(FrameInput& frame, const std::function<void(FrameInput&)>& run, const std::function<void()>& discard);

// Moves the keyboard and clipboard events from `index` on into `held`, before any held already
// (they came earlier); pointer events stay, since the frame has read them.
void hold_events_from(FrameInput& input, std::size_t index);

bool consume_shortcut(FrameInput& input, Modifiers pattern, Key key);
bool command_palette_shortcut(FrameInput& input);
bool consume_delete_key(FrameInput& input);
bool consume_enter_key(FrameInput& input);

bool key_pressed(const FrameInput& input, Key key);
bool escape_pressed(const FrameInput& input);
bool enter_pressed(const FrameInput& input);
bool arrow_up_or_left_pressed(const FrameInput& input);

struct DeleteKeyAndPress {
    std::optional<Point> press;
    bool delete_pressed = false;
};
DeleteKeyAndPress delete_key_and_press_pos(const FrameInput& input);

struct PointerState {
    std::optional<Point> pointer;
    bool released = false;
    bool escape = false;
};
PointerState escape_and_pointer_state(const FrameInput& input);

bool window_maximized(const FrameInput& input);
bool window_maximized_or_fullscreen(const FrameInput& input);
bool close_requested(const FrameInput& input);
bool termination_requested(const FrameInput& input);
// Turns down this frame's close request: the window stays open.
void keep_window_open(FrameInput& input);

// "frame {} at {:.3}s focused {} events {:?}" and a line feed, on standard error.
std::string input_debug_line(const FrameInput& input);
void input_debug_print(const FrameInput& input);

}

namespace mirefold::ui {

// Small typed values kept by widget id between frames while the program runs (never written to
// the persistence file).
class WidgetMemory {
public:
    bool remembered_flag(std::uint64_t id);
    void set_flag(std::uint64_t id, bool value);
    unsigned remembered_show_count(std::uint64_t id);
    void set_show_count(std::uint64_t id, unsigned value);

private:
    std::vector<std::pair<std::uint64_t, std::variant<bool, unsigned>>> m_values;
    std::variant<bool, unsigned>* find(std::uint64_t id);
};

}
