// Export of a generated 200k-word project in every format. The Markdown it produces is written to
// $MIREFOLD_BENCH_MARKDOWN (when set) so an outside converter can be timed on the same text.

#include "export/publication.hpp"
#include "export/scope.hpp"
#include "export/text.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace mirefold;

std::vector<std::string> corpus_paragraphs()
{
    std::vector<std::string> paragraphs;
    for (const char* name : { "pride_and_prejudice.txt", "emma.txt", "little_women.txt", "poirot_investigates.txt" }) {
        std::ifstream in(std::string(MIREFOLD_CORPUS_DIR) + "/" + name);
        std::string line;
        std::string current;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty()) {
                if (current.size() > 80)
                    paragraphs.push_back(current);
                current.clear();
            } else {
                current += (current.empty() ? "" : " ") + line;
            }
        }
    }
    return paragraphs;
}

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::size_t word_count(const std::string& text)
{
    std::size_t words = 0;
    bool in_word = false;
    for (char c : text) {
        bool letter = c != ' ';
        words += letter && !in_word;
        in_word = letter;
    }
    return words;
}

// Parts of ten chapters, chapters of about 2,500 words with headings, emphasis, quotations,
// lists, a table now and then, and footnotes with their anchors.
core::Project generated_project(std::size_t target_words)
{
    std::vector<std::string> paragraphs = corpus_paragraphs();
    core::Project project;
    project.id = "bench";
    project.project_name = "Bench Novel";
    project.tree.id = "root";
    project.tree.title = "Manuscript";
    core::PublicationLayout layout;
    layout.author = "A. Writer";
    layout.header = "{project} \u2014 {section}";
    layout.footer = "Page {page}";
    layout.suppress_first = true;
    project.publication = layout;
    std::size_t words = 0;
    std::size_t next = 0;
    int chapter = 0;
    while (words < target_words && !paragraphs.empty()) {
        if (chapter % 10 == 0) {
            core::Folder part;
            part.id = "part-" + std::to_string(chapter / 10);
            part.title = "Part " + std::to_string(chapter / 10 + 1);
            project.tree.children.push_back(part);
        }
        core::File file;
        file.id = "ch-" + std::to_string(chapter);
        file.title = "Chapter " + std::to_string(chapter + 1);
        file.notes = std::vector<core::Note> {};
        file.blocks.push_back(core::Block { file.id + "-h", "h2", escape(file.title), std::nullopt });
        std::size_t chapter_words = 0;
        int block = 0;
        while (chapter_words < 2500) {
            const std::string& text = paragraphs[next++ % paragraphs.size()];
            std::string html = escape(text);
            if (block % 4 == 1) {
                std::size_t space = html.find(' ', html.size() / 3);
                if (space != std::string::npos)
                    html = "<em>" + html.substr(0, space) + "</em>" + html.substr(space);
            }
            std::string tag = "p";
            if (block % 17 == 5)
                tag = "blockquote", html = "<p>" + html + "</p>";
            if (block % 23 == 7)
                tag = "ul", html = "<li>" + html.substr(0, html.size() / 2) + "</li><li>" + html.substr(html.size() / 2) + "</li>";
            if (block % 9 == 3) {
                std::string note_id = file.id + "-n" + std::to_string(block);
                html += "<sup data-note-id=\"" + note_id + "\">\u2020</sup>";
                file.notes->push_back(core::Note { note_id, "footnote", "A note on passage " + std::to_string(block) + "." });
            }
            file.blocks.push_back(core::Block { file.id + "-" + std::to_string(block), tag, html, std::nullopt });
            chapter_words += word_count(text);
            ++block;
        }
        if (chapter % 5 == 2)
            file.blocks.push_back(core::Block { file.id + "-t", "table",
                "<tr><th>Name</th><th>Place</th></tr><tr><td>Elizabeth</td><td>Longbourn</td></tr>", std::nullopt });
        words += chapter_words;
        std::get<core::Folder>(project.tree.children.back()).children.push_back(std::move(file));
        ++chapter;
    }
    return project;
}

const core::Project& bench_project()
{
    static const core::Project project = generated_project(200000);
    return project;
}

const exporter::ExportDocument& bench_document()
{
    static const exporter::ExportDocument document = [] {
        auto doc = exporter::build_export_document(bench_project(), "root", false);
        if (const char* path = std::getenv("MIREFOLD_BENCH_MARKDOWN"))
            std::ofstream(path, std::ios::binary) << exporter::export_markdown(*doc);
        return *doc;
    }();
    return document;
}

void BM_BuildExportDocument(benchmark::State& state)
{
    const core::Project& project = bench_project();
    for (auto _ : state)
        benchmark::DoNotOptimize(exporter::build_export_document(project, "root", false));
}

template<class Write>
void run_writer(benchmark::State& state, Write write)
{
    const exporter::ExportDocument& document = bench_document();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = write(document);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_PlainText(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return exporter::export_plain_text(d); });
}

void BM_Markdown(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return exporter::export_markdown(d); });
}

void BM_HtmlPage(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return *exporter::build_publication_html(d, false, "a4"); });
}

void BM_PrintPreview(benchmark::State& state)
{
    run_writer(state, [](const auto& d) { return *exporter::build_publication_html(d, true, "a4"); });
}

BENCHMARK(BM_BuildExportDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPreview)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
