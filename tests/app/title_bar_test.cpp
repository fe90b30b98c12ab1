#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"

#include "app/chrome.hpp"
#include "app/chrome_text.hpp"
#include "app/title_bar.hpp"
#include "ui/font_families.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

using namespace mirefold;
using namespace mirefold::app;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

class TitleBarDrawing : public test::SessionTest { };

// The place of the first word drawn of the text; the list's size when none was.
std::size_t first_word_of(const std::vector<test_support::LoggedWord>& words, std::string_view text)
{
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].text == text)
            return i;
    return words.size();
}

}

// The wordmark takes half a point less after every letter, the join of its two faces included, in
// the title bar (20 points) and in the sidebar (18).
TEST_F(TitleBarDrawing, TheWordmarkIsSetHalfAPointTighterAfterEveryLetter)
{
    constexpr float W = 600, H = 200;
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    for (float size : { 20.0f, 18.0f }) {
        SCOPED_TRACE(size);
        auto words = test_support::logged_frame_words(tmp.path() / "wordmark.jsonl", W, H, 1, [&] {
            ImGui::SetCursorScreenPos(ImVec2(40, 40));
            (void)draw_wordmark(shell, ui::light_palette(), size);
        });
        const test_support::LoggedWord* head = test_support::find_word(words, "Mir", "Mir");
        const test_support::LoggedWord* tail = test_support::find_word(words, "efold", "efold");
        ASSERT_NE(head, nullptr);
        ASSERT_NE(tail, nullptr);
        float plain_head = ui::label_galley(shell, "Mir", { ui::FAMILY_SERIF_BOLD, size }, 0xffffffff).width;
        float plain_tail = ui::label_galley(shell, "efold", { ui::FAMILY_SERIF, size }, 0xffffffff).width;
        EXPECT_NEAR(head->rect.max_x - head->rect.min_x, plain_head - 3 * 0.5f, 0.1f) << "the log keeps tenths";
        EXPECT_NEAR(tail->rect.max_x - tail->rect.min_x, plain_tail - 5 * 0.5f, 0.1f);
        EXPECT_NEAR(tail->rect.min_x, head->rect.min_x + plain_head - 3 * 0.5f, 0.1f) << "the regular face starts where the bold one ends";
    }
}

// In a bar too narrow for the name between the switch and Settings, the name still shows in full
// (up to its 60 characters), centred on the bar, painted before the controls that then lie over it.
TEST_F(TitleBarDrawing, TheNameStaysWholeAndCentredUnderTheControls)
{
    constexpr float W = 660, H = 200;
    const std::string name = "Harbour lights over the marsh and the long road to the sea!!";
    ASSERT_EQ(name.size(), TITLE_BAR_NAME_CHARS);
    ASSERT_TRUE(store::create_and_open_project(store, name));
    test_support::HeadlessGui gui { W, H };
    test_support::HeadlessShell shell { W, H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    ui::Rect panel { 0, 0, W, TITLE_BAR_HEIGHT }, inner { 18, 0, W, TITLE_BAR_HEIGHT };
    auto words = test_support::logged_frame_words(tmp.path() / "title-bar.jsonl", W, H, 2, [&] {
        DragAreas drag;
        draw_title_bar(state, shell, drag, panel, inner);
    });
    std::size_t first = first_word_of(words, name);
    ASSERT_LT(first, words.size()) << "the name was not drawn";
    float left = words[first].rect.min_x, right = words[first].rect.max_x;
    std::string shown;
    for (const auto& word : words)
        if (word.text == name) {
            left = std::min(left, word.rect.min_x);
            right = std::max(right, word.rect.max_x);
            shown += (shown.empty() ? "" : " ") + word.word;
        }
    EXPECT_EQ(shown, name) << "the name is not cut to the room between the controls";
    EXPECT_NEAR((left + right) / 2, (inner.min_x + inner.max_x) / 2, 1.0f);
    EXPECT_LT(first, first_word_of(words, "Mir")) << "the name is painted before the wordmark";
    EXPECT_LT(first, first_word_of(words, "Settings")) << "the name is painted before the settings button";
}

#endif
