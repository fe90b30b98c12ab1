#include "editor_pane.hpp"

#include "ui/frame_damage.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

using namespace mirefold;

namespace {

constexpr std::array<float, 4> CLEAR { 1, 1, 1, 1 };
// How much of a cut line shows, in points.
constexpr float SHOWN = 8;

// The document's scroll area among the pane's windows.
ImGuiWindow* document_window()
{
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(window->Name).find("/document") != std::string_view::npos)
            return window;
    return nullptr;
}

float visible_bottom(const ImGuiWindow& window)
{
    return window.Pos.y + window.Size.y;
}

const editor::EditorView::DrawnUnit* drawn(const editor::testing::EditorPane& pane, std::size_t block)
{
    for (auto const& unit : pane.view.drawn_units)
        if (unit.unit.block == block)
            return &unit;
    return nullptr;
}

std::vector<core::Block> short_paragraphs(int count)
{
    std::vector<core::Block> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back({ "b" + std::to_string(i), "p", "Paragraph " + std::to_string(i) + " of the manuscript.", std::nullopt });
    return blocks;
}

// Where the clicked line stands before the click.
enum class Stand { CutAtTheBottom, CutAtTheTop, InView };

// Scrolls the document so that a paragraph stands as STAND says and returns its block; for a
// cut one only a few pixels of it show.
std::size_t stand_a_paragraph(editor::testing::EditorPane& pane, ImGuiWindow& window, Stand stand)
{
    float top = window.Pos.y, bottom = visible_bottom(window);
    std::optional<editor::EditorView::DrawnUnit> pick;
    for (auto const& unit : pane.view.drawn_units) {
        bool fits = stand == Stand::CutAtTheBottom ? unit.rect.max_y > bottom
            : stand == Stand::CutAtTheTop          ? unit.rect.min_y > top + 100
                                                   : unit.rect.min_y > (top + bottom) / 2;
        if (fits) {
            pick = unit;
            break;
        }
    }
    if (!pick)
        return 0;
    float by = stand == Stand::CutAtTheBottom ? pick->rect.min_y - (bottom - SHOWN) : stand == Stand::CutAtTheTop ? pick->rect.max_y - (top + SHOWN) : 0;
    ImGui::SetScrollY(&window, window.Scroll.y + by);
    pane.frame();
    pane.frame();
    return pick->unit.block;
}

}

// A click into a line the view cuts brings the line into view with the click, so the first key
// redraws only the line it changes rather than scrolling, and redrawing, the whole view while the
// writer waits on it. A click into a line in view scrolls nothing.
TEST(ClickScroll, AClickIntoACutLineScrollsAtTheClickAndTheFirstKeyDoesNot)
{
    struct Case {
        const char* name;
        Stand stand;
        int click_scroll; // the sign of the click's scroll
    };
    const Case cases[] = {
        { "cut at the bottom", Stand::CutAtTheBottom, 1 },
        { "cut at the top", Stand::CutAtTheTop, -1 },
        { "in view", Stand::InView, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        editor::testing::EditorPane pane(short_paragraphs(60));
        pane.frame();
        pane.frame();
        ImGuiWindow* window = document_window();
        ASSERT_NE(window, nullptr);
        float top = window->Pos.y, bottom = visible_bottom(*window);
        std::size_t block = stand_a_paragraph(pane, *window, c.stand);
        ASSERT_NE(drawn(pane, block), nullptr);
        ui::Rect before = drawn(pane, block)->rect;
        if (c.stand == Stand::CutAtTheBottom) {
            ASSERT_TRUE(before.min_y < bottom - SHOWN / 2 && before.max_y > bottom);
        } else if (c.stand == Stand::CutAtTheTop) {
            ASSERT_TRUE(before.min_y < top && before.max_y > top + SHOWN / 2);
        }

        float scroll_before_click = window->Scroll.y;
        float click_y = c.stand == Stand::CutAtTheBottom ? bottom - SHOWN / 2 : c.stand == Stand::CutAtTheTop ? top + SHOWN / 2 : (before.min_y + before.max_y) / 2;
        test_support::click_at(before.min_x + 30, click_y, [&] { pane.frame(); });
        pane.frame();
        pane.frame();
        ASSERT_TRUE(pane.session.focus);
        ASSERT_EQ(pane.session.focus->block, block);
        ASSERT_NE(drawn(pane, block), nullptr);
        ui::Rect clicked = drawn(pane, block)->rect;
        float moved = window->Scroll.y - scroll_before_click;
        EXPECT_EQ((moved > 0) - (moved < 0), c.click_scroll) << "the click brings the clicked line into view, moved " << moved;

        float scroll = window->Scroll.y;
        std::size_t length = pane.document.blocks[block].units[0].text.size();
        ui::FrameRecord last = ui::FrameRecord::of(*ImGui::GetDrawData(), CLEAR);
        pane.frame({ ui::TextEvent { "x" } });
        pane.frame();
        EXPECT_EQ(pane.document.blocks[block].units[0].text.size(), length + 1);
        EXPECT_EQ(window->Scroll.y, scroll) << "the first key does not scroll";
        ASSERT_NE(drawn(pane, block), nullptr);
        EXPECT_EQ(drawn(pane, block)->rect.min_y, clicked.min_y);

        ui::Damage damage = ui::damage_between(last, ui::FrameRecord::of(*ImGui::GetDrawData(), CLEAR));
        ASSERT_FALSE(damage.full) << "the key redraws its line, not the view";
        ASSERT_FALSE(damage.boxes.empty());
        ui::PixelBox reach;
        for (auto const& box : damage.boxes)
            reach = ui::unite(reach, box);
        // A triangle's box reaches a few pixels past the line's own rectangle.
        constexpr float EDGE = 8;
        EXPECT_GE(static_cast<float>(reach.y0), clicked.min_y - EDGE);
        EXPECT_LE(static_cast<float>(reach.y1), clicked.max_y + EDGE);
    }
}
