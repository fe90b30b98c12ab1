#pragma once

// The small widgets the continuity column is drawn with.

#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::assistpanels {

// Narrows the region's right edge while it lives, so widgets that fill the width stop there.
class [[nodiscard]] RightEdge {
public:
    explicit RightEdge(float max_x);
    ~RightEdge();
    RightEdge(const RightEdge&) = delete;
    RightEdge& operator=(const RightEdge&) = delete;

private:
    float m_work;
    float m_content;
};

// Whether a logged item takes clicks.
enum class DrawnAs : bool { Text, Button };

// Hands a label or button drawn as one whole to the frame log, whose in-memory form headless tests
// read back.
void log_drawn(std::string_view text, ui::Rect rect, ui::Color32 color, DrawnAs kind);

// A checkbox with its label in 13 points of the text colour; true in the frame it flipped.
bool panel_checkbox(ui::Shell& shell, const ui::Palette& palette, std::string_view label, bool& flag);

// The laid-out text, kept while it is drawn in every frame and dropped after a frame without it.
const ui::Galley& cached_label_galley(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color,
    float wrap = 1e9f, std::optional<float> line_height = std::nullopt);

// A label at the cursor, wrapped at the region's width, as one item.
ui::Response panel_label(ui::Shell& shell, std::string_view text, ui::TextFace face, ui::Color32 color,
    std::optional<float> line_height = std::nullopt);

// The muted 12-point hint with its 19-point lines.
ui::Response hint_text(ui::Shell& shell, const ui::Palette& palette, std::string_view text);

// The caption colour of a small button: the text colour, or the muted one dimmed inside a
// disabled region.
ui::Color32 small_button_caption(const ui::Palette& palette, bool enabled);
// The small framed button of the research panels; it reports no click inside a disabled region.
ui::Response small_button(ui::Shell& shell, const ui::Palette& palette, std::string_view caption);

// The small button of an evidence item, captioned with where the evidence stands: a caption wider
// than the region is cut with "…" so that the button stays inside it, and shows whole as the
// button's hover text.
ui::Response evidence_chip(ui::Shell& shell, const ui::Palette& palette, std::string_view caption);

// The framed excerpt box with its accent bar along the left edge; the content fills its width.
ui::Response draw_note_box(ui::Shell& shell, const ui::Palette& palette, const std::function<void()>& content);
// A note box holding the excerpt as a wrapped 13-point label.
void excerpt_box(ui::Shell& shell, const ui::Palette& palette, std::string_view excerpt);

// A heading of the project memory card.
void memory_heading(ui::Shell& shell, const ui::Palette& palette, std::string_view text);

// The longest start of the text that keeps within the units, ending on a character boundary.
std::string cut_to_utf16_units(std::string_view text, std::size_t units);

// A multi-line note field `rows` high and as wide as the region, holding at most `max_units`
// UTF-16 units; true in the frame its text changed.
bool note_field(ui::Shell& shell, std::string_view id, std::string& text, int rows, std::size_t max_units, float font_size, bool enabled);
// The longest note the writer keeps on a finding or a source review.
inline constexpr std::size_t NOTE_UNITS = 1'000;

}
