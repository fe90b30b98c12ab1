#include "workspace_fixture.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "workspace/outline.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <numeric>
#include <string>

using namespace mirefold;
using namespace mirefold::workspace;

namespace {

constexpr std::array<float, 5> SHARES = { 0.437f, 0.118f, 0.201f, 0.146f, 0.098f };

// A wide table has the five columns at their shares; a narrower one leaves out columns from the
// right end, each kept detail column wide enough for a short word, and the ones kept fill the
// width in their proportions.
TEST(OutlineColumns, NarrowTablesLeaveOutColumnsFromTheRightAndKeepTheRestReadable)
{
    struct Case {
        float width;
        std::size_t kept;
    };
    const Case cases[] = { { 1000, 5 }, { 490, 5 }, { 400, 4 }, { 350, 3 }, { 300, 2 }, { 257, 2 }, { 200, 1 }, { 20, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::array<float, 5> widths = outline_column_widths(c.width);
        EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0f), c.width, 0.01f);
        float shares = std::accumulate(SHARES.begin(), SHARES.begin() + static_cast<std::ptrdiff_t>(c.kept), 0.0f);
        for (std::size_t i = 0; i < widths.size(); ++i) {
            SCOPED_TRACE(i);
            if (i >= c.kept) {
                EXPECT_EQ(widths[i], 0);
                continue;
            }
            EXPECT_NEAR(widths[i], c.width * SHARES[i] / shares, 0.01f);
            if (i > 0) {
                EXPECT_GE(widths[i], OUTLINE_MIN_DETAIL_COLUMN);
            }
        }
    }
}

class OutlineColumnsDrawn : public test::WorkspaceSession { };

#if MIREFOLD_FRAME_LOG_BUILT

// In an outline as narrow as it is beside the Tools panel in the least window, the title and the
// details that are shown read as words, never as a lone "…".
TEST_F(OutlineColumnsDrawn, ANarrowOutlineShowsTitlesAndDetailsRatherThanEllipses)
{
    auto file = core::new_file_node("Harbour lights");
    file.meta.status = "draft";
    file.meta.pov = "Mira";
    file.meta.location = "Quay";
    file.tags = { "red" };
    ASSERT_TRUE(store::apply_project_command(store, core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(std::move(file)) }));
    constexpr float W = 300, H = 600;
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    Workspace workspace = new_workspace(store);
    std::filesystem::path log = tmp.path() / "narrow-outline.jsonl";
    ASSERT_TRUE(ui::frame_log::open(log).has_value());
    for (std::uint64_t frame = 1; frame <= 2; ++frame) {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(frame, W, H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(W, H));
        ImGui::Begin("##narrow-outline", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_outline_view(workspace, store, shell, ui::light_palette());
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
    }
    ui::frame_log::close();
    nlohmann::json texts = test_support::logged_texts(log);
    bool title = false, status = false, status_heading = false;
    for (const auto& text : texts) {
        std::string t = text["text"];
        EXPECT_NE(t, "\u2026") << texts.dump();
        title = title || t == "Harbour lights";
        status = status || t == "draft";
        status_heading = status_heading || t.starts_with("Sta");
    }
    EXPECT_TRUE(title) << texts.dump();
    EXPECT_TRUE(status) << texts.dump();
    EXPECT_TRUE(status_heading) << texts.dump();
}

#endif

}
