// The editor's interface work per frame while typing into a 10,000-word chapter, without the GL
// work: whole frames from `ImGui::NewFrame` to `ImGui::Render` with no renderer behind them, the
// editor drawn by `handle_editor_events` as the pane draws it and typed text handed in as the
// window hands it. Prints the median and 99th percentile frame time, the most units laid out in
// one typing frame, the most units laid out in one step while the virtualised walk scrolls from
// top to bottom against the units that lie within the visible area and its margins, and the
// layouts an idle frame makes.
#include "../tests/support/headless_gui.hpp"
#include "core/block_html.hpp"
#include "editor/block_drawing.hpp"
#include "editor/document_column.hpp"
#include "editor/editor_frame.hpp"
#include "editor/session.hpp"
#include "editor/text_unit_edit.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"
#include "ui/font_families.hpp"
#include "ui/font_library.hpp"
#include "ui/palette.hpp"
#include "ui/rich_paragraph.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <imgui.h>
#include <vector>

using namespace mirefold;

namespace {

constexpr float WIDTH = 668;
constexpr float VIEW_HEIGHT = 900;
constexpr std::size_t CHAPTER_WORDS = 10000;

[[noreturn]] void stop(const std::string& what)
{
    fmt::print(stderr, "{}\n", what);
    std::exit(1);
}

// Every block of a generated 10,000-word project in one chapter.
editor::OpenDocument chapter()
{
    auto project = gen::gen_project(CHAPTER_WORDS, 7);
    if (!project)
        stop("gen_project failed: " + project.error());
    std::vector<const core::File*> files;
    core::collect_files(project->tree.children, files);
    core::File file;
    file.id = "chapter";
    for (const core::File* f : files)
        file.blocks.insert(file.blocks.end(), f->blocks.begin(), f->blocks.end());
    editor::OpenDocument open { editor::new_editor_document(file, 1), {} };
    open.session.pane_id = "p1";
    return open;
}

struct Frames {
    ui::FontLibrary& fonts;
    ui::ParagraphCache cache;
    ui::Palette palette = ui::light_palette();

    // One frame's walk with the visible area at `top`; the number of units laid out.
    std::size_t walk(document::EditorDocument& document, editor::Session& session, float top)
    {
        cache.begin_frame();
        std::size_t before = cache.layouts;
        editor::BlockWalkView view { WIDTH, false, top, top + VIEW_HEIGHT, std::nullopt };
        if (session.focus)
            view.focused_widget = ui::editor_unit_id("p1", document.blocks[session.focus->block].id, session.focus->unit);
        editor::walk_blocks(document, session, {}, view, [&](std::size_t b, float, std::optional<unsigned>) {
            float height = 0;
            for (std::size_t u = 0; u < document.blocks[b].units.size(); ++u) {
                const auto& unit = document.blocks[b].units[u];
                ui::ParagraphInput in;
                in.stored = &unit;
                in.text = unit.text;
                in.style = editor::unit_paragraph_style(document.blocks[b], u, false, palette);
                height += ui::rich_text_font_family(fonts, in, WIDTH, &cache)->height;
            }
            return height + 18;
        });
        return cache.layouts - before;
    }
};

// The pane's editor in a headless window of the column's width.
struct Window {
    test_support::HeadlessShell shell { WIDTH + 72, VIEW_HEIGHT };
    test_support::HeadlessGui gui { WIDTH + 72, VIEW_HEIGHT };
    editor::EditorView view;
    ui::Palette palette = ui::light_palette();
    editor::EditorOptions options;

    // One frame; the number of units laid out in it.
    std::size_t frame(document::EditorDocument& document, editor::Session& session, ui::FrameInput& input)
    {
        std::size_t before = view.paragraphs.layouts;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(WIDTH + 72, VIEW_HEIGHT));
        ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        editor::handle_editor_events(shell, input, view, document, session, palette, options, {});
        ImGui::End();
        ImGui::Render();
        shell.count_frame();
        return view.paragraphs.layouts - before;
    }

    std::size_t idle_frame(document::EditorDocument& document, editor::Session& session)
    {
        ui::FrameInput input;
        return frame(document, session, input);
    }
};

double percentile(std::vector<double> values, double p)
{
    std::ranges::sort(values);
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}

int main()
{
    ui::FontLibrary fonts;
    ui::install_font_families(fonts);
    auto [document, session] = chapter();
    Frames frames { fonts, {} };

    // Scrolling from top to bottom, 300 points a frame.
    std::size_t most = 0, most_expected = 0;
    frames.walk(document, session, 0);
    float total = 0;
    for (const auto& b : document.blocks)
        total += session.block_heights[b.id];
    for (float top = 0; top < total; top += 300) {
        std::size_t laid_out = frames.walk(document, session, top);
        // The units of the blocks that lie within the visible area and its margins.
        std::size_t expected = 0;
        float y = 0;
        for (const auto& b : document.blocks) {
            float h = session.block_heights[b.id];
            if (y + h >= top - editor::DRAW_MARGIN && y <= top + VIEW_HEIGHT + editor::DRAW_MARGIN)
                expected += b.units.size();
            y += h;
        }
        most = std::max(most, laid_out);
        most_expected = std::max(most_expected, expected);
        if (laid_out > expected)
            stop(fmt::format("at {} points {} units were laid out, {} lie near the view", top, laid_out, expected));
    }

    // Typing at the end of a paragraph in the middle of the chapter, one character a frame, after
    // the caret was placed there and scrolled into view.
    std::size_t middle = document.blocks.size() / 2;
    while (document.blocks[middle].units.empty())
        ++middle;
    std::size_t end = document::char_count(document.blocks[middle].units[0].text);
    editor::place_caret(session, middle, 0, core::CharIndex { end }, core::CharIndex { end });
    Window window;
    for (int i = 0; i < 5; ++i)
        window.idle_frame(document, session);
    ui::WidgetId caret_widget = ui::editor_unit_id(session.pane_id, document.blocks[middle].id, 0);
    if (window.view.focused != caret_widget)
        stop("the placed caret did not take the keyboard focus");
    std::vector<double> times, cpu_times;
    std::size_t most_typing = 0;
    const std::string_view typed = "and so the writer went on typing, word after word. ";
    for (int i = 0; i < 600; ++i) {
        ui::FrameInput input;
        input.events = { ui::TextEvent { std::string(1, typed[static_cast<std::size_t>(i) % typed.size()]) } };
        auto start = std::chrono::steady_clock::now();
        double cpu = bench::thread_seconds();
        most_typing = std::max(most_typing, window.frame(document, session, input));
        cpu_times.push_back((bench::thread_seconds() - cpu) * 1000);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (document::char_count(document.blocks[middle].units[0].text) != end + 600)
        stop("the typed text did not reach the paragraph");
    // The caret's scroll settles in the frame after the last key; the one after that is idle.
    window.idle_frame(document, session);
    std::size_t idle = window.idle_frame(document, session);
    fmt::print("typing frame: median {:.3f} ms, 99th percentile {:.3f} ms ({} frames, {} blocks); at most {} units laid out in one\n",
        percentile(times, 0.5), percentile(times, 0.99), times.size(), document.blocks.size(), most_typing);
    // The same frames in this thread's processor time, which other programs on a busy machine
    // disturb less than the wall clock.
    fmt::print("typing frame, processor time: median {:.3f} ms, 99th percentile {:.3f} ms\n", percentile(cpu_times, 0.5),
        percentile(cpu_times, 0.99));
    fmt::print("scrolling: at most {} units laid out in a frame; at most {} lie within the view and its margins\n", most, most_expected);
    fmt::print("idle frame: {} layouts\n", idle);
    return 0;
}
