// Rows, menu entries, buttons and hover texts that show a writer's titles, drawn in a headless
// frame with the interface's fonts: every title must come out with no missing glyph, whatever its
// script, and right-to-left titles must read joined and right to left.
#include "../support/headless_gui.hpp"

#include "ui/controls.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace mirefold::ui {
namespace {

constexpr float W = 640, H = 480;

const std::vector<std::string> TITLES = { "第一部 始まり", "서장 مقدمة", "שלום עולם", "塩の道 第一章" };

struct Drawer {
    const char* name;
    std::function<void(Shell&, const std::string&)> draw;
};

const std::vector<Drawer> DRAWERS = {
    { "drop-down row",
        [](Shell& shell, const std::string& title) {
            std::vector<Choice> choices { { "a", "Document" }, { "b", title } };
            std::string current = "a";
            bool changed = false;
            dropdown_choice_list(shell, choices, current, changed);
        } },
    { "menu entry", [](Shell& shell, const std::string& title) { (void)galley_menu_item(shell, "entry", gui_text_galley(shell, title)); } },
    { "button", [](Shell& shell, const std::string& title) { (void)galley_button(shell, "button", gui_text_galley(shell, title)); } },
    { "hover text", [](Shell& shell, const std::string& title) { tooltip(shell, Rect { 20, 20, 60, 40 }, "Close " + title); } },
};

// The texts one frame drew with DRAW, as the frame log notes them.
std::vector<frame_log::DrawnText> drawn_texts(const Drawer& drawer, const std::string& title)
{
    ::mirefold::test_support::HeadlessGui gui { W, H, &::mirefold::test_support::interface_font_atlas() };
    ::mirefold::test_support::HeadlessShell shell { W, H };
    frame_log::MemoryLog log;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(W, H));
    ImGui::Begin("##rows", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    drawer.draw(shell, title);
    ImGui::End();
    ImGui::Render();
    return log.texts;
}

// A title in Han, Hangul with Arabic, Hebrew or Japanese is drawn whole by each kind of row: a
// text holding it is drawn, and none of its characters as the missing glyph.
TEST(ScriptRows, EveryKindOfRowDrawsTitlesOfEveryScriptWithNoMissingGlyph)
{
    for (auto const& drawer : DRAWERS)
        for (auto const& title : TITLES) {
            SCOPED_TRACE(std::string(drawer.name) + ": " + title);
            auto texts = drawn_texts(drawer, title);
            auto shown = std::ranges::find_if(texts, [&](const frame_log::DrawnText& t) { return t.text.find(title) != std::string::npos; });
            ASSERT_NE(shown, texts.end()) << "the title was not drawn";
            EXPECT_EQ(shown->missing, 0u) << shown->text;
        }
}

// The x of each character's cluster in a galley, by character index.
std::vector<float> cluster_x(const Galley& galley)
{
    std::vector<float> x(galley.char_count, -1);
    for (auto const& c : galley.clusters)
        for (std::size_t i = c.char_start; i < c.char_end; ++i)
            x[i] = c.x;
    return x;
}

std::uint32_t first_glyph_of_char(const Galley& galley, std::size_t index)
{
    for (auto const& c : galley.clusters)
        if (index >= c.char_start && index < c.char_end && c.glyph_start < c.glyph_end)
            return galley.glyphs[c.glyph_start].glyph_id;
    return 0;
}

// A label of a right-to-left title reads right to left: its first character stands rightmost,
// and in a Hebrew line a Latin word that follows stands left of the Hebrew. A field's text keeps
// its characters in text order, left to right, so its caret follows them.
TEST(ScriptRows, RightToLeftLabelsReadRightToLeftWhileFieldsKeepTextOrder)
{
    ::mirefold::test_support::HeadlessShell shell { W, H };
    struct Case {
        const char* text;
        std::size_t first_word_end;
    };
    for (Case c : { Case { "שלום עולם", 4 }, Case { "مقدمة الكتاب", 5 }, Case { "שלום abc", 4 } }) {
        SCOPED_TRACE(c.text);
        std::vector<float> label = cluster_x(label_galley(shell, c.text, FACE_BODY, rgba(0, 0, 0)));
        ASSERT_GT(label.size(), c.first_word_end + 1);
        EXPECT_GT(label[0], label[c.first_word_end - 1]) << "the first word reads right to left";
        EXPECT_GT(label[0], label.back()) << "the line starts at the right";
        std::vector<float> field = cluster_x(edited_text_galley(shell, c.text, FACE_BODY, rgba(0, 0, 0)));
        EXPECT_TRUE(std::ranges::is_sorted(field)) << "a field's text stays in text order";
    }
}

// Arabic letters join: in "مقدمة" the meem that opens the word and the one after the dal (which
// does not join the letter after it) both take the form that begins a joined group, the same glyph.
// Shaped left to right they came out as a closing form and an opening one.
TEST(ScriptRows, ArabicLettersOfALabelJoin)
{
    ::mirefold::test_support::HeadlessShell shell { W, H };
    Galley galley = label_galley(shell, "مقدمة", FACE_BODY, rgba(0, 0, 0));
    ASSERT_EQ(galley.char_count, 5u);
    EXPECT_EQ(missing_glyph_count(galley), 0u);
    EXPECT_EQ(first_glyph_of_char(galley, 0), first_glyph_of_char(galley, 3));
    Galley alone = label_galley(shell, "م", FACE_BODY, rgba(0, 0, 0));
    EXPECT_NE(first_glyph_of_char(galley, 0), first_glyph_of_char(alone, 0)) << "a joined meem is not the one standing alone";
}

// A right-to-left title cut to fit keeps as much of its start as fits, not only the "…".
TEST(ScriptRows, ARightToLeftTitleCutToFitKeepsItsStart)
{
    ::mirefold::test_support::HeadlessShell shell { W, H };
    const std::string title = "שלום עולם ושלום לכולם";
    float full = label_galley(shell, title, FACE_BODY, 0).width;
    std::string cut = fit_with_ellipsis(shell, title, FACE_BODY, full * 0.6f);
    EXPECT_TRUE(cut.starts_with("שלום")) << cut;
    EXPECT_TRUE(cut.ends_with("\u2026")) << cut;
    EXPECT_LE(label_galley(shell, cut, FACE_BODY, 0).width, full * 0.6f);
}

}
}
