#pragma once

// A box drawn behind content laid out before it, for the Tools panel's nested sections.

#include "ui/palette.hpp"

#include <imgui.h>
#include <optional>

namespace mirefold::toolpanel {

// A box drawn behind content laid out first, as wide as `width`: a local splitter puts the fill
// under the content, so boxes may sit inside each other's sections.
class [[nodiscard]] FramedBox {
public:
    FramedBox(float width, float margin, float radius, ui::Color32 fill, std::optional<ui::Color32> border);
    ~FramedBox();
    FramedBox(const FramedBox&) = delete;
    FramedBox& operator=(const FramedBox&) = delete;

    // The width left for the content inside the margins.
    float inner_width() const { return m_width - 2 * m_margin; }

private:
    ImDrawListSplitter m_splitter;
    ImDrawList* m_list = nullptr;
    ImVec2 m_start;
    float m_width;
    float m_margin;
    float m_radius;
    ui::Color32 m_fill;
    std::optional<ui::Color32> m_border;
};

}
