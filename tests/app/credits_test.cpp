/*
 * Draws the licence credits in a headless GUI, clicks through their foldable sections, and checks
 * the text of each credit paragraph. The fixture's frame helper draws once, reads the newest
 * record back from the frame log, and keeps its texts and rectangles. Lookups and header clicks
 * work on those kept texts, so at least one frame must be drawn before either is used. The scroll
 * area is looked up in ImGui's window list instead. The paragraph test needs no frame and reads
 * the strings directly.
 */
#include "../support/headless_gui.hpp"
#include "../support/temp_path.hpp"

#include "app/credits.hpp"
#include "editor/spell_dictionaries.hpp"
#include "ui/font_families.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/sections.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

using namespace mirefold;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

// The GUI, the shell and the drawn window share this size. The height leaves the check for text
// below 3000 points room to catch licence lines that spill out of their scroll area.
constexpr float CREDITS_W = 700, CREDITS_H = 4000;

// The licence notes alone in a tall window, read back through the frame log: the texts each frame
// showed, and the GUI library's own record of the scroll area.
class CreditsSection : public testing::Test {
protected:
    void SetUp() override
    {
        // Which sections are open is kept outside the fixture, so it is cleared before and after
        // each test; otherwise a header left open by one test would be closed by the next one's
        // click.
        ui::section_memory() = ui::SectionMemory {};
        m_path = mirefold::test_support::per_test_temp_path("credits", ".jsonl");
        std::filesystem::remove(m_path);
        ASSERT_TRUE(ui::frame_log::open(m_path).has_value());
    }
    void TearDown() override
    {
        ui::frame_log::close();
        std::filesystem::remove(m_path);
        ui::section_memory() = ui::SectionMemory {};
    }

    // One frame; returns the texts it showed, each with its lines joined by blanks.
    std::vector<std::pair<std::string, nlohmann::json>> frame()
    {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(++m_frames, CREDITS_W, CREDITS_H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(CREDITS_W, CREDITS_H));
        ImGui::Begin("##credits", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        app::credits_section(m_shell, palette);
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        // The log stays open between frames and gains records, so the last line belongs to the
        // frame just ended.
        std::string last;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);)
            last = line;
        m_texts.clear();
        nlohmann::json parsed = nlohmann::json::parse(last);
        for (auto const& t : parsed["texts"]) {
            std::string text = t["text"];
            // Wrapped text is logged with line breaks; turning them into blanks lets a paragraph
            // compare equal to its unwrapped source.
            std::replace(text.begin(), text.end(), '\n', ' ');
            m_texts.emplace_back(text, t["rect"]);
        }
        return m_texts;
    }

    // Matches a whole text of the last frame, not a part of one.
    bool shown(std::string_view text) const
    {
        return std::any_of(m_texts.begin(), m_texts.end(), [&](auto const& t) { return t.first == text; });
    }

    // Clicks the header whose title the last frame showed, then draws one more frame.
    void click_header(std::string_view title)
    {
        auto found = std::find_if(m_texts.begin(), m_texts.end(), [&](auto const& t) { return t.first == title; });
        ASSERT_NE(found, m_texts.end()) << "no header " << title;
        auto const& r = found->second;
        // The click draws frames, and each refills m_texts, which leaves `found` and `r` dangling.
        // The middle of the rectangle, stored as left, top, right, bottom, is therefore worked out
        // before the call, and neither is used after it.
        test_support::click_at((r[0].get<float>() + r[2].get<float>()) / 2, (r[1].get<float>() + r[3].get<float>()) / 2, [&] { frame(); });
        // ImGui reads this position as no mouse, so the closing frame is drawn without hover.
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        frame();
    }

    // ImGui keeps windows in its list after they stop being drawn, so Active is what tells an open
    // area from a folded one. A child's full name also holds its parent's name and a suffix, hence
    // the search for the id within it.
    static ImGuiWindow* licence_area()
    {
        for (ImGuiWindow* window : GImGui->Windows)
            if ((window->Flags & ImGuiWindowFlags_ChildWindow) && window->Active
                && std::string_view(window->Name).find(app::DICTIONARY_LICENCE_AREA_ID) != std::string_view::npos)
                return window;
        return nullptr;
    }

    const std::vector<std::pair<std::string, nlohmann::json>>& texts() const { return m_texts; }

    ui::Palette palette = ui::light_palette();
    test_support::HeadlessShell& shell() { return m_shell; }

private:
    std::filesystem::path m_path;
    std::uint64_t m_frames = 0;
    std::vector<std::pair<std::string, nlohmann::json>> m_texts;
    test_support::HeadlessGui m_gui { CREDITS_W, CREDITS_H };
    test_support::HeadlessShell m_shell { CREDITS_W, CREDITS_H };
};

}

TEST_F(CreditsSection, OpeningShowsTheFourParagraphsThenTheLicenceInAShortScrollArea)
{
    // A new window of the GUI library shows from its second frame.
    frame();
    frame();
    EXPECT_TRUE(shown("Open-source licenses"));
    ASSERT_EQ(app::credit_paragraphs().size(), 4u);
    for (std::string_view paragraph : app::credit_paragraphs())
        EXPECT_FALSE(shown(paragraph));

    click_header("Open-source licenses");
    for (std::string_view paragraph : app::credit_paragraphs())
        EXPECT_TRUE(shown(paragraph)) << paragraph;
    EXPECT_TRUE(shown("The dictionaries' licence"));
    EXPECT_EQ(licence_area(), nullptr);

    click_header("The dictionaries' licence");
    // ImGui takes a window's content size from the frame before, so one more frame lets the new
    // area's measurements settle.
    frame();
    ImGuiWindow* area = licence_area();
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->Size.y, 0);
    EXPECT_LE(area->Size.y, app::DICTIONARY_LICENCE_AREA_HEIGHT);
    EXPECT_NEAR(area->Size.x, ImGui::FindWindowByName("##credits")->ContentRegionRect.GetWidth(), 1.0f);
    // The whole licence is inside the area at 11 points, so scrolling goes through all of it.
    std::string_view licence = editor::spelling_dictionaries_licence();
    // The content width leaves out the scrollbar, so the text measured below wraps as it does in
    // the area.
    float width = area->ContentRegionRect.GetWidth();
    auto height_at = [&](float size) {
        return ui::label_galley(shell(), licence, { ui::FAMILY_PROPORTIONAL, size }, palette[ui::PaletteRole::Muted], width).height;
    };
    EXPECT_NEAR(area->ContentSize.y, height_at(11), 1.0f);
    // Shows that the height check can tell the sizes apart: 11 and 12 points differ by more than
    // 10, against a tolerance of 1.
    EXPECT_GT(std::abs(height_at(12) - height_at(11)), 10.0f);
    EXPECT_GT(area->ScrollMax.y, 0);
    // Only the area's first lines show; the page below it is not pushed down by the rest.
    EXPECT_FALSE(std::any_of(texts().begin(), texts().end(),
        [](const std::pair<std::string, nlohmann::json>& t) { return t.second[3].get<float>() > 3000; }));

    // Folding the outer section hides the nested one; unfolding shows it as it was left.
    click_header("Open-source licenses");
    EXPECT_EQ(licence_area(), nullptr);
    EXPECT_FALSE(shown("The dictionaries' licence"));
    click_header("Open-source licenses");
    // The nested header was not clicked again, so its open state must have outlasted the fold.
    EXPECT_NE(licence_area(), nullptr);
}

TEST(CreditParagraphs, NameWhatEachPartOfTheProgramUses)
{
    // `paragraph` counts from 0, while the failure message counts from 1: index 3 is reported as
    // paragraph 4.
    struct Case {
        std::size_t paragraph;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {
        { 0, { "Dear ImGui", "SDL2", "Gumbo", "PCRE2", "Snappy", "librsvg", "libcurl", "libsodium", "Oniguruma" } },
        { 1, { "Continuity pack", "ONNX Runtime", "judge", "pronoun linker", "base model", "fine-tuned", "dataset" } },
        { 2, { "Meaning search", "ONNX Runtime", "passage finder", "base model", "fine-tuned", "publisher" } },
        { 3, { "Spell checking", "Hunspell", "SCOWL", "Kevin Atkinson", "dictionary-en-gb", "dictionary-en", "Nuspell", "locale" } },
    };
    auto paragraphs = app::credit_paragraphs();
    // Stops the test before the loop can index past the end.
    ASSERT_EQ(paragraphs.size(), 4u);
    for (auto const& c : cases)
        for (std::string_view name : c.names)
            EXPECT_NE(paragraphs[c.paragraph].find(name), std::string_view::npos) << "paragraph " << c.paragraph + 1 << " lacks " << name;
}

#endif
