#include "../support/headless_gui.hpp"
#include "../support/temp_path.hpp"

#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"
#include "ui/window_state.hpp"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

using namespace mirefold::ui;

TEST(Sections, MemoryTextRoundTrips)
{
    SectionMemory memory;
    memory.set_flag(0x1234abcd, true);
    memory.set_flag(7, false);
    EXPECT_EQ(memory.text(), "0x00000007=false\n0x1234ABCD=true\n");
    SectionMemory read;
    std::string text = memory.text();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        read.read_line(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(read, memory);
}

TEST(Sections, UnreadableFlagsAreLeftToTheDefault)
{
    SectionMemory memory;
    for (std::string_view line : { "0x10=yes", "0x10=", "16=true", "0x=true", "0xZZ=true", "0x10", "0x10true=false" })
        memory.read_line(line);
    EXPECT_EQ(memory, SectionMemory {});
    memory.read_line("0x10=true");
    EXPECT_EQ(memory.flag(0x10), true);
    EXPECT_EQ(memory.flag(0x11), std::nullopt);
}

TEST(Dropdowns, LabelOfTheCurrentValue)
{
    std::vector<Choice> choices { { "a", "Alpha" }, { "b", "Beta" } };
    EXPECT_EQ(dropdown_label("b", choices), "Beta");
    EXPECT_EQ(dropdown_label("zzz", choices), "Alpha");
    EXPECT_EQ(dropdown_label("", {}), "");
}

TEST(Dropdowns, LabelCutIsProportionalAndKeepsThree)
{
    // 40 characters 200 points wide in a 134-point button: room for 100 points, half the label.
    EXPECT_EQ(dropdown_fit_chars(40, 200, 134), 20u);
    EXPECT_EQ(dropdown_fit_chars(40, 100, 134), 40u) << "fits exactly";
    EXPECT_EQ(dropdown_fit_chars(40, 200, 40), 3u);
    EXPECT_EQ(dropdown_fit_chars(40, 200, 10), 3u);
}

// The flags travel inside the GUI library's settings text, which the shell keeps in window.ron.
TEST(Sections, FlagsSurviveTheWindowStateFile)
{
    ImGuiContext* context = ImGui::CreateContext();
    // The library would write its own settings file when the context ends.
    ImGui::GetIO().IniFilename = nullptr;
    install_section_memory();
    section_memory() = SectionMemory {};
    section_memory().set_flag(42, true);
    section_memory().set_flag(43, false);
    std::size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    WindowState state { 1, 2, 800, 600, false, std::string(ini, size) };
    std::string file = window_state_text(state);

    section_memory() = SectionMemory {};
    auto read = parse_window_state(file);
    ASSERT_TRUE(read);
    ImGui::LoadIniSettingsFromMemory(read->interface_memory.c_str(), read->interface_memory.size());
    EXPECT_EQ(section_memory().flag(42), true);
    EXPECT_EQ(section_memory().flag(43), false);
    EXPECT_EQ(section_memory().flag(44), std::nullopt);
    section_memory() = SectionMemory {};
    ImGui::DestroyContext(context);
}

namespace {

// The last frame a closed frame log holds, read as JSON; the log file is removed.
nlohmann::json last_logged_frame(const std::filesystem::path& path)
{
    std::string last;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            last = line;
    }
    std::filesystem::remove(path);
    return nlohmann::json::parse(last);
}

// Frames of a 600 × 400 window drawing a dropdown, with the GUI library's own pointer.
class DropdownFrames : public testing::Test {
protected:
    void frame(const std::function<void()>& draw)
    {
        ImGui::NewFrame();
        frame_log::begin_frame(m_frames++, 600, 400);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("##dropdown-frames", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
        frame_log::end_frame();
    }
    void click(float x, float y, const std::function<void()>& draw)
    {
        mirefold::test_support::click_at(x, y, [&] { frame(draw); });
    }
    static int open_popups() { return GImGui->OpenPopupStack.Size; }

    mirefold::test_support::HeadlessGui m_gui { 600, 400 };
    mirefold::test_support::HeadlessShell shell { 600, 400 };
    Palette palette = light_palette();
    std::uint64_t m_frames = 0;
};

}

// The window's close button takes the press that folds an open list away; any other widget still
// only sees the list close, as the GUI library has it.
TEST_F(DropdownFrames, OnlyTheRegisteredControlTakesThePressThatClosesAList)
{
    for (bool registered : { true, false }) {
        std::string current = "a";
        std::vector<Choice> choices { { "a", "Alpha" }, { "b", "Beta" } };
        bool pressed = false;
        auto draw = [&] {
            ImGui::SetCursorScreenPos(ImVec2(540, 0));
            pressed |= ImGui::InvisibleButton(registered ? "Close" : "Other", ImVec2(46, 30));
            if (registered)
                let_presses_through_dropdowns(item_rect());
            ImGui::SetCursorScreenPos(ImVec2(20, 60));
            choice_dropdown(shell, palette, "pick", current, choices, 200, 35, FACE_LABEL);
        };
        frame(draw);
        click(120, 77, draw);
        ASSERT_EQ(open_popups(), 1) << registered;
        click(563, 15, draw);
        EXPECT_EQ(open_popups(), 0) << registered;
        EXPECT_EQ(pressed, registered);
        EXPECT_EQ(current, "a");
    }
}

namespace {

// The open list's scrolled area: the child window of the dropdown's popup drawn this frame.
ImGuiWindow* open_choice_list()
{
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && (window->Flags & ImGuiWindowFlags_ChildWindow) && std::string_view(window->Name).find("##choices") != std::string_view::npos)
            return window;
    return nullptr;
}

}

// The list is exactly as tall as its rows, up to 320 points, past which it scrolls.
TEST_F(DropdownFrames, TheListIsAsTallAsItsRowsUpToThreeHundredAndTwenty)
{
    for (std::size_t count : { 1u, 2u, 5u, 40u }) {
        SCOPED_TRACE(count);
        std::vector<Choice> choices;
        for (std::size_t i = 0; i < count; ++i)
            choices.push_back({ fmt::format("v{}", i), fmt::format("Choice {}", i) });
        std::string current = "v0";
        std::string id = fmt::format("list-{}", count);
        auto draw = [&] {
            ImGui::SetCursorScreenPos(ImVec2(20, 20));
            choice_dropdown(shell, palette, id, current, choices, 200, 35, FACE_LABEL);
        };
        frame(draw);
        click(120, 37, draw);
        // The list takes the size of its rows as laid out in the frame before.
        frame(draw);
        frame(draw);
        ImGuiWindow* list = open_choice_list();
        ASSERT_NE(list, nullptr);
        if (count < 40) {
            // The library counts the rows' height in whole points, rounded down.
            EXPECT_GE(list->Size.y, list->ContentSize.y);
            EXPECT_LE(list->Size.y - list->ContentSize.y, 1.0f) << "space below the last row";
            EXPECT_EQ(list->ScrollMax.y, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(list->Size.y, 320.0f);
            EXPECT_GT(list->ContentSize.y, 320.0f);
        }
        click(590, 395, draw);
        ASSERT_EQ(open_popups(), 0) << "a click outside closes the list";
    }
}

#if MIREFOLD_FRAME_LOG_BUILT

// A row too narrow for a path keeps the item's own name and gives up folders instead.
TEST_F(DropdownFrames, ListRowsKeepTheNameAtTheEndOfAPath)
{
    auto path = mirefold::test_support::per_test_temp_path("dropdown-rows", ".jsonl");
    std::filesystem::remove(path);
    ASSERT_TRUE(frame_log::open(path).has_value());
    std::string current;
    std::vector<Choice> choices { { "", "Choose related material" },
        { "d1", "Document \u00b7 Manuscript / Part One / The Long Middle Stretch / Chapter Twelve" },
        { "p1", "Passage 3 \u00b7 Manuscript / Part One / The Long Middle Stretch / Chapter Twelve" },
        { "c1", "Card \u00b7 A board with a rather long title indeed / Villain" } };
    auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 60));
        choice_dropdown(shell, palette, "link-target", current, choices, 340, 35, FACE_LABEL);
    };
    frame(draw);
    click(120, 77, draw);
    frame(draw);
    frame_log::close();
    const nlohmann::json last = last_logged_frame(path);
    const nlohmann::json& texts = last["texts"];
    auto row = [&](std::string_view start) -> std::string {
        for (auto const& text : texts)
            if (text["text"].get<std::string>().starts_with(start))
                return text["text"].get<std::string>();
        return {};
    };
    for (std::string_view kind : { "Document \u00b7 ", "Passage 3 \u00b7 " }) {
        std::string shown = row(kind);
        EXPECT_TRUE(shown.ends_with(" / Chapter Twelve") && shown.find("\u2026") != std::string::npos) << shown;
    }
    EXPECT_TRUE(row("Card \u00b7 ").ends_with(" / Villain")) << texts.dump();
    EXPECT_EQ(row("Choose related material"), "Choose related material");
}

// The open list's rows are drawn at 12.5 points, whatever size the button's label takes: a row's
// text is as tall as the text engine lays it out at that size.
TEST_F(DropdownFrames, ListRowsReadAtTwelveAndAHalfPoints)
{
    auto path = mirefold::test_support::per_test_temp_path("dropdown-row-size", ".jsonl");
    std::filesystem::remove(path);
    ASSERT_TRUE(frame_log::open(path).has_value());
    std::string current = "a";
    std::vector<Choice> choices { { "a", "Alpha" }, { "b", "Beta" } };
    auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 60));
        choice_dropdown(shell, palette, "page-size", current, choices, 110, 36, FACE_BODY);
    };
    frame(draw);
    click(60, 77, draw);
    frame(draw);
    frame_log::close();
    const nlohmann::json last = last_logged_frame(path);
    bool found = false;
    for (auto const& text : last["texts"]) {
        if (text["text"] != "Beta")
            continue;
        found = true;
        auto const& rect = text["rect"];
        float row_text = label_galley(shell, "Beta", FACE_ROW_TEXT, 0).height;
        ASSERT_NE(row_text, label_galley(shell, "Beta", FACE_BODY, 0).height);
        // The log keeps boxes to a tenth of a point.
        EXPECT_NEAR(rect[3].get<float>() - rect[1].get<float>(), row_text, 0.25f) << text.dump();
    }
    EXPECT_TRUE(found) << last;
}

#endif
