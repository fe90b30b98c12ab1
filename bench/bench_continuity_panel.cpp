// The research window's continuity column without the GL work: `ImGui::NewFrame` to
// `ImGui::Render` with no renderer behind it, the column drawn as the dialog draws it. One case:
// one character a frame typed into the first finding's review note while the panel shows 100
// findings of 8 evidence items each and the facts section is open over 250 facts. Reports the
// median, 90th percentile and longest frame (wall clock) and the median processor time.
#include "../tests/support/headless_gui.hpp"
#include "bench_support.hpp"
#include "paired_timing.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/research_window.hpp"
#include "ui/frame_log.hpp"
#include "ui/palette.hpp"
#include "ui/sections.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <imgui.h>
#include <string>
#include <vector>

namespace {

using namespace mirefold;

constexpr float WINDOW_WIDTH = 1440;
constexpr float WINDOW_HEIGHT = 900;

using bench::die;

// The indices give each item its own ref and vary the excerpt: evidence(3, 0) has the ref
// "block:b3-0", the year 1803 and the ending "(1 of 8)".
continuity::Evidence evidence(std::size_t finding, std::size_t item)
{
    continuity::Evidence e;
    e.ref = fmt::format("block:b{}-{}", finding, item);
    e.source_type = "manuscript";
    e.location = { "block", fmt::format("b{}-{}", finding, item), std::string("ch1"), std::nullopt };
    e.excerpt = fmt::format("In the spring of 18{:02}, Anna walked to the mill with her brother; the letter she carried was dated the "
                            "fourth, and the miller remembered her green coat and the lamp she left on the sill. ({} of 8)",
        finding % 100, item + 1);
    e.matched_text = "Anna walked to the mill";
    e.certainty = "stated";
    return e;
}

continuity::ScanResult result()
{
    continuity::ScanResult r;
    for (std::size_t i = 0; i < 100; ++i) {
        continuity::Finding f;
        // The index in hexadecimal, padded to 64 digits: finding 0 ends in 1, finding 99 in 64.
        // These must stay distinct, since the note field's id and the stored note are both looked
        // up by fingerprint.
        f.fingerprint = fmt::format("{:064x}", i + 1);
        f.group = "timeline";
        f.title = fmt::format("Death dated before birth for Person {}", i);
        f.message = "The explicit dates place the death before the birth. Check identities, calendars and the two accounts.";
        for (std::size_t j = 0; j < 8; ++j)
            f.evidence.push_back(evidence(i, j));
        r.findings.push_back(std::move(f));
    }
    // Years repeat after 100 facts, so facts 0, 100 and 200 all read 1800, while the ids F1 to
    // F250 stay unique.
    for (std::size_t i = 0; i < 250; ++i) {
        continuity::StoryFact fact;
        fact.id = fmt::format("F{}", i + 1);
        fact.subject = fmt::format("Person {}", i);
        fact.kind = "birth date";
        fact.value = fmt::format("18{:02}", i % 100);
        fact.evidence = evidence(i, 0);
        r.story_facts.push_back(std::move(fact));
    }
    // 100 findings with 8 evidence items each make 800.
    r.sources_checked = r.sources_offered = 800;
    return r;
}

// Members are initialized in the order of declaration, so the headless GUI is there before the
// shell, the state and the palette. The constructor's body runs after all of them and fills the
// state.
struct Column {
    Column()
    {
        state.project_id = "p1";
        // The optional has to hold a value before the next line reaches through it to the
        // preferences.
        state.memory = continuity::AssistantMemory {};
        state.memory->preferences.enabled = true;
        state.continuity_open = true;
        state.last_result = result();
        state.status = assist::ContinuityStatus::ReviewAvailable;
        state.review_rows.emplace();
    }

    // One frame of the dialog's scroll area; returns what it drew.
    std::vector<ui::frame_log::DrawnItem> frame()
    {
        // Lives from before NewFrame until after Render; the items it gathered are what click and
        // the searches for the note field work from.
        ui::frame_log::MemoryLog log;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(330, 60));
        ImGui::SetNextWindowSize(ImVec2(780, 760));
        ImGui::Begin("##dialog", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::BeginChild("##research-window", ImVec2(728, 700), false);
        // Has to stand inside BeginChild and EndChild, because SetScrollY acts on the current
        // window. ImGui applies the new position when that window next begins, so it shows one
        // frame later.
        if (scroll)
            ImGui::SetScrollY(*scroll);
        std::vector<assist::ContinuityPanelAction> actions;
        assistpanels::draw_project_memory(shell, state, palette, actions, { 0, {}, false, {} });
        ImGui::EndChild();
        ImGui::End();
        ImGui::Render();
        // Checked on every frame, the set-up clicks included, so a run in which the panel asks for
        // any action ends instead of being timed.
        if (!actions.empty())
            die("typing appended an action");
        return log.items;
    }

    // Takes the first item whose text matches exactly and clicks the middle of its rectangle. The
    // items must come from a frame with the present layout, or the click lands elsewhere.
    void click(const std::vector<ui::frame_log::DrawnItem>& items, std::string_view text)
    {
        auto found = std::ranges::find_if(items, [&](const ui::frame_log::DrawnItem& i) { return i.text == text; });
        if (found == items.end())
            die(fmt::format("nothing drawn as {}", text));
        test_support::click_at((found->rect.min_x + found->rect.max_x) / 2, (found->rect.min_y + found->rect.max_y) / 2, [&] { frame(); });
    }

    std::optional<float> scroll;
    test_support::HeadlessGui gui { WINDOW_WIDTH, WINDOW_HEIGHT };
    test_support::HeadlessShell shell { WINDOW_WIDTH, WINDOW_HEIGHT };
    assist::ResearchState state;
    ui::Palette palette = ui::light_palette();
};

void BM_continuity_note_typing(benchmark::State& bench_state)
{
    Column c;
    // Section memory is reached through a function and outlives the column, so it is put back to
    // its defaults before the first frame.
    ui::section_memory() = ui::SectionMemory {};
    auto items = c.frame();
    c.click(items, "Facts read by these checks");
    c.state.facts_shown = 250;
    // The scroll area is scrolled to the first finding's note field, as the writer would, and the
    // field clicked.
    std::string note_id = "continuity-note" + c.state.last_result->findings.front().fingerprint;
    // Opening the facts section changes the layout, so the items are read again before the note
    // field is looked up.
    items = c.frame();
    auto field = std::ranges::find_if(items, [&](const ui::frame_log::DrawnItem& i) { return i.text == note_id; });
    if (field == items.end())
        die("no note field");
    // The field's position is measured from the screen with the area still unscrolled. 60 is the
    // dialog's top edge and 200 the distance to leave below it: a field at y 900 gives a scroll of
    // 640 and ends up at 260.
    c.scroll = field->rect.min_y - 60 - 200;
    c.frame();
    // The frame before this one only requests the scroll; this one is drawn with it and gives the
    // positions to click.
    items = c.frame();
    // Without the reset, every later frame would force the same scroll position again.
    c.scroll.reset();
    c.click(items, note_id);
    for (int i = 0; i < 5; ++i)
        c.frame();
    // ImGui sets this flag while a text field is active. Without the focus, the loop below would
    // time frames in which nothing is typed.
    if (!ImGui::GetIO().WantTextInput)
        die("the note field did not take the focus");
    bench::FrameTimes times;
    std::size_t typed = 0;
    for (auto _ : bench_state) {
        // Runs through the alphabet, the 27th character being an a again. It is queued outside the
        // timed callable and consumed by the NewFrame inside it.
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>('a' + typed % 26));
        ++typed;
        times.time([&] { c.frame(); });
    }
    const std::string& note = c.state.decision_notes.at(c.state.last_result->findings.front().fingerprint);
    // Proves that every keystroke arrived: 300 iterations must leave 300 characters. The limit of
    // 1000 matters only if the iteration count is raised above it.
    if (note.size() != std::min<std::size_t>(typed, 1000))
        die(fmt::format("typed {} characters, the note holds {}", typed, note.size()));
    times.report(bench_state);
}

BENCHMARK(BM_continuity_note_typing)->Iterations(300)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
