/*
 * Draws the interface's buttons, switches, segmented rows, labels, dividers and shadows onto the
 * GUI library's draw lists, with their text laid out as galleys. Clickable controls share one
 * path: an invisible item reserves the rectangle and reports the click and hover, colours are
 * worked out from the palette and that state, and the shapes and text are painted over the
 * rectangle. Helpers that ask about "the last item" depend on call order, so they must run before
 * another item is submitted. Whether a control is enabled is read from the library's own disabled
 * flag. A switch's knob position is kept between frames in the library's state storage.
 */
#include "ui/widgets.hpp"

#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::ui {

namespace {

using Role = PaletteRole;

constexpr float BUTTON_RADIUS = 6;
constexpr float WIDE_PADDING_X = 16, WIDE_PADDING_Y = 9;

// `shift` is the channel's bit position as `rgba` packs it: 0 red, 8 green, 16 blue, 24 alpha. For
// `rgba(3, 4, 5, 18)` a shift of 8 gives 4.
std::uint8_t channel(Color32 c, int shift)
{
    return static_cast<std::uint8_t>((c >> shift) & 0xff);
}

// Allocates the rectangle as one clickable item; the response of this frame.
Response sense_click(const char* id, ImVec2 size)
{
    Response r;
    // The library asserts on a zero-sized invisible button and reads a negative size as a distance
    // from the far edge, so both sides are held to at least one point.
    r.clicked = ImGui::InvisibleButton(id, ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    // Without extra flags this is false for a disabled item, so callers get no hover from a
    // control in a disabled area.
    r.hovered = ImGui::IsItemHovered();
    r.rect = item_rect();
    return r;
}

// Call it while the control is still the last item, since both the hover test and the rectangle
// come from there. Disabled controls are let through on purpose, unlike in `sense_click`, so a
// greyed-out control can still say what it is.
void hover_text(Shell& shell, std::string_view text)
{
    if (!text.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        tooltip(shell, item_rect(), text);
}

// The library goes back to the arrow at each new frame, so this has to be called in every frame
// the hover lasts.
void hand_cursor_if(bool hovered)
{
    if (hovered && area_enabled())
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

// A framed button: the text (and an icon before it) centred in the padding, at least the minimum
// height high.
Response framed_button(Shell& shell, std::string_view text, std::optional<std::string_view> icon, const FramedButtonLook& look)
{
    // No padding in the look means the GUI style's frame padding, which is what the compact kind
    // relies on.
    ImVec2 padding = look.padding ? vec(look.padding->first, look.padding->second) : ImGui::GetStyle().FramePadding;
    Galley galley = label_galley(shell, text, { FAMILY_PROPORTIONAL, look.text_size }, look.text);
    float icon_w = icon ? look.icon_size + ImGui::GetStyle().ItemInnerSpacing.x : 0.0f;
    float content_h = std::max(galley.height, icon ? look.icon_size : 0.0f);
    // The minimums only ever widen the button. A galley 17 high with 9 of padding on both sides
    // comes to 35, which a minimum of 40 raises to 40; a galley 30 high gives 48 and the minimum
    // has no effect.
    ImVec2 size(std::max(galley.width + icon_w + 2 * padding.x, look.min_width), std::max(content_h + 2 * padding.y, look.min_height));
    // The item's own name is the same for every framed button, so the text tells them apart. Two
    // buttons with equal text in one id scope would share an id and need a scope of their own from
    // the caller.
    IdScope id_scope(text);
    Response r = sense_click("##framed", size);
    // Asked right after `sense_click`, while the button is the last item. It stays true while the
    // mouse button is held, even when the pointer has left the rectangle.
    bool held = ImGui::IsItemActive();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    Color32 fill = look.fill;
    // The fill moves towards the text colour, so the feedback shows on light and dark palettes
    // alike. A white fill under black text goes from 255 to 240 on hover and to 224 while held.
    if (area_enabled() && (r.hovered || held))
        fill = mix_color(fill, look.text, held ? 0.12f : 0.06f);
    draw.AddRectFilled(vec(r.rect.min_x, r.rect.min_y), vec(r.rect.max_x, r.rect.max_y), fill, BUTTON_RADIUS);
    draw.AddRect(vec(r.rect.min_x + 0.5f, r.rect.min_y + 0.5f), vec(r.rect.max_x - 0.5f, r.rect.max_y - 0.5f), look.border, BUTTON_RADIUS, 0, 1.0f);
    // Icon and text are centred as one block. In a button 120 wide with a galley of 60 and an
    // `icon_w` of 22, the icon starts at 19 and the text at 41.
    float x = r.rect.min_x + (size.x - galley.width - icon_w) / 2;
    float mid = (r.rect.min_y + r.rect.max_y) / 2;
    if (icon) {
        paint_icon(shell, *icon, { x, mid - look.icon_size / 2, x + look.icon_size, mid + look.icon_size / 2 }, look.text);
        x += icon_w;
    }
    paint_galley(shell, galley, x, mid - galley.height / 2);
    return r;
}

}

// All four channels are scaled, alpha included, so a factor below one also makes the colour more
// transparent. Results round to the nearest whole value: alpha 51 at a factor of 0.2 is 10.2 and
// becomes 10.
Color32 scale_color(Color32 color, float f)
{
    auto scaled = [&](int shift) {
        float v = std::floor(static_cast<float>(channel(color, shift)) * f + 0.5f);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return rgba(scaled(0), scaled(8), scaled(16), scaled(24));
}

namespace {

constexpr int SHADOW_LAYERS = 5;
constexpr float SHADOW_DROP = 16;
constexpr float SHADOW_BLUR = 50;

void shadow_layers(ImDrawList& list, Rect rect, float rounding, bool dark)
{
    // The blur is drawn as a few widening layers whose alphas add up to the shadow's colour.
    Color32 color = dark ? rgba(0, 0, 0, 51) : rgba(3, 4, 5, 18);
    // From the widest layer to the narrowest, growing by 25, 20, 15, 10 and 5 points. The middle
    // is covered by all five and the outer rim by one, which makes the fade.
    for (int i = SHADOW_LAYERS; i >= 1; --i) {
        float grow = SHADOW_BLUR * static_cast<float>(i) / SHADOW_LAYERS / 2;
        // The drop shifts the layer down without resizing it: the widest reaches 9 points above
        // the surface (25 - 16) and 41 below it (25 + 16).
        list.AddRectFilled(vec(rect.min_x - grow, rect.min_y + SHADOW_DROP - grow), vec(rect.max_x + grow, rect.max_y + SHADOW_DROP + grow),
            scale_color(color, 1.0f / SHADOW_LAYERS), rounding + grow);
    }
}

// The finiteness test is needed because infinity equals its own floor and would pass as whole.
bool whole(float f)
{
    return std::isfinite(f) && f == std::floor(f);
}

// The renderer cuts a command to its clip rectangle with truncated pixel boxes. Boxes whose edges
// are whole pixels meet exactly, with no row drawn twice or left out; elsewhere they may not.
bool cuts_exactly(Rect clip)
{
    // With whole scale and whole edges their products are whole too, so truncation changes
    // nothing. An edge at 101 lands on pixel 202 at scale 2, but at 1.5 it falls on 151.5 and is
    // cut.
    ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    return whole(scale.x) && whole(scale.y) && whole(clip.min_x) && whole(clip.min_y) && whole(clip.max_x) && whole(clip.max_y);
}

// The clip rectangle on top of the list's stack, so the answer changes with each push and pop
// around the call.
Rect clip_of(const ImDrawList& list)
{
    ImVec2 min = list.GetClipRectMin(), max = list.GetClipRectMax();
    return { min.x, min.y, max.x, max.y };
}

// The whole pixels of `rect` a fill drawn with `rounding` under the clip rectangle `clip` surely
// covers: its corners and a pixel more on every side left out, for the rounding's soft edge and
// the renderer's truncated boxes.
std::optional<Rect> surely_covered(Rect rect, float rounding, Rect clip)
{
    // Leaving out a frame wider than the rounding drops the corners with it. A surface from 0 to
    // 200 with rounding 6, well inside the clip, keeps 8 to 192.
    float inset = rounding + 2;
    Rect inner { std::ceil(std::max(rect.min_x + inset, clip.min_x + 1)), std::ceil(std::max(rect.min_y + inset, clip.min_y + 1)),
        std::floor(std::min(rect.max_x - inset, clip.max_x - 1)), std::floor(std::min(rect.max_y - inset, clip.max_y - 1)) };
    // Small surfaces and ones outside the clip end here: 16 points wide with rounding 6 leaves 8
    // to 8, which is empty.
    if (!(inner.min_x < inner.max_x && inner.min_y < inner.max_y))
        return std::nullopt;
    return inner;
}

}

void shadowed_fill(ImDrawList& list, Rect rect, float rounding, bool dark, Color32 fill, ShadowClip shadow_clip)
{
    std::optional<Rect> hidden;
    // Worked out before the clip is widened, because the fill at the end is drawn under the
    // caller's clip and hides the shadow only there. A translucent fill hides nothing, so its
    // shadow is drawn whole.
    if (channel(fill, 24) == 255)
        hidden = surely_covered(rect, rounding, clip_of(list));
    if (shadow_clip == ShadowClip::WholeScreen)
        list.PushClipRectFullScreen();
    // This tests the clip now in force, perhaps the full screen, since the bands are intersected
    // with it. The bands' own edges are already whole.
    if (hidden && cuts_exactly(clip_of(list))) {
        // Under an opaque fill the layers are hidden: a page's shadow would otherwise blend five
        // layers over all the page, several times the window's area for a software renderer. The
        // layers are drawn whole, each cut to the four bands around the hidden part, so every
        // pixel left blends exactly the layers it blended before, in the same order.
        float grow = SHADOW_BLUR / 2;
        // Reaches one point past the widest layer, on whole edges. A surface from 100 to 300 on
        // both axes gives 74 to 326 across and 90 to 342 down.
        Rect outer { std::floor(rect.min_x - grow) - 1, std::floor(rect.min_y + SHADOW_DROP - grow) - 1, std::ceil(rect.max_x + grow) + 1,
            std::ceil(rect.max_y + SHADOW_DROP + grow) + 1 };
        // The top and bottom bands span the full width, while the side bands fill only the height
        // between them. They must not overlap, as translucent layers drawn twice on a pixel would
        // show as a darker strip.
        Rect bands[] = { { outer.min_x, outer.min_y, outer.max_x, hidden->min_y }, { outer.min_x, hidden->max_y, outer.max_x, outer.max_y },
            { outer.min_x, hidden->min_y, hidden->min_x, hidden->max_y }, { hidden->max_x, hidden->min_y, outer.max_x, hidden->max_y } };
        for (const Rect& band : bands) {
            // Intersecting with the current clip keeps a band from painting outside what the
            // caller allowed.
            list.PushClipRect(vec(band.min_x, band.min_y), vec(band.max_x, band.max_y), true);
            Rect cut = clip_of(list);
            // A band left empty by the intersection is skipped, which saves its five layers.
            if (cut.min_x < cut.max_x && cut.min_y < cut.max_y)
                shadow_layers(list, rect, rounding, dark);
            list.PopClipRect();
        }
    } else {
        shadow_layers(list, rect, rounding, dark);
    }
    if (shadow_clip == ShadowClip::WholeScreen)
        list.PopClipRect();
    // Drawn last to lie over the shadow, and after the pop so that the caller's clip still cuts
    // it.
    list.AddRectFilled(vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.max_y), fill, rounding);
}

Rect surface_in_clip(const ImDrawList& list, Rect rect, float rounding)
{
    // The shadow reaches its blur's half and its drop past the surface, with its corners rounded
    // that much more; two points more for the soft edges.
    const float reach = rounding + SHADOW_DROP + SHADOW_BLUR / 2 + 2;
    // Only the top and bottom are pulled in. With rounding 6 the reach is 49, so a page from 0 to
    // 10000 seen through a clip from 2000 to 2800 becomes 1951 to 2849, its new edges, corners and
    // shadow ends all out of sight.
    const Rect clip = clip_of(list);
    Rect cut = rect;
    cut.min_y = std::max(rect.min_y, clip.min_y - reach);
    cut.max_y = std::min(rect.max_y, clip.max_y + reach);
    // A surface farther from the clip than the reach would come out upside down, so it is returned
    // unchanged.
    return cut.min_y < cut.max_y ? cut : rect;
}

// Call it inside the window's begin and end, before its content, which would otherwise be painted
// over. The full-screen clip lets the shadow show outside the window.
void floating_window_back(const Palette& p, float rounding)
{
    ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImVec2 max(min.x + size.x, min.y + size.y);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.PushClipRectFullScreen();
    shadowed_fill(draw, { min.x, min.y, max.x, max.y }, rounding, p.dark, p[PaletteRole::Surface]);
    draw.AddRect(vec(min.x + 0.5f, min.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), p[PaletteRole::Border], rounding, 0, 1);
    draw.PopClipRect();
}

// Goes from `a` at 0 to `b` at 1. The result is always opaque, whatever alpha the two colours
// have.
Color32 mix_color(Color32 a, Color32 b, float t)
{
    auto mixed = [&](int shift) {
        float v = std::round(static_cast<float>(channel(a, shift)) * (1 - t) + static_cast<float>(channel(b, shift)) * t);
        return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return rgba(mixed(0), mixed(8), mixed(16), 255);
}

bool area_enabled()
{
    return (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
}

// Passing true does nothing, so it cannot re-enable controls inside an area that is already
// disabled. The choice is remembered so that the destructor ends exactly what was begun.
EnabledArea::EnabledArea(bool enabled) : m_disabled(!enabled)
{
    if (m_disabled)
        ImGui::BeginDisabled();
}

EnabledArea::~EnabledArea()
{
    if (m_disabled)
        ImGui::EndDisabled();
}

// `min_height` counts only for the coloured and full-width kinds; the others set their own.
FramedButtonLook framed_button_look(FramedButton kind, const Palette& p, bool enabled, float min_height)
{
    FramedButtonLook look { 13, p[Role::Text], p[Role::Surface], p[Role::Border], std::pair { WIDE_PADDING_X, WIDE_PADDING_Y }, 0, 0 };
    Color32 disabled_text = scale_color(p[Role::Muted], DISABLED_TEXT_FACTOR);
    switch (kind) {
    case FramedButton::IconText:
        look.min_height = 44;
        look.icon_size = 18;
        if (!enabled)
            look.text = disabled_text;
        break;
    case FramedButton::Colored:
        look.min_height = min_height;
        if (!enabled)
            look.text = disabled_text;
        break;
    case FramedButton::FullWidth:
        look.text_size = 12;
        look.padding = std::pair { WIDE_PADDING_X, 7.0f };
        look.min_height = min_height;
        if (!enabled)
            look.text = disabled_text;
        break;
    case FramedButton::Compact:
        look.text_size = 11;
        look.padding.reset();
        look.min_height = 28;
        break;
    case FramedButton::Danger:
        look.text = p[Role::Danger];
        look.min_height = 40;
        break;
    case FramedButton::Secondary:
        look.text = WHITE;
        look.fill = enabled ? p[Role::Accent] : scale_color(p[Role::Accent], DISABLED_ACCENT_FACTOR);
        // Copied after the fill is chosen, so the border also follows the disabled shade.
        look.border = look.fill;
        look.min_height = 40;
        look.icon_size = 16;
        break;
    }
    return look;
}

// This and the button functions below read the enabled state when called, so an `EnabledArea` has
// to be alive around the call.
Response icon_text_button(Shell& shell, const Palette& p, std::string_view icon, std::string_view text)
{
    return framed_button(shell, text, icon, framed_button_look(FramedButton::IconText, p, area_enabled()));
}

Response colored_text_button(Shell& shell, const Palette& p, std::string_view text, float min_height)
{
    return framed_button(shell, text, std::nullopt, framed_button_look(FramedButton::Colored, p, area_enabled(), min_height));
}

Response full_width_text_button(Shell& shell, const Palette& p, std::string_view text, float width, float height)
{
    FramedButtonLook look = framed_button_look(FramedButton::FullWidth, p, area_enabled(), height);
    // A minimum, not a fixed width: text that needs more room makes the button wider.
    look.min_width = width;
    return framed_button(shell, text, std::nullopt, look);
}

Response compact_text_button(Shell& shell, const Palette& p, std::string_view text)
{
    return framed_button(shell, text, std::nullopt, framed_button_look(FramedButton::Compact, p, area_enabled()));
}

Response danger_button(Shell& shell, const Palette& p, std::string_view text)
{
    return framed_button(shell, text, std::nullopt, framed_button_look(FramedButton::Danger, p, area_enabled()));
}

Response secondary_icon_button(Shell& shell, const Palette& p, std::optional<std::string_view> icon, std::string_view text)
{
    return framed_button(shell, text, icon, framed_button_look(FramedButton::Secondary, p, area_enabled()));
}

IconButtonLook icon_button_look(const Palette& p, bool selected, bool hovered, bool enabled, Color32 icon_color, float disabled_factor)
{
    IconButtonLook look;
    if (selected)
        look.fill = p[Role::AccentSoft];
    else if (hovered && enabled)
        look.fill = p[Role::Subtle];
    // Disabled outranks selected, and selected outranks hovered, for the icon's colour. A selected
    // button keeps its soft fill even when disabled.
    if (!enabled)
        look.icon = scale_color(icon_color, disabled_factor);
    else
        look.icon = selected ? p[Role::Accent] : hovered ? p[Role::Text] : icon_color;
    look.hand_cursor = hovered && enabled;
    return look;
}

Response rounded_choice_button(Shell& shell, const Palette& p, std::string_view icon, std::string_view hover, Selected selected, float width,
    float height, float icon_size, Color32 icon_color, float disabled_factor)
{
    // Both texts go into the id, so buttons that share an icon but not a hover text, or the
    // reverse, stay distinct.
    IdScope id_scope(hover);
    IdScope inner_id_scope(icon);
    Response r = sense_click("##choice", vec(width, height));
    IconButtonLook look = icon_button_look(p, selected == Selected::Yes, r.hovered, area_enabled(), icon_color, disabled_factor);
    if (look.fill)
        ImGui::GetWindowDrawList()->AddRectFilled(vec(r.rect.min_x, r.rect.min_y), vec(r.rect.max_x, r.rect.max_y), *look.fill, BUTTON_RADIUS);
    float cx = (r.rect.min_x + r.rect.max_x) / 2, cy = (r.rect.min_y + r.rect.max_y) / 2;
    paint_icon(shell, icon, { cx - icon_size / 2, cy - icon_size / 2, cx + icon_size / 2, cy + icon_size / 2 }, look.icon);
    if (look.hand_cursor)
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Relies on the button still being the last item, so no other item may be submitted after
    // `sense_click`.
    hover_text(shell, hover);
    return r;
}

// Moves at a constant rate, a full slide taking `SWITCH_SECONDS`. With `dt` half of that, 0.7 goes
// to 1 when on (clamped from 1.2) and to 0.2 when off.
float switch_step(float t, bool on, float dt)
{
    float step = dt / SWITCH_SECONDS;
    return on ? std::min(1.0f, t + step) : std::max(0.0f, t - step);
}

Color32 switch_track_color(const Palette& p, float t)
{
    return mix_color(p[Role::Border], p[Role::Accent], t);
}

// The knob's centre stays 10 points from either end: in a rectangle from 0 to 40 it is at 10, 20
// and 30 for `t` of 0, 0.5 and 1.
float switch_knob_x(Rect rect, float t)
{
    return (1 - t) * (rect.min_x + 10) + t * (rect.max_x - 10);
}

Response toggle_switch(Shell& shell, const Palette& p, bool& flag)
{
    // The name is fixed, so several switches in one id scope need a scope each, or they would
    // share both clicks and knob position.
    Response r = sense_click("##switch", vec(SWITCH_WIDTH, SWITCH_HEIGHT));
    // Flipped before the animation step, so the knob starts moving in the frame of the click.
    if (r.clicked) {
        flag = !flag;
        r.changed = true;
    }
    ImGuiID id = ImGui::GetItemID();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The knob's place is kept by the switch's id: the first frame shows the flag as it is.
    float* t = storage->GetFloatRef(id, flag ? 1.0f : 0.0f);
    // The step clamps to exactly 0 or 1, so the exact comparison below does come true and the
    // repaint requests stop.
    float next = switch_step(*t, flag, ImGui::GetIO().DeltaTime);
    *t = next;
    // Frames are drawn only on demand, so a sliding knob asks for the next one itself.
    if (next != (flag ? 1.0f : 0.0f))
        shell.request_repaint();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(vec(r.rect.min_x, r.rect.min_y), vec(r.rect.max_x, r.rect.max_y), switch_track_color(p, next), 10);
    float x = switch_knob_x(r.rect, next), y = (r.rect.min_y + r.rect.max_y) / 2;
    draw.AddCircleFilled(vec(x, y + 1), 8, KNOB_SHADOW);
    draw.AddCircleFilled(vec(x, y), 8, WHITE);
    hand_cursor_if(r.hovered);
    return r;
}

// Reports only a real change: clicking the segment already chosen returns false.
bool choose_segment(std::string& current, std::string_view clicked)
{
    if (current == clicked)
        return false;
    current = std::string(clicked);
    return true;
}

float segment_width(float label_width)
{
    return label_width + 36;
}

// `changed` is only ever set, never cleared, and is also what is returned. A caller can pass one
// flag through several rows, but must start it at false to learn about this row alone.
bool segmented_option_row(Shell& shell, const Palette& p, std::span<const SegmentOption> options, std::string& current, bool& changed)
{
    StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, vec(3, ImGui::GetStyle().ItemSpacing.y));
    bool first = true;
    for (auto const& option : options) {
        if (!first)
            ImGui::SameLine();
        first = false;
        bool selected = option.value == current;
        // Laid out once just for its width: the colour depends on the hover, which is known only
        // after an item of that width exists. The label is laid out again below in its colour.
        Galley probe = label_galley(shell, option.label, FACE_LABEL, 0);
        IdScope id_scope(option.value.c_str());
        Response r = sense_click("##segment", vec(segment_width(probe.width), 30));
        Color32 color = selected ? p[Role::Accent] : r.hovered ? p[Role::Text] : p[Role::Muted];
        if (selected)
            ImGui::GetWindowDrawList()->AddRectFilled(vec(r.rect.min_x, r.rect.min_y), vec(r.rect.max_x, r.rect.max_y), p[Role::Surface], 5);
        Galley label = label_galley(shell, option.label, FACE_LABEL, color);
        paint_galley(shell, label, (r.rect.min_x + r.rect.max_x - label.width) / 2, (r.rect.min_y + r.rect.max_y - label.height) / 2);
        // `selected` was read before this, so a newly chosen segment is painted as selected from
        // the next frame on.
        if (r.clicked && choose_segment(current, option.value))
            changed = true;
    }
    return changed;
}

bool settings_row_frame(Shell& shell, const Palette& p, std::string& current, std::span<const SegmentOption> options)
{
    ImVec2 start = ImGui::GetCursorScreenPos();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // The frame's size is known only after the options are laid out, yet it must lie beneath them.
    // Options go to channel 1 and the frame to channel 0, and merging puts channel 0 first. The
    // library does not allow nested splits, so nothing drawn between may split this list again.
    draw.ChannelsSplit(2);
    draw.ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(vec(start.x + 3, start.y + 3));
    bool changed = false;
    {
        GroupScope group;
        segmented_option_row(shell, p, options, current, changed);
    }
    // Read after the group has closed, so it is the corner of the whole row, not of the last
    // segment. With a start of 10, 10 and segments 200 by 30 in all, it is 213, 43 and the frame
    // ends at 216, 46.
    ImVec2 end = ImGui::GetItemRectMax();
    draw.ChannelsSetCurrent(0);
    ImVec2 max(end.x + 3, end.y + 3);
    draw.AddRectFilled(start, max, p[Role::Subtle], 8);
    draw.AddRect(vec(start.x + 0.5f, start.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), p[Role::Border], 8, 0, 1);
    draw.ChannelsMerge();
    // The cursor goes back so that one item claims the whole frame, its 3-point margin included;
    // otherwise the next widget would be placed against the segments.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(vec(max.x - start.x, max.y - start.y));
    return changed;
}

void small_body_label(Shell& shell, const Palette& p, std::string_view text)
{
    text_label(shell, text, FACE_LABEL, p[Role::Text]);
}

Response small_text_label(Shell& shell, const Palette& p, std::string_view text)
{
    Galley galley = label_galley(shell, text, FACE_LABEL, p[Role::Muted], 1e9f, 20.4f);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    paint_galley(shell, galley, pos.x, pos.y);
    ImGui::Dummy(vec(galley.width, galley.height));
    // Filled from a plain spacer item, which can be hovered but not clicked.
    Response r;
    r.rect = item_rect();
    r.hovered = ImGui::IsItemHovered();
    return r;
}

void heavy_heading_label(Shell& shell, const Palette& p, std::string_view text, float size)
{
    text_label(shell, text, { FAMILY_UI_HEAVY, size }, p[Role::Text]);
}

void serif_text_label(Shell& shell, const Palette& p, std::string_view text, float size)
{
    text_label(shell, text, { FAMILY_SERIF, size }, p[Role::Text]);
}

void eyebrow_label(Shell& shell, const Palette& p, std::string_view text)
{
    Galley galley = spaced_label_galley(shell, text, FACE_CAPTION, p[Role::Accent], EYEBROW_LETTER_SPACING);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    paint_galley(shell, galley, pos.x, pos.y);
    ImGui::Dummy(vec(galley.width, galley.height));
}

void thin_separator(Shell&, const Palette& p)
{
    // Position and width are taken before the spacer is submitted, as that moves the cursor to the
    // next line.
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x;
    ImGui::Dummy(vec(width, 9));
    ImGui::GetWindowDrawList()->AddLine(vec(pos.x, pos.y + 4.5f), vec(pos.x + width, pos.y + 4.5f), p[Role::Border], 1);
}

void vertical_divider(Shell&, const Palette& p, float height)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(vec(1, height));
    ImGui::GetWindowDrawList()->AddLine(vec(pos.x + 0.5f, pos.y), vec(pos.x + 0.5f, pos.y + height), p[Role::Border], 1);
}

IdHasher& IdHasher::text(std::string_view s)
{
    // The length goes in first so that neighbouring parts cannot run together: "ab" then "c"
    // hashes differently from "a" then "bc". An empty text still counts through its length.
    number(s.size());
    seed = ImHashData(s.data(), s.size(), seed);
    return *this;
}

IdHasher& IdHasher::number(std::uint64_t n)
{
    seed = ImHashData(&n, sizeof n, seed);
    return *this;
}

WidgetId editor_unit_id(std::string_view pane_id, std::string_view block_id, std::size_t unit_index)
{
    // Built without the GUI library's id stack, so the same pane, block and index give the same id
    // from any window. The leading word sets these ids apart from other hashed keys, and the order
    // of the parts matters.
    return IdHasher {}.text("mirefold-unit").text(pane_id).text(block_id).number(unit_index).seed;
}

WidgetId id_from_str_key(std::string_view key)
{
    return IdHasher {}.text(key).seed;
}

WidgetId id_with_key(WidgetId parent, std::uint64_t key)
{
    // The parent is the starting seed, so equal keys under different parents give different ids.
    return IdHasher { parent }.number(key).seed;
}

float text_width(Shell& shell, std::string_view text, TextFace face)
{
    // Lays the text out in full just to measure it; nothing is painted, so the colour is of no
    // account.
    return label_galley(shell, text, face, 0).width;
}


// In screen coordinates, for whichever item was submitted last, a closed group included.
Rect item_rect()
{
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    return { min.x, min.y, max.x, max.y };
}

}
