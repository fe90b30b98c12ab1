#include "../store/session_fixture.hpp"
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/projects_page.hpp"
#include "store/library_session.hpp"
#include "store/project_files.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

using namespace mirefold;
using namespace mirefold::app;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

class ProjectsPageTest : public test::SessionTest {
protected:
    // The texts of one frame of the projects page in the central area, as the frame log records them.
    nlohmann::json page_texts(AppState& state, test_support::HeadlessShell& shell) { return page_frame(state, shell)["texts"]; }

    // The frame log's line of one frame of the projects page in the central area.
    nlohmann::json page_frame(AppState& state, test_support::HeadlessShell& shell, ProjectsPageIn where = ProjectsPageIn::CentralArea,
        float height = PAGE_H)
    {
        std::filesystem::path log = tmp.path() / "page-frames.jsonl";
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        // The page's areas take their sizes in the first frame; the second shows it as it stays.
        for (std::uint64_t frame = 1; frame <= 2; ++frame) {
            ImGui::NewFrame();
            ui::frame_log::begin_frame(frame, PAGE_W, height);
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(PAGE_W, height));
            ImGui::Begin("##page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            ui::FrameInput input;
            draw_projects_page(state, shell, input, 640, where);
            ImGui::End();
            ImGui::Render();
            ui::frame_log::end_frame();
        }
        ui::frame_log::close();
        std::ifstream in(log);
        std::string line, last;
        while (std::getline(in, line))
            last = line;
        line = last;
        in.close();
        std::filesystem::remove(log);
        return nlohmann::json::parse(line);
    }

    static constexpr float PAGE_W = 900, PAGE_H = 900;
};

}

// The caption over the page's title is the proportional face at 10 points with its letters spaced
// 2 points apart.
TEST_F(ProjectsPageTest, TheCaptionIsSpacedOutSmallProportionalCapitals)
{
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { PAGE_W, PAGE_H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    nlohmann::json texts = page_texts(state, shell);
    const nlohmann::json* caption = nullptr;
    for (const auto& text : texts)
        if (text["text"] == "YOUR SPACE TO CREATE")
            caption = &text;
    ASSERT_TRUE(caption) << texts.dump();
    ui::Galley plain = ui::label_galley(shell, "YOUR", ui::FACE_CAPTION, 0xffffffff);
    ASSERT_FALSE(plain.glyphs.empty());
    EXPECT_EQ((*caption)["faces"], nlohmann::json::array({ std::string(shell.fonts().face_name(plain.glyphs.front().face)) }));
    const auto& word = (*caption)["words"][0];
    ASSERT_EQ(word["word"], "YOUR");
    const auto& r = word["rect"];
    EXPECT_NEAR(r[2].get<float>() - r[0].get<float>(), plain.width + 4 * 2, 0.01f) << "each of the four letters takes 2 points more";
}

// A long name is cut with "…" inside its row's column, keeping its end, and stops short of the
// Open button.
TEST_F(ProjectsPageTest, ALongProjectNameIsCutWithAnEllipsisBeforeTheOpenButton)
{
    std::string name;
    while (name.size() < 200)
        name += "The harbour lights ";
    name.resize(200);
    ASSERT_TRUE(store::create_and_open_project(store, name));
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { PAGE_W, PAGE_H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    nlohmann::json texts = page_texts(state, shell);
    const nlohmann::json* shown = nullptr;
    std::vector<float> open_lefts;
    for (const auto& text : texts) {
        std::string t = text["text"];
        if (t.starts_with("The harbour"))
            shown = &text;
        if (t == "Open")
            open_lefts.push_back(text["rect"][0].get<float>());
    }
    ASSERT_TRUE(shown) << texts.dump();
    ASSERT_EQ(open_lefts.size(), 2u) << "one Open button per row";
    std::string t = (*shown)["text"];
    EXPECT_NE(t.find("\u2026"), std::string::npos) << t;
    EXPECT_TRUE(t.ends_with(name.substr(name.size() - 5))) << "the name's end stays in view: " << t;
    // The button's label stands 14 points inside its frame.
    EXPECT_LT((*shown)["rect"][2].get<float>(), open_lefts.front() - 14) << t;
}

// Two copies of a long-named project read apart on the page: the name is cut in its middle, keeping
// " (copy)" and " (copy 2)" in view, and the pointer over a cut name shows it whole.
TEST_F(ProjectsPageTest, CopiesOfALongNamedProjectReadApartAndShowTheirWholeNamesOnHover)
{
    std::string name;
    while (name.size() < 200)
        name += "Harbour keepers of the northern shoal ";
    name.resize(200);
    const std::string copies[] = { name + " (copy)", name + " (copy 2)" };
    for (const auto& copy : copies)
        ASSERT_TRUE(store::create_and_open_project(store, copy));
    // Room beside the page for the whole name's hover text.
    test_support::HeadlessGui gui { 2 * PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { 2 * PAGE_W, PAGE_H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    auto rows = [](const nlohmann::json& texts) {
        std::vector<nlohmann::json> found;
        for (const auto& text : texts)
            if (std::string(text["text"]).starts_with("Harbour"))
                found.push_back(text);
        return found;
    };
    nlohmann::json texts = page_texts(state, shell);
    std::vector<nlohmann::json> shown = rows(texts);
    ASSERT_EQ(shown.size(), 2u) << texts.dump();
    std::vector<std::string> names;
    for (const auto& text : shown)
        names.push_back(text["text"]);
    EXPECT_NE(names[0], names[1]) << "two copies that read alike";
    EXPECT_EQ(std::ranges::count_if(names, [](const std::string& n) { return n.ends_with(" (copy)") || n.ends_with("\u2026(copy)"); }), 1);
    EXPECT_EQ(std::ranges::count_if(names, [](const std::string& n) { return n.ends_with("(copy 2)"); }), 1);
    for (const auto& n : names)
        EXPECT_NE(n.find("\u2026"), std::string::npos) << n;
    for (const auto& text : texts)
        EXPECT_TRUE(text["text"] != copies[0] && text["text"] != copies[1]) << "a whole name without the pointer over it";
    // The pointer over the first row's name brings its whole name up.
    const auto& r = shown[0]["rect"];
    ImGui::GetIO().MousePos = ImVec2((r[0].get<float>() + r[2].get<float>()) / 2, (r[1].get<float>() + r[3].get<float>()) / 2);
    texts = page_texts(state, shell);
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    std::string whole = names[0].ends_with("(copy 2)") ? copies[1] : copies[0];
    bool hover_text = std::ranges::any_of(texts, [&](const nlohmann::json& text) { return text["text"] == whole; });
    EXPECT_TRUE(hover_text) << texts.dump();
}

// The Projects dialog's list box holds a whole number of rows, scrolled to either end, and scrolls
// for the rest; in a window too short for its 300 points it takes fewer rows, so that the page
// below it stays inside the window.
TEST_F(ProjectsPageTest, TheDialogListBoxHoldsWholeRowsAndKeepsThePageInTheWindow)
{
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell tall { PAGE_W, PAGE_H };
    test_support::HeadlessShell short_window { PAGE_W, 640 };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    struct Case {
        std::size_t projects;
        test_support::HeadlessShell* shell;
        bool scrolls;
    };
    const Case cases[] = { { 2, &tall, false }, { 6, &tall, true }, { 6, &short_window, true } };
    for (const Case& c : cases) {
        float height = c.shell->inner_height();
        SCOPED_TRACE(std::to_string(c.projects) + " projects in a window " + std::to_string(int(height)) + " high");
        reload_library_lists(state);
        for (std::size_t i = state.project_list.size(); i < c.projects; ++i)
            ASSERT_TRUE(store::create_and_open_project(*state.store, "Book " + std::to_string(i)));
        nlohmann::json frame = page_frame(state, *c.shell, ProjectsPageIn::Dialog, height);
        ASSERT_EQ(state.project_list.size(), c.projects);
        ImGuiWindow* box = nullptr;
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(window->Name).find("##project-list") != std::string_view::npos)
                box = window;
        ASSERT_TRUE(box);
        float spacing = ImGui::GetStyle().ItemSpacing.y;
        // Every row is as high as the others and the list ends with the space after its last row.
        float pitch = (box->ContentSize.y + spacing) / static_cast<float>(c.projects);
        float rows = (box->Size.y + spacing) / pitch;
        EXPECT_LE(box->Size.y, 300);
        EXPECT_GE(rows, 1 - 0.01f);
        EXPECT_NEAR(rows, std::round(rows), 0.01f) << "box " << box->Size.y << ", row pitch " << pitch;
        EXPECT_EQ(box->ContentSize.y > box->Size.y + 0.5f, c.scrolls) << "content " << box->ContentSize.y << ", box " << box->Size.y;
        std::optional<float> page_bottom;
        for (const auto& text : frame["texts"])
            if (text["text"] == "Private by default. Your writing saves on this device.")
                page_bottom = text["rect"][3].get<float>();
        ASSERT_TRUE(page_bottom) << frame["texts"].dump();
        EXPECT_LE(*page_bottom, height) << "the page runs past the window's bottom";
    }
}

struct DrawnIcon {
    std::string name;
    ui::Rect rect;
    std::uint32_t tint = 0;
};

std::vector<DrawnIcon> drawn_icons(const nlohmann::json& frame)
{
    std::vector<DrawnIcon> icons;
    for (const auto& icon : frame["icons"]) {
        const auto& r = icon["rect"];
        icons.push_back({ icon["icon"], { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() }, icon["tint"] });
    }
    return icons;
}

// Each listed project stands beside its tile's notes icon, the empty list shows the library icon
// over its two lines, and "Create project" is the framed button with the plus icon before its words.
TEST_F(ProjectsPageTest, RowsTheEmptyListAndCreateProjectShowTheirIcons)
{
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { PAGE_W, PAGE_H };
    const ui::Palette p = ui::light_palette();
    for (bool listed : { true, false }) {
        SCOPED_TRACE(listed ? "one project" : "no project");
        AppState state;
        state.data_dir = tmp.path();
        if (listed)
            state.store = std::move(store);
        state.palette = p;
        nlohmann::json frame = page_frame(state, shell);
        std::vector<DrawnIcon> icons = drawn_icons(frame);
        auto named = [&](std::string_view name) {
            std::vector<DrawnIcon> found;
            for (const auto& icon : icons)
                if (icon.name == name)
                    found.push_back(icon);
            return found;
        };
        std::optional<ui::Rect> create, name_text, empty_line;
        for (const auto& text : frame["texts"]) {
            const auto& r = text["rect"];
            ui::Rect rect { r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>() };
            if (text["text"] == "Create project")
                create = rect;
            if (text["text"] == "Marsh Book")
                name_text = rect;
            if (text["text"] == "Your stories will live here.")
                empty_line = rect;
        }
        ASSERT_TRUE(create) << frame["texts"].dump();
        std::vector<DrawnIcon> plus = named("plus");
        ASSERT_EQ(plus.size(), 1u);
        EXPECT_LT(plus[0].rect.max_x, create->min_x) << "the plus before the words";
        EXPECT_LT(plus[0].rect.min_y, (create->min_y + create->max_y) / 2);
        EXPECT_GT(plus[0].rect.max_y, (create->min_y + create->max_y) / 2);

        std::vector<DrawnIcon> notes = named("notes"), library = named("library");
        if (listed) {
            ASSERT_TRUE(name_text);
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_FLOAT_EQ(notes[0].rect.max_x - notes[0].rect.min_x, 22);
            EXPECT_FLOAT_EQ(notes[0].rect.max_y - notes[0].rect.min_y, 22);
            EXPECT_EQ(notes[0].tint, p[ui::PaletteRole::Accent]);
            // The tile is 36 wide with 7 around the icon, then 6 before the name.
            EXPECT_NEAR(name_text->min_x - notes[0].rect.max_x, 7 + 6, 0.5f);
            EXPECT_TRUE(library.empty());
        } else {
            ASSERT_TRUE(empty_line);
            ASSERT_EQ(library.size(), 1u);
            EXPECT_FLOAT_EQ(library[0].rect.max_x - library[0].rect.min_x, 36);
            EXPECT_EQ(library[0].tint, p[ui::PaletteRole::Border]);
            EXPECT_LT(library[0].rect.max_y, empty_line->min_y);
            EXPECT_NEAR((library[0].rect.min_x + library[0].rect.max_x) / 2, (empty_line->min_x + empty_line->max_x) / 2, 1.0f) << "centred";
            EXPECT_TRUE(notes.empty());
        }
    }
}

// "Open" and the import button are the shared framed text button: 16 points of padding either side
// of the words and 40 high; the open project's Open keeps its place and size, disabled.
TEST_F(ProjectsPageTest, OpenAndImportAreTheSharedTextButton)
{
    ASSERT_TRUE(store::create_and_open_project(store, "Second Book"));
    test_support::HeadlessGui gui { PAGE_W, PAGE_H };
    test_support::HeadlessShell shell { PAGE_W, PAGE_H };
    AppState state;
    state.data_dir = tmp.path();
    state.store = std::move(store);
    state.palette = ui::light_palette();
    auto projects = store::list_projects(*state.store);
    ASSERT_TRUE(projects);
    state.project_list = std::move(*projects);
    ASSERT_EQ(state.project_list.size(), 2u);
    nlohmann::json frame = page_frame(state, shell);
    // For every text drawn with the words, the padding and height of the smallest item under them.
    auto buttons = [&](std::string_view words) {
        std::vector<std::pair<float, float>> found;
        for (const auto& t : frame["texts"]) {
            if (t["text"] != words)
                continue;
            const auto& r = t["rect"];
            float cx = (r[0].get<float>() + r[2].get<float>()) / 2, cy = (r[1].get<float>() + r[3].get<float>()) / 2;
            std::optional<ui::Rect> around;
            auto area = [](const ui::Rect& q) { return (q.max_x - q.min_x) * (q.max_y - q.min_y); };
            for (const auto& item : frame["items"]) {
                const auto& b = item["rect"];
                ui::Rect rect { b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>() };
                if (rect.min_x <= cx && cx <= rect.max_x && rect.min_y <= cy && cy <= rect.max_y && (!around || area(rect) < area(*around)))
                    around = rect;
            }
            if (around)
                found.emplace_back(((around->max_x - around->min_x) - (r[2].get<float>() - r[0].get<float>())) / 2, around->max_y - around->min_y);
        }
        return found;
    };
    struct Case {
        std::string_view words;
        std::size_t count;
    } cases[] = { { "Open", 2 }, { "Import project as a separate copy\u2026", 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        auto found = buttons(c.words);
        ASSERT_EQ(found.size(), c.count) << frame["texts"].dump();
        for (auto [padding, height] : found) {
            EXPECT_NEAR(padding, 16, 0.5f);
            EXPECT_NEAR(height, 40, 0.5f);
        }
    }
}

#endif
