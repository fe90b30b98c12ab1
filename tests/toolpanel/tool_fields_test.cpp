#include "panel_fixture.hpp"

#include "../support/headless_gui.hpp"

#include "toolpanel/tools_panel.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "ui/text_field.hpp"

#include <cfloat>
#include <fstream>
#include <imgui.h>
#include <nlohmann/json.hpp>

using namespace mirefold;
using namespace mirefold::toolpanel;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

constexpr float TAB_WIDTH = 365, TAB_HEIGHT = 3000;

// U+1F600 (beyond 16 bits) and U+5869 (CJK), as the window's text input gives them.
const std::string EMOJI = "\xF0\x9F\x98\x80";
const std::string SALT = "\xE5\xA1\xA9";

// A tab of the Tools panel drawn headless with the window's input of each frame given to the
// fields, as the window gives it; the labels are found where the frame log says they were drawn.
class ToolFieldTyping : public test::PanelSession {
protected:
    void SetUp() override
    {
        PanelSession::SetUp();
        m_log = tmp.path() / "tool-field-frames.jsonl";
        ASSERT_TRUE(ui::frame_log::open(m_log).has_value());
    }
    void TearDown() override
    {
        ui::frame_log::close();
        PanelSession::TearDown();
    }

    void frame(ToolTab tab)
    {
        ImGui::NewFrame();
        ui::frame_log::begin_frame(++m_frames, TAB_WIDTH, TAB_HEIGHT);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(TAB_WIDTH, TAB_HEIGHT));
        ImGui::Begin("##tool-tab", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        {
            ui::FieldInputScope fields(input);
            draw_tools_panel(m_shell, TAB_WIDTH, tab, m_palette, panel, *open_store, {}, actions);
        }
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        input.events.clear();
    }

    // Where the last frame drew the label.
    std::optional<ui::Rect> label_rect(std::string_view label) const
    {
        std::ifstream in(m_log);
        std::string line, last_line;
        while (std::getline(in, line))
            last_line = line;
        const nlohmann::json frame_line = nlohmann::json::parse(last_line);
        for (const auto& t : frame_line["texts"])
            if (t["text"].get<std::string>() == label) {
                const auto& r = t["rect"];
                return ui::Rect { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() };
            }
        return std::nullopt;
    }

    // Typed as the window takes it: its own text event, and the GUI library's 16-bit queue fed too.
    void type(ToolTab tab, const std::string& text)
    {
        input.events = { ui::TextEvent { text } };
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        frame(tab);
    }

    void paste(ToolTab tab, const std::string& text)
    {
        ImGui::SetClipboardText(text.c_str());
        input.events = { ui::KeyEvent { ui::Key::V, true, false, ui::Modifiers::ctrl_only() } };
        frame(tab);
    }

    ui::FrameInput input;
    std::vector<ToolAction> actions;

private:
    std::filesystem::path m_log;
    std::uint64_t m_frames = 0;
    ui::Palette m_palette = ui::light_palette();
    test_support::HeadlessGui m_gui { TAB_WIDTH, TAB_HEIGHT };
    test_support::HeadlessShell m_shell { TAB_WIDTH, TAB_HEIGHT };
};

}

// A click into a field under its label, then typing and pasting characters beyond 16 bits and
// CJK: the field's text holds them byte for byte, in a single-line field and a multi-line one.
TEST_F(ToolFieldTyping, TypedAndPastedCharactersReachTheFieldWhole)
{
    add_document("Chapter", { "The storm came in." });
    struct Case {
        const char* label;
        ToolTab tab;
        std::string ToolsPanelState::*text;
    };
    const Case cases[] = {
        { "Search project", ToolTab::SearchAndSnapshots, &ToolsPanelState::search_query },
        { "New note body", ToolTab::NotesAndDetails, &ToolsPanelState::note_body },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        frame(c.tab);
        frame(c.tab);
        std::optional<ui::Rect> label = label_rect(c.label);
        ASSERT_TRUE(label.has_value());
        test_support::click_at(label->min_x + 40, label->max_y + 16, [&] { frame(c.tab); });
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        type(c.tab, "a" + EMOJI + SALT);
        paste(c.tab, SALT + EMOJI);
        EXPECT_EQ(panel.*c.text, "a" + EMOJI + SALT + SALT + EMOJI);
        ImGui::ClearActiveID();
        frame(c.tab);
    }
}

#endif
