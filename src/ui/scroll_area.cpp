#include "ui/scroll_area.hpp"

#include "ui/gui_scope.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cstddef>
#include <imgui.h>
#include <imgui_internal.h>

namespace mirefold::ui {

namespace {

// The colour with its alpha times `opacity`.
Color32 faded(Color32 colour, float opacity)
{
    float alpha = static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xff) * std::clamp(opacity, 0.0f, 1.0f);
    return (colour & ~IM_COL32_A_MASK) | (static_cast<Color32>(alpha + 0.5f) << IM_COL32_A_SHIFT);
}

float height_of(Rect r)
{
    return r.max_y - r.min_y;
}

void fill(ImDrawList& list, Rect r, Color32 colour)
{
    if ((colour & IM_COL32_A_MASK) != 0)
        list.AddRectFilled(vec(r.min_x, r.min_y), vec(r.max_x, r.max_y), colour, (r.max_x - r.min_x) / 2);
}

// The scrolled content's height as the library measured it in the last frame.
float content_height(const ImGuiWindow& window, Rect area)
{
    return height_of(area) + window.ScrollMax.y;
}

}

std::optional<ScrollBarShape> floating_bar_shape(const FloatingScrollBar& bar, Rect area, float content, float scroll, ScrollBarState state)
{
    float visible = height_of(area);
    // Half a point of overhang is rounding, not content to scroll to.
    if (visible <= 0 || content <= visible + 0.5f)
        return std::nullopt;
    float width = state == ScrollBarState::Interacted ? bar.width : bar.dormant_width;
    float right = area.max_x - bar.outer_margin;
    Rect track { right - width, area.min_y, right, area.max_y };
    float length = std::min(std::max(visible * visible / content, bar.handle_min_length), visible);
    float along = std::clamp(scroll / (content - visible), 0.0f, 1.0f);
    float top = area.min_y + (visible - length) * along;
    auto i = static_cast<std::size_t>(state);
    return ScrollBarShape { track, { track.min_x, top, track.max_x, top + length }, bar.background_opacity[i], bar.handle_opacity[i] };
}

float scroll_for_handle_top(const ScrollBarShape& shape, float area_height, float content, float handle_top)
{
    float travel = area_height - height_of(shape.handle);
    if (travel <= 0 || content <= area_height)
        return 0;
    return std::clamp((handle_top - shape.track.min_y) / travel, 0.0f, 1.0f) * (content - area_height);
}

FloatingScrollArea::FloatingScrollArea(Shell& shell, const char* id, Rect rect, const FloatingScrollBar& bar)
    : m_shell(shell), m_bar(bar), m_rect(rect)
{
    ImGui::SetCursorScreenPos(vec(rect.min_x, rect.min_y));
    // The library's own bar would take room from the content; this one is painted over it.
    ImGui::BeginChild(id, vec(rect.max_x - rect.min_x, height_of(rect)), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
    ImGuiWindow& window = *ImGui::GetCurrentWindow();
    m_bar_id = window.GetID("##floating-bar");
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    const ImGuiID was_on_bar = window.GetID("##floating-bar-on"), grip = window.GetID("##floating-bar-grip");
    float content = content_height(window, rect);
    // The bar is sensed at the width it was drawn at, and before the content, so that it takes
    // the pointer from the controls under it.
    ScrollBarState before = storage.GetBool(was_on_bar) ? ScrollBarState::Interacted : ScrollBarState::Active;
    std::optional<ScrollBarShape> shape = floating_bar_shape(bar, rect, content, window.Scroll.y, before);
    if (shape) {
        ImRect sensed(shape->track.min_x - bar.inner_margin, shape->track.min_y, shape->track.max_x, shape->track.max_y);
        bool hovered = false, held = false;
        ImGui::KeepAliveID(m_bar_id);
        bool pressed = ImGui::ButtonBehavior(sensed, m_bar_id, &hovered, &held, ImGuiButtonFlags_NoNavFocus | ImGuiButtonFlags_PressedOnClick);
        float pointer_y = ImGui::GetIO().MousePos.y;
        if (pressed) {
            // A press on the handle drags it from where it was taken; one beside it brings the
            // handle's middle under the pointer.
            bool on_handle = pointer_y >= shape->handle.min_y && pointer_y <= shape->handle.max_y;
            storage.SetFloat(grip, on_handle ? pointer_y - shape->handle.min_y : height_of(shape->handle) / 2);
        }
        if (held) {
            float scroll = scroll_for_handle_top(*shape, height_of(rect), content, pointer_y - storage.GetFloat(grip));
            if (scroll != window.Scroll.y) {
                ImGui::SetScrollY(&window, scroll);
                // The library takes the new scroll in the next frame.
                m_shell.request_repaint();
            }
        }
        m_interacted = hovered || held;
    }
    if (m_interacted != storage.GetBool(was_on_bar))
        m_shell.request_repaint();
    storage.SetBool(was_on_bar, m_interacted);
}

FloatingScrollArea::~FloatingScrollArea()
{
    ImGuiWindow& window = *ImGui::GetCurrentWindow();
    bool over_area = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ScrollBarState state = m_interacted ? ScrollBarState::Interacted : over_area ? ScrollBarState::Active : ScrollBarState::Dormant;
    if (auto shape = floating_bar_shape(m_bar, m_rect, content_height(window, m_rect), window.Scroll.y, state)) {
        fill(*window.DrawList, shape->track, faded(m_bar.background, shape->background_opacity));
        fill(*window.DrawList, shape->handle, faded(m_bar.handle, shape->handle_opacity));
    }
    ImGui::EndChild();
}

}
