#include "logged_panel_frame.hpp"
#include "panel_fixture.hpp"

#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "toolpanel/project_search.hpp"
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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace mirefold;
using namespace mirefold::toolpanel;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

constexpr float FRAME_W = 1200, FRAME_H = 800;

// The Search tab over 240 documents of one passage each, every one a hit for "heron", drawn in
// headless frames that the frame log records.
class SearchFrame : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        ui::section_memory() = ui::SectionMemory {};
        for (int i = 0; i < 240; ++i)
            add_document("Fen " + std::to_string(i + 1), { "a heron by the reeds" });
    }

    void TearDown() override { ui::section_memory() = ui::SectionMemory {}; }

    // The texts one frame of the panel drew.
    nlohmann::json frame()
    {
        return test::logged_panel_frame(shell, host(), palette, tmp.path() / "search-frame.jsonl", ++frames, FRAME_W, FRAME_H);
    }

    static std::vector<std::string> texts_starting(const nlohmann::json& texts, std::string_view start)
    {
        std::vector<std::string> found;
        for (const auto& text : texts)
            if (text["text"].get<std::string>().starts_with(start))
                found.push_back(text["text"].get<std::string>());
        return found;
    }

    ImGuiWindow* scroll_area() const
    {
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::string_view(window->Name).find("##tools-scroll") != std::string_view::npos)
                return window;
        return nullptr;
    }

    test_support::HeadlessGui gui { FRAME_W, FRAME_H };
    test_support::HeadlessShell shell { FRAME_W, FRAME_H };
    ui::Palette palette = ui::light_palette();
    std::uint64_t frames = 0;
};

}

// A frame of a query with 200 cards lays out the cards in view, not all of them, and scrolled to
// the end of the cards it shows the last one in its place.
TEST_F(SearchFrame, AFrameLaysOutTheCardsInViewOnly)
{
    panel.search_query = "heron";
    nlohmann::json texts = frame();
    ASSERT_EQ(panel.search_hits->hits.shown.size(), SEARCH_CARD_LIMIT);
    EXPECT_FALSE(texts_starting(texts, "a heron by the reeds").empty());
    // What the frame laid out and painted, in view or not: the cards of one 800-point screen come
    // to some 3,000 vertices, all 200 cards to over 80,000.
    EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, 20'000);

    ImGuiWindow* area = scroll_area();
    ASSERT_NE(area, nullptr);
    const std::string last_title = panel.search_hits->hits.shown.back().entry->title;
    // Cards not drawn yet are guessed at first; each frame further down measures those it shows.
    bool last_in_view = false;
    for (int i = 0; i < 200 && !last_in_view; ++i) {
        ImGui::SetScrollY(area, area->Scroll.y + area->InnerRect.GetHeight() / 2);
        texts = frame();
        for (const auto& text : texts)
            if (text["text"].get<std::string>() == last_title)
                last_in_view = text["rect"][1].get<float>() >= area->InnerRect.Min.y && text["rect"][3].get<float>() <= area->InnerRect.Max.y;
    }
    EXPECT_TRUE(last_in_view) << "the last card is reached by scrolling";
    EXPECT_LT(ImGui::GetDrawData()->TotalVtxCount, 20'000);
}

// The frames after the first with the same query over the unchanged project draw the kept hits
// without searching; a change of the query, an option or the project searches once more, and the
// cards drawn are those a fresh search gives.
TEST_F(SearchFrame, AFrameSearchesOnlyAfterTheQueryAnOptionOrTheProjectChanged)
{
    std::string marsh = add_document("Marsh", { "a Heron", "herons", "Heron" });
    panel.search_query = "bittern";
    frame();
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "nothing", [] {} },
        { "query", [&] { panel.search_query = "Heron"; } },
        { "match case", [&] { panel.match_case = true; } },
        { "whole words", [&] { panel.whole_words = true; } },
        { "nothing again", [] {} },
        { "match case off", [&] { panel.match_case = false; } },
        { "project", [&] { ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { marsh, { core::new_block("p", "HERON") } })); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::uint64_t before = panel.searches_run;
        c.make();
        const bool changed = !std::string_view(c.change).starts_with("nothing");
        std::vector<std::string> first;
        for (int f = 0; f < 3; ++f) {
            std::vector<std::string> kinds = texts_starting(frame(), "block \u00b7 ");
            if (f == 0)
                first = kinds;
            EXPECT_EQ(kinds, first) << "frame " << f;
        }
        EXPECT_EQ(panel.searches_run - before, changed ? 1u : 0u);
        const auto fresh = core::search_project_text(*panel.search_entries, panel.search_query, panel.match_case, panel.whole_words);
        ASSERT_EQ(panel.search_hits->hits.total, fresh.size());
        for (std::size_t i = 0; i < panel.search_hits->hits.shown.size(); ++i) {
            const ShownSearchHit& hit = panel.search_hits->hits.shown[i];
            EXPECT_EQ(core::SearchHit({ *hit.entry, search_hit_excerpt(hit), hit.match_count }), fresh[i]) << i;
        }
    }
}

#endif
