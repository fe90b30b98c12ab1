/*
 * Splits a frame's input events into passes and lets the interface query or consume them.
 * run_frame_passes cuts the queue with pass_length, so that one pass carries at most one action or
 * one run of typing, and calls the interface once for each piece. Within a pass, consume_shortcut
 * removes the key press it answers, or moves it to the held list when earlier keys must be applied
 * first; held events then lead the next pass. The query functions below it only look, so what they
 * report depends on what was consumed before them. WidgetMemory, at the end, is separate: it keeps
 * small values by widget id.
 */
#include "ui/input.hpp"

#include <algorithm>
#include <utility>
#include <iterator>
#include <cstdio>
#include <fmt/format.h>

namespace mirefold::ui {

namespace {

// Indexed by the numeric value of Key in debug_text, so the order here must follow the
// enumerators.
constexpr const char* KEY_NAMES[] = { "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "Escape", "Backspace", "Enter", "Delete", "Tab", "Home", "End", "PageUp", "PageDown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z" };

bool modifiers_match(Modifiers pattern, Modifiers event)
{
    // Alt and Shift are required when the pattern has them but not refused when it lacks them: a
    // pattern with no modifier still matches Shift+Delete.
    if ((pattern.alt && !event.alt) || (pattern.shift && !event.shift))
        return false;
    // With the Mac command key in the pattern, Ctrl must agree exactly, both ways.
    if (pattern.mac_cmd)
        return event.mac_cmd && event.ctrl == pattern.ctrl;
    // A pattern with neither Ctrl nor Command refuses an event that has either, so a plain P is
    // not taken from Ctrl+P.
    if (!pattern.ctrl && !pattern.command)
        return !event.ctrl && !event.command;
    return (!pattern.ctrl || event.ctrl) && (!pattern.command || event.command);
}

std::string modifiers_text(Modifiers m)
{
    return fmt::format("Modifiers {{ alt: {}, ctrl: {}, shift: {}, mac_cmd: {}, command: {} }}", m.alt, m.ctrl, m.shift, m.mac_cmd, m.command);
}

bool has_event(const FrameInput& input, auto predicate)
{
    return std::any_of(input.events.begin(), input.events.end(), predicate);
}

bool no_modifier(const FrameInput& input)
{
    return !input.modifiers.any();
}

}

std::string debug_text(const InputEvent& event)
{
    struct Printer {
        std::string operator()(const KeyEvent& e) const
        {
            return fmt::format("Key {{ key: {}, pressed: {}, repeat: {}, modifiers: {} }}", KEY_NAMES[static_cast<int>(e.key)], e.pressed, e.repeat, modifiers_text(e.modifiers));
        }
        // The debug format quotes the text and escapes line breaks in it, so an event stays on one
        // line of the log.
        std::string operator()(const TextEvent& e) const { return fmt::format("Text({:?})", e.text); }
        std::string operator()(const CopyEvent&) const { return "Copy"; }
        std::string operator()(const CutEvent&) const { return "Cut"; }
        std::string operator()(const PasteEvent& e) const { return fmt::format("Paste({:?})", e.text); }
        std::string operator()(const PointerMoved& e) const { return fmt::format("PointerMoved(Pos2 {{ x: {:.1f}, y: {:.1f} }})", e.pos.x, e.pos.y); }
        std::string operator()(const PointerButton& e) const
        {
            return fmt::format("PointerButton {{ pos: Pos2 {{ x: {:.1f}, y: {:.1f} }}, button: {}, pressed: {} }}", e.pos.x, e.pos.y, e.button == 0 ? "Primary" : e.button == 1 ? "Secondary" : "Middle", e.pressed);
        }
    };
    return std::visit(Printer {}, event);
}

std::string debug_text(const std::vector<InputEvent>& events)
{
    std::string out = "[";
    for (std::size_t i = 0; i < events.size(); ++i)
        out += (i ? ", " : "") + debug_text(events[i]);
    return out + "]";
}

bool is_keyboard_event(const InputEvent& event)
{
    // Whatever is not a pointer event counts: text, copy, cut and paste as well as key presses and
    // releases.
    return !std::holds_alternative<PointerMoved>(event) && !std::holds_alternative<PointerButton>(event);
}

void hold_events_from(FrameInput& input, std::size_t index)
{
    if (index >= input.events.size())
        return;
    auto first = input.events.begin() + static_cast<std::ptrdiff_t>(index);
    // Pointer events stay in this pass and both groups keep their order. With index 1, the events
    // Text, Enter, move, Tab become Text, move, and Enter, Tab are held.
    auto kept = std::stable_partition(first, input.events.end(), [](const InputEvent& e) { return !is_keyboard_event(e); });
    // Put in front of what is already held: those events were taken from the same list by an
    // earlier call, so what still stood before them is older.
    input.held.insert(input.held.begin(), std::make_move_iterator(kept), std::make_move_iterator(input.events.end()));
    input.events.erase(kept, input.events.end());
}

namespace {

enum class Step : std::uint8_t { None, Typing, Action };

// What an event adds to a pass: pointer events and key releases go with any pass; a letter pressed
// without Ctrl, Alt or Command comes with the text of the same press, and belongs to the typing.
Step step_of(const InputEvent& event)
{
    if (!is_keyboard_event(event))
        return Step::None;
    if (std::holds_alternative<TextEvent>(event))
        return Step::Typing;
    auto const* k = std::get_if<KeyEvent>(&event);
    // Copy, cut and paste arrive here; each changes something by itself and so needs a pass of its
    // own.
    if (!k)
        return Step::Action;
    if (!k->pressed)
        return Step::None;
    const Modifiers& m = k->modifiers;
    bool letter = k->key >= Key::A && k->key <= Key::Z;
    // Shift is left out of the test on purpose of the rule: Shift+A types a capital, so it is
    // still typing, while Ctrl+A is an action.
    return letter && !m.ctrl && !m.alt && !m.command && !m.mac_cmd ? Step::Typing : Step::Action;
}

}

// Finds the longest run from the front that holds one action or one stretch of typing. For A
// pressed, the text "a", A released, Enter pressed, Enter released it gives 3, and for the rest 2.
// The first event can't end the run, so a list that is not empty gives at least 1 and the passes
// move forward.
std::size_t pass_length(const std::vector<InputEvent>& events)
{
    Step taken = Step::None;
    for (std::size_t i = 0; i < events.size(); ++i) {
        Step step = step_of(events[i]);
        if (step == Step::None)
            continue;
        if (taken == Step::None) {
            taken = step;
            continue;
        }
        if (taken == Step::Typing && step == Step::Typing)
            continue;
        return i;
    }
    return events.size();
}

FrameInput frame_state_of(const FrameInput& frame)
{
    // Events, held events, scroll, zoom and the close request are not copied: run_frame_passes
    // deals those out itself, so that no pass sees them twice.
    FrameInput state;
    state.modifiers = frame.modifiers;
    state.pointer = frame.pointer;
    state.press_origin = frame.press_origin;
    state.primary_down = frame.primary_down;
    state.time = frame.time;
    state.focused = frame.focused;
    state.frame = frame.frame;
    state.maximized = frame.maximized;
    state.fullscreen = frame.fullscreen;
    state.on_consume = frame.on_consume;
    return state;
}

void run_frame_passes(FrameInput& frame, const std::function<void(FrameInput&)>& run, const std::function<void()>& discard)
{
    std::vector<InputEvent> pending = std::exchange(frame.events, {});
    // What the last frame held is dropped here, so the caller must have put it back into events
    // before this call.
    frame.held.clear();
    bool close = std::exchange(frame.close_requested, false);
    for (unsigned n = 1;; ++n) {
        FrameInput pass = frame_state_of(frame);
        // Scroll and zoom are amounts for the whole frame; given to each pass they would be
        // applied several times over.
        if (n == 1) {
            pass.scroll_delta = frame.scroll_delta;
            pass.zoom_delta = frame.zoom_delta;
        }
        auto end = pending.begin() + static_cast<std::ptrdiff_t>(pass_length(pending));
        pass.events.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(end));
        pending.erase(pending.begin(), end);
        // The pass that takes the last events sees the close, so the keys before it land first.
        bool takes_close = close && (pending.empty() || n >= MAX_PASSES_PER_FRAME);
        if (takes_close) {
            pass.close_requested = true;
            pass.termination_requested = frame.termination_requested;
        }
        run(pass);
        // Held events come before the rest of the queue, as they were pressed earlier. They go to
        // the next pass of this same frame, if one is left.
        pending.insert(pending.begin(), std::make_move_iterator(pass.held.begin()), std::make_move_iterator(pass.held.end()));
        if (takes_close) {
            // The pass may have refused the close through keep_window_open, and the frame takes
            // over its answer. Clearing the local flag keeps a further pass, run for held events,
            // from asking again.
            frame.close_requested = pass.close_requested;
            close = false;
        }
        frame.text_field_active = pass.text_field_active;
        // The limit also ends the loop when passes keep holding the same events. What is still
        // pending then goes to the frame's held list, and the events the last pass left unconsumed
        // go back to the frame.
        if (pending.empty() || n >= MAX_PASSES_PER_FRAME) {
            frame.events = std::move(pass.events);
            frame.held = std::move(pending);
            return;
        }
        // Called only between passes, so the result of the last one is the one that stays.
        discard();
    }
}

bool consume_shortcut(FrameInput& input, Modifiers pattern, Key key)
{
    auto matches = [&](const InputEvent& event) {
        auto const* k = std::get_if<KeyEvent>(&event);
        return k && k->pressed && k->key == key && modifiers_match(pattern, k->modifiers);
    };
    auto found = std::ranges::find_if(input.events, matches);
    if (found == input.events.end())
        return false;
    // Typing or keys pressed before the shortcut are someone else's to apply first (unless a
    // field of the GUI library took them as they came): the shortcut waits for the next frame,
    // where it comes first.
    bool earlier_keys = std::any_of(input.events.begin(), found, [](const InputEvent& event) {
        // A key release before the shortcut does not delay it; a press, text or a paste does.
        auto const* k = std::get_if<KeyEvent>(&event);
        return k ? k->pressed : is_keyboard_event(event);
    });
    if (earlier_keys && !input.text_field_active) {
        // The events after the shortcut are held with it, so text typed after it can't overtake
        // it.
        hold_events_from(input, static_cast<std::size_t>(found - input.events.begin()));
        // The shortcut is this program's, a frame later: the GUI library's widgets never see it.
        if (input.on_consume)
            input.on_consume(key);
        return false;
    }
    // A key held down repeats: its presses in one frame are one action.
    std::erase_if(input.events, matches);
    if (input.on_consume)
        input.on_consume(key);
    return true;
}

bool command_palette_shortcut(FrameInput& input)
{
    return consume_shortcut(input, Modifiers::ctrl_shift(), Key::P);
}

bool consume_delete_key(FrameInput& input)
{
    // By the rules of modifiers_match this also takes Delete with Shift or Alt, but not with Ctrl.
    return consume_shortcut(input, Modifiers::none(), Key::Delete);
}

bool consume_enter_key(FrameInput& input)
{
    return consume_shortcut(input, Modifiers::none(), Key::Enter);
}

bool key_pressed(const FrameInput& input, Key key)
{
    // The event stays in the list and its modifiers are ignored. A press that consume_shortcut
    // already took is no longer found, so a caller that should see it must ask first.
    return has_event(input, [&](const InputEvent& event) {
        auto const* k = std::get_if<KeyEvent>(&event);
        return k && k->pressed && k->key == key;
    });
}

bool escape_pressed(const FrameInput& input)
{
    return key_pressed(input, Key::Escape);
}

bool enter_pressed(const FrameInput& input)
{
    return key_pressed(input, Key::Enter);
}

bool arrow_up_or_left_pressed(const FrameInput& input)
{
    // The modifiers are those of the frame's state, not the ones stored with the key event.
    return (key_pressed(input, Key::ArrowUp) || key_pressed(input, Key::ArrowLeft)) && no_modifier(input);
}

DeleteKeyAndPress delete_key_and_press_pos(const FrameInput& input)
{
    DeleteKeyAndPress out;
    bool pressed_now = has_event(input, [](const InputEvent& event) {
        auto const* b = std::get_if<PointerButton>(&event);
        return b && b->pressed;
    });
    // Set only when some button went down in this pass; the position is the input's press origin,
    // not the one in the event.
    if (pressed_now)
        out.press = input.press_origin;
    out.delete_pressed = key_pressed(input, Key::Delete) && no_modifier(input);
    return out;
}

PointerState escape_and_pointer_state(const FrameInput& input)
{
    return { input.pointer, !input.primary_down, escape_pressed(input) };
}

bool window_maximized(const FrameInput& input)
{
    return input.maximized == Tristate::Yes;
}

bool window_maximized_or_fullscreen(const FrameInput& input)
{
    return input.maximized == Tristate::Yes || input.fullscreen == Tristate::Yes;
}

bool close_requested(const FrameInput& input)
{
    return input.close_requested;
}

bool termination_requested(const FrameInput& input)
{
    // The termination flag counts only together with a close request, so a frame whose close was
    // refused does not report one.
    return input.close_requested && input.termination_requested;
}

void keep_window_open(FrameInput& input)
{
    input.close_requested = false;
    input.termination_requested = false;
}

std::string input_debug_line(const FrameInput& input)
{
    return fmt::format("frame {} at {:.3f}s focused {} events {}\n", input.frame, input.time, input.focused, debug_text(input.events));
}

void input_debug_print(const FrameInput& input)
{
    // Written with fputs because the line holds typed text, in which a percent sign would be read
    // as a format by printf.
    std::fputs(input_debug_line(input).c_str(), stderr);
}

// Scans for the id's single slot, which holds either a flag or a count. The callers use the
// pointer at once, before anything is added to the list.
std::variant<bool, unsigned>* WidgetMemory::find(std::uint64_t id)
{
    for (auto& [key, value] : m_values)
        if (key == id)
            return &value;
    return nullptr;
}

bool WidgetMemory::remembered_flag(std::uint64_t id)
{
    if (auto* value = find(id); value && std::holds_alternative<bool>(*value))
        return std::get<bool>(*value);
    // The first request stores the default, so the id has a slot from then on. If the id held a
    // count, that is replaced by the flag.
    set_flag(id, false);
    return false;
}

void WidgetMemory::set_flag(std::uint64_t id, bool value)
{
    // An existing slot is overwritten whichever kind it held, so an id is never in the list twice.
    if (auto* slot = find(id))
        *slot = value;
    else
        m_values.emplace_back(id, value);
}

unsigned WidgetMemory::remembered_show_count(std::uint64_t id)
{
    if (auto* value = find(id); value && std::holds_alternative<unsigned>(*value))
        return std::get<unsigned>(*value);
    // An id without a count starts at 10, and a flag stored under the same id is lost.
    set_show_count(id, 10);
    return 10;
}

void WidgetMemory::set_show_count(std::uint64_t id, unsigned value)
{
    if (auto* slot = find(id))
        *slot = value;
    else
        m_values.emplace_back(id, value);
}

}
