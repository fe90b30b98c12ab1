#pragma once

// The window's geometry and interface memory kept between runs.

#include <optional>
#include <string>
#include <string_view>

namespace mirefold::ui {

// What the window shell remembers between runs in its persistence file: the window's geometry
// and the GUI library's interface memory.
struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    std::string interface_memory;

    bool operator==(const WindowState&) const = default;
};

std::string window_state_text(const WindowState& state);
// Nothing when the text is not a window state this shell wrote.
std::optional<WindowState> parse_window_state(std::string_view text);

}
