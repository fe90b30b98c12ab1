// One key typed in the middle of a single long paragraph of prose (10,000, 100,000 and 999,000
// characters), through the editor's real frame without the GL work: the whole interface pass from
// `ImGui::NewFrame` to `ImGui::Render` of the frame that applies the key, spell checking and smart
// typography on, as the window has them. The reference is the same key in a paragraph of ordinary
// length (about 700 characters) drawn in the same run, right after each long one.
//
// Counters: the medians of the frame's processor time (`cpu_ms`) and wall time (`wall_ms`), the
// processor time per character of the paragraph (`ns_per_char`, flat when the cost is linear),
// the reference's median (`reference_ms`), their `ratio`, and the one-minute load average.
#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "core/block_html.hpp"
#include "core/html.hpp"
#include "editor/document_column.hpp"
#include "editor/session.hpp"
#include "editor/spell_checker.hpp"
#include "editor/spell_dictionaries.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"
#include "ui/palette.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fmt/format.h>
#include <imgui.h>
#include <memory>
#include <string>
#include <vector>

using namespace mirefold;

namespace {

constexpr float PANE_WIDTH = 740;
constexpr float PANE_HEIGHT = 900;
constexpr std::size_t REFERENCE_CHARS = 700;

// The prose of the generated project's paragraphs, joined by spaces: plain text of ordinary
// paragraphs, long enough for the longest case.
const std::string& prose()
{
    static const std::string text = [] {
        auto project = gen::gen_project(250000, 7);
        if (!project)
            bench::die("gen_project failed: " + project.error());
        std::vector<const core::File*> files;
        core::collect_files(project->tree.children, files);
        std::string out;
        for (const core::File* file : files)
            for (const auto& block : editor::new_editor_document(*file, 0).blocks)
                if (block.kind == document::BlockKind::Text && block.tag == "p")
                    for (const auto& unit : block.units) {
                        if (!out.empty())
                            out += ' ';
                        out += unit.text;
                    }
        return out;
    }();
    return text;
}

// The first `chars` characters of the prose.
std::string prose_of(std::size_t chars)
{
    const std::string& all = prose();
    std::size_t count = document::char_count(all);
    if (count < chars)
        bench::die(fmt::format("the corpus gives {} characters of prose, {} were asked for", count, chars));
    return all.substr(0, document::char_to_byte_offset(all, chars));
}

editor::SpellingHandle ready_spelling()
{
    auto handle = std::make_shared<editor::SharedSpellingState>();
    editor::load_spelling_dictionary(handle->state.checker, editor::spelling_word_list("en-GB"), {});
    if (!handle->state.checker->engine())
        bench::die("the spelling checker could not be built");
    return handle;
}

// One document of one paragraph in its own pane window, the caret in the paragraph's middle.
struct Pane {
    std::string name;
    test_support::HeadlessShell& shell;
    editor::EditorView view;
    ui::Palette palette = ui::light_palette();
    editor::EditorOptions options;
    document::EditorDocument document;
    editor::Session session;

    Pane(std::string pane_name, test_support::HeadlessShell& s, const std::string& text, const editor::SpellingHandle& spelling)
        : name(std::move(pane_name))
        , shell(s)
    {
        std::string html;
        core::escape_html_text(text, html);
        core::File file;
        file.id = name;
        file.blocks = { core::Block { "long", "p", html, std::nullopt } };
        document = editor::new_editor_document(file, 1);
        if (document.blocks.empty() || document.blocks[0].units.empty() || document.blocks[0].units[0].text != text)
            bench::die("the paragraph did not reach the editor as written");
        session.pane_id = name;
        options.spelling = spelling;
        std::size_t middle = document::char_count(text) / 2;
        editor::place_caret(session, 0, 0, core::CharIndex { middle }, core::CharIndex { middle });
        for (int i = 0; i < 5; ++i)
            frame({});
        if (view.focused != ui::editor_unit_id(session.pane_id, document.blocks[0].id, 0))
            bench::die("the placed caret did not take the keyboard focus");
    }

    std::size_t chars() const { return document::char_count(document.blocks[0].units[0].text); }

    void frame(std::vector<ui::InputEvent> events)
    {
        ui::FrameInput input;
        input.events = std::move(events);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(PANE_WIDTH, PANE_HEIGHT));
        ImGui::Begin(name.c_str(), nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        editor::handle_editor_events(shell, input, view, document, session, palette, options, {});
        ImGui::End();
        ImGui::Render();
        shell.count_frame();
    }
};

// Letters, spaces and the odd quote: what a writer types, smart typography included.
constexpr std::string_view TYPED = "and so the writer's hand went on, word after word. ";

void BM_KeyInLongParagraph(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    test_support::HeadlessShell shell { PANE_WIDTH, PANE_HEIGHT };
    test_support::HeadlessGui gui { PANE_WIDTH, PANE_HEIGHT };
    auto spelling = ready_spelling();
    Pane subject("long", shell, prose_of(length), spelling);
    Pane reference("short", shell, prose_of(REFERENCE_CHARS), spelling);
    std::size_t typed = 0;
    std::vector<double> cpu, wall, reference_cpu;
    auto key = [&] {
        std::string text(1, TYPED[typed % TYPED.size()]);
        return std::vector<ui::InputEvent> { ui::TextEvent { text } };
    };
    std::size_t before = subject.chars();
    for (auto _ : state) {
        auto events = key();
        double cpu_start = bench::thread_seconds();
        wall.push_back(bench::wall_seconds([&] { subject.frame(events); }));
        cpu.push_back(bench::thread_seconds() - cpu_start);
        state.PauseTiming();
        reference_cpu.push_back(bench::timed([&] { reference.frame(key()); }));
        ++typed;
        state.ResumeTiming();
    }
    // Smart typography may merge nothing here (no "--" or "..." in the typed text): every key adds
    // one character.
    if (subject.chars() != before + typed)
        bench::die(fmt::format("{} keys made the paragraph {} characters long, from {}", typed, subject.chars(), before));
    double median_cpu = bench::median(cpu);
    state.counters["chars"] = static_cast<double>(length);
    state.counters["cpu_ms"] = median_cpu * 1e3;
    state.counters["wall_ms"] = bench::median(wall) * 1e3;
    state.counters["ns_per_char"] = median_cpu * 1e9 / static_cast<double>(length);
    state.counters["reference_ms"] = bench::median(reference_cpu) * 1e3;
    state.counters["ratio"] = median_cpu / bench::median(reference_cpu);
    double load[1] = { 0 };
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}

}

BENCHMARK(BM_KeyInLongParagraph)->Unit(benchmark::kMillisecond)->Arg(10000)->Iterations(200);
BENCHMARK(BM_KeyInLongParagraph)->Unit(benchmark::kMillisecond)->Arg(100000)->Iterations(60);
BENCHMARK(BM_KeyInLongParagraph)->Unit(benchmark::kMillisecond)->Arg(999000)->Iterations(12);

BENCHMARK_MAIN();
