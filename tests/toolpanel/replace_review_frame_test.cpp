#include "logged_panel_frame.hpp"
#include "panel_fixture.hpp"

#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "toolpanel/search_replace.hpp"
#include "toolpanel/tools_panel.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"
#include "ui/sections.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace mirefold;
using namespace mirefold::toolpanel;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

constexpr float W = 1200, H = 800;

// The Tools panel with a review of a replacement of 11,000 matches in 73 documents open, drawn in
// headless frames that the frame log records.
class ReplaceReviewFrame : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        ui::section_memory() = ui::SectionMemory {};
        for (int i = 0; i < 73; ++i) {
            std::string text;
            for (int k = 0; k < (i < 50 ? 151 : 150); ++k)
                text += "By the oar. ";
            last_title = "Part " + std::to_string(i + 1);
            add_document(last_title, { text });
        }
        panel.search_query = "the";
        panel.replacement_text = "THE";
        panel.match_case = true;
        panel.replace_review = review_replacement(panel, project());
        ASSERT_EQ(panel.replace_review->total, 11'000u);
    }

    void TearDown() override { ui::section_memory() = ui::SectionMemory {}; }

    // The texts one frame of the panel drew.
    nlohmann::json frame()
    {
        return test::logged_panel_frame(shell, host(), palette, tmp.path() / "review-frame.jsonl", ++frames, W, H);
    }

    static std::size_t count_starting(const nlohmann::json& texts, std::string_view start)
    {
        std::size_t n = 0;
        for (const auto& text : texts)
            n += text["text"].get<std::string>().starts_with(start);
        return n;
    }

    static const nlohmann::json* find_text(const nlohmann::json& texts, std::string_view start)
    {
        for (const auto& text : texts)
            if (text["text"].get<std::string>().starts_with(start))
                return &text;
        return nullptr;
    }

    ImGuiWindow* scroll_area() const
    {
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::string_view(window->Name).find("##tools-scroll") != std::string_view::npos)
                return window;
        return nullptr;
    }

    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    ui::Palette palette = ui::light_palette();
    std::uint64_t frames = 0;
    std::string last_title;
};

}

// A frame of the open review lays out the documents in view, not every change of every document,
// and scrolled to its end it shows the last document in its place.
TEST_F(ReplaceReviewFrame, AFrameDrawsTheRowsInViewOnly)
{
    frame();
    ImGuiWindow* area = scroll_area();
    ASSERT_NE(area, nullptr);
    // The search's cards come first: the view is moved down until the review's summary shows at its top.
    nlohmann::json texts;
    bool summary_in_view = false;
    for (int i = 0; i < 100 && !summary_in_view; ++i) {
        texts = frame();
        const nlohmann::json* summary = find_text(texts, "11,000 occurrences in 73 documents.");
        if (!summary) {
            ImGui::SetScrollY(area, area->Scroll.y + area->InnerRect.GetHeight() / 2);
            continue;
        }
        float top = (*summary)["rect"][1].get<float>();
        summary_in_view = top >= area->InnerRect.Min.y && top < area->InnerRect.Min.y + 50;
        ImGui::SetScrollY(area, area->Scroll.y + top - area->InnerRect.Min.y - 10);
    }
    ASSERT_TRUE(summary_in_view);
    // What the frame laid out and painted, in view or not: a few screens of text at most.
    EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, 100'000);
    std::size_t befores = count_starting(texts, "Before: ");
    EXPECT_GT(befores, 0u);
    EXPECT_LE(befores, 30u) << "only the rows that fit in an 800-point window";
    EXPECT_EQ(count_starting(texts, "and 148 more matches") * 3, befores) << "each row drawn whole, with its count of the rest";

    // Rows not drawn yet are guessed at first; each frame at the end measures those it shows.
    bool last_in_view = false;
    for (int i = 0; i < 20 && !last_in_view; ++i) {
        ImGui::SetScrollY(area, area->ScrollMax.y);
        texts = frame();
        const nlohmann::json* last = find_text(texts, last_title + " \u00b7 150 matches");
        last_in_view = last && (*last)["rect"][3].get<float>() <= area->InnerRect.Max.y && (*last)["rect"][1].get<float>() >= area->InnerRect.Min.y;
    }
    EXPECT_TRUE(last_in_view) << "the last document is reached by scrolling";
    EXPECT_LE(count_starting(texts, "Before: "), 30u);
    EXPECT_NE(find_text(texts, "and 147 more matches"), nullptr);
}

#endif
