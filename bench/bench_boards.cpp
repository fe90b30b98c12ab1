// The planning space's interface time per frame without the GL work: `ImGui::NewFrame` to
// `ImGui::Render` with no renderer behind it, the board drawn as the window draws it and the
// frame's queue applied to the open project as the shell applies it. Two cases: a board of 2,000
// cards and 3,000 connections panned and zoomed every frame, and typing into a card title on a
// 200k-word project with one command per changed frame. Each reports the median, 90th percentile
// and longest frame (wall clock) and the median processor time of the frame's thread; the typing
// also the median time of the frame's command alone.
#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "boards/draw.hpp"
#include "boards/state.hpp"
#include "core/ids.hpp"
#include "paired_timing.hpp"
#include "platform/fs.hpp"
#include "store/library_session.hpp"
#include "ui/palette.hpp"
#include "ui/panels.hpp"
#include "ui/window_shell.hpp"
#include "workspace/save.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <imgui.h>
#include <string>
#include <vector>

namespace {

using namespace mirefold;

constexpr float WINDOW_WIDTH = 1440;
constexpr float WINDOW_HEIGHT = 900;

using bench::die;

// A board laid out as a grid of 50 columns; each card connects to its right neighbour, and the
// first ones also to the card below, until `edges` connections are made. Every tenth connection
// is labelled.
core::Whiteboard grid_board(std::size_t cards, std::size_t edges)
{
    constexpr std::size_t COLUMNS = 50;
    static constexpr std::string_view TYPES[] = { "note", "character", "location", "timeline", "lore", "image", "card" };
    core::Whiteboard board = core::new_whiteboard("Plot threads");
    for (std::size_t i = 0; i < cards; ++i) {
        auto card = core::new_card(std::string(TYPES[i % std::size(TYPES)]), fmt::format("Thread {} of the second act", i), std::nullopt,
            static_cast<double>(i % COLUMNS) * 300.0, static_cast<double>(i / COLUMNS) * 220.0);
        card.content = fmt::format("What happens at the mill on day {}, and who saw it.\nThe letter, the key and the lamp.", i);
        board.nodes.push_back(std::move(card));
    }
    auto connect = [&](std::size_t from, std::size_t to) {
        std::string label = board.edges.size() % 10 == 0 ? "leads to" : "";
        board.edges.push_back({ core::new_uuid_text(), board.nodes[from].id, board.nodes[to].id, std::move(label) });
    };
    for (std::size_t i = 0; i + 1 < cards && board.edges.size() < edges; ++i)
        if ((i + 1) % COLUMNS != 0)
            connect(i, i + 1);
    for (std::size_t i = 0; i + COLUMNS < cards && board.edges.size() < edges; ++i)
        connect(i, i + COLUMNS);
    if (board.edges.size() < edges)
        die("the board has too few cards for its connections");
    return board;
}

// A library with one open generated project holding the board, the planning space's state with the
// board selected, and the headless window.
struct Session {
    std::filesystem::path dir;
    store::LibraryStore store;
    std::string board_id;
    boards::BoardsState boards = boards::new_boards_state();
    ui::Palette palette = ui::light_palette();
    test_support::HeadlessShell shell { WINDOW_WIDTH, WINDOW_HEIGHT };
    test_support::HeadlessGui gui { WINDOW_WIDTH, WINDOW_HEIGHT };
    // The part of each frame spent running its queued commands.
    std::vector<double> command_seconds;

    Session(std::size_t words, const core::Whiteboard& board)
    {
        dir = bench::temp_folder("mirefold-bench-boards-");
        store = bench::open_generated_library(dir, words, [] { return std::chrono::steady_clock::now(); });
        board_id = board.id;
        core::CreateBoard create { store.project->wb_folder_tree.id, std::nullopt, board };
        if (auto created = store::apply_project_command(store, create); !created)
            die(created.error().to_string());
        boards::select_board(boards, *store.project, board_id);
    }
    ~Session() { (void)platform::remove_all(dir); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const core::Whiteboard& board() const { return *boards::find_board(*store.project, board_id); }

    // One frame of the planning space's central area over the whole window.
    void frame(ui::FrameInput& input)
    {
        ImGuiIO& io = ImGui::GetIO();
        if (input.pointer)
            io.MousePos = ImVec2(input.pointer->x, input.pointer->y);
        ImGui::NewFrame();
        {
            ui::PanelLayout layout({ 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT });
            auto central = layout.open_central("central", palette[ui::PaletteRole::Background]);
            boards::ensure_board_selected(boards, *store.project);
            boards::CommandQueue queue;
            boards::draw_board_area(boards, shell, input, *store.project, palette, queue, central.rect(), false, 0);
            command_seconds.push_back(bench::wall_seconds([&] { workspace::apply_queued_commands(boards.error, store, std::move(queue)); }));
        }
        ImGui::Render();
        shell.count_frame();
        if (boards.error)
            die(*boards.error);
    }
};

// Zooming out to the smallest zoom and in to the largest and back, about the canvas centre, with a
// pan between any two zoom steps; the pan circles, so the view stays over the cards.
ui::FrameInput pan_zoom_input(std::int64_t frame, ui::Point pointer)
{
    constexpr int ZOOM_STEPS = 40;
    constexpr float STEP = 1.05f;
    ui::FrameInput input;
    input.pointer = pointer;
    input.focused = true;
    input.frame = static_cast<std::uint64_t>(frame);
    if (frame % 2 == 0) {
        double angle = static_cast<double>(frame) * 0.05;
        input.scroll_delta = { static_cast<float>(30 * std::cos(angle)), static_cast<float>(30 * std::sin(angle)) };
    } else {
        std::int64_t step = (frame / 2) % (4 * ZOOM_STEPS);
        bool out = step < ZOOM_STEPS || step >= 3 * ZOOM_STEPS;
        input.zoom_delta = out ? 1 / STEP : STEP;
    }
    return input;
}

void BM_board_pan_zoom(benchmark::State& state)
{
    Session s(2'000, grid_board(2'000, 3'000));
    s.boards.board_views[s.board_id] = { { -5000, -3000 }, 1.0f };
    ui::Point centre { WINDOW_WIDTH / 2, WINDOW_HEIGHT / 2 };
    // The first frames rasterise the glyphs and icons; the window shows them long before a pan.
    for (std::int64_t i = 0; i < 160; ++i) {
        auto input = pan_zoom_input(i, centre);
        s.frame(input);
    }
    bench::FrameTimes times;
    float smallest = boards::MAX_ZOOM, largest = boards::MIN_ZOOM;
    std::int64_t frame = 0;
    for (auto _ : state) {
        auto input = pan_zoom_input(frame++, centre);
        times.time([&] { s.frame(input); });
        float zoom = boards::board_view(s.boards, s.board_id).zoom;
        smallest = std::min(smallest, zoom);
        largest = std::max(largest, zoom);
    }
    if (s.board().nodes.size() != 2'000 || s.board().edges.size() != 3'000)
        die("the board changed while it was panned");
    times.report(state);
    state.counters["smallest_zoom"] = smallest;
    state.counters["largest_zoom"] = largest;
}

// One character a frame into the title of the one selected card, the field focused as a click on
// the card focuses it.
void BM_card_title_typing(benchmark::State& state)
{
    core::Whiteboard board = grid_board(200, 300);
    std::string card_id = board.nodes[57].id;
    Session s(200'000, board);
    s.boards.selected_cards = { card_id };
    s.boards.focus_card = card_id;
    s.boards.focus_title = card_id;
    ui::Point aside { 40, WINDOW_HEIGHT - 40 };
    // The field takes the focus a frame after it was asked for, and the GUI library tells that it
    // wants text one frame later still.
    for (int i = 0; i < 10 && !ImGui::GetIO().WantTextInput; ++i) {
        ui::FrameInput input;
        input.pointer = aside;
        s.frame(input);
    }
    if (s.boards.focus_title || !ImGui::GetIO().WantTextInput)
        die("the card title did not take the focus");
    const std::string_view typed = "the miller's daughter hides the letter ";
    std::string expected;
    bench::FrameTimes times;
    std::int64_t frame = 0;
    for (auto _ : state) {
        char c = typed[static_cast<std::size_t>(frame++) % typed.size()];
        expected += c;
        ui::FrameInput input;
        input.pointer = aside;
        input.events = { ui::TextEvent { std::string(1, c) } };
        std::uint64_t changes = s.store.change_count;
        times.time([&] {
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
            s.frame(input);
        });
        if (s.store.change_count != changes + 1)
            die(fmt::format("frame {} made {} commands", frame, s.store.change_count - changes));
    }
    const auto& cards = s.board().nodes;
    auto card = std::ranges::find(cards, card_id, &core::Card::id);
    if (card == cards.end() || card->title != expected)
        die("the typed title did not reach the project");
    times.report(state);
    std::vector<double> commands(s.command_seconds.end() - static_cast<std::ptrdiff_t>(times.wall.size()), s.command_seconds.end());
    state.counters["median_command_ms"] = bench::median(commands) * 1e3;
    state.counters["title_chars"] = static_cast<double>(expected.size());
}

BENCHMARK(BM_board_pan_zoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(640);
BENCHMARK(BM_card_title_typing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);

}

BENCHMARK_MAIN();
