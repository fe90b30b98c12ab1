// One keystroke in a 10,000-word chapter of a 200k-word project (the edit, document_to_blocks and
// the ReplaceDocument that saving it makes), next to the full load of the same project. The closing
// line gives the ratio.
#include "core/block_html.hpp"
#include "core/commands.hpp"
#include "core/ids.hpp"
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "core/text.hpp"
#include "document/convert.hpp"
#include "editor/session.hpp"
#include "gen_project.hpp"
#include "paired_timing.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fmt/format.h>
#include <vector>

using namespace mirefold;

namespace {

constexpr std::size_t WORDS = 200000;
constexpr std::size_t CHAPTER_WORDS = 10000;
constexpr std::uint64_t SEED = 7;

struct Sample {
    core::Project project;
    std::string json_text;
    std::string chapter_id;
    std::uint64_t chapter_words = 0;
};

// Being noreturn, it can end functions that must return a value, such as chapter_of and
// middle_paragraph.
[[noreturn]] void fail(const std::string& what)
{
    fmt::print(stderr, "{}\n", what);
    std::exit(1);
}

// The middle file of the generated project, grown to 10,000 words with copies of other chapters'
// blocks (under fresh ids), so the project still loads as a valid one.
const Sample& sample()
{
    // The steps depend on their order: the chapter is grown first and the JSON written last, so
    // that the load being timed reads the same enlarged project that the keystroke is saved into.
    static const Sample s = [] {
        auto generated = gen::gen_project(WORDS, SEED);
        if (!generated)
            fail("gen_project failed: " + generated.error());
        Sample out { std::move(*generated), {}, {}, 0 };
        std::vector<const core::File*> files;
        core::collect_files(out.project.tree.children, files);
        // collect_files hands out const pointers, but the project they point into is a non-const
        // local here, so writing through the cast is well defined. With 9 files, index 4 is taken.
        auto* chapter = const_cast<core::File*>(files.at(files.size() / 2));
        out.chapter_id = chapter->id;
        std::vector<core::Block> extra;
        std::uint64_t words = core::count_words(core::file_plain_text(*chapter));
        // The word count is tested only between files, and a file's blocks are taken together, so
        // the chapter can pass the target: at 9,500 words, a file of 3,000 brings it to 12,500.
        for (std::size_t i = 0; words < CHAPTER_WORDS && i < files.size(); ++i) {
            if (files[i] == chapter)
                continue;
            for (const core::Block& block : files[i]->blocks) {
                // A copy would repeat the note id held in the markup, and only the block's own id
                // is renewed below.
                if (block.html.find("data-note-id") != std::string::npos)
                    continue;
                core::Block copy = block;
                copy.id = core::new_uuid_text();
                words += core::count_words(core::html_to_plain_text(copy.html));
                extra.push_back(std::move(copy));
            }
        }
        chapter->blocks.insert(chapter->blocks.end(), extra.begin(), extra.end());
        out.chapter_words = words;
        out.json_text = core::to_compact_json(core::project_to_json(out.project));
        return out;
    }();
    return s;
}

// Set by the benchmark and printed by main; it stays 0 if a filter leaves the benchmark out.
double last_ratio = 0.0;

// Searches by id, which still identifies the chapter after the sample has been moved out of the
// lambda that built it.
const core::File& chapter_of(const core::Project& project)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    for (auto* file : files)
        if (file->id == sample().chapter_id)
            return *file;
    fail("the chapter is gone");
}

// The index of a paragraph in the middle of the chapter, where the keystroke lands.
std::size_t middle_paragraph(const document::EditorDocument& document)
{
    // Looks from the midpoint to the end and never at the first half: of 10 blocks it tries 5 to
    // 9. The block it returns has at least one unit, which keystroke relies on when it takes the
    // front one.
    for (std::size_t i = document.blocks.size() / 2; i < document.blocks.size(); ++i)
        if (document.blocks[i].kind == document::BlockKind::Text && !document.blocks[i].units.empty())
            return i;
    fail("no paragraph to type in");
}

// The document is changed in place, so the paragraph grows by one letter with each call. The
// project is const, so every save starts from the same stored chapter.
void keystroke(document::EditorDocument& document, std::size_t paragraph, const core::Project& project)
{
    document::EditorBlock& block = document.blocks[paragraph];
    document::TextUnit& unit = block.units.front();
    std::string text = unit.text;
    // Inserts after the third character. The offset is converted to bytes because a plain 3 could
    // fall inside a multi-byte character.
    text.insert(document::char_to_byte_offset(text, 3), "e");
    document::replace_unit_text(unit, std::move(text), std::nullopt);
    // Cleared before document_to_blocks runs, so the edited block no longer carries the source it
    // had before the edit.
    block.source.reset();
    core::ReplaceDocument save { document.file_id, document::document_to_blocks(document) };
    auto outcome = core::apply_command(project, save, "2026-06-01T12:00:00.000Z", [] { return core::new_uuid_text(); });
    // A save that reports no change also counts as failure, since the edit would then not have
    // reached the project.
    if (!outcome || !outcome->changed)
        fail("the save failed");
    benchmark::DoNotOptimize(outcome);
}

void load_project()
{
    auto loaded = core::load_project_json_text(sample().json_text);
    if (!loaded)
        fail("the load failed: " + loaded.error());
    benchmark::DoNotOptimize(loaded);
}

void BM_KeystrokeInTenThousandWordChapter(benchmark::State& state)
{
    const Sample& s = sample();
    // Created once outside the paired run; opening the chapter in the editor is not part of either
    // figure.
    document::EditorDocument document = editor::new_editor_document(chapter_of(s.project), 0);
    std::size_t paragraph = middle_paragraph(document);
    last_ratio = bench::run_against(
        state, [&] { keystroke(document, paragraph, s.project); }, load_project, "keystroke_ms", "load_ms");
    state.counters["chapter_words"] = static_cast<double>(s.chapter_words);
}

}

BENCHMARK(BM_KeystrokeInTenThousandWordChapter)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fmt::print("one keystroke with its save takes {:.4f} of a full load of the same project\n", last_ratio);
    return 0;
}
