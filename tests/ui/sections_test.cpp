#include "ui/sections.hpp"
#include "ui/window_state.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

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
