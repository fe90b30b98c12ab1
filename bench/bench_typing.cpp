// The editor's interface work per frame while typing into a 10,000-word chapter, without the GL
// work: the focused unit's edit, the virtualised walk over the blocks and the layout of every drawn
// unit through the paragraph cache. Prints the median and 99th percentile frame time, the most
// units laid out in one frame while scrolling from top to bottom against the units that lie within
// the visible area and its margins, and the layouts an idle frame makes.
#include "core/block_html.hpp"
#include "editor/block_drawing.hpp"
#include "editor/editor_frame.hpp"
#include "editor/session.hpp"
#include "editor/text_unit_edit.hpp"
#include "gen_project.hpp"
#include "ui/font_families.hpp"
#include "ui/font_library.hpp"
#include "ui/palette.hpp"
#include "ui/rich_paragraph.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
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
editor::EditorDocument chapter()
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
    editor::EditorDocument document = editor::new_editor_document(file, 1);
    document.pane_id = "p1";
    return document;
}

struct Frames {
    ui::FontLibrary& fonts;
    ui::ParagraphCache cache;
    ui::Palette palette = ui::light_palette();

    // One frame's walk with the visible area at `top`; the number of units laid out.
    std::size_t walk(editor::EditorDocument& document, float top)
    {
        cache.begin_frame();
        std::size_t before = cache.layouts;
        editor::BlockWalkView view { WIDTH, false, top, top + VIEW_HEIGHT, std::nullopt };
        if (document.focus)
            view.focused_widget = ui::editor_unit_id("p1", document.blocks[document.focus->block].id, document.focus->unit);
        editor::walk_blocks(document, {}, view, [&](std::size_t b, float, std::optional<unsigned>) {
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
    editor::EditorDocument document = chapter();
    Frames frames { fonts, {} };

    // Scrolling from top to bottom, 300 points a frame.
    std::size_t most = 0, most_expected = 0;
    frames.walk(document, 0);
    float total = 0;
    for (const auto& b : document.blocks)
        total += document.block_heights[b.id];
    for (float top = 0; top < total; top += 300) {
        std::size_t laid_out = frames.walk(document, top);
        // The units of the blocks that lie within the visible area and its margins.
        std::size_t expected = 0;
        float y = 0;
        for (const auto& b : document.blocks) {
            float h = document.block_heights[b.id];
            if (y + h >= top - editor::DRAW_MARGIN && y <= top + VIEW_HEIGHT + editor::DRAW_MARGIN)
                expected += b.units.size();
            y += h;
        }
        most = std::max(most, laid_out);
        most_expected = std::max(most_expected, expected);
        if (laid_out > expected)
            stop(fmt::format("at {} points {} units were laid out, {} lie near the view", top, laid_out, expected));
    }

    // Typing at the end of a paragraph in the middle of the chapter, one character a frame.
    std::size_t middle = document.blocks.size() / 2;
    while (document.blocks[middle].units.empty())
        ++middle;
    document.focus = editor::UnitRef { middle, 0 };
    editor::UnitCursor cursor;
    cursor.caret = cursor.anchor = ui::char_count(document.blocks[middle].units[0].text);
    float top = 0;
    for (std::size_t b = 0; b < middle; ++b)
        top += document.block_heights[document.blocks[b].id];
    std::vector<double> times;
    const std::string_view typed = "and so the writer went on typing, word after word. ";
    for (int i = 0; i < 600; ++i) {
        auto start = std::chrono::steady_clock::now();
        ui::FrameInput input;
        input.events = { ui::TextEvent { std::string(1, typed[static_cast<std::size_t>(i) % typed.size()]) } };
        (void)editor::edit_focused_unit(document, { middle, 0 }, cursor, input, {});
        frames.walk(document, top);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::size_t idle = frames.walk(document, top);
    fmt::print("typing frame: median {:.3f} ms, 99th percentile {:.3f} ms ({} frames, {} blocks)\n", percentile(times, 0.5),
        percentile(times, 0.99), times.size(), document.blocks.size());
    fmt::print("scrolling: at most {} units laid out in a frame; at most {} lie within the view and its margins\n", most, most_expected);
    fmt::print("idle frame: {} layouts\n", idle);
    return 0;
}
