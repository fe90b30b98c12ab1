#include "panel_fixture.hpp"

#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "toolpanel/tools_panel.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::toolpanel;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

class ToolsFrame : public test::PanelSession { };

}

// The caption over the tab's title is 9-point proportional capitals with 1.7 points more after
// every letter.
TEST_F(ToolsFrame, TheCaptionIsSpacedOneAndSevenTenths)
{
    constexpr float W = 1200, H = 800;
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    ui::Palette palette = ui::light_palette();
    auto words = test_support::logged_frame_words(tmp.path() / "tools-frame.jsonl", W, H, 2, [&] {
        ui::PanelLayout layout({ 0, 0, W, H });
        ToolHost h = host();
        show_project_tools(shell, layout, h, palette, 0);
    });
    struct Case {
        std::string_view word;
    } cases[] = { { "PROJECT" }, { "TOOLS" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const test_support::LoggedWord* drawn = test_support::find_word(words, "PROJECT TOOLS", c.word);
        ASSERT_NE(drawn, nullptr);
        // Against the same word in the caption laid out without spacing, kerning with its neighbours and all.
        float plain = test_support::word_width_in(ui::label_galley(shell, "PROJECT TOOLS", { ui::FAMILY_PROPORTIONAL, 9 }, 0xffffffff), c.word);
        EXPECT_NEAR(drawn->rect.max_x - drawn->rect.min_x, plain + 1.7f * static_cast<float>(c.word.size()), 0.1f) << "the log keeps tenths";
    }
}

#endif
