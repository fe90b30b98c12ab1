/*
 * Draws the export tab without a window and checks it through the frame log. frame() draws one
 * ImGui frame, lets the log write it as a JSON line and reads that line back as texts with their
 * rectangles. The tests find texts by their exact wording and use the rectangles for order, gaps
 * and the place to click. What the tab asks for gathers in `actions`, which the tests inspect and
 * do not carry out.
 */
#include "panel_fixture.hpp"

#include "../support/headless_gui.hpp"

#include "toolpanel/tools_panel.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"

#include <algorithm>
#include <fstream>
#include <imgui.h>
#include <nlohmann/json.hpp>

using namespace mirefold;
using namespace mirefold::toolpanel;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

// The height leaves room for the whole tab, so the lower blocks are laid out inside the window.
constexpr float EXPORT_TAB_WIDTH = 365, EXPORT_TAB_HEIGHT = 6000;

struct TabText {
    std::string text;
    ui::Rect rect;
};

// The "Export & recovery" tab drawn headless, read back through the frame log: what a frame drew
// and where, as the window checks read it.
class ExportTabDrawing : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        m_log = tmp.path() / "export-tab-frames.jsonl";
        ASSERT_TRUE(ui::frame_log::open(m_log).has_value());
    }
    void TearDown() override
    {
        // The log file lies in the session's temporary folder, so it is closed before the base is
        // taken down.
        ui::frame_log::close();
        PanelSession::TearDown();
    }

    std::vector<TabText> frame()
    {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(++m_frames, EXPORT_TAB_WIDTH, EXPORT_TAB_HEIGHT);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(EXPORT_TAB_WIDTH, EXPORT_TAB_HEIGHT));
        ImGui::Begin("##export-tab", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw_tools_panel(m_shell, EXPORT_TAB_WIDTH, ToolTab::ExportAndRecovery, m_palette, panel, *open_store, {}, actions);
        ImGui::End();
        ImGui::Render();
        // last_texts() reads the file straight after this, so the frame's line has to be complete
        // in it by the time this returns.
        ui::frame_log::end_frame();
        return last_texts();
    }

    // The texts of the last frame line, in the order drawn.
    std::vector<TabText> last_texts() const
    {
        // Reads the file from its start and keeps the last line, which belongs to the frame that
        // has just ended.
        std::ifstream in(m_log);
        std::string line, last_line;
        while (std::getline(in, line))
            last_line = line;
        std::vector<TabText> texts;
        const nlohmann::json frame_line = nlohmann::json::parse(last_line);
        for (const auto& t : frame_line["texts"]) {
            // A wrapped text's lines are joined as the writer reads them.
            std::string text = t["text"].get<std::string>();
            std::replace(text.begin(), text.end(), '\n', ' ');
            const auto& r = t["rect"];
            texts.push_back({ std::move(text), { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() } });
        }
        return texts;
    }

    // Gives the first exact match, or null. The pointer leads into `texts`, so that vector must
    // outlive it.
    static const TabText* drawn(const std::vector<TabText>& texts, std::string_view text)
    {
        for (const TabText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }

    // Handed to each frame and not emptied between them, so its size counts the requests of the
    // whole test.
    std::vector<ToolAction> actions;

private:
    std::filesystem::path m_log;
    std::uint64_t m_frames = 0;
    ui::Palette m_palette = ui::light_palette();
    // As a member it exists before SetUp runs and until after TearDown, so the test body can draw
    // at any time.
    test_support::HeadlessGui m_gui { EXPORT_TAB_WIDTH, EXPORT_TAB_HEIGHT };
    test_support::HeadlessShell m_shell { EXPORT_TAB_WIDTH, EXPORT_TAB_HEIGHT };
};

// The two literals join into one string, which must equal the drawn text once its line breaks are
// spaces. It ends in a null because it is a literal, so data() can serve as a C string.
constexpr std::string_view BACKUP_TEXT = "A complete backup contains writing, boards, relationships, metadata and document snapshots. "
                                         "Device layout, writing statistics and recovery copies are not included.";

}

TEST_F(ExportTabDrawing, BackupsComeFirstAndASeparatorSetsEachBlockApart)
{
    // The first frame is thrown away: ImGui lays some things out from sizes measured in the frame
    // before, so positions are read from the second.
    frame();
    auto texts = frame();
    const char* order[] = { "Backups & manuscript exports", "Backups", BACKUP_TEXT.data(), "Save complete project backup",
        "Manuscript exports", "Preview export order", "Open print preview in browser", "Recovery copies" };
    // Below zero, so the first heading passes the strict comparison even at the very top.
    float above = -1;
    for (const char* text : order) {
        const TabText* t = drawn(texts, text);
        ASSERT_NE(t, nullptr) << "not drawn: " << text;
        EXPECT_GT(t->rect.min_y, above) << text << " is below the one before it";
        above = t->rect.min_y;
    }
    // A separator line is a row of its own between a block's last button and the next heading.
    float before_exports = drawn(texts, "Manuscript exports")->rect.min_y - drawn(texts, "Save complete project backup")->rect.max_y;
    float before_copies = drawn(texts, "Recovery copies")->rect.min_y - drawn(texts, "Open print preview in browser")->rect.max_y;
    // The gap must be more than 27, so a plain item spacing of 9 between the two blocks would
    // fail.
    EXPECT_GT(before_exports, 9 + 9 + 9) << "the item spacing, the separator's row and the spacing again";
    EXPECT_GT(before_copies, 9 + 9 + 9);
}

TEST_F(ExportTabDrawing, OnePressOfTheBackupButtonAsksForOneBackup)
{
    frame();
    auto texts = frame();
    const TabText* button = drawn(texts, "Save complete project backup");
    ASSERT_NE(button, nullptr);
    // Clicks the middle of the logged rectangle: edges at 20 and 220 give x = 120. The callback
    // lets the helper draw frames during the click.
    test_support::click_at((button->rect.min_x + button->rect.max_x) / 2, (button->rect.min_y + button->rect.max_y) / 2, [&] { frame(); });
    // This position is ImGui's way of saying there is no mouse. One more frame then shows that the
    // request is not repeated after the click.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    frame();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<tool_action::SaveBackup>(actions[0]));
}

#endif
