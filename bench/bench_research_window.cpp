// The research window over a generated 200k-word project, without the GL work: `ImGui::NewFrame`
// to `ImGui::Render` with no renderer behind it, the window drawn as the dialog draws it.
// BM_ResearchWindowFrame_SixExchanges: a frame with six answered exchanges on show (source
// excerpts, world graph, word counts with the vocabulary open, a search of 50 hits, 25 meaning
// passages all shown, and a one-word search); goal: median under 8 ms.
// BM_ResearchAskAndAnswerFrame: the frame in which Enter in the question field asks a one-word
// question of the word search (a word many passages hold) and its answer, a page of hits, is
// drawn; goal: median under 16 ms.
// Both report the median, 90th percentile and longest frame (wall clock) and the median processor
// time, in milliseconds.
#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "paired_timing.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/research_form.hpp"
#include "assist/research_panel.hpp"
#include "research/research_scope.hpp"
#include "assistpanels/research_window.hpp"
#include "research/keyword_search.hpp"
#include "research/lexical_stats.hpp"
#include "research/meaning_ranking.hpp"
#include "research/question_router.hpp"
#include "research/tool_calls.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "ui/sections.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace mirefold;
using bench::die;

constexpr float WINDOW_WIDTH = 1440;
constexpr float WINDOW_HEIGHT = 900;

struct Window {
    Window()
        : dir(bench::temp_folder("mirefold-bench-research-"))
        , store(bench::open_generated_library(dir, 200'000, [] { return std::chrono::steady_clock::now(); }))
    {
        research.emplace();
        research->project_id = store.project->id;
        research->memory = continuity::AssistantMemory {};
        ui::section_memory() = ui::SectionMemory {};
        for (int i = 0; i < 3000 && !indexed(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!indexed())
            die("the research index was never built");
        frame();
    }

    ~Window()
    {
        research.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    bool indexed() const { return research->panel.index && research->panel.index->key.change_counter == store.change_count; }

    research::ResearchPanelState& panel() { return research->panel; }

    // One frame of the research dialog; returns what it drew.
    std::vector<ui::frame_log::DrawnItem> frame()
    {
        ui::frame_log::MemoryLog log;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(330, 60));
        ImGui::SetNextWindowSize(ImVec2(780, 780));
        ImGui::Begin("##dialog", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        auto opened = assistpanels::draw_research_window(shell, palette, research, &store, { std::chrono::steady_clock::now(), "2026-03-04T05:06:07.000Z" },
            false, &input);
        ImGui::End();
        ImGui::Render();
        if (opened)
            die("a frame asked to open a source");
        return log.items;
    }

    // The research window's scroll area, as the GUI library keeps it.
    ImGuiWindow* scroll_area() const
    {
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::string_view(window->Name).find("##research-window") != std::string_view::npos)
                return window;
        die("no research scroll area");
    }

    // Frames, scrolling the window's area, until the item drawn with the text is in view.
    ui::frame_log::DrawnItem reveal(std::string_view text)
    {
        for (int i = 0; i < 50; ++i) {
            auto items = frame();
            auto found = std::ranges::find_if(items, [&](const ui::frame_log::DrawnItem& item) { return item.text == text; });
            if (found == items.end())
                die(fmt::format("nothing drawn as {}", text));
            ImGuiWindow* area = scroll_area();
            if (found->rect.min_y >= area->InnerRect.Min.y && found->rect.max_y <= area->InnerRect.Max.y)
                return *found;
            ImGui::SetScrollY(area, area->Scroll.y + found->rect.min_y - area->InnerRect.Min.y - 100);
        }
        die(fmt::format("{} never came into view", text));
    }

    void click(std::string_view text)
    {
        ui::frame_log::DrawnItem item = reveal(text);
        test_support::click_at((item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2, [&] { frame(); });
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    }

    void scroll_to_top()
    {
        ImGui::SetScrollY(scroll_area(), 0);
        frame();
    }

    // Asks through the research tools as the form does, with the form's scope in the given mode.
    void ask(const std::string& question, const std::string& mode, nlohmann::json extra = nlohmann::json::object())
    {
        nlohmann::json arguments = research::research_scope_arguments(panel().scope);
        arguments["mode"] = mode;
        arguments.update(extra);
        std::uint64_t before = panel().exchange_counter;
        assist::ask_research_question(panel(), question, std::move(arguments), nullptr);
        answered(before, question);
    }

    void answered(std::uint64_t before, std::string_view question)
    {
        if (panel().exchange_counter != before + 1 || !std::holds_alternative<research::ResearchAnswer>(panel().exchanges.back().state))
            die(fmt::format("\"{}\" was not answered: {}", question, panel().status_text));
    }

    void push(std::string question, research::ResearchAnswer answer)
    {
        assist::push_research_exchange(panel(), std::move(question), std::move(answer));
    }

    std::filesystem::path dir;
    store::LibraryStore store;
    test_support::HeadlessGui gui { WINDOW_WIDTH, WINDOW_HEIGHT };
    test_support::HeadlessShell shell { WINDOW_WIDTH, WINDOW_HEIGHT };
    std::optional<assist::ResearchState> research;
    ui::Palette palette = ui::light_palette();
    ui::FrameInput input;
};

// The most frequent word of the manuscript that the search finds in at least 50 records.
std::string frequent_word(const research::LexicalStatsResult& counts, const research::ResearchIndexResult& index)
{
    for (const research::VocabularyEntry& entry : counts.vocabulary) {
        auto found = research::search_passage_index(index.passage_index, index.snapshot, entry.word, std::nullopt, { "manuscript", "card" },
            research::MAX_KEYWORD_HITS);
        if (found && found->hits.size() == research::MAX_KEYWORD_HITS)
            return entry.word;
    }
    die("no word of the vocabulary has 50 hits");
}

void six_exchanges(Window& w)
{
    const research::ResearchIndexResult& index = *w.panel().index;
    w.ask("Show me the manuscript's text", "context");
    w.ask("How are the characters connected?", "graph");
    auto counts = research::run_query_lexical_stats(index.snapshot, nlohmann::json::object());
    if (!counts || counts->vocabulary.size() < 50)
        die("the word counts hold fewer than 50 words");
    std::string word = frequent_word(*counts, index);
    w.ask(fmt::format("How often is {} used?", word), "lexical", { { "term", word } });

    auto hits = research::search_passage_index(index.passage_index, index.snapshot, word, std::nullopt, { "manuscript", "card" },
        research::MAX_KEYWORD_HITS);
    if (!hits || hits->hits.size() != research::MAX_KEYWORD_HITS)
        die("the search did not find 50 hits");
    std::vector<research::ToolCall> calls;
    calls.push_back({ "search_project", { { "query", word }, { "limit", research::MAX_KEYWORD_HITS } }, std::move(*hits) });
    w.push(fmt::format("Where is {}?", word), research::research_answer_for_mode("search", std::move(calls)));

    // Meaning scores as the worker would send them, one per passage of the manuscript, best last.
    auto positions = research::passages_in_scope(index.passage_index, index.snapshot, std::nullopt);
    if (!positions)
        die(positions.error());
    std::vector<research::PassageScore> scores;
    for (std::size_t i = 0; i < positions->size(); ++i) {
        const std::string& text = index.passage_index.passages[(*positions)[i]].text;
        scores.push_back({ static_cast<float>(i % 97) / 97.0f, research::ByteRange { 0, text.size() } });
    }
    auto ranked = research::search_by_meaning(index.passage_index, index.snapshot, "a storm at sea", std::nullopt, scores, 25);
    if (!ranked || ranked->calls.empty() || std::get<research::FindPassagesResult>(ranked->calls[0].result).passages.size() != 25)
        die("the meaning ranking did not give 25 passages");
    w.push("Where is there a storm at sea?", std::move(*ranked));
    w.ask(word, "auto");
    if (w.panel().exchanges.size() != assist::RESEARCH_EXCHANGES_KEPT)
        die("not six exchanges");

    // The counts' vocabulary opened, and all 25 meaning passages shown.
    w.click("\u25B8 Vocabulary (top 50)");
    w.click("Show 10 more");
    w.click("Show 5 more");
    auto items = w.frame();
    auto drawn = [&](std::string_view text) { return std::ranges::any_of(items, [&](const ui::frame_log::DrawnItem& i) { return i.text == text; }); };
    if (!drawn("\u25BE Vocabulary (top 50)") || drawn("Show 5 more"))
        die("the vocabulary is not open or not every meaning passage is shown");
    w.scroll_to_top();
}

void BM_ResearchWindowFrame_SixExchanges(benchmark::State& state)
{
    Window w;
    six_exchanges(w);
    for (int i = 0; i < 5; ++i)
        w.frame();
    bench::FrameTimes times;
    for (auto _ : state)
        times.time([&] { w.frame(); });
    times.report(state);
}

void BM_ResearchAskAndAnswerFrame(benchmark::State& state)
{
    Window w;
    // The analysis "search" chosen in the form (asked alone in "auto", a word gets the help
    // answer), and the most frequent word that the word search answers with a full page of hits.
    w.panel().scope.mode = "search";
    const research::ResearchIndexResult& index = *w.panel().index;
    auto counts = research::run_query_lexical_stats(index.snapshot, nlohmann::json::object());
    if (!counts)
        die(counts.error());
    const nlohmann::json form = research::research_scope_arguments(w.panel().scope);
    std::string word;
    for (const research::VocabularyEntry& entry : counts->vocabulary) {
        auto answer = research::answer_research_question(index.snapshot, index.passage_index, entry.word, form);
        if (answer && answer->mode == "search" && !answer->calls.empty()) {
            const auto* found = std::get_if<research::KeywordSearchResult>(&answer->calls[0].result);
            if (found && found->hits.size() == research::DEFAULT_SEARCH_LIMIT) {
                word = entry.word;
                break;
            }
        }
    }
    if (word.empty())
        die("no frequent word is answered by the word search");
    w.click(assistpanels::QUESTION_FIELD_ID);
    for (int i = 0; i < 3; ++i)
        w.frame();
    if (!ImGui::GetIO().WantTextInput)
        die("the question field did not take the focus");
    bench::FrameTimes times;
    std::size_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // No exchange on show, and two frames without one, so nothing of the last answer's layout
        // is kept; then the word is typed.
        w.panel().exchanges.clear();
        w.frame();
        w.frame();
        ImGui::GetIO().AddInputCharactersUTF8(word.c_str());
        w.frame();
        w.frame();
        if (w.panel().question != word)
            die(fmt::format("the question field holds \"{}\"", w.panel().question));
        std::uint64_t before = w.panel().exchange_counter;
        w.input.events = { ui::KeyEvent { ui::Key::Enter, true, false, {} } };
        state.ResumeTiming();
        times.time([&] { w.frame(); });
        state.PauseTiming();
        w.input.events.clear();
        w.answered(before, word);
        const auto& answer = std::get<research::ResearchAnswer>(w.panel().exchanges.back().state);
        const auto* search = answer.calls.empty() ? nullptr : std::get_if<research::KeywordSearchResult>(&answer.calls[0].result);
        if (!search || search->hits.empty())
            die(fmt::format("\"{}\" was not answered with hits", word));
        hits = search->hits.size();
        state.ResumeTiming();
    }
    times.report(state);
    state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK(BM_ResearchWindowFrame_SixExchanges)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResearchAskAndAnswerFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
