#pragma once

// The frames that carry messages and controls over the window: the focus bar, the floating buttons, the toast
// and the error banner.

#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace mirefold::ui {

class Shell;

inline constexpr float FLOATING_STRIP_WIDTH = 182;
inline constexpr float FLOATING_STRIP_HEIGHT = 34;

// "Leave focus": turns focus mode off when clicked.
Response draw_focus_bar(Shell& shell, const Palette& palette, bool& focus_mode);

// The strip of the "mirefold" layout's top-right corner: the window controls, drawn by the caller
// at the given button height from the right end, and the settings button left of them. Returns
// whether the settings button was clicked.
bool draw_floating_buttons(Shell& shell, const Palette& palette, const std::function<void(float button_height)>& window_controls);

inline constexpr float NOTICE_CONTENT_WIDTH = 520;
inline constexpr float BANNER_CONTENT_WIDTH = 560;

// The notice toast in inverted colours with its close square, and the error banner (the first text
// only) with its "Dismiss" button; the flag is set when dismissed. Their content is always the width
// above, however short the text: the text wraps within it, the close button follows the text.
void show_notice_toast(Shell& shell, const Palette& palette, std::string_view text, bool& dismiss);
void show_error_banner(Shell& shell, const Palette& palette, std::span<const std::string> texts, bool& dismiss);

}
