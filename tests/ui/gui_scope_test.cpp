#include "../support/headless_gui.hpp"

#include "ui/gui_scope.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string_view>

using namespace mirefold::ui;

namespace {

class IdScopeFrame : public ::testing::Test {
protected:
    // One frame with a window, `draw` run inside it.
    void frame(const std::function<void()>& draw)
    {
        ImGui::NewFrame();
        ImGui::Begin("##id-scope", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
    }
    static int id_depth() { return GImGui->CurrentWindow->IDStack.Size; }

    mirefold::test_support::HeadlessGui m_gui { 400, 300 };
};

// Leaves early on `leave`, as a row that draws nothing more once its popup is closed.
ImGuiID item_id_leaving_early(bool leave)
{
    IdScope scope(7);
    ImGuiID id = ImGui::GetID("##item");
    if (leave)
        return id;
    ImGui::Dummy(ImVec2(1, 1));
    return id;
}

}

// Each kind of name gives the item the ID the library's own push of that name gives, and the stack
// is as deep afterwards as before.
TEST_F(IdScopeFrame, EachKindOfNameMatchesTheLibrarysPush)
{
    static const int marker = 0;
    const char text[] = "chapter-one";
    // A view of part of a longer text: only its bytes count, not what follows them.
    std::string_view view = std::string_view("chapter-one-and-more").substr(0, 11);
    struct Case {
        const char* name;
        std::function<ImGuiID()> guarded;
        std::function<void()> push;
    };
    const Case cases[] = {
        { "C string", [&] { IdScope s(text); return ImGui::GetID("x"); }, [&] { ImGui::PushID(text); } },
        { "string view", [&] { IdScope s(view); return ImGui::GetID("x"); }, [&] { ImGui::PushID(text); } },
        { "pointer", [&] { IdScope s(&marker); return ImGui::GetID("x"); }, [&] { ImGui::PushID(&marker); } },
        { "integer", [&] { IdScope s(42); return ImGui::GetID("x"); }, [&] { ImGui::PushID(42); } },
    };
    frame([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            int depth = id_depth();
            ImGuiID guarded = c.guarded();
            EXPECT_EQ(id_depth(), depth);
            c.push();
            ImGuiID pushed = ImGui::GetID("x");
            ImGui::PopID();
            EXPECT_EQ(guarded, pushed);
            EXPECT_NE(guarded, ImGui::GetID("x"));
        }
    });
}

TEST_F(IdScopeFrame, AnEarlyReturnLeavesTheStackBalanced)
{
    frame([&] {
        int depth = id_depth();
        ImGuiID early = item_id_leaving_early(true);
        EXPECT_EQ(id_depth(), depth);
        ImGuiID late = item_id_leaving_early(false);
        EXPECT_EQ(id_depth(), depth);
        EXPECT_EQ(early, late);
        // Items after the row are named in the window again, not under the row.
        EXPECT_NE(ImGui::GetID("##item"), early);
    });
}
