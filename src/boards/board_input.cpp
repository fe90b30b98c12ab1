/*
 * Translates one frame's raw input into the values the board canvas acts on, and picks the cursor
 * for its surface. Nothing is kept between frames, but reading the shortcuts takes the frame input
 * by mutable reference because matching ones are consumed.
 */
#include "boards/board_input.hpp"

#include <algorithm>
#include <variant>

namespace mirefold::boards {

using ui::InputEvent;
using ui::Key;
using ui::Modifiers;

BoardZoomInput board_zoom_input(const ui::FrameInput& input)
{
    return { input.scroll_delta, input.zoom_delta, input.pointer };
}

BoardKeyInput board_clipboard_shortcuts(ui::FrameInput& input)
{
    BoardKeyInput out;
    out.select_all = ui::consume_shortcut(input, Modifiers::ctrl_only(), Key::A);
    // Copy and paste can arrive as a key combination or as an event, and either one is enough.
    out.copy = ui::consume_shortcut(input, Modifiers::ctrl_only(), Key::C)
        || std::ranges::any_of(input.events, [](const InputEvent& e) { return std::holds_alternative<ui::CopyEvent>(e); });
    out.paste = std::ranges::any_of(input.events, [](const InputEvent& e) { return std::holds_alternative<ui::PasteEvent>(e); })
        || ui::consume_shortcut(input, Modifiers::ctrl_only(), Key::V);
    out.remove = ui::key_pressed(input, Key::Delete) || ui::key_pressed(input, Key::Backspace);
    bool left = ui::key_pressed(input, Key::ArrowLeft), right = ui::key_pressed(input, Key::ArrowRight);
    bool up = ui::key_pressed(input, Key::ArrowUp), down = ui::key_pressed(input, Key::ArrowDown);
    // Right alone gives 20, left alone -20, both or neither 0. Vertically, up is negative because
    // y grows downward.
    out.nudge.x = right ? (left ? 0.0f : 20.0f) : (left ? -20.0f : 0.0f);
    out.nudge.y = up ? (down ? 0.0f : -20.0f) : (down ? 20.0f : 0.0f);
    return out;
}

ui::CursorIcon surface_cursor(bool pan_mode, bool over_surface, bool press_held)
{
    if (!pan_mode)
        return ui::CursorIcon::Default;
    // The held press is tested before the hover, so the closed hand stays when a drag leaves the
    // surface.
    if (press_held)
        return ui::CursorIcon::ClosedHand;
    return over_surface ? ui::CursorIcon::OpenHand : ui::CursorIcon::Default;
}

}
