#pragma once

// Scoped guards over the GUI library's begin and end calls, and small layout helpers.

#include "ui/text_layout.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

namespace mirefold::ui {

// A GUI library vector, for the layout code that builds many.
inline ImVec2 vec(float x, float y)
{
    return ImVec2(x, y);
}

// Empty room of that height before the next item.
inline void space(float height)
{
    ImGui::Dummy(ImVec2(0, height));
}

// Whether the point lies in the rectangle, its edges included.
inline bool inside(Rect rect, ImVec2 point)
{
    return point.x >= rect.min_x && point.x <= rect.max_x && point.y >= rect.min_y && point.y <= rect.max_y;
}

// Scope guards for the GUI library's begin/end and push/pop pairs: the closing call runs when the
// guard goes out of scope, on every path, and exactly when the library wants it (End after every
// Begin, EndPopup only after a BeginPopupModal that returned true).

class [[nodiscard]] WindowScope {
public:
    WindowScope(const char* id, ImGuiWindowFlags flags) : m_open(ImGui::Begin(id, nullptr, flags)) { }
    ~WindowScope() { ImGui::End(); }
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

    // False while the window is collapsed or clipped away: its content need not be drawn.
    bool open() const { return m_open; }

private:
    bool m_open;
};

class [[nodiscard]] PopupModalScope {
public:
    PopupModalScope(const char* id, ImGuiWindowFlags flags) : m_open(ImGui::BeginPopupModal(id, nullptr, flags)) { }
    ~PopupModalScope()
    {
        if (m_open)
            ImGui::EndPopup();
    }
    PopupModalScope(const PopupModalScope&) = delete;
    PopupModalScope& operator=(const PopupModalScope&) = delete;

    bool open() const { return m_open; }

private:
    bool m_open;
};

// A name pushed on the GUI library's ID stack until the scope ends, so items drawn inside keep
// apart from equal labels elsewhere. Takes what PushID takes: a C string, a string view (hashed by
// its bytes, no terminator needed), a pointer or an integer.
class [[nodiscard]] IdScope {
public:
    explicit IdScope(const char* id) { ImGui::PushID(id); }
    explicit IdScope(std::string_view id) { ImGui::PushID(id.data(), id.data() + id.size()); }
    explicit IdScope(const void* id) { ImGui::PushID(id); }
    explicit IdScope(int id) { ImGui::PushID(id); }
    ~IdScope() { ImGui::PopID(); }
    IdScope(const IdScope&) = delete;
    IdScope& operator=(const IdScope&) = delete;
};

class [[nodiscard]] GroupScope {
public:
    GroupScope() { ImGui::BeginGroup(); }
    ~GroupScope() { ImGui::EndGroup(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;
};

// A child region of a fixed size that scrolls its own contents. The library wants EndChild after
// every BeginChild, visible or not.
class [[nodiscard]] ChildScope {
public:
    ChildScope(const char* id, ImVec2 size, ImGuiWindowFlags flags = 0) : m_visible(ImGui::BeginChild(id, size, false, flags)) { }
    ~ChildScope() { ImGui::EndChild(); }
    ChildScope(const ChildScope&) = delete;
    ChildScope& operator=(const ChildScope&) = delete;

    // False while the region is clipped away: its content need not be drawn.
    bool visible() const { return m_visible; }

private:
    bool m_visible;
};

// The GUI library's own text (text fields, their hints) at `size` points in the current window
// until the scope ends.
class [[nodiscard]] FontSizeScope {
public:
    explicit FontSizeScope(float size) : m_scale(ImGui::GetCurrentWindow()->FontWindowScale)
    {
        ImGui::SetWindowFontScale(m_scale * size / ImGui::GetFontSize());
    }
    ~FontSizeScope() { ImGui::SetWindowFontScale(m_scale); }
    FontSizeScope(const FontSizeScope&) = delete;
    FontSizeScope& operator=(const FontSizeScope&) = delete;

private:
    float m_scale;
};

// Style colours pushed one by one and popped together.
class [[nodiscard]] StyleColors {
public:
    StyleColors() = default;
    ~StyleColors() { ImGui::PopStyleColor(m_count); }
    StyleColors(const StyleColors&) = delete;
    StyleColors& operator=(const StyleColors&) = delete;

    StyleColors& push(ImGuiCol slot, Color32 color)
    {
        ImGui::PushStyleColor(slot, color);
        ++m_count;
        return *this;
    }

private:
    int m_count = 0;
};

// Style variables pushed one by one and popped together.
class [[nodiscard]] StyleVars {
public:
    StyleVars() = default;
    ~StyleVars() { ImGui::PopStyleVar(m_count); }
    StyleVars(const StyleVars&) = delete;
    StyleVars& operator=(const StyleVars&) = delete;

    StyleVars& push(ImGuiStyleVar var, float value)
    {
        ImGui::PushStyleVar(var, value);
        ++m_count;
        return *this;
    }
    StyleVars& push(ImGuiStyleVar var, ImVec2 value)
    {
        ImGui::PushStyleVar(var, value);
        ++m_count;
        return *this;
    }

private:
    int m_count = 0;
};

}
