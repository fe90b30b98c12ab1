/*
 * Builds ImDrawData from plain quads, so code that consumes draw data can be run without drawing
 * widgets. The SyntheticFrame constructor makes one ImDrawList for each inner vector and fills its
 * buffers directly through add(), then points m_data at the result. The draw data only borrows the
 * lists, so the frame object must outlive every use of what data() returns.
 */
#pragma once

// Draw data made by hand: lists of coloured quads, each run of quads with one clip rectangle and
// texture one draw command, as the GUI library would batch them.
#include <array>
#include <cstdint>
#include <imgui.h>
#include <memory>
#include <vector>

namespace mirefold::test_support {

struct Quad {
    std::array<float, 4> clip;
    std::uintptr_t texture = 1;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ImU32 color = IM_COL32_WHITE;
};

class SyntheticFrame {
public:
    explicit SyntheticFrame(const std::vector<std::vector<Quad>>& lists, float width = 200, float height = 100, float scale = 1)
    {
        for (auto const& quads : lists) {
            auto list = std::make_unique<ImDrawList>(nullptr);
            for (auto const& q : quads)
                add(*list, q);
            m_pointers.push_back(list.get());
            m_lists.push_back(std::move(list));
        }
        m_data.Valid = true;
        m_data.CmdListsCount = static_cast<int>(m_pointers.size());
        // Taken only once the loop is over, because push_back may move the storage of m_pointers.
        m_data.CmdLists = m_pointers.data();
        m_data.DisplayPos = ImVec2(0, 0);
        m_data.DisplaySize = ImVec2(width, height);
        m_data.FramebufferScale = ImVec2(scale, scale);
    }

    ImDrawData& data() { return m_data; }

private:
    static void add(ImDrawList& list, const Quad& q)
    {
        ImVec4 clip(q.clip[0], q.clip[1], q.clip[2], q.clip[3]);
        auto texture = reinterpret_cast<ImTextureID>(q.texture);
        // Only the last command is compared, so paint order is kept: quads with textures 1, 2, 1
        // give three commands, not two.
        if (list.CmdBuffer.empty() || list.CmdBuffer.back().TextureId != texture || list.CmdBuffer.back().ClipRect.x != clip.x
            || list.CmdBuffer.back().ClipRect.y != clip.y || list.CmdBuffer.back().ClipRect.z != clip.z || list.CmdBuffer.back().ClipRect.w != clip.w) {
            ImDrawCmd command;
            command.ClipRect = clip;
            command.TextureId = texture;
            command.IdxOffset = static_cast<unsigned>(list.IdxBuffer.Size);
            list.CmdBuffer.push_back(command);
        }
        // Indices count from the list's first vertex: the second quad has base 4 and adds 4, 5, 6,
        // 4, 6, 7.
        auto base = static_cast<ImDrawIdx>(list.VtxBuffer.Size);
        ImVec2 corners[4] = { { q.x0, q.y0 }, { q.x1, q.y0 }, { q.x1, q.y1 }, { q.x0, q.y1 } };
        for (auto const& c : corners) {
            ImDrawVert v;
            v.pos = c;
            v.uv = ImVec2(0, 0);
            v.col = q.color;
            list.VtxBuffer.push_back(v);
        }
        for (int k : { 0, 1, 2, 0, 2, 3 })
            list.IdxBuffer.push_back(static_cast<ImDrawIdx>(base + k));
        list.CmdBuffer.back().ElemCount += 6;
    }

    std::vector<std::unique_ptr<ImDrawList>> m_lists;
    std::vector<ImDrawList*> m_pointers;
    ImDrawData m_data;
};

}
