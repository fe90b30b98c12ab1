/*
 * Frames content whose height is known only once it has been laid out. The constructor opens a
 * group and sends the content to the upper of two draw channels; the destructor measures the
 * group, paints fill and border on the lower channel and merges the two. Content therefore belongs
 * inside the lifetime of the object.
 */
#include "toolpanel/framed_box.hpp"

#include <algorithm>

namespace mirefold::toolpanel {

FramedBox::FramedBox(float width, float margin, float radius, ui::Color32 fill, std::optional<ui::Color32> border)
    : m_list(ImGui::GetWindowDrawList())
    , m_start(ImGui::GetCursorScreenPos())
    , m_width(width)
    , m_margin(margin)
    , m_radius(radius)
    , m_fill(fill)
    , m_border(border)
{
    m_splitter.Split(m_list, 2);
    m_splitter.SetCurrentChannel(m_list, 1);
    ImGui::SetCursorScreenPos(ImVec2(m_start.x + margin, m_start.y + margin));
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(m_start.x + width - margin);
}

FramedBox::~FramedBox()
{
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    ImVec2 end = ImGui::GetItemRectMax();
    ImVec2 max(std::max(end.x + m_margin, m_start.x + m_width), end.y + m_margin);
    m_splitter.SetCurrentChannel(m_list, 0);
    if (m_fill != 0)
        m_list->AddRectFilled(m_start, max, m_fill, m_radius);
    if (m_border)
        m_list->AddRect(ImVec2(m_start.x + 0.5f, m_start.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), *m_border, m_radius, 0, 1);
    m_splitter.Merge(m_list);
    // Returns to the corner and claims the whole box as a single item, margins included, so that
    // SameLine or the next row continues from the frame's edge and not from the content's.
    ImGui::SetCursorScreenPos(m_start);
    ImGui::Dummy(ImVec2(max.x - m_start.x, max.y - m_start.y));
}

}
