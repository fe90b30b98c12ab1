/*
 * Draws small ImGui frames without a display, lets the frame log write them to a temporary file,
 * and compares the parsed JSON lines with what was drawn. The fixture opens the log before a
 * test's first frame and closes it afterwards; each frame is begun in the log after ImGui's
 * NewFrame and ended after Render. Expected rectangles come from ImGui's own item bounds, the
 * fixed-width default font or the laid-out galley. The tests that write a log exist only where it
 * is built in, while the environment test at the end runs in either build.
 */
#include "../support/headless_gui.hpp"
#include "../support/temp_path.hpp"

#include "ui/frame_log.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"

#include <SDL.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace mirefold::ui;
using nlohmann::json;

#if MIREFOLD_FRAME_LOG_BUILT

namespace {

constexpr float W = 400, H = 300;

// A log file of its own per test, opened for the test's frames and closed after them.
class FrameLog : public testing::Test {
protected:
    void SetUp() override
    {
        // The tests count the lines in the file and index them from the start, so anything left at
        // this path has to go before the log opens.
        m_path = mirefold::test_support::per_test_temp_path("frames", ".jsonl");
        std::filesystem::remove(m_path);
        ASSERT_TRUE(frame_log::open(m_path).has_value());
    }
    void TearDown() override
    {
        // The log lets go of the file before it is removed. One test has already closed the log by
        // the time it gets here, so a second close has to do no harm.
        frame_log::close();
        std::filesystem::remove(m_path);
    }

    // One frame of a full-size borderless window drawing DRAW.
    template<class Draw>
    void frame(std::uint64_t number, Draw&& draw)
    {
        // The order matters: the log's frame opens once ImGui has taken in the input for the
        // frame, and ends only after Render has completed the draw data. A rest or marker call
        // belongs between two calls of this helper.
        ImGui::NewFrame();
        frame_log::begin_frame(number, W, H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(W, H));
        // Without decoration or saved settings the window has no title bar, and no stored position
        // can move it. As it sits at 0,0, window coordinates and screen coordinates are the same
        // in these tests.
        ImGui::Begin("##log", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
        frame_log::end_frame();
    }

    std::vector<json> lines() const
    {
        // Reads the whole file afresh on each call, also while the log is still open, so a line
        // has to have reached the file once the call that wrote it returns. A line that is not
        // valid JSON makes parse throw, which fails the test.
        std::vector<json> out;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);)
            out.push_back(json::parse(line));
        return out;
    }

    std::filesystem::path m_path;
    // Members are built in this order and destroyed in reverse: the GUI is there before the shell
    // and outlasts it. Both exist before SetUp runs and are still there in TearDown.
    mirefold::test_support::HeadlessGui m_gui { W, H };
    mirefold::test_support::HeadlessShell m_shell { W, H };
};

// A rest line as written now: its fields, and the wall-clock time it was written at.
void expect_rest(json line, std::uint64_t frames, json next, std::uint64_t marks = 0)
{
    ASSERT_TRUE(line.contains("t")) << line.dump();
    // The time cannot be known exactly, so it only has to lie within a minute of now. It is then
    // erased from this function's own copy of the line, and the rest is compared as a whole, so an
    // extra or missing field fails too.
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(line["t"].get<double>(), now, 60.0);
    line.erase("t");
    EXPECT_EQ(line, json({ { "rest", true }, { "frames", frames }, { "next", next }, { "marks", marks } }));
}

// Finds the first text equal to the whole of TEXT, or null if there is none. The pointer leads
// into LINE, so the parsed log must outlive it. Wrapped text is looked up with a newline between
// its rows.
const json* text_item(const json& line, std::string_view text)
{
    for (auto const& t : line["texts"])
        if (t["text"] == text)
            return &t;
    return nullptr;
}

void expect_rect(const json& actual, ImVec2 min, ImVec2 max)
{
    // A rectangle is written as left, top, right, bottom. The size check comes first because the
    // elements are then read by index; if it fails, only this helper returns and the calling test
    // goes on.
    ASSERT_EQ(actual.size(), 4u);
    EXPECT_NEAR(actual[0].get<float>(), min.x, 0.05);
    EXPECT_NEAR(actual[1].get<float>(), min.y, 0.05);
    EXPECT_NEAR(actual[2].get<float>(), max.x, 0.05);
    EXPECT_NEAR(actual[3].get<float>(), max.y, 0.05);
}

}

TEST_F(FrameLog, ButtonWrappedClippedAndRichTextLandInTheFrameLine)
{
    ImGuiID button = 0;
    ImVec2 button_min, button_max, wrap_at;
    Galley rich = label_galley(m_shell, "Rich words here", { FAMILY_PROPORTIONAL, 16 }, rgba(0, 0, 0));
    // Half the width of the longer text is too narrow for both words, so this one breaks into two
    // rows; the check on its rows further down makes sure of that.
    Galley rich_wrapped = label_galley(m_shell, "first second", { FAMILY_PROPORTIONAL, 16 }, rgba(0, 0, 0), rich.width / 2);
    frame(7, [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        // ImGui shows only what stands before "##", the remainder serving the ID alone, so the log
        // should hold "Save draft".
        ImGui::Button("Save draft##b");
        // These calls describe the last item submitted, so they have to follow the button before
        // anything else is drawn.
        button = ImGui::GetItemID();
        button_min = ImGui::GetItemRectMin();
        button_max = ImGui::GetItemRectMax();
        // The default font is 7 points a character: "aaaa bbbb" fits, "aaaa bbbb cccc" does not.
        wrap_at = ImVec2(20, 60);
        ImGui::SetCursorScreenPos(wrap_at);
        // The wrap position is an x coordinate in the window, here 86, leaving 66 points from the
        // cursor: nine characters take 63, fourteen would take 98. TextWrapped keeps a wrap
        // position that is already set.
        ImGui::PushTextWrapPos(20 + 66);
        ImGui::TextWrapped("aaaa bbbb cccc dddd");
        ImGui::PopTextWrapPos();
        ImDrawList* list = ImGui::GetWindowDrawList();
        // The clip ends at x 60 and y 120. "left" spans 10 to 38 and stays; "right" spans 45 to
        // 80, with its middle at 62.5, and is left out. "gone" starts at y 130, below the clip.
        // "invisible" is drawn after the pop, so only its zero alpha can hide it.
        list->PushClipRect(ImVec2(0, 100), ImVec2(60, 120), true);
        list->AddText(ImVec2(10, 102), IM_COL32(0, 0, 0, 255), "left right");
        list->AddText(ImVec2(10, 130), IM_COL32(0, 0, 0, 255), "gone");
        list->PopClipRect();
        list->AddText(ImVec2(10, 140), IM_COL32(0, 0, 0, 0), "invisible");
        paint_galley(m_shell, rich, 20, 160);
        paint_galley(m_shell, rich_wrapped, 20, 200);
    });
    auto log = lines();
    ASSERT_EQ(log.size(), 1u);
    json const& line = log[0];
    EXPECT_EQ(line["frame"], 7);
    EXPECT_EQ(line["size"], json::array({ W, H }));

    const json* save = text_item(line, "Save draft");
    ASSERT_NE(save, nullptr);
    ImVec2 pad = ImGui::GetStyle().FramePadding;
    // The label starts inside the button's padding. At 7 points a character "Save" is 28 wide, and
    // "draft" starts after five characters, at 35, and ends at 70; a row is 13 high.
    float x = button_min.x + pad.x, y = button_min.y + pad.y;
    expect_rect((*save)["words"][0]["rect"], { x, y }, { x + 28, y + 13 });
    expect_rect((*save)["words"][1]["rect"], { x + 35, y }, { x + 70, y + 13 });
    bool found = false;
    // IDs are logged as eight lower-case hex digits, padded with zeros, so the button's ID is
    // formatted likewise before comparing.
    for (auto const& item : line["items"])
        if (item["id"] == fmt::format("{:08x}", button)) {
            found = true;
            expect_rect(item["rect"], button_min, button_max);
        }
    EXPECT_TRUE(found) << line["items"].dump();

    // The log joins the rows with a newline in place of the space at the break. Word positions
    // start again at the left edge on each row, while the line number counts on from 0.
    const json* wrapped = text_item(line, "aaaa bbbb\ncccc dddd");
    ASSERT_NE(wrapped, nullptr) << line["texts"].dump();
    struct Expected {
        const char* word;
        int line;
        float left;
    } words[] = { { "aaaa", 0, 0 }, { "bbbb", 0, 35 }, { "cccc", 1, 0 }, { "dddd", 1, 35 } };
    ASSERT_EQ((*wrapped)["words"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(words[i].word);
        json const& w = (*wrapped)["words"][i];
        EXPECT_EQ(w["word"], words[i].word);
        EXPECT_EQ(w["line"], words[i].line);
        float top = wrap_at.y + 13.0f * static_cast<float>(words[i].line);
        expect_rect(w["rect"], { wrap_at.x + words[i].left, top }, { wrap_at.x + words[i].left + 28, top + 13 });
    }

    // "left" stays, cut at nothing; "right" has its middle past the clip; the other two are not drawn.
    const json* clipped = text_item(line, "left");
    ASSERT_NE(clipped, nullptr) << line["texts"].dump();
    expect_rect((*clipped)["rect"], { 10, 102 }, { 38, 115 });
    for (const char* absent : { "left right", "gone", "invisible" })
        EXPECT_EQ(text_item(line, absent), nullptr) << absent;

    const json* rich_line = text_item(line, "Rich words here");
    ASSERT_NE(rich_line, nullptr) << line["texts"].dump();
    // The proportional font has no fixed character width, so the outer edges come from the
    // galley's row, shifted by the 20, 160 it was painted at. The inner edges are only checked for
    // their order.
    auto const& row = rich.rows.at(0);
    json const& rich_words = (*rich_line)["words"];
    ASSERT_EQ(rich_words.size(), 3u);
    EXPECT_EQ(rich_words[0]["word"], "Rich");
    EXPECT_EQ(rich_words[2]["word"], "here");
    EXPECT_NEAR(rich_words[0]["rect"][0].get<float>(), 20 + row.left, 0.05);
    EXPECT_NEAR(rich_words[2]["rect"][2].get<float>(), 20 + row.right, 0.05);
    for (auto const& w : rich_words) {
        EXPECT_NEAR(w["rect"][1].get<float>(), 160 + row.top, 0.05);
        EXPECT_NEAR(w["rect"][3].get<float>(), 160 + row.bottom(), 0.05);
        EXPECT_EQ(w["line"], 0);
    }
    // Words are apart by their space: each starts after the one before ends.
    EXPECT_LT(rich_words[0]["rect"][2].get<float>(), rich_words[1]["rect"][0].get<float>());
    EXPECT_LT(rich_words[1]["rect"][2].get<float>(), rich_words[2]["rect"][0].get<float>());

    ASSERT_EQ(rich_wrapped.rows.size(), 2u);
    const json* two_rows = text_item(line, "first\nsecond");
    ASSERT_NE(two_rows, nullptr) << line["texts"].dump();
    EXPECT_EQ((*two_rows)["words"][1]["line"], 1);
    EXPECT_NEAR((*two_rows)["words"][1]["rect"][1].get<float>(), 200 + rich_wrapped.rows[1].top, 0.05);
}

// A registry icon is listed by name with the rectangle and tint it was painted in, unless the clip
// hides its middle or it is fully transparent.
TEST_F(FrameLog, PaintedIconsAreListedWithTheirRectangleAndTint)
{
    frame(3, [&] {
        paint_icon(m_shell, "library", { 20, 30, 56, 66 }, IM_COL32(10, 20, 30, 255));
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->PushClipRect(ImVec2(0, 100), ImVec2(60, 120), true);
        // The icon's middle is at y 138, below the clip's bottom edge at 120.
        paint_icon(m_shell, "plus", { 10, 130, 26, 146 }, IM_COL32(10, 20, 30, 255));
        list->PopClipRect();
        // Drawn after the clip is popped, so that zero alpha is the only reason for it to be
        // missing.
        paint_icon(m_shell, "notes", { 100, 30, 122, 52 }, IM_COL32(0, 0, 0, 0));
    });
    auto log = lines();
    ASSERT_EQ(log.size(), 1u);
    const json& icons = log[0]["icons"];
    ASSERT_EQ(icons.size(), 1u) << icons.dump();
    EXPECT_EQ(icons[0]["icon"], "library");
    expect_rect(icons[0]["rect"], { 20, 30 }, { 56, 66 });
    EXPECT_EQ(icons[0]["tint"], IM_COL32(10, 20, 30, 255));
}

TEST_F(FrameLog, InputAndFocusAreThoseTheFrameSaw)
{
    ImGuiID button = 0;
    ImGuiIO& io = ImGui::GetIO();
    auto draw = [&] {
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        ImGui::Button("Press");
        button = ImGui::GetItemID();
    };
    // ImGui finds the hovered window among those it already knows, so frame 0 puts the button
    // under the pointer and the press waits for frame 1. The io fields are set by hand and hold
    // until changed, which is why the release clears each of them.
    io.MousePos = ImVec2(25, 25);
    io.KeysDown[SDL_SCANCODE_RETURN] = true;
    io.KeyCtrl = true;
    frame(0, draw);
    io.MouseDown[0] = true;
    frame(1, draw);
    io.MouseDown[0] = false;
    io.KeysDown[SDL_SCANCODE_RETURN] = false;
    io.KeyCtrl = false;
    frame(2, draw);
    frame_log::rest(3, std::nullopt);
    auto log = lines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0]["input"]["keys"], json::array({ "Return" }));
    EXPECT_EQ(log[0]["input"]["mods"], json::array({ "ctrl" }));
    EXPECT_EQ(log[0]["input"]["pointer"], json::array({ 25, 25 }));
    EXPECT_EQ(log[0]["input"]["buttons"], json::array());
    EXPECT_EQ(log[1]["input"]["buttons"], json::array({ 0 }));
    // Pressing makes the button active in the same frame, and releasing in frame 2 clears it
    // again, so the active field there is null rather than an ID.
    EXPECT_EQ(log[1]["hovered"], fmt::format("{:08x}", button));
    EXPECT_EQ(log[1]["active"], fmt::format("{:08x}", button));
    EXPECT_EQ(log[2]["input"]["keys"], json::array());
    EXPECT_EQ(log[2]["active"], nullptr);
    expect_rest(log[3], 3, nullptr);
}

TEST_F(FrameLog, APopupIsListedAndHidesWhatIsBeneathIt)
{
    ImGuiID menu = 0;
    auto draw = [&] {
        // The popup covers 200 to 350 across and 200 to 260 down. "Underneath" spans 220 to 290
        // and lies wholly inside it; "Beside" is at the same height but ends at x 62. The text is
        // drawn before the popup is submitted, so what hides it is known only later in the frame.
        ImGui::GetWindowDrawList()->AddText(ImVec2(220, 220), IM_COL32(0, 0, 0, 255), "Underneath");
        ImGui::GetWindowDrawList()->AddText(ImVec2(20, 220), IM_COL32(0, 0, 0, 255), "Beside");
        // Taken in the same window as the OpenPopup call, so this is the ID the popup itself gets.
        menu = ImGui::GetID("menu");
        if (!ImGui::IsPopupOpen("menu"))
            ImGui::OpenPopup("menu");
        ImGui::SetNextWindowPos(ImVec2(200, 200));
        ImGui::SetNextWindowSize(ImVec2(150, 60));
        if (ImGui::BeginPopup("menu")) {
            ImGui::TextUnformatted("Inside popup");
            ImGui::EndPopup();
        }
    };
    frame(0, draw);
    frame(1, draw);
    auto log = lines();
    ASSERT_EQ(log.size(), 2u);
    // Checks the second frame, when the popup has been open since the frame before.
    json const& line = log[1];
    ASSERT_EQ(line["popups"].size(), 1u);
    EXPECT_EQ(line["popups"][0]["id"], fmt::format("{:08x}", menu));
    EXPECT_NE(text_item(line, "Inside popup"), nullptr) << line["texts"].dump();
    EXPECT_NE(text_item(line, "Beside"), nullptr);
    EXPECT_EQ(text_item(line, "Underneath"), nullptr);
}

TEST_F(FrameLog, EveryLineAfterAMarkerCountsIt)
{
    frame(0, [] { ImGui::TextUnformatted("before"); });
    // A marker writes no line of its own; it raises the count that later frame and rest lines
    // carry. The second one falls between a rest and a frame, so the count goes 0, 1, 2, 2 over
    // the four lines.
    frame_log::marker();
    frame_log::rest(1, std::nullopt);
    frame_log::marker();
    frame(1, [] { ImGui::TextUnformatted("after"); });
    frame_log::rest(2, std::nullopt);
    auto log = lines();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0]["marks"], 0);
    expect_rest(log[1], 1, nullptr, 1);
    EXPECT_EQ(log[2]["marks"], 2);
    expect_rest(log[3], 2, nullptr, 2);
}

// What the kept frame drew again goes into the frame's line, so a measurement can tell a key that
// redrew its line from one that redrew the window; a frame told nothing has no such field.
TEST_F(FrameLog, TheKeptFrameDamageIsInTheFrameLine)
{
    struct Case {
        const char* name;
        // The flag says that the whole frame was redrawn, and the boxes are left, top, right,
        // bottom. Without a value, damage is not called at all, and a null in expected then stands
        // for a missing field, not for a field holding null.
        std::optional<std::pair<bool, std::vector<std::array<int, 4>>>> damage;
        json expected;
    };
    const std::vector<Case> cases = {
        { "whole", std::pair { true, std::vector<std::array<int, 4>> {} }, "full" },
        { "boxes", std::pair { false, std::vector<std::array<int, 4>> { { 10, 20, 110, 44 }, { 0, 280, 64, 300 } } },
            json::array({ json::array({ 10, 20, 110, 44 }), json::array({ 0, 280, 64, 300 }) }) },
        { "not told", std::nullopt, nullptr },
    };
    std::uint64_t number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Written out instead of calling frame(), because the damage has to be told after Render
        // and before the log's frame ends.
        ImGui::NewFrame();
        frame_log::begin_frame(number++, W, H);
        ImGui::Render();
        if (c.damage)
            frame_log::damage(c.damage->first, c.damage->second);
        frame_log::end_frame(true);
        json line = lines().back();
        if (c.expected.is_null())
            EXPECT_FALSE(line.contains("damage")) << line.dump();
        else
            EXPECT_EQ(line["damage"], c.expected) << line.dump();
    }
    // A damage told outside a frame lands in none.
    frame_log::damage(true, {});
    // The damage told just before must not be held over for this frame, the next one to be logged.
    frame(number, [] { ImGui::TextUnformatted("later"); });
    EXPECT_FALSE(lines().back().contains("damage"));
}

TEST_F(FrameLog, NothingIsWrittenOutsideAFrameOrAfterClose)
{
    // A rest line needs no frame before it: it is written with a count of 0 and the given 2.5 as
    // next. The frame and the rest after the close add nothing, so it stays the only line.
    frame_log::rest(0, 2.5);
    frame_log::close();
    frame(0, [] { ImGui::TextUnformatted("not logged"); });
    frame_log::rest(1, std::nullopt);
    auto log = lines();
    ASSERT_EQ(log.size(), 1u);
    expect_rest(log[0], 0, 2.5);
}

#endif

TEST(FrameLogEnv, OnlyADebugRunWithTheVariableHasALog)
{
    const char* before = std::getenv("MIREFOLD_FRAME_LOG");
    // Copied because the pointer from getenv may no longer hold the old value once setenv or
    // unsetenv has run.
    std::string kept = before ? before : "";
    struct Case {
        bool debug;
        // A null pointer means the variable is unset, while "" means set but empty; neither gives
        // a log, even in a debug run.
        const char* value;
        bool logged;
    } cases[] = { { false, nullptr, false }, { false, "/tmp/f.jsonl", false }, { true, nullptr, false }, { true, "", false },
        { true, "/tmp/f.jsonl", true } };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.debug << " " << (c.value ? c.value : "(unset)"));
        if (c.value)
            setenv("MIREFOLD_FRAME_LOG", c.value, 1);
        else
            unsetenv("MIREFOLD_FRAME_LOG");
        auto path = frame_log::path_from_env(c.debug);
        // In a build without the log, BUILT is false and even the last case must give no path.
        EXPECT_EQ(path.has_value(), c.logged && frame_log::BUILT);
        if (path) {
            EXPECT_EQ(*path, std::filesystem::path(c.value));
        }
    }
    // Puts the variable back as it was, unset if it was unset, since the environment is shared by
    // the whole process.
    if (before)
        setenv("MIREFOLD_FRAME_LOG", kept.c_str(), 1);
    else
        unsetenv("MIREFOLD_FRAME_LOG");
    // Asking for the path opens nothing; recording starts only with open.
    EXPECT_FALSE(frame_log::recording());
}
