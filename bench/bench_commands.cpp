#include "core/block_html.hpp"
#include "core/commands.hpp"
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "core/text.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <vector>

using namespace mirefold;

namespace {

constexpr std::size_t WORDS = 200000;
constexpr std::uint64_t SEED = 7;

struct Sample {
    core::Project project;
    std::string json_text;
    core::ReplaceDocument edit;
    // The chapter as it stands in `project`, to type back over the edit.
    core::ReplaceDocument unedit;
};

// A chapter of the generated project and an edited copy of its blocks, as the editor would send it.
const Sample& sample()
{
    static const Sample s = [] {
        auto generated = gen::gen_project(WORDS, SEED);
        if (!generated) {
            fmt::print(stderr, "gen_project failed: {}\n", generated.error());
            std::exit(1);
        }
        Sample out { std::move(*generated), {}, {}, {} };
        // The window counts the words of the project it runs commands on, which derives the text
        // of every block, as each command's anchor pass then finds it.
        benchmark::DoNotOptimize(core::manuscript_word_count(out.project));
        out.json_text = core::to_compact_json(core::project_to_json(out.project));
        std::vector<const core::File*> files;
        core::collect_files(out.project.tree.children, files);
        const core::File* chapter = files.at(files.size() / 2);
        out.edit = core::ReplaceDocument { chapter->id, chapter->blocks };
        out.unedit = out.edit;
        for (core::Block& block : out.edit.blocks)
            if (block.tag == "p") {
                block.html += " And one more sentence.";
                break;
            }
        return out;
    }();
    return s;
}

// Times `subject` against `reference` in every iteration (see paired_timing.hpp), with the size of
// the project text beside the ratio.
template<class Subject, class Reference>
void run_against(benchmark::State& state, Subject subject, Reference reference)
{
    bench::run_against(state, subject, reference);
    state.counters["bytes"] = static_cast<double>(sample().json_text.size());
}

// The store's path: the open project, settled by an earlier command, edited in place, the chapter
// typed into and back in turn so that every call changes it.
void replace_document_in_place()
{
    static core::Project open = [] {
        core::Project project = sample().project;
        auto settled = core::apply_command_in_place(project, core::ProjectState::Unchecked, sample().unedit,
            "2026-06-01T12:00:00.000Z", [] { return core::new_uuid_text(); });
        if (!settled) {
            fmt::print(stderr, "the first command failed: {}\n", settled.error());
            std::exit(1);
        }
        return project;
    }();
    static bool edited = false;
    edited = !edited;
    const core::ReplaceDocument& command = edited ? sample().edit : sample().unedit;
    auto effect = core::apply_command_in_place(open, core::ProjectState::Settled, command, "2026-06-01T12:00:00.000Z",
        [] { return core::new_uuid_text(); });
    if (!effect || !effect->changed) {
        fmt::print(stderr, "the command failed\n");
        std::exit(1);
    }
    benchmark::DoNotOptimize(effect);
}

// A caller outside the store: the project validated whole and the command run on a copy.
void replace_document_on_copy()
{
    const Sample& s = sample();
    auto outcome = core::apply_command(s.project, s.edit, "2026-06-01T12:00:00.000Z", [] { return core::new_uuid_text(); });
    if (!outcome || !outcome->changed) {
        fmt::print(stderr, "the command failed\n");
        std::exit(1);
    }
    benchmark::DoNotOptimize(outcome);
}

void load_project()
{
    auto loaded = core::load_project_json_text(sample().json_text);
    if (!loaded) {
        fmt::print(stderr, "the load failed: {}\n", loaded.error());
        std::exit(1);
    }
    benchmark::DoNotOptimize(loaded);
}

void bare_parse()
{
    auto value = nlohmann::json::parse(sample().json_text);
    benchmark::DoNotOptimize(value);
}

// One ReplaceDocument of one chapter as the store runs it; ratio: against a full load of the same
// project.
void BM_ReplaceDocumentOneChapter(benchmark::State& state)
{
    sample();
    run_against(state, replace_document_in_place, load_project);
}

// The same command on a project not known valid; ratio: against a full load.
void BM_ReplaceDocumentOneChapterOnACopy(benchmark::State& state)
{
    sample();
    run_against(state, replace_document_on_copy, load_project);
}

// The full load of the project text (parse, limits, reader, validation); ratio: against a bare
// nlohmann::json::parse of the same bytes.
void BM_LoadProjectText(benchmark::State& state)
{
    sample();
    run_against(state, load_project, bare_parse);
}

}

BENCHMARK(BM_ReplaceDocumentOneChapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceDocumentOneChapterOnACopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProjectText)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
