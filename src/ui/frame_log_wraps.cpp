// The GUI library is a prebuilt archive: the link renames its calls of these three functions to
// the __wrap_ versions below (see src/ui/CMakeLists.txt), which note what was drawn and go on to
// the library's own. The names are the Itanium manglings of:
//   ImDrawList::AddText(const ImFont*, float, const ImVec2&, ImU32, const char*, const char*, float, const ImVec4*)
//   ImDrawList::AddText(const ImVec2&, ImU32, const char*, const char*)
//   ImGui::ItemAdd(const ImRect&, ImGuiID, const ImRect*, ImGuiItemFlags)
#include "ui/frame_log.hpp"

#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>
#include <string_view>

namespace {

std::string_view text_of(const char* begin, const char* end)
{
    if (!begin)
        return {};
    return { begin, end ? static_cast<std::size_t>(end - begin) : std::strlen(begin) };
}

}

extern "C" {

void __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList*, const ImFont*, float, const ImVec2&, ImU32,
    const char*, const char*, float, const ImVec4*);
void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList*, const ImVec2&, ImU32, const char*, const char*);
bool __real__ZN5ImGui7ItemAddERK6ImRectjPS1_i(const ImRect&, ImGuiID, const ImRect*, ImGuiItemFlags);

void __wrap__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(ImDrawList* list, const ImFont* font, float size,
    const ImVec2& pos, ImU32 color, const char* begin, const char* end, float wrap_width, const ImVec4* fine_clip)
{
    if (mirefold::ui::frame_log::recording() || mirefold::ui::frame_log::memory_log_live()) {
        float clip[4] = { 0, 0, 0, 0 };
        if (fine_clip) {
            clip[0] = fine_clip->x;
            clip[1] = fine_clip->y;
            clip[2] = fine_clip->z;
            clip[3] = fine_clip->w;
        }
        mirefold::ui::frame_log::add_library_text(*list, font, size, pos.x, pos.y, color, text_of(begin, end), wrap_width,
            fine_clip ? clip : nullptr);
    }
    __real__ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4(list, font, size, pos, color, begin, end, wrap_width, fine_clip);
}

void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList* list, const ImVec2& pos, ImU32 color, const char* begin, const char* end)
{
    if (mirefold::ui::frame_log::recording() || mirefold::ui::frame_log::memory_log_live())
        mirefold::ui::frame_log::add_library_text(*list, nullptr, 0.0f, pos.x, pos.y, color, text_of(begin, end), 0.0f, nullptr);
    __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(list, pos, color, begin, end);
}

bool __wrap__ZN5ImGui7ItemAddERK6ImRectjPS1_i(const ImRect& bb, ImGuiID id, const ImRect* nav_bb, ImGuiItemFlags flags)
{
    bool visible = __real__ZN5ImGui7ItemAddERK6ImRectjPS1_i(bb, id, nav_bb, flags);
    if (visible && mirefold::ui::frame_log::recording())
        mirefold::ui::frame_log::add_item(id, bb.Min.x, bb.Min.y, bb.Max.x, bb.Max.y);
    return visible;
}

}
