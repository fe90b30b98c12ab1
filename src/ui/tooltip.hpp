#pragma once

// Tooltips placed off their control: a tooltip at the pointer lies over the control's neighbours
// (the next tab, the input of the palette a button just opened), just where the pointer goes next.
#include "ui/text_layout.hpp"

#include <cstdint>
#include <string_view>

namespace mirefold::ui {

class Shell;

// Which way a tooltip leaves its control: across the run of controls the control sits in, so the
// neighbours along the run, where the pointer moves on to, stay in sight. Controls in a row take
// theirs below (above when the window has no room below); controls stacked in a column beside
// them (right, else left).
enum class TooltipSide : std::uint8_t { Below, Beside };

// Between the control's edge and its tooltip.
inline constexpr float TOOLTIP_GAP = 4;

// Where a tooltip of the size goes for the control, in a window of the size: on the side given,
// centred on the control along that side, else on the opposite side, and kept inside the window.
// Only when the window has room on neither side does it come over the control. The corner lies on
// whole points.
Rect tooltip_rect(Rect control, float width, float height, float window_width, float window_height, TooltipSide side);

// Shows the text as the tooltip of the control at `control` in this frame, placed by
// `tooltip_rect` in the shell's window: below the control unless a `TooltipColumn` lives.
void tooltip(Shell& shell, Rect control, std::string_view text);
void tooltip(Shell& shell, Rect control, std::string_view text, TooltipSide side);

// While one lives, the controls drawn are stacked in a column, and their tooltips go beside them.
class [[nodiscard]] TooltipColumn {
public:
    TooltipColumn();
    ~TooltipColumn();
    TooltipColumn(const TooltipColumn&) = delete;
    TooltipColumn& operator=(const TooltipColumn&) = delete;
};

}
