/*
 * Draws the window's small overlays: a bar for leaving focus mode, a strip with a settings button
 * and window controls, a notice and an error banner. The bar and the strip know their size up
 * front, so they paint their background first and their content over it. The notice and the banner
 * wrap text of unknown height, so both go through one helper that runs the content first and then
 * slips the background behind it. Clicks come back through return values or the caller's flags; a
 * dismiss flag is only ever set here, so the caller has to reset it.
 */
#include "ui/message_frames.hpp"

#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/panels.hpp"
#include "ui/widgets.hpp"
#include "ui/tooltip.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <imgui.h>

namespace mirefold::ui {

namespace {

using Role = PaletteRole;

// Content of a fixed width framed by a filled, rounded rectangle drawn behind it once its height is
// known, on the floating shadow of the given palette when there is one.
template<class Content>
void framed(float content_width, Color32 fill, std::optional<Color32> border, float radius, Margin margin, const Palette* shadow_of,
    Content&& content)
{
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    ImVec2 start = ImGui::GetCursorScreenPos();
    // Channel 1 takes the content and channel 0 the background. Splits of one draw list don't
    // nest, so the content must not split this list itself.
    draw.ChannelsSplit(2);
    draw.ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(vec(start.x + margin.left, start.y + margin.top));
    {
        GroupScope group;
        content();
    }
    // Read after the scope has closed, so that the last item is the whole group and not the
    // content's final widget.
    ImVec2 end = ImGui::GetItemRectMax();
    // The width comes from the fixed content width, the height from what was drawn: a banner row
    // 30 high with margins of 12 gives a frame 54 high.
    ImVec2 max(start.x + margin.left + content_width + margin.right, end.y + margin.bottom);
    draw.ChannelsSetCurrent(0);
    // The shadow reaches past the frame's own area, which would clip it.
    if (shadow_of)
        shadowed_fill(draw, { start.x, start.y, max.x, max.y }, radius, shadow_of->dark, fill, ShadowClip::WholeScreen);
    else
        draw.AddRectFilled(start, max, fill, radius);
    if (border)
        draw.AddRect(vec(start.x + 0.5f, start.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), *border, radius, 0, 1);
    // Merging puts channel 0 beneath channel 1, so the fill lies behind content that was drawn
    // before it.
    draw.ChannelsMerge();
    // Back to the corner, so that one item covers the frame with its margins and the layout
    // continues below it.
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(vec(max.x - start.x, max.y - start.y));
}

// The notice's close square: 20 x 20, its icon shrunk by 3 on every side, no hover text.
void close_square(Shell& shell, Color32 color, bool& dismiss)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    if (ImGui::InvisibleButton("##notice-close", vec(20, 20)))
        dismiss = true;
    paint_icon(shell, "close", { pos.x + 3, pos.y + 3, pos.x + 17, pos.y + 17 }, color);
}

// Starts the row's next item so that its height `h` is centred on the row of height `row`.
void centred(ImVec2 row_start, float row, float h)
{
    // Only y changes; x stays where SameLine left it. An item 20 high in a row of 44 starts 12
    // below the row's top.
    ImGui::SetCursorScreenPos(vec(ImGui::GetCursorScreenPos().x, row_start.y + (row - h) / 2));
}

}

// One invisible button takes the click for icon and text together. A click clears the caller's
// flag and marks the response as changed.
Response draw_focus_bar(Shell& shell, const Palette& p, bool& focus_mode)
{
    ImVec2 padding = ImGui::GetStyle().FramePadding;
    Galley text = label_galley(shell, "Leave focus", FACE_LABEL, p[Role::Muted]);
    float gap = ImGui::GetStyle().ItemInnerSpacing.x;
    ImVec2 size(15 + gap + text.width + 2 * padding.x, std::max(15.0f, text.height) + 2 * padding.y);
    Response r;
    r.clicked = ImGui::InvisibleButton("##leave-focus", size);
    r.hovered = ImGui::IsItemHovered();
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    r.rect = { min.x, min.y, max.x, max.y };
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(min, max, p[Role::Surface], 6);
    draw.AddRect(vec(min.x + 0.5f, min.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), p[Role::Border], 6, 0, 1);
    float mid = (min.y + max.y) / 2;
    paint_icon(shell, "shrink", { min.x + padding.x, mid - 7.5f, min.x + padding.x + 15, mid + 7.5f }, p[Role::Muted]);
    paint_galley(shell, text, min.x + padding.x + 15 + gap, mid - text.height / 2);
    if (r.hovered)
        tooltip(shell, r.rect, "Leave focus mode (Esc)");
    if (r.clicked) {
        focus_mode = false;
        r.changed = true;
    }
    return r;
}

// True in the frame the settings button is clicked. With an empty callback the controls' space
// stays blank and the settings button keeps its place.
bool draw_floating_buttons(Shell& shell, const Palette& p, const std::function<void(float)>& window_controls)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImVec2 max(pos.x + FLOATING_STRIP_WIDTH, pos.y + FLOATING_STRIP_HEIGHT);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(pos, max, p[Role::Surface]);
    draw.AddLine(vec(pos.x, max.y - 0.5f), vec(max.x, max.y - 0.5f), p[Role::Border], 1);
    // Right to left: the window controls take the 138 points at the right end.
    constexpr float CONTROLS_WIDTH = 138;
    ImGui::SetCursorScreenPos(vec(max.x - CONTROLS_WIDTH, pos.y));
    if (window_controls)
        window_controls(FLOATING_STRIP_HEIGHT);
    ImGui::SetCursorScreenPos(vec(max.x - CONTROLS_WIDTH - 44, pos.y));
    bool settings = rounded_choice_button(shell, p, "settings", "Settings", Selected::No, 44, FLOATING_STRIP_HEIGHT, 18, p[Role::Muted]).clicked;
    // The pieces above were placed by absolute position; this reserves the strip as one item of
    // its full size.
    ImGui::SetCursorScreenPos(pos);
    ImGui::Dummy(vec(FLOATING_STRIP_WIDTH, FLOATING_STRIP_HEIGHT));
    return settings;
}

void show_notice_toast(Shell& shell, const Palette& p, std::string_view text, bool& dismiss)
{
    Color32 ink = p[Role::Background];
    framed(NOTICE_CONTENT_WIDTH, p[Role::Text], std::nullopt, 8, { 14, 14, 10, 10 }, nullptr, [&] {
        // The wrap width leaves room for the close square and the spacing SameLine puts before it.
        Galley galley = label_galley(shell, text, FACE_BODY, ink, NOTICE_CONTENT_WIDTH - 20 - ImGui::GetStyle().ItemSpacing.x);
        float row = std::max(galley.height, 20.0f);
        ImVec2 start = ImGui::GetCursorScreenPos();
        paint_galley(shell, galley, start.x, start.y + (row - galley.height) / 2);
        // Painting the galley takes no layout space, so this item claims it and SameLine continues
        // right after the text.
        ImGui::Dummy(vec(galley.width, row));
        ImGui::SameLine();
        centred(start, row, 20);
        close_square(shell, ink, dismiss);
    });
}

// Shows only the first text, and draws nothing when there is none.
void show_error_banner(Shell& shell, const Palette& p, std::span<const std::string> texts, bool& dismiss)
{
    if (texts.empty())
        return;
    framed(BANNER_CONTENT_WIDTH, p[Role::Surface], p[Role::Danger], 8, { 12, 12, 12, 12 }, &p, [&] {
        float text_width = BANNER_CONTENT_WIDTH - 32 - ImGui::GetStyle().ItemSpacing.x;
        Galley galley = label_galley(shell, texts.front(), FACE_BODY, p[Role::Danger], text_width);
        float row = std::max(galley.height, 30.0f);
        ImVec2 start = ImGui::GetCursorScreenPos();
        paint_galley(shell, galley, start.x, start.y + (row - galley.height) / 2);
        ImGui::Dummy(vec(galley.width, row));
        ImGui::SameLine();
        centred(start, row, 30);
        if (rounded_choice_button(shell, p, "close", "Dismiss", Selected::No, 32, 30, 18, p[Role::Muted]).clicked)
            dismiss = true;
    });
}

}
