#include "../support/draw_colours.hpp"
#include "../support/headless_gui.hpp"
#include "../support/logged_items.hpp"
#include "boards_fixture.hpp"

#include "boards/draw.hpp"
#include "boards/draw_parts.hpp"
#include "ui/frame_log.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <cfloat>
#include <fmt/format.h>
#include <optional>
#include <tuple>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

using namespace mirefold;
using namespace mirefold::boards;
using Role = ui::PaletteRole;

namespace {

constexpr float WINDOW_W = 1000, WINDOW_H = 800;

class BoardDrawing : public test::BoardsSession {
protected:
    // One frame of `draw` in a window over the whole area, recorded in a frame log whose path it
    // returns once closed.
    std::filesystem::path logged_frame(const std::string& name, const std::function<void(ui::Shell&)>& draw)
    {
        std::filesystem::path log = tmp.path() / (name + ".jsonl");
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        EXPECT_TRUE(ui::frame_log::open(log).has_value());
        ImGui::NewFrame();
        ui::frame_log::begin_frame(1, WINDOW_W, WINDOW_H);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
        ImGui::Begin(("##" + name).c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw(shell);
        ImGui::End();
        ImGui::Render();
        ui::frame_log::end_frame();
        ui::frame_log::close();
        return log;
    }
};

// Where in the drawing order, counted over the index buffers list by list, vertices in exactly this
// colour inside `inside` and outside `outside` are drawn: the first and the last.
struct DrawnSpan {
    std::size_t first = std::numeric_limits<std::size_t>::max();
    std::size_t last = 0;
    bool any() const { return first != std::numeric_limits<std::size_t>::max(); }
};

bool holds(const ui::Rect& r, ImVec2 p)
{
    return p.x >= r.min_x && p.x <= r.max_x && p.y >= r.min_y && p.y <= r.max_y;
}

DrawnSpan drawn_span(const ImDrawData& data, ui::Color32 color, ui::Rect inside, ui::Rect outside)
{
    DrawnSpan span;
    std::size_t order = 0;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer)
            for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i, ++order) {
                const ImDrawVert& v = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(i)])];
                if (v.col != color || !holds(inside, v.pos) || holds(outside, v.pos))
                    continue;
                span.first = std::min(span.first, order);
                span.last = std::max(span.last, order);
            }
    }
    return span;
}

// Two overlapping cards on a canvas filling the window: the first at board (0, 0), the second
// 120 right and 40 down, so that it lies over the first's lower right part in board order.
class StackedCards : public BoardDrawing {
protected:
    void SetUp() override
    {
        BoardDrawing::SetUp();
        board_id = add_board("Plot");
        first = add_card(board_id, "Harbour lights", 0, 0);
        second = add_card(board_id, "Villain nearby", 120, 40);
    }

    void frame(ui::Shell& shell)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
        ImGui::Begin("##canvas", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ui::FrameInput input;
        draw_board_canvas(state, shell, input, { 0, 0, WINDOW_W, WINDOW_H }, board(board_id), ui::light_palette(), queue, false, 0);
        ImGui::End();
        ImGui::Render();
    }

    // At zoom 1 the canvas starts below the 38-point header and board (0, 0) lies 30 points in.
    static ui::Rect screen(double x, double y) { return { static_cast<float>(30 + x), static_cast<float>(68 + y), static_cast<float>(270 + x),
        static_cast<float>(228 + y) }; }

    std::string board_id, first, second;
};

}

// The popover floats over the canvas on the one shadow of floating surfaces: 16 down, blurred 50,
// in the theme's shadow colour, under the popover's own fill.
TEST_F(BoardDrawing, ThePopoverLiesOverTheFloatingShadow)
{
    std::string board_id = add_board("Plot");
    std::string card_id = add_card(board_id, "Harbour", 40, 40);
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        SCOPED_TRACE(palette.dark ? "dark" : "light");
        for (bool card_menu : { true, false }) {
            SCOPED_TRACE(card_menu ? "card menu" : "background menu");
            test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
            test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
            if (card_menu)
                state.popover = CardMenu { card_id, { 300, 200 } };
            else
                state.popover = BackgroundMenu { { 300, 200 }, { 0, 0 } };
            ImVec2 pos, size;
            // The popover takes its size in its first frames; the third shows it as it stays.
            for (int frame = 0; frame < 3; ++frame) {
                ImGui::NewFrame();
                (void)draw_board_popover(state, shell, board(board_id), palette, queue);
                ImGuiWindow* window = ImGui::FindWindowByName("board-popover");
                ASSERT_TRUE(window);
                pos = window->Pos;
                size = window->Size;
                ImGui::Render();
            }
            queue.clear();
            EXPECT_EQ(pos.x, 300);
            EXPECT_EQ(pos.y, 200);
            test_support::expect_floating_shadow(test_support::shadow_box(*ImGui::GetDrawData(), palette.dark),
                { pos.x, pos.y, pos.x + size.x, pos.y + size.y });
        }
    }
}

// The "Visual connections" popup floats on the same shadow, 16 down and blurred 50, under its
// surface-coloured fill, in both themes.
TEST_F(BoardDrawing, TheConnectionsPopupLiesOverTheFloatingShadow)
{
    std::string board_id = add_board("Plot");
    BoardView view = board_view(state, board_id);
    for (const ui::Palette& palette : { ui::light_palette(), ui::dark_palette() }) {
        SCOPED_TRACE(palette.dark ? "dark" : "light");
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        ImGuiWindow* popup = nullptr;
        // The popup takes its size in its first frames; the third shows it as it stays.
        for (int frame = 0; frame < 3; ++frame) {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
            ImGui::Begin("##toolbar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            if (frame == 0) {
                // As the connections button's click opens it.
                ImGui::PushID("board-toolbar");
                ImGui::OpenPopup(("board-links" + board_id).c_str());
                ImGui::PopID();
            }
            CardRequests requests;
            draw_board_toolbar(state, shell, palette, board(board_id), { 0, 0, WINDOW_W - 40, 48 }, { WINDOW_W, WINDOW_H - 48 }, view, view,
                queue, requests);
            ImGui::End();
            ImGuiContext& g = *ImGui::GetCurrentContext();
            ASSERT_EQ(g.OpenPopupStack.Size, 1);
            popup = g.OpenPopupStack[0].Window;
            ImGui::Render();
        }
        ASSERT_TRUE(popup);
        ui::Rect surface { popup->Pos.x, popup->Pos.y, popup->Pos.x + popup->Size.x, popup->Pos.y + popup->Size.y };
        EXPECT_EQ(popup->Size.x, 282);
        test_support::expect_floating_shadow(test_support::shadow_box(*ImGui::GetDrawData(), palette.dark), surface);
        EXPECT_TRUE(test_support::colour_box(*ImGui::GetDrawData(), palette[Role::Surface])) << "no fill in the surface colour";
    }
}

#if MIREFOLD_FRAME_LOG_BUILT

// The content field of a card in edit mode sets its rows 19.2 points apart at zoom 1, scaled with
// the zoom, as the card's drawn content does.
TEST_F(BoardDrawing, TheContentFieldsRowsAreNineteenPointTwoTimesTheZoom)
{
    std::string board_id = add_board("Plot");
    std::string card_id = add_card(board_id, "Harbour", 0, 0);
    core::UpdateCard content;
    content.card_id = card_id;
    content.content = "mist\nrain";
    ASSERT_TRUE(store::apply_project_command(store, content));
    for (float zoom : { 1.0f, 1.5f }) {
        SCOPED_TRACE(zoom);
        std::filesystem::path log = logged_frame("card-fields", [&](ui::Shell& shell) {
            card_fields(state, shell, card(board_id, card_id), { 100, 100, 100 + 300 * zoom, 100 + 240 * zoom }, zoom, ui::light_palette(),
                queue);
        });
        std::ifstream in(log);
        std::string line;
        std::getline(in, line);
        in.close();
        std::filesystem::remove(log);
        std::optional<float> mist_top, rain_top;
        const nlohmann::json frame_line = nlohmann::json::parse(line);
        for (const auto& text : frame_line["texts"])
            for (const auto& word : text["words"]) {
                const auto& r = word["rect"];
                if (word["word"] == "mist" || word["word"] == "rain") {
                    EXPECT_NEAR(r[3].get<float>() - r[1].get<float>(), 19.2f * zoom, 0.01f) << word.dump();
                    (word["word"] == "mist" ? mist_top : rain_top) = r[1].get<float>();
                }
            }
        ASSERT_TRUE(mist_top && rain_top) << line;
        EXPECT_NEAR(*rain_top - *mist_top, 19.2f * zoom, 0.01f);
        // Text starts at the field's top-left, 60 points (times the zoom) below the content origin.
        EXPECT_NEAR(*mist_top, 100 + 15 * zoom + 60 * zoom + 2, 0.01f);
    }
}

// The toolbar's icon buttons are 28 x 28, as high as its zoom label and connections button, whose
// areas are 36 and 40 wide.
TEST_F(BoardDrawing, TheToolbarsIconButtonsAreTwentyEightSquare)
{
    std::string board_id = add_board("Plot");
    BoardView view = board_view(state, board_id);
    CardRequests requests;
    std::filesystem::path log = logged_frame("toolbar", [&](ui::Shell& shell) {
        draw_board_toolbar(state, shell, ui::light_palette(), board(board_id), { 0, 0, WINDOW_W - 40, 48 }, { WINDOW_W, WINDOW_H - 48 },
            view, view, queue, requests);
    });
    std::vector<std::pair<float, float>> sizes;
    for (const ui::Rect& r : test_support::logged_item_rects(log))
        sizes.emplace_back(r.max_x - r.min_x, r.max_y - r.min_y);
    // Pan, snap, fit, zoom in, zoom out, delete, paste, copy and select all.
    EXPECT_EQ(std::ranges::count(sizes, std::pair(28.0f, 28.0f)), 9);
    EXPECT_EQ(std::ranges::count(sizes, std::pair(36.0f, 28.0f)), 1);
    EXPECT_EQ(std::ranges::count(sizes, std::pair(40.0f, 28.0f)), 1);
}

// A disabled tool shows its icon in the muted colour at 45 %, dimmed once; an enabled one in the
// muted colour, and the tool in force in the accent colour. On an empty board at the largest zoom,
// with nothing selected or copied, "Zoom in" and the four card actions are disabled.
TEST_F(BoardDrawing, ADisabledToolsIconIsTheMutedColourAtFortyFivePercent)
{
    const ui::Palette p = ui::light_palette();
    std::string board_id = add_board("Plot");
    BoardView view = board_view(state, board_id);
    view.zoom = MAX_ZOOM;
    CardRequests requests;
    std::filesystem::path log = logged_frame("toolbar-tints", [&](ui::Shell& shell) {
        draw_board_toolbar(state, shell, p, board(board_id), { 0, 0, WINDOW_W - 40, 48 }, { WINDOW_W, WINDOW_H - 48 }, view, view, queue,
            requests);
    });
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    in.close();
    std::filesystem::remove(log);
    std::map<std::string, ui::Color32> tints;
    const nlohmann::json frame_line = nlohmann::json::parse(line);
    for (const auto& icon : frame_line["icons"])
        tints[icon["icon"].get<std::string>()] = icon["tint"].get<ui::Color32>();
    const ui::Color32 disabled = ui::scale_color(p[Role::Muted], 0.45f);
    const std::pair<const char*, ui::Color32> expected[] = { { "hand", p[Role::Muted] }, { "grid", p[Role::Accent] }, { "fit", p[Role::Muted] },
        { "plus", disabled }, { "minus", p[Role::Muted] }, { "trash", disabled }, { "paste", disabled }, { "copy", disabled },
        { "selectAll", disabled } };
    for (const auto& [icon, tint] : expected) {
        SCOPED_TRACE(icon);
        ASSERT_TRUE(tints.contains(icon)) << line;
        EXPECT_EQ(tints[icon], tint);
    }
}

// The library's heading "Boards" is bold 12-point text with 0.2 points more after every letter.
TEST_F(BoardDrawing, TheLibraryHeadingIsSpacedTwoTenths)
{
    test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
    test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
    auto words = test_support::logged_frame_words(tmp.path() / "library.jsonl", WINDOW_W, WINDOW_H, 2, [&] {
        boards_library_rail(state, shell, { 0, 0, 240, WINDOW_H }, project(), ui::light_palette(), queue, ui::CollapseButton::Shown);
    });
    const test_support::LoggedWord* heading = test_support::find_word(words, "Boards", "Boards");
    ASSERT_NE(heading, nullptr);
    float plain = ui::label_galley(shell, "Boards", ui::FACE_LABEL_BOLD, 0xffffffff).width;
    EXPECT_NEAR(heading->rect.max_x - heading->rect.min_x, plain + 6 * 0.2f, 0.1f) << "the log keeps tenths";
}


namespace {

bool rects_meet(const ui::Rect& a, const ui::Rect& b)
{
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

// The box of the first word of a drawn text that starts with `head`, or nothing.
std::optional<ui::Rect> word_of_text_starting(const std::vector<test_support::LoggedWord>& words, std::string_view head, std::string_view word)
{
    for (const auto& w : words)
        if (w.text.starts_with(head) && w.word == word)
            return w.rect;
    return std::nullopt;
}

// The word boxes and the interactive items of the last of `frames` logged frames of `draw` in a
// window over the whole area.
struct LoggedLast {
    std::vector<test_support::LoggedWord> words;
    std::vector<ui::Rect> items;
};

template<class Draw>
LoggedLast logged_last_frame(const std::filesystem::path& path, int frames, Draw&& draw)
{
    LoggedLast last;
    last.words = test_support::logged_frame_words(path.string() + ".words", WINDOW_W, WINDOW_H, frames, draw);
    if (!ui::frame_log::open(path))
        return last;
    ImGui::NewFrame();
    ui::frame_log::begin_frame(1, WINDOW_W, WINDOW_H);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(WINDOW_W, WINDOW_H));
    ImGui::Begin("##logged", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
    draw();
    ImGui::End();
    ImGui::Render();
    ui::frame_log::end_frame();
    ui::frame_log::close();
    last.items = test_support::logged_item_rects(path);
    return last;
}

}

// A card editor with two connections and its position fields open is taller than a low window:
// it stays inside the window and scrolls under the wheel, so that the last of its fields and its
// buttons can be reached; the wheel scrolls the popover, not the board beneath.
TEST_F(BoardDrawing, ATallCardPopoverStaysInTheWindowAndScrollsToItsLastControls)
{
    std::string board_id = add_board("Plot");
    std::string card_id = add_card(board_id, "Harbour", 40, 40);
    connect(board_id, card_id, add_card(board_id, "Lighthouse", 400, 40), "rival");
    connect(board_id, card_id, add_card(board_id, "Ferry", 40, 400), "ally");
    for (auto [w, h] : { std::pair(760.0f, 520.0f), std::pair(1320.0f, 860.0f) }) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        test_support::HeadlessGui gui { w, h };
        test_support::HeadlessShell shell { w, h };
        state.popover = CardMenu { card_id, { w / 2, h / 2 } };
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        int logged = 0;
        auto frames = [&](int n) {
            return test_support::logged_frame_words(tmp.path() / fmt::format("popover-{}.jsonl", logged++), w, h, n,
                [&] { (void)draw_board_popover(state, shell, board(board_id), ui::light_palette(), queue); });
        };
        auto words = frames(3);
        std::optional<ui::Rect> section = word_of_text_starting(words, "Position & size", "Position");
        ASSERT_TRUE(section);
        // The section stays open for the card once opened, as the interface remembers it.
        if (!word_of_text_starting(words, "Width", "Width")) {
            test_support::click_at((section->min_x + section->max_x) / 2, (section->min_y + section->max_y) / 2, [&] { words = frames(1); });
            words = frames(2);
        }
        ASSERT_TRUE(word_of_text_starting(words, "Width", "Width")) << "the position fields are open";
        ImGuiWindow* popover = ImGui::FindWindowByName("board-popover");
        ASSERT_TRUE(popover);
        EXPECT_LE(popover->Pos.y + popover->Size.y, h) << "the popover ends inside the window";
        EXPECT_GT(popover->ScrollMax.y, 0) << "and scrolls what it cannot show";
        BoardView before = board_view(state, board_id);
        io.MousePos = ImVec2(popover->Pos.x + 100, popover->Pos.y + 100);
        for (int step = 0; step < 20 && popover->Scroll.y < popover->ScrollMax.y; ++step) {
            io.MouseWheel = -1;
            words = frames(1);
        }
        words = frames(1);
        EXPECT_EQ(popover->Scroll.y, popover->ScrollMax.y);
        for (std::string_view last : { "Width", "Height", "Copy", "Delete" }) {
            SCOPED_TRACE(last);
            std::optional<ui::Rect> r = word_of_text_starting(words, last, last);
            ASSERT_TRUE(r);
            EXPECT_GE(r->min_y, 0);
            EXPECT_LE(r->max_y, h);
        }
        EXPECT_EQ(board_view(state, board_id).pan.y, before.pan.y);
        // Opened again, the popover starts at its top.
        state.popover = CardMenu { card_id, { w / 2, h / 2 } };
        words = frames(2);
        EXPECT_EQ(popover->Scroll.y, 0);
        queue.clear();
        state.popover = std::monostate {};
    }
}

// Fourteen boards in a panel 300 points high: the list scrolls under the wheel until its last row
// shows, and that row then opens its board when clicked.
TEST_F(BoardDrawing, TheLastRowOfALongLibraryIsReachedByTheWheelAndOpens)
{
    std::vector<std::string> ids;
    for (int i = 1; i <= 14; ++i)
        ids.push_back(add_board(fmt::format("Board {}", i)));
    test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
    test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
    const ui::Rect area { 0, 0, 200, 300 };
    int logged = 0;
    auto frames = [&](int n) {
        return test_support::logged_frame_words(tmp.path() / fmt::format("library-{}.jsonl", logged++), WINDOW_W, WINDOW_H, n,
            [&] { boards_library_rail(state, shell, area, project(), ui::light_palette(), queue, ui::CollapseButton::Shown); });
    };
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(100, 150);
    auto words = frames(2);
    auto last_row = [&] { return word_of_text_starting(words, "Board 14", "14"); };
    for (int step = 0; step < 30 && !(last_row() && last_row()->max_y <= area.max_y); ++step) {
        io.MouseWheel = -1;
        words = frames(1);
    }
    std::optional<ui::Rect> row = last_row();
    ASSERT_TRUE(row);
    EXPECT_LE(row->max_y, area.max_y) << "the last row shows inside the panel";
    EXPECT_GE(row->min_y, 40) << "below the header, which stays";
    ASSERT_TRUE(word_of_text_starting(words, "Boards", "Boards")) << "the header is still drawn";
    test_support::click_at(row->min_x, (row->min_y + row->max_y) / 2, [&] { words = frames(1); });
    EXPECT_EQ(state.selected_board, ids.back());
    queue.clear();
}

// On a narrow canvas the toolbar reaches left of its place: the board's title and counts end
// before its first button, the counts cut with "…", in both layouts.
TEST_F(BoardDrawing, TheHeadersTitleAndCountsEndBeforeTheToolbar)
{
    struct Case {
        const char* layout;
        std::string title;
        float width;
        bool integrated;
        float right_inset;
        bool counts;
    } cases[] = {
        { "classical, 760-point window", "Harbour plot", 560, false, 0, true },
        { "classical, widest library: no room is left for the counts", "Plot", 400, false, 0, false },
        { "mirefold, 760-point window", "The long winter of the harbour keepers", 672, true, 138, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string board_id = add_board(c.title);
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        ui::Rect area { 0, 0, c.width, 520 };
        float header_bottom = c.integrated ? 34 : 38;
        LoggedLast frame = logged_last_frame(tmp.path() / "header.jsonl", 2, [&] {
            ui::FrameInput input;
            draw_board_canvas(state, shell, input, area, board(board_id), ui::light_palette(), queue, c.integrated, c.right_inset);
        });
        std::vector<ui::Rect> buttons;
        for (const ui::Rect& r : frame.items)
            if (r.max_y <= header_bottom)
                buttons.push_back(r);
        ASSERT_GE(buttons.size(), 11u) << "the toolbar's controls";
        const auto& words = frame.words;
        bool counts_drawn = false;
        for (const auto& w : words) {
            if (w.rect.max_y > header_bottom)
                continue;
            bool counts = w.text.starts_with("0 cards");
            bool title = w.text == c.title;
            if (!counts && !title)
                continue;
            counts_drawn |= counts;
            for (const ui::Rect& b : buttons)
                EXPECT_FALSE(rects_meet(w.rect, b)) << w.text << ": " << w.word << " at " << w.rect.min_x << ".." << w.rect.max_x
                                                      << " on a control at " << b.min_x << ".." << b.max_x;
        }
        EXPECT_EQ(counts_drawn, c.counts);
        queue.clear();
    }
}

// A 200-character title on a card of the least size wraps within the card and stops with "…" on
// the last line that fits, clear of the card below it.
TEST_F(BoardDrawing, ALongCardTitleIsCutWithinItsCard)
{
    std::string title = std::string("Harbour keepers of the northern shoal and their long winter ").append(200, 'x').substr(0, 200);
    for (std::size_t i = 60; i < title.size(); i += 9)
        title[i] = ' ';
    std::string board_id = add_board("Plot");
    std::string card_id = add_card(board_id, title, 0, 0);
    for (auto [w, h, zoom] : { std::tuple(240.0f, 160.0f, 1.0f), std::tuple(160.0f, 100.0f, 1.0f), std::tuple(240.0f, 160.0f, 1.5f) }) {
        SCOPED_TRACE(testing::Message() << w << " x " << h << " at " << zoom);
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        ui::Rect rect { 100, 100, 100 + w * zoom, 100 + h * zoom };
        auto words = test_support::logged_frame_words(tmp.path() / "card.jsonl", WINDOW_W, WINDOW_H, 1, [&] {
            draw_card(state, shell, card(board_id, card_id), rect, { 0, 0, WINDOW_W, WINDOW_H }, zoom, ui::light_palette(), {}, false);
        });
        std::vector<test_support::LoggedWord> shown;
        for (const auto& word : words)
            if (word.text.starts_with("Harbour keepers"))
                shown.push_back(word);
        ASSERT_FALSE(shown.empty());
        for (const auto& word : shown) {
            EXPECT_GE(word.rect.min_x, rect.min_x) << word.word;
            EXPECT_LE(word.rect.max_x, rect.max_x) << word.word;
            EXPECT_LE(word.rect.max_y, rect.max_y - 13 * zoom) << word.word;
        }
        EXPECT_TRUE(shown.back().text.ends_with("\u2026")) << shown.back().text;
        EXPECT_LT(shown.back().text.size(), title.size());
    }
}

#endif

// Cards stack in board order, each card's fields right above that card: a card the writer has
// just moved, or is dragging, keeps its place, so a later card covers its fields as it covers its
// face, and never lies under fields standing over it.
TEST_F(StackedCards, AMovedOrDraggedCardKeepsItsFieldsInItsPlaceInTheStack)
{
    const ui::Palette p = ui::light_palette();
    enum class Gesture { SelectedAfterAMove, Dragging };
    for (Gesture gesture : { Gesture::SelectedAfterAMove, Gesture::Dragging }) {
        SCOPED_TRACE(gesture == Gesture::Dragging ? "while dragged" : "selected after a move");
        state = new_boards_state();
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H, &test_support::interface_font_atlas() };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        ImGuiIO& io = ImGui::GetIO();
        ui::Rect a = screen(0, 0), b = screen(120, 40);
        io.MousePos = ImVec2(500, 600);
        frame(shell);
        if (gesture == Gesture::SelectedAfterAMove) {
            state.selected_cards = { first };
            frame(shell);
        } else {
            // Pressed on the first card's band, left of the second card, and pulled 30 right.
            io.MousePos = ImVec2(a.min_x + 40, a.min_y + 6);
            frame(shell);
            io.MouseDown[0] = true;
            frame(shell);
            for (float dx : { 10.0f, 20.0f, 30.0f }) {
                io.MousePos = ImVec2(a.min_x + 40 + dx, a.min_y + 6);
                frame(shell);
            }
            ASSERT_TRUE(state.card_drag);
            a = { a.min_x + 30, a.min_y, a.max_x + 30, a.max_y };
        }
        const ImDrawData& data = *ImGui::GetDrawData();
        DrawnSpan a_face = drawn_span(data, p[ui::PaletteRole::Surface], a, b);
        DrawnSpan b_face = drawn_span(data, p[ui::PaletteRole::Surface], b, a);
        // Each title lies in its card's top part; the first's left of the second card.
        DrawnSpan a_title = drawn_span(data, p[ui::PaletteRole::Text], { a.min_x, a.min_y + 40, b.min_x, a.min_y + 70 }, {});
        DrawnSpan b_title = drawn_span(data, p[ui::PaletteRole::Text], { b.min_x, b.min_y + 40, b.max_x, b.min_y + 70 }, {});
        ASSERT_TRUE(a_face.any() && b_face.any() && a_title.any() && b_title.any());
        EXPECT_GT(a_title.first, a_face.first) << "the fields lie above their own card";
        EXPECT_GT(b_face.first, a_title.last) << "the later card lies above the moved card's fields";
        EXPECT_GT(b_title.first, b_face.last);
        io.MouseDown[0] = false;
        frame(shell);
        queue.clear();
    }
}

// A press lands on what is drawn on top: where a later card lies over the selected card, its face
// or its fields, the press is the later card's; the selected card's field beside it keeps its own.
TEST_F(StackedCards, AClickWhereCardsOverlapTakesTheOneDrawnOnTop)
{
    test_support::HeadlessGui gui { WINDOW_W, WINDOW_H, &test_support::interface_font_atlas() };
    test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
    ui::Rect b = screen(120, 40);
    ImGui::GetIO().MousePos = ImVec2(500, 600);
    frame(shell);
    ui::Rect a = screen(0, 0);
    struct Case {
        const char* where;
        ImVec2 at;
        const std::string& taken;
    } cases[] = {
        { "inside both cards, below the first one's fields", { b.min_x + 20, b.min_y + 100 }, second },
        { "on the first one's title field, where the second lies over it", { b.min_x + 20, a.min_y + 56 }, second },
        { "on the first one's title field, left of the second", { a.min_x + 40, a.min_y + 56 }, first },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        state.selected_cards = { first };
        frame(shell);
        test_support::click_at(c.at.x, c.at.y, [&] { frame(shell); });
        EXPECT_EQ(state.selected_cards, std::vector<std::string> { c.taken });
        ImGui::ClearActiveID();
        frame(shell);
    }
    queue.clear();
}

// In pan mode the pointer over the surface is the open hand, over a card too (cards take no press
// then), and the closed hand while a press on it is held and dragged; over the header, and outside
// pan mode, the surface asks for no pointer of its own.
TEST_F(StackedCards, PanModeShowsTheOpenHandOverTheSurfaceAndTheClosedOneWhileDragging)
{
    using ui::CursorIcon;
    struct Case {
        const char* where;
        bool pan_mode;
        ImVec2 at;
        CursorIcon over;
        CursorIcon dragging;
    } cases[] = {
        { "pan mode, the empty surface", true, { 600, 500 }, CursorIcon::OpenHand, CursorIcon::ClosedHand },
        { "pan mode, over a card", true, { 60, 120 }, CursorIcon::OpenHand, CursorIcon::ClosedHand },
        { "pan mode, the header's title", true, { 100, 19 }, CursorIcon::Default, CursorIcon::Default },
        { "no pan mode, the empty surface", false, { 600, 500 }, CursorIcon::Default, CursorIcon::Default },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        state = new_boards_state();
        state.pan_mode = c.pan_mode;
        test_support::HeadlessGui gui { WINDOW_W, WINDOW_H, &test_support::interface_font_atlas() };
        test_support::HeadlessShell shell { WINDOW_W, WINDOW_H };
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = c.at;
        frame(shell);
        (void)shell.take_cursor();
        frame(shell);
        EXPECT_EQ(shell.take_cursor(), c.over) << "over it";
        io.MouseDown[0] = true;
        frame(shell);
        for (float dx : { 10.0f, 20.0f, 30.0f }) {
            io.MousePos = ImVec2(c.at.x + dx, c.at.y);
            (void)shell.take_cursor();
            frame(shell);
        }
        EXPECT_EQ(shell.take_cursor(), c.dragging) << "dragging";
        io.MouseDown[0] = false;
        frame(shell);
        frame(shell);
        EXPECT_EQ(shell.take_cursor(), c.over) << "released";
        queue.clear();
    }
}
