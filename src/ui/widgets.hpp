#pragma once

// The interface's basic widgets and the ids that keep their state between frames.

#include "ui/palette.hpp"
#include "ui/text_face.hpp"
#include "ui/text_layout.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ImDrawList;

namespace mirefold::ui {

class Shell;

// What the writer did with a widget in this frame.
struct Response {
    Rect rect;
    bool clicked = false;
    bool hovered = false;
    bool changed = false;
};

// Colours fixed in both themes.
inline constexpr Color32 WHITE = rgba(0xff, 0xff, 0xff);
inline constexpr Color32 KNOB_SHADOW = rgba(0, 0, 0, 40);

inline constexpr float DISABLED_TEXT_FACTOR = 0.7f;
inline constexpr float DISABLED_ACCENT_FACTOR = 0.45f;
inline constexpr float DISABLED_ICON_FACTOR = 0.4f;

// Each channel, alpha included, times f, rounded half up and kept to 0..255.
Color32 scale_color(Color32 color, float f);
// Each of red, green and blue round(a x (1 - t) + b x t), alpha 255.
Color32 mix_color(Color32 a, Color32 b, float t);

// Where a floating surface's shadow may reach: only as far as the list's current clip, or over the
// whole screen (a surface drawn inside a window whose clip would cut its shadow short).
enum class ShadowClip { Current, WholeScreen };

// A floating surface over its one shadow: the shadow of `rect`, 16 down with a 50-point blur in
// the theme's shadow colour, then `fill` over `rect` under the list's current clip, both with
// `rounding`.
void shadowed_fill(ImDrawList& list, Rect rect, float rounding, bool dark, Color32 fill, ShadowClip shadow_clip = ShadowClip::Current);

// `rect`, a surface drawn with `rounding` over its shadow under the list's current clip, cut to a
// little past the clip's top and bottom: what it leaves out lies wholly outside the clip, corners,
// border and shadow too, so the picture is the same. A long page then keeps the same triangles
// while its far end moves (the page grows as the text does), and the frame redraws only the text.
Rect surface_in_clip(const ImDrawList& list, Rect rect, float rounding);

// The back of the current window as a floating surface: its shadow, the surface fill and a 1-point
// border, painted over the whole screen's clip so the shadow reaches past the window.
void floating_window_back(const Palette& palette, float rounding);

// False inside an area the caller disabled: widgets there draw their disabled look and ignore
// input.
bool area_enabled();

// Disables every widget drawn while it lives, when `enabled` is false.
class [[nodiscard]] EnabledArea {
public:
    explicit EnabledArea(bool enabled);
    ~EnabledArea();
    EnabledArea(const EnabledArea&) = delete;
    EnabledArea& operator=(const EnabledArea&) = delete;

private:
    bool m_disabled;
};

// The rectangle of the GUI library's last item, in screen points.
Rect item_rect();

enum class FramedButton : std::uint8_t { IconText, Colored, Compact, Danger, Secondary, FullWidth };

// How a framed text button looks, enabled or in a disabled area.
struct FramedButtonLook {
    float text_size = 13;
    Color32 text = 0;
    Color32 fill = 0;
    Color32 border = 0;
    // The 16 x 9 padding for this button only; none keeps the style's.
    std::optional<std::pair<float, float>> padding;
    float min_height = 0;
    // 0 when the button has no icon.
    float icon_size = 0;
    // At least this wide, the text centred in it.
    float min_width = 0;
};
FramedButtonLook framed_button_look(FramedButton kind, const Palette& palette, bool enabled, float min_height = 40);

Response icon_text_button(Shell& shell, const Palette& palette, std::string_view icon, std::string_view text);
Response colored_text_button(Shell& shell, const Palette& palette, std::string_view text, float min_height);
// A framed text button of exactly `width` x `height` with its text at 12 points, for a form's
// confirming button below fields of that width.
Response full_width_text_button(Shell& shell, const Palette& palette, std::string_view text, float width, float height);
Response compact_text_button(Shell& shell, const Palette& palette, std::string_view text);
Response danger_button(Shell& shell, const Palette& palette, std::string_view text);
Response secondary_icon_button(Shell& shell, const Palette& palette, std::optional<std::string_view> icon, std::string_view text);

// The background and icon colour of an icon button; the pointing hand only where it can act.
struct IconButtonLook {
    std::optional<Color32> fill;
    Color32 icon = 0;
    bool hand_cursor = false;
};
// A disabled button's icon is `icon_color` times `disabled_factor`.
IconButtonLook icon_button_look(const Palette& palette, bool selected, bool hovered, bool enabled, Color32 icon_color,
    float disabled_factor = DISABLED_ICON_FACTOR);

// Whether an icon button shows the choice in force: accent-tinted, on a soft accent fill.
enum class Selected : bool { No, Yes };

// Whether a side panel's header (the binder's, the boards library's) carries its own collapse button.
enum class CollapseButton : bool { Hidden, Shown };

// The icon button of toolbars, the rail and pane headers, with its hover text; in a disabled area
// its icon is dimmed by `disabled_factor`.
Response rounded_choice_button(Shell& shell, const Palette& palette, std::string_view icon, std::string_view hover_text, Selected selected,
    float width, float height, float icon_size, Color32 icon_color, float disabled_factor = DISABLED_ICON_FACTOR);

inline constexpr float SWITCH_WIDTH = 36;
inline constexpr float SWITCH_HEIGHT = 20;
inline constexpr float SWITCH_SECONDS = 0.15f;
// The switch's animated value after `dt` seconds, moving linearly towards 1 (on) or 0 (off).
float switch_step(float t, bool on, float dt);
Color32 switch_track_color(const Palette& palette, float t);
float switch_knob_x(Rect rect, float t);
// The 36 x 20 switch; the response is marked changed when the click flipped the flag.
Response toggle_switch(Shell& shell, const Palette& palette, bool& flag);

struct SegmentOption {
    std::string value;
    std::string label;
};
// A click on the option with `clicked`: true when it replaced the current value.
bool choose_segment(std::string& current, std::string_view clicked);
float segment_width(float label_width);
// The options in a row inside the segmented frame; true in the frame the value was replaced.
bool segmented_option_row(Shell& shell, const Palette& palette, std::span<const SegmentOption> options, std::string& current, bool& changed);
bool settings_row_frame(Shell& shell, const Palette& palette, std::string& current, std::span<const SegmentOption> options);

void small_body_label(Shell& shell, const Palette& palette, std::string_view text);
Response small_text_label(Shell& shell, const Palette& palette, std::string_view text);
void heavy_heading_label(Shell& shell, const Palette& palette, std::string_view text, float size);
void serif_text_label(Shell& shell, const Palette& palette, std::string_view text, float size);
// An upper-case caption over a page's title ("YOUR SPACE TO CREATE"): 10 points in the accent
// colour, its letters spaced 2 points apart.
inline constexpr float EYEBROW_LETTER_SPACING = 2;
void eyebrow_label(Shell& shell, const Palette& palette, std::string_view text);

void thin_separator(Shell& shell, const Palette& palette);
void vertical_divider(Shell& shell, const Palette& palette, float height);

// Widget ids, stable for the same key in every frame of the run.
using WidgetId = std::uint32_t;
// Hashes the parts of a key in order, texts as texts and indexes as unsigned integers, into an id.
struct IdHasher {
    WidgetId seed = 0;

    // The length goes first, so that ("ab", "c") and ("a", "bc") stay apart.
    IdHasher& text(std::string_view s);
    IdHasher& number(std::uint64_t n);
};
WidgetId editor_unit_id(std::string_view pane_id, std::string_view block_id, std::size_t unit_index);
WidgetId id_from_str_key(std::string_view key);
WidgetId id_with_key(WidgetId parent, std::uint64_t key);

// Lays the text out and returns its width, for widgets that size themselves by their label.
float text_width(Shell& shell, std::string_view text, TextFace face);

}
