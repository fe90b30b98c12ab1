/*
 * Checks the continuity panel from its small text helpers up to whole frames with clicks, typing
 * and hovering. The panel reads and edits an assist::ResearchState, and what must be saved or
 * opened comes out as actions, which the tests inspect and in one case apply themselves. A finding
 * gets its card only while the scan result is current, so most card tests call show() first and
 * then draw. The facts section is drawn separately, with its query and page size held by the
 * caller.
 */
#include "gui_fixture.hpp"

#include "continuity/memory/memory_edits.hpp"
#include "assistpanels/continuity_facts.hpp"
#include "assistpanels/continuity_panel.hpp"
#include "assistpanels/continuity_widgets.hpp"
#include "assistpanels/research_window.hpp"
#include "assistpanels/saved_decisions.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/text_field.hpp"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace mirefold::test {
namespace {

using assist::ContinuityPanelAction;
using assist::ContinuityStatus;

// Used both for the result's stamp and for drawing; if the two differed, the result would not
// count as current.
constexpr std::uint64_t CHANGE_COUNT = 7;

// The fingerprint is the key under which notes and saved decisions find this item. The matched
// text is a part of the excerpt, so a test can tell which of the two an action carries.
continuity::Finding finding(std::string fingerprint, std::string group, std::string title)
{
    continuity::Finding f;
    f.fingerprint = std::move(fingerprint);
    f.group = std::move(group);
    f.title = std::move(title);
    f.content_modified = "r1";
    continuity::Evidence e;
    e.ref = "block:b1";
    e.source_type = "manuscript";
    e.location = { "block", "b1", std::string("f1"), std::nullopt };
    e.source_digest = std::string(64, 'a');
    e.excerpt = "Anna died in 1801.";
    e.matched_text = "died in 1801";
    e.certainty = "stated";
    f.evidence = { e };
    return f;
}

continuity::Decision decision(std::size_t i, std::string word = "dismissed")
{
    // The index becomes a fingerprint of 64 hexadecimal digits, so decisions with different
    // indexes stay distinct: index 0 gives 1000, written as 3e8 after 61 zeros.
    return { fmt::format("{:064x}", i + 1000), fmt::format("Saved item {}", i), "r1", std::move(word), "", {}, "2024-01-01T00:00:00.000Z" };
}

class ContinuityPanel : public GuiTest {
protected:
    ContinuityPanel()
    {
        state.project_id = "p1";
        state.memory = continuity::AssistantMemory {};
        state.memory->preferences.enabled = true;
    }

    // Makes the result current for the panel's change count and generation.
    void show(std::vector<continuity::Finding> findings)
    {
        continuity::ScanResult result;
        result.findings = std::move(findings);
        state.last_result = std::move(result);
        // Being current takes both this stamp and the status below. A test that changes only the
        // status to Waiting already loses the cards.
        state.last_result_stamp = { CHANGE_COUNT, state.check_generation };
        state.status = assist::ContinuityStatus::ReviewAvailable;
    }

    Draw panel()
    {
        return [this](ui::Shell& shell) { assistpanels::draw_continuity_panel(shell, state, CHANGE_COUNT, palette, actions); };
    }

    std::size_t rows(std::string_view caption) { return count(last, caption); }

    assist::ResearchState state;
    ui::Palette palette = ui::light_palette();
    std::vector<ContinuityPanelAction> actions;
};

TEST_F(ContinuityPanel, StatusLineJoinsItsPartsWithSingleSpaces)
{
    // An empty tail still leaves the space after the first sentence, as in the first row, while
    // the double space inside the last error text shrinks to one. In the third row the dropped
    // flag has no effect, because it is stored in the memory and there is none.
    struct Case {
        assist::ContinuityStatus status;
        std::string error;
        bool memory;
        bool dropped;
        std::string line;
    } cases[] = {
        { assist::ContinuityStatus::ReviewAvailable, "", true, false, "Review available. " },
        { assist::ContinuityStatus::ReviewAvailable, "", true, true, "Review available. Some saved review records could not be read." },
        { assist::ContinuityStatus::Unavailable, "Saved continuity settings are unavailable: bad file", false, true,
            "Unavailable. Saved continuity settings are unavailable: bad file" },
        { assist::ContinuityStatus::Stopped, "It  failed.", true, false, "Check stopped. It failed." },
    };
    for (const Case& c : cases) {
        state.status = c.status;
        state.error_text = c.error;
        state.memory.reset();
        if (c.memory) {
            state.memory = continuity::AssistantMemory {};
            state.memory->unreadable_records = c.dropped;
        }
        EXPECT_EQ(assistpanels::continuity_status_line(state), c.line);
    }
}

TEST_F(ContinuityPanel, ConflictPercentRoundsHalfAwayFromZero)
{
    // 0.875 is 87.5 percent and gives 88, where cutting off would give 87. The last pair is the
    // one that tells this rounding from rounding half to even: 0.5 percent becomes 1 and not 0.
    for (auto [p, percent] : { std::pair { 0.875, 88 }, { 0.5, 50 }, { 0.994, 99 }, { 0.005, 1 } })
        EXPECT_EQ(assistpanels::conflict_sentence(p),
            fmt::format("The continuity pack read both passages and judged them to disagree ({}% sure).", percent));
}

TEST_F(ContinuityPanel, CardShowsDecisionAndEvidenceWords)
{
    auto reported = finding(std::string(64, 'b'), "openThreads", "Open thread for Tom");
    // With both a reported certainty and a card as its source, the evidence is labelled by the
    // certainty, which is why the story card wording must be absent below.
    reported.evidence[0].certainty = "reported";
    reported.evidence[0].source_type = "card";
    reported.model_answer = continuity::ModelAnswer { 0.875, 0, 0 };
    auto intentional = finding(std::string(64, 'c'), "timeline", "Death dated before birth for Anna");
    // The decision is stored under the finding's fingerprint. Drawing the card then picks up both
    // the word and the note, and the note is copied into decision_notes.
    ASSERT_TRUE(continuity::save_review_decision(state.memory->findings, intentional, "intentional", "My note", "t"));
    show({ reported, intentional });
    frame(panel());
    EXPECT_TRUE(shows(last, "To review · recorded reminder"));
    EXPECT_TRUE(shows(last, "Dialogue or reported account"));
    EXPECT_FALSE(shows(last, "Your story card"));
    EXPECT_TRUE(shows(last, "The continuity pack read both passages and judged them to disagree (88% sure)."));
    const auto* marked = find(last, "Marked intentional by you");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->color, palette[ui::PaletteRole::Muted]);
    EXPECT_EQ(state.decision_notes.at(std::string(64, 'c')), "My note");
    EXPECT_TRUE(shows(last, "Show saved continuity decisions (1)"));
    EXPECT_TRUE(actions.empty()) << "unchanged options append nothing";
}

TEST_F(ContinuityPanel, FilterWithoutMatchesShowsNoCardAndNoEmptyHint)
{
    show({ finding(std::string(64, 'b'), "parentNames", "Different parents for Anna") });
    // The filter is compared with the finding's group, here parentNames. It hides the card, but
    // the result still has a finding, so the hint about no differences would be untrue.
    state.item_filter = "timeline";
    frame(panel());
    EXPECT_FALSE(shows(last, "Different parents for Anna"));
    EXPECT_FALSE(shows(last, "No differences found by these checks. This is not a full continuity assessment."));
    state.item_filter = "all";
    frame(panel());
    EXPECT_TRUE(shows(last, "Different parents for Anna"));
}

TEST_F(ContinuityPanel, ResultThatIsNotCurrentShowsOnlyTheSavedDecisions)
{
    auto f = finding(std::string(64, 'b'), "timeline", "Death dated before birth for Anna");
    ASSERT_TRUE(continuity::save_review_decision(state.memory->findings, f, "dismissed", "", "t"));
    show({ f });
    state.decisions_open = true;
    frame(panel());
    EXPECT_EQ(rows("Remove saved continuity decision"), 0u) << "the shown finding's decision has no row";
    // The stamp still matches and only the status changes. The card disappears, and the decision,
    // no longer represented by a card, gets a row in the saved list.
    state.status = assist::ContinuityStatus::Waiting;
    frame(panel());
    EXPECT_EQ(rows("Remove saved continuity decision"), 1u);
    EXPECT_EQ(count(last, "Death dated before birth for Anna"), 1u) << "the saved row's title, no card";
}

TEST_F(ContinuityPanel, EnablingTheChecksShowsTheRestAndSavesInTheSameFrame)
{
    state.memory->preferences.enabled = false;
    frame(panel());
    EXPECT_TRUE(shows(last, "Enable quiet checks for this project"));
    EXPECT_FALSE(shows(last, "Pause continuity checks"));
    EXPECT_FALSE(shows(last, "Check types and sources"));
    // The returned items already include the pause option, so the panel goes by the value just
    // ticked and does not wait for the saved preferences to change.
    auto released = click("Enable quiet checks for this project", panel());
    EXPECT_TRUE(shows(released, "Pause continuity checks"));
    ASSERT_EQ(actions.size(), 1u);
    auto* set = std::get_if<assist::panel_action::SetPreferences>(&actions[0]);
    ASSERT_NE(set, nullptr);
    continuity::Preferences expected;
    expected.enabled = true;
    EXPECT_EQ(set->preferences, expected);
}

TEST_F(ContinuityPanel, PausingChangesOnlyThePauseFlag)
{
    frame(panel());
    click("Pause continuity checks", panel());
    ASSERT_EQ(actions.size(), 1u);
    continuity::Preferences expected = state.memory->preferences;
    expected.paused = true;
    EXPECT_EQ(std::get<assist::panel_action::SetPreferences>(actions[0]).preferences, expected);
}

TEST_F(ContinuityPanel, SavedDecisionsOpenFiftyAtATime)
{
    // Of the 120 records the first is pending, which gives the one row that reads as still to
    // review.
    for (std::size_t i = 0; i < 120; ++i)
        state.memory->findings.push_back(decision(i, i == 0 ? "pending" : "dismissed"));
    frame(panel());
    EXPECT_TRUE(shows(last, "Show saved continuity decisions (120)"));
    EXPECT_EQ(rows("Remove saved continuity decision"), 0u);
    click("Show saved continuity decisions (120)", panel());
    frame(panel());
    EXPECT_TRUE(shows(last, "Hide saved continuity decisions (120)"));
    EXPECT_TRUE(shows(last, "To review · Saved revision r1. Evidence changed, checks are paused, or this item is outside the current check. "
                            "This decision is not applied to new evidence."));
    // A page adds 50 rows: 50, then 100, then the remaining 20 make 120 and the button goes away.
    // The extra frame after a click redraws the list with the new limit.
    for (std::size_t expected : { 50u, 100u }) {
        EXPECT_EQ(rows("Remove saved continuity decision"), expected);
        click("Show more saved continuity decisions", panel());
        frame(panel());
    }
    EXPECT_EQ(rows("Remove saved continuity decision"), 120u);
    EXPECT_FALSE(shows(last, "Show more saved continuity decisions"));
}

TEST_F(ContinuityPanel, DisabledSmallButtonIsDimmedAndReportsNoClick)
{
    bool clicked = false;
    Draw draw = [&](ui::Shell& shell) {
        ui::EnabledArea area(false);
        // The results are combined over the frames that a click takes, so a click reported in an
        // early frame is not lost by a later one.
        clicked |= assistpanels::small_button(shell, palette, "Retry continuity checks").clicked;
    };
    frame(draw);
    const auto* button = find(last, "Retry continuity checks", true);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->color, ui::rgba(84, 90, 100, 179));
    EXPECT_FALSE(button->enabled);
    click("Retry continuity checks", draw);
    EXPECT_FALSE(clicked);
}

TEST_F(ContinuityPanel, WithoutAMemoryDecisionsAreDisabledAndTheListAbsent)
{
    show({ finding(std::string(64, 'b'), "timeline", "Death dated before birth for Anna") });
    // The result lives outside the memory, so the card is still drawn. There is nowhere to store a
    // decision or a preference, so those controls are disabled.
    state.memory.reset();
    frame(panel());
    const auto* dismiss = find(last, "Dismiss continuity item", true);
    ASSERT_NE(dismiss, nullptr);
    EXPECT_FALSE(dismiss->enabled);
    EXPECT_FALSE(find(last, "Enable quiet checks for this project", true)->enabled);
    EXPECT_FALSE(shows(last, "Show saved continuity decisions (0)"));
    click("Dismiss continuity item", panel());
    EXPECT_TRUE(actions.empty());
}

// The scan's excerpt took its astral last character whole at unit 1,001; dismissing must still save.
TEST_F(ContinuityPanel, DismissingAFindingWithAnAstralLastCharacterSaves)
{
    auto f = finding(std::string(64, 'd'), "timeline", "Death dated before birth for Anna");
    f.evidence[0].excerpt = std::string(999, 'a') + "\U0001F600";
    show({ f });
    frame(panel());
    // The note is set once the card has been drawn, as typing would do, and dismissing must carry
    // this unsaved text along.
    state.decision_notes[f.fingerprint] = "typed, not saved";
    click("Dismiss continuity item", panel());
    ASSERT_EQ(actions.size(), 1u);
    auto& save = std::get<assist::panel_action::SaveDecision>(actions[0]);
    EXPECT_EQ(save.decision, "dismissed");
    EXPECT_EQ(save.note, "typed, not saved");
    EXPECT_EQ(save.finding, f);
    // The panel has only appended the action, so the test performs the save itself to show that an
    // excerpt of 999 + 2 = 1001 units is accepted.
    EXPECT_TRUE(continuity::save_review_decision(state.memory->findings, save.finding, save.decision, save.note, "t"));
}

// The review note takes the window's text whole, beyond 16 bits and CJK alike, typed and pasted,
// and still holds at most its 1,000 UTF-16 units, a character beyond 16 bits counting two.
TEST_F(ContinuityPanel, NoteFieldTakesTypedAndPastedCharactersWholeWithinItsUnits)
{
    const std::string emoji = "\xF0\x9F\x98\x80", salt = "\xE5\xA1\xA9";
    auto f = finding(std::string(64, 'e'), "timeline", "Death dated before birth for Anna");
    show({ f });
    ui::FrameInput input;
    // The window's own input is given to the fields, and the GUI library's 16-bit queue is fed too.
    Draw fields = [&](ui::Shell& shell) {
        ui::FieldInputScope scope(input);
        panel()(shell);
        // Events are dropped after the frame that used them; otherwise the next frame would type
        // or paste the same text again.
        input.events.clear();
    };
    // The same text goes in by both routes. A field that read the library's queue as well would
    // show it twice or with the emoji damaged.
    auto type = [&](const std::string& text) {
        input.events = { ui::TextEvent { text } };
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        frame(fields);
    };
    frame(fields);
    const ui::frame_log::DrawnItem* field = find(last, "continuity-note" + f.fingerprint);
    ASSERT_NE(field, nullptr);
    // The centre is worked out before the click draws new frames, because the field points into
    // the items of the last one.
    test_support::click_at((field->rect.min_x + field->rect.max_x) / 2, (field->rect.min_y + field->rect.max_y) / 2, [&] { frame(fields); });
    type("a" + emoji + salt);
    ImGui::SetClipboardText((salt + emoji).c_str());
    input.events = { ui::KeyEvent { ui::Key::V, true, false, ui::Modifiers::ctrl_only() } };
    frame(fields);
    EXPECT_EQ(state.decision_notes.at(f.fingerprint), "a" + emoji + salt + salt + emoji);

    // The text is replaced behind the field's back, so Ctrl+End moves the caret to its new end.
    // The emoji then fills 998 + 2 = 1000 units, and the next character, though it needs just one,
    // is refused.
    state.decision_notes[f.fingerprint] = std::string(998, 'a');
    input.events = { ui::KeyEvent { ui::Key::End, true, false, ui::Modifiers::ctrl_only() } };
    frame(fields);
    type(emoji);
    type(salt);
    EXPECT_EQ(state.decision_notes.at(f.fingerprint), std::string(998, 'a') + emoji);
    ImGui::ClearActiveID();
}

TEST_F(ContinuityPanel, EvidenceButtonOpensItsSourceWithTheMatchedText)
{
    show({ finding(std::string(64, 'b'), "timeline", "Death dated before birth for Anna") });
    frame(panel());
    // With no passages in the result, the button is labelled with the bare reference. The target
    // text it opens with is the matched part, not the whole excerpt.
    click("block:b1", panel());
    ASSERT_EQ(actions.size(), 1u);
    auto& open = std::get<assist::panel_action::OpenSource>(actions[0]);
    EXPECT_EQ(open.target, (continuity::SourceLocation { "block", "b1", std::string("f1"), std::nullopt }));
    EXPECT_EQ(open.target_text, "died in 1801");
}

// An evidence item's location wider than the panel is cut with "…" so that its button stays inside
// the panel; the button still opens the source, and the pointer over it shows the whole location.
TEST_F(ContinuityPanel, ALongEvidenceLocationStaysInsideThePanelAndShowsWholeOnHover)
{
    std::string path;
    while (path.size() < 400)
        path += "Part One / The harbour keepers of the northern shoal / ";
    auto passages = std::make_shared<continuity::PassageSet>();
    continuity::Passage passage;
    passage.ref = "block:b1";
    passage.path = path;
    passages->passages.push_back(passage);
    // The map gives the passage's position in the list, and through it the button shows the path
    // instead of the reference.
    passages->by_ref[passage.ref] = 0;
    show({ finding(std::string(64, 'b'), "timeline", "Death dated before birth for Anna") });
    auto result = *state.last_result;
    result.passages = passages;
    state.last_result = std::move(result);
    // The items are kept in a local copy, so the pointer to the button stays valid while later
    // frames replace the last drawn ones.
    auto items = frame(panel());
    const ui::frame_log::DrawnItem* chip = nullptr;
    for (const auto& item : items)
        if (item.button && item.text.starts_with("Part One"))
            chip = &item;
    ASSERT_NE(chip, nullptr);
    const float right = 860 - ImGui::GetStyle().WindowPadding.x;
    EXPECT_TRUE(chip->text.ends_with("\u2026")) << chip->text;
    EXPECT_LE(chip->rect.max_x, right) << chip->text;
    // The button is found by its drawn text when clicked, so the shortened form is needed and not
    // the full path.
    std::string shown = chip->text;

    // Hovering it brings up a tooltip as wide as the whole location.
    ImGui::GetIO().MousePos = ImVec2((chip->rect.min_x + chip->rect.max_x) / 2, (chip->rect.min_y + chip->rect.max_y) / 2);
    float whole_width = 0;
    // The tooltip takes its size from the frame before.
    for (int i = 0; i < 2; ++i)
        frame([&](ui::Shell& shell) {
            // Hover texts are laid out by the program's text engine, rounded up to whole points.
            whole_width = std::ceil(ui::gui_text_galley(shell, path).width);
            panel()(shell);
        });
    ImGuiWindow* tooltip = nullptr;
    // Tooltips are windows of their own in the GUI library, with names that start this way.
    // Windows from earlier frames stay in the list, so the Active test picks one that is really
    // shown.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(window->Name).starts_with("##Tooltip") && window->Active)
            tooltip = window;
    // The pointer is moved away before the assertion, so that a failure does not leave it
    // hovering.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    ASSERT_NE(tooltip, nullptr) << "no hover text";
    EXPECT_NEAR(tooltip->ContentSize.x, whole_width, 1.0f);

    click(shown, panel());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<assist::panel_action::OpenSource>(actions[0]).target_text, "died in 1801");
}

TEST(NoteLimits, CutAtACharacterBoundaryWithinTheUnits)
{
    // A character that would cross the limit is left out whole. After 999 letters the emoji would
    // reach 1001 units, so 999 remain, while after 998 it fits exactly. The last row has two bytes
    // per character but one unit, so a limit of 1 keeps a complete letter.
    struct Case {
        std::string text;
        std::size_t units;
        std::string kept;
    } cases[] = {
        { std::string(1000, 'a'), 1000, std::string(1000, 'a') },
        { std::string(1001, 'a'), 1000, std::string(1000, 'a') },
        { std::string(999, 'a') + "\U0001F600", 1000, std::string(999, 'a') },
        { std::string(998, 'a') + "\U0001F600", 1000, std::string(998, 'a') + "\U0001F600" },
        { "\u00e9\u00e9", 1, "\u00e9" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(assistpanels::cut_to_utf16_units(c.text, c.units), c.kept) << c.text.size();
}

}
}

namespace mirefold::test {
namespace {

continuity::StoryFact fact(std::string subject, std::string kind, std::string value, std::string time = "")
{
    continuity::StoryFact f;
    f.subject = std::move(subject);
    f.kind = std::move(kind);
    f.value = std::move(value);
    f.time = std::move(time);
    f.evidence.ref = "block:b1";
    f.evidence.excerpt = "Anna was born in 1850.";
    return f;
}

TEST(FactFilter, EveryWordInAnyCaseAndOrder)
{
    std::vector<continuity::StoryFact> facts { fact("Anna", "birth date", "1850"), fact("Tom", "birth date", "1851"),
        fact("Anna", "home", "the mill", "spring 1870") };
    // Words are split at runs of spaces, and a fact must contain every one of them, in whichever
    // of its fields. "Spring MILL" finds one word in the time and the other in the value, while
    // "anna tom" fails because no single fact has both names.
    struct Case {
        std::string query;
        std::vector<std::size_t> matched;
    } cases[] = {
        { "", { 0, 1, 2 } },
        { "   DATE    anna  ", { 0 } },
        { "anna", { 0, 2 } },
        { "Spring MILL", { 2 } },
        { "anna tom", {} },
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> got;
        // The filter returns pointers into the given vector, so subtracting its start gives the
        // index. The vector must outlive the result and must not grow meanwhile.
        for (const auto* f : assistpanels::filter_readings(facts, c.query))
            got.push_back(static_cast<std::size_t>(f - facts.data()));
        EXPECT_EQ(got, c.matched) << c.query;
    }
}

class FactsSection : public GuiTest { };

TEST_F(FactsSection, ShowsTwentyMoreAtATime)
{
    std::vector<continuity::StoryFact> facts;
    for (int i = 0; i < 45; ++i)
        facts.push_back(fact(fmt::format("Person {}", i), "birth date", "1850"));
    // Context evidence makes this fact a context-dependent reading, so it lacks the explicit
    // wording line and brings two more source buttons.
    facts[0].context_evidence = { facts[0].evidence, facts[0].evidence };
    std::string query;
    std::size_t shown = 20;
    std::vector<ContinuityPanelAction> actions;
    ui::Palette palette = ui::light_palette();
    // The query and the number of rows shown belong to the caller, so paging survives from one
    // frame to the next through the variable captured here.
    Draw draw = [&](ui::Shell& shell) { assistpanels::research_readings_section(shell, palette, "p1", query, shown, { facts, false, nullptr }, actions); };
    frame(draw);
    click("Facts read by these checks", draw);
    frame(draw);
    EXPECT_TRUE(shows(last, "45 matching records in this view. "));
    EXPECT_TRUE(shows(last, "Context-dependent reading"));
    EXPECT_EQ(count(last, "block:b1"), 22u) << "the first fact's two context items each have a button";
    // The limit grows by 20 but stops at the 45 facts there are. One is subtracted for the first
    // fact, which is labelled differently.
    for (std::size_t expected : { 40u, 45u }) {
        click("Show more fact records", draw);
        frame(draw);
        EXPECT_EQ(count(last, "Explicit wording in the source"), expected - 1);
    }
    EXPECT_FALSE(shows(last, "Show more fact records"));
    EXPECT_TRUE(actions.empty());
}

}
}
