/*
 * Draws the research form, single exchanges and the whole panel headlessly, and compares the drawn
 * items and the changed state with what is expected. A test fills the fixture's state, wraps a
 * drawing call in a Draw and hands it to frame(), after which `last` holds the items of that
 * frame. Mouse and text reach the widgets through ImGui's IO, while Enter travels through the
 * fixture's own input events. The Draws read the fixture when they run, so a state change shows at
 * the next frame, often drawn once more after a click before `last` is read.
 */
#include "gui_fixture.hpp"

#include "panels/research_form.hpp"
#include "panels/research_panel.hpp"
#include "panels/research_panel_view.hpp"
#include "panels/research_results.hpp"
#include "panels/research_snapshot.hpp"
#include "panels/research_widgets.hpp"
#include "storm_project.hpp"
#include "ui/font_families.hpp"
#include "ui/palette.hpp"

#include <fmt/format.h>
#include <imgui_internal.h>

namespace mirefold::test {
namespace {

using namespace panels;
using DrawnItems = std::vector<DrawnItem>;

using test_support::storm_project;

// Only the id and the label vary between the references built here; the kind "block" and the "f1"
// beside it are fixed, so two of them differ exactly when one of these arguments does.
research::ResearchSourceRef source(std::string id, std::string label)
{
    return { std::nullopt, "block", std::move(id), std::string("f1"), std::nullopt, std::move(label) };
}

// Gives the position in drawing order, which the tests use as the order on screen. A missing text
// yields items.size(), which is greater than any real position, so a test that compares two
// positions first asserts that the later one is below last.size().
std::size_t index_of(const DrawnItems& items, std::string_view text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].text == text)
            return i;
    return items.size();
}

class ResearchView : public GuiTest {
protected:
    ui::Palette palette = ui::light_palette();
    ResearchPanelState panel;
    ui::FrameInput input;

    // Puts the panel in the state it has after a finished build, without running one in the
    // background. Tests that leave this call out see the panel with no index.
    void install_index()
    {
        research::ResearchSnapshot snapshot = build_research_snapshot(storm_project(), false);
        research::PassageIndex index = research::build_passage_index(snapshot, {});
        // The passage index and the default scope are both taken from the snapshot before the next
        // line moves it away, so these steps can't be swapped.
        panel.scope = default_research_scope(snapshot.manuscript_id);
        panel.index = ResearchIndexResult { std::move(snapshot), std::move(index), {} };
        // A default key equals the one PanelView passes when it draws, so the panel takes the
        // installed index as current and enables the form.
        panel.installed_key = ResearchIndexKey {};
    }

    // The lambda holds the fixture, not copies of its members. Events that enter() puts into input
    // after the Draw was made are therefore still seen.
    Draw form()
    {
        return [this](ui::Shell& shell) { research_question_form(shell, palette, panel, nullptr, &input); };
    }

    // A press and release at the middle of the rectangle, as a click on a text field.
    void press(const ui::Rect& rect, const Draw& draw)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((rect.min_x + rect.max_x) / 2, (rect.min_y + rect.max_y) / 2);
        // ImGui finds a press by comparing the button with its state in the previous frame. The
        // pointer first arrives with the button up, then the press and the release get a frame
        // each; setting both before one frame would leave no click.
        frame(draw);
        io.MouseDown[0] = true;
        frame(draw);
        io.MouseDown[0] = false;
        frame(draw);
    }

    // Draws first, so that the rectangle comes from the present layout and not from an earlier
    // frame. A failed assertion leaves only this helper: the calling test goes on, with no field
    // focused.
    void focus(std::string_view field, const Draw& draw)
    {
        frame(draw);
        const DrawnItem* item = find(last, field);
        ASSERT_NE(item, nullptr) << field;
        press(item->rect, draw);
    }

    void type(std::string_view text, const Draw& draw)
    {
        // The copy supplies the terminating zero that ImGui's function needs and a string_view
        // doesn't promise. The first frame hands the characters to the active field, and the
        // second draws with the text that resulted.
        ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
        frame(draw);
        frame(draw);
    }

    void enter(ui::Modifiers modifiers, const Draw& draw)
    {
        // The event must be gone after its one frame, or every later frame would see Enter pressed
        // again and could ask a second time.
        input.events = { ui::KeyEvent { ui::Key::Enter, true, false, modifiers } };
        frame(draw);
        input.events.clear();
    }
};

TEST_F(ResearchView, EnterAsksOnlyFromTheFocusedQuestionField)
{
    struct Case {
        const char* name;
        ui::Modifiers modifiers;
        bool focused;
        bool asks;
    };
    // Shift and Alt leave Enter's effect as it is, while Ctrl suppresses it. The last case presses
    // plain Enter with no field active.
    const Case cases[] = {
        { "Enter", {}, true, true },
        { "Shift+Enter", { false, false, true, false, false }, true, true },
        { "Alt+Enter", { true, false, false, false, false }, true, true },
        { "Ctrl+Enter", ui::Modifiers::ctrl_only(), true, false },
        { "Enter elsewhere", {}, false, false },
    };
    for (const Case& c : cases) {
        // Each case needs a panel without exchanges, since the expected count is 1 or 0 and not a
        // running total.
        panel = {};
        install_index();
        panel.question = "How many words are in the manuscript?";
        if (c.focused)
            focus(QUESTION_FIELD_ID, form());
        else
            frame(form());
        enter(c.modifiers, form());
        EXPECT_EQ(panel.exchanges.size(), c.asks ? 1u : 0u) << c.name;
        // This checks both directions: asking empties the question, and an ignored Enter leaves
        // the typed text in place.
        EXPECT_EQ(panel.question.empty(), c.asks) << c.name;
        if (c.asks) {
            // The emptied question stays empty, and the field keeps the focus for the next one.
            frame(form());
            // ImGui edits an active field in a buffer of its own, so a string cleared from outside
            // could be filled again by the next frame. The extra frame would reveal that, and
            // typing "x" must then give "x" alone, not the old question with an x added.
            EXPECT_EQ(panel.question, "") << c.name;
            type("x", form());
            EXPECT_EQ(panel.question, "x") << c.name;
        }
        // The active field belongs to the ImGui context and outlives the reset of the panel.
        // Without this the unfocused last case would start with the question field still active
        // from the Ctrl+Enter case.
        ImGui::ClearActiveID();
    }
}

TEST_F(ResearchView, EnterInAScopeFieldDoesNotAsk)
{
    install_index();
    // The scope fields are drawn only while the section is open, and focus() needs to find one of
    // them in `last`. The question is filled in, so an empty question can't be the reason that
    // nothing is asked.
    panel.scope_open = true;
    panel.question = "How many words are in the manuscript?";
    focus("research-term", form());
    enter({}, form());
    EXPECT_TRUE(panel.exchanges.empty());
    ImGui::ClearActiveID();
}

TEST_F(ResearchView, WithoutAnIndexOnlyTheQuestionRowAndNothingIsAsked)
{
    // No index is installed here. Both ways of asking, Enter and the button, must leave the
    // question untouched, so that it can still be asked later.
    panel.question = "Where is the storm?";
    focus(QUESTION_FIELD_ID, form());
    enter({}, form());
    EXPECT_FALSE(shows(last, SCOPE_AND_ANALYSIS));
    EXPECT_TRUE(shows(last, "Ask"));
    click("Ask", form());
    EXPECT_TRUE(panel.exchanges.empty());
    EXPECT_EQ(panel.question, "Where is the storm?");
    ImGui::ClearActiveID();
}

TEST_F(ResearchView, AskButtonLookAndOneAskPerClick)
{
    install_index();
    panel.question = "How many words are in the manuscript?";
    frame(form());
    const DrawnItem* ask = find(last, "Ask", true);
    ASSERT_NE(ask, nullptr);
    // The button is as wide as its bold 13-point label plus 49 points for everything around it.
    // Measuring the label keeps the expectation tied to the font and not to a fixed total.
    float width = ui::text_width(headless_shell(), "Ask", ui::FAMILY_UI_BOLD, 13) + 49;
    EXPECT_FLOAT_EQ(ask->rect.max_x - ask->rect.min_x, width);
    EXPECT_FLOAT_EQ(ask->rect.max_y - ask->rect.min_y, 34);
    EXPECT_EQ(ask->color, ui::rgba(0x7f, 0x4f, 0x8f));
    const DrawnItem* field = find(last, QUESTION_FIELD_ID);
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR(ask->rect.min_x - field->rect.max_x, 8, 0.01);
    // `ask` points into `last`, so its rectangle is used before the next frame replaces the items.
    // The colour after hovering is read through a fresh find() for the same reason.
    ImGui::GetIO().MousePos = ImVec2(ask->rect.min_x + 4, ask->rect.min_y + 4);
    frame(form());
    frame(form());
    EXPECT_EQ(find(last, "Ask", true)->color, ui::rgba(0xf5, 0xf1, 0xf6));
    // ImGui takes -FLT_MAX as a pointer that is nowhere, which ends the hovering before click()
    // places the pointer itself.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    click("Ask", form());
    EXPECT_EQ(panel.exchanges.size(), 1u);
}

TEST_F(ResearchView, DigitFieldsDropLettersAndRefuseDigitsPastTheirLimit)
{
    install_index();
    panel.scope_open = true;
    focus("research-page", form());
    // The letters a and b are dropped, leaving the eleven digits 12345678901. The first nine fit
    // and the last two are refused, hence 123456789.
    type("1a2b345678901", form());
    EXPECT_EQ(panel.scope.page, "123456789");
    ImGui::ClearActiveID();
    focus("research-proximity", form());
    // This field isn't empty at the start: the first 9 lands behind the 25 it holds, and the
    // second is refused because three digits are the limit, which gives 259.
    type("99", form());
    EXPECT_EQ(panel.scope.proximity, "259");
    ImGui::ClearActiveID();
}

TEST_F(ResearchView, QuestionFieldHoldsAtMostTwoThousandUnits)
{
    // The GUI library keeps 16-bit characters, so a typed character above U+FFFF arrives as one
    // unit (U+FFFD); the rule for a pair at the cut is the pure one of the form's tests.
    install_index();
    panel.question = std::string(1999, 'a');
    focus(QUESTION_FIELD_ID, form());
    // Of a longer paste only what fits is inserted, wherever the caret is.
    type("bc", form());
    // The text is plain ASCII, so bytes and units are the same number and size() can stand for the
    // limit. From 1999 characters only b fits; the counts below show that c was the one dropped
    // and that no earlier character was pushed out.
    EXPECT_EQ(panel.question.size(), 2000u);
    EXPECT_EQ(std::count(panel.question.begin(), panel.question.end(), 'b'), 1);
    EXPECT_EQ(std::count(panel.question.begin(), panel.question.end(), 'c'), 0);
    type("d", form());
    EXPECT_EQ(std::count(panel.question.begin(), panel.question.end(), 'd'), 0);
    // The field has to be inactive before the question is replaced, because an active one goes on
    // showing and writing back its own buffer.
    ImGui::ClearActiveID();
    // A question set from outside keeps the bound, cut before a pair that would straddle it.
    panel.question = std::string(1999, 'a') + "\U0001F600";
    frame(form());
    // The emoji takes two UTF-16 units, so the text would have 1999 + 2 = 2001. Keeping half of
    // the pair would reach exactly 2000 but break the character, so the cut falls at 1999.
    EXPECT_EQ(panel.question, std::string(1999, 'a'));
}

TEST_F(ResearchView, ScopeSectionRowsAndCaptions)
{
    install_index();
    frame(form());
    // The click changes scope_open while its frame is being drawn; the frame after it is the first
    // sure to contain the opened section.
    click(SCOPE_AND_ANALYSIS, form());
    EXPECT_TRUE(panel.scope_open);
    frame(form());
    // The storm project's root holds one file and no pages beyond the first.
    EXPECT_TRUE(shows(last, "Research scope"));
    EXPECT_FALSE(shows(last, "Search in"));
    // The number of pages comes from the same function and scope as the panel uses, so the caption
    // is checked without fixing a count here.
    EXPECT_TRUE(shows(last, fmt::format("Scope page (optional, {} available)", scope_page_count(panel.index->snapshot, panel.scope.scope_id).pages)));
    const DrawnItem* echo = find(last, "Echo window (words)");
    const DrawnItem* match = find(last, "Match case", true);
    const DrawnItem* tags = find(last, "Include shared tags", true);
    const DrawnItem* depth = find(last, "Relationship depth");
    ASSERT_TRUE(echo && match && tags && depth);
    // The checkbox beside a captioned field drops 19 points; alone in its row it does not.
    EXPECT_NEAR(match->rect.min_y - echo->rect.min_y, 19, 0.5);
    EXPECT_GT(tags->rect.min_y, depth->rect.min_y);
    // In this mode "Search in" appears, which was absent above. It comes before "Word or phrase"
    // in drawing order and shares its row, as the nearly equal top edges show.
    panel.scope.mode = "search";
    frame(form());
    std::size_t search_in = index_of(last, "Search in"), term = index_of(last, "Word or phrase");
    ASSERT_LT(search_in, last.size());
    EXPECT_LT(search_in, term);
    EXPECT_NEAR(find(last, "Search in")->rect.min_y, find(last, "Word or phrase")->rect.min_y, 0.5);
}

// Results drawn alone, inside one exchange frame.
class ResultsView : public ResearchView {
protected:
    // Carries the switches into the drawing and the user's requests out of it: clicks append to
    // context.actions, and copying a term writes its message to notice. Both persist between
    // frames, so a test clears them before it checks that nothing happened.
    ResearchResultsContext context;
    std::string notice;

    // `shown` is captured by reference and read at every frame, so it must be a named exchange
    // that outlives the Draw; a temporary would be gone before the first frame.
    Draw exchange(const ResearchExchange& shown)
    {
        return [this, &shown](ui::Shell& shell) { draw_research_exchange(shell, palette, shown, context, notice); };
    }
};

TEST_F(ResultsView, MeaningPassagesShowTenMoreThenTheRest)
{
    research::FindPassagesResult meaning;
    meaning.query = "storm";
    meaning.scope_label = "Manuscript";
    meaning.scope_passage_count = 25;
    for (int i = 0; i < 25; ++i)
        meaning.passages.push_back({ source(fmt::format("b{}", i), fmt::format("Storm · Passage {}", i)), fmt::format("block:b{}", i),
            fmt::format("Passage text {}.", i), {}, 0.5, false });
    ResearchExchange shown { "Where is the storm?", research::ResearchAnswer { "meaning", "Ranked by meaning.", { { "find_passages", {}, meaning } }, {}, {} }, 3 };
    frame(exchange(shown));
    EXPECT_TRUE(shows(last, "Ranked 25 passages in Manuscript."));
    // Every drawn passage carries this caption once, so counting it counts the rows. Of 25
    // passages 10 show at first and 20 after one click; the next button then offers 25 - 20 = 5.
    EXPECT_EQ(count(last, MANUSCRIPT_PASSAGE), 10u);
    click("Show 10 more", exchange(shown));
    frame(exchange(shown));
    EXPECT_EQ(count(last, MANUSCRIPT_PASSAGE), 20u);
    click("Show 5 more", exchange(shown));
    frame(exchange(shown));
    EXPECT_EQ(count(last, MANUSCRIPT_PASSAGE), 25u);
    EXPECT_FALSE(shows(last, "Show 5 more"));
    EXPECT_FALSE(shows(last, "Show 10 more"));

    // Another exchange keeps its own count; no passages at all says so, without a button.
    meaning.passages.clear();
    ResearchExchange empty { "Where?", research::ResearchAnswer { "meaning", "", { { "find_passages", {}, meaning } }, {}, {} }, 4 };
    frame(exchange(empty));
    // scope_passage_count is still 25 here, so the message depends on the empty list of passages
    // and not on that number.
    EXPECT_TRUE(shows(last, "No passages with text in this scope."));
    EXPECT_EQ(count(last, MANUSCRIPT_PASSAGE), 0u);
}

TEST_F(ResultsView, ThesaurusAlternativesMostUsedFirstAndCopied)
{
    research::LexicalStatsResult counts;
    counts.scope_label = "Manuscript";
    counts.term = "said";
    counts.term_count = 1;
    // Sorted by count, told (7) leads, and stated and voiced tie at 3 and keep the order they were
    // given in. "uttered" has a count but is missing from the sense below, which is what the later
    // click on it relies on.
    counts.comparisons = { { "stated", {}, 3 }, { "told", {}, 7 }, { "voiced", {}, 3 }, { "uttered", {}, 1 } };
    research::ThesaurusEntry sense { "to speak", { "stated", "told", "voiced" } };
    ResearchExchange shown { "Another word for said", research::ResearchAnswer { "thesaurus", "Alternatives.",
        { { "query_lexical_stats", {}, counts }, { "fetch_scoped_context", {}, research::ScopedContextResult {} } }, std::string("said"), sense }, 1 };
    frame(exchange(shown));
    std::size_t told = index_of(last, "Copy term: told"), stated = index_of(last, "Copy term: stated"), voiced = index_of(last, "Copy term: voiced");
    // The last position is checked first; with it present, the two comparisons below prove that
    // the other terms were drawn as well.
    ASSERT_LT(voiced, last.size());
    EXPECT_LT(told, stated);
    EXPECT_LT(stated, voiced);
    EXPECT_TRUE(shows(last, "1 occurrence of \u201Csaid\u201D in Manuscript."));
    // Counts, then the thesaurus, then the excerpts' scope line.
    EXPECT_LT(index_of(last, "Sense: to speak"), index_of(last, " \u00B7 0 approximate pages in this scope."));
    click("Copy term: told", exchange(shown));
    EXPECT_EQ(notice, "Copied \u201Ctold\u201D.");
    EXPECT_EQ(headless_shell().clipboard_text(), "told");
    // A word that is not among the sense's alternatives is not copied.
    notice.clear();
    click("Copy term: uttered", exchange(shown));
    EXPECT_EQ(notice, "");
    // Nothing responds while the results are disabled.
    context.enabled = false;
    click("Copy term: told", exchange(shown));
    EXPECT_EQ(notice, "");
}

TEST_F(ResultsView, CountLinesAndGraphLines)
{
    struct Case {
        std::uint64_t count;
        const char* line;
    };
    // One occurrence takes the singular, and zero takes the plural just as twelve does.
    for (const Case& c : { Case { 1, "1 occurrence of \u201Cstorm\u201D in Manuscript." }, Case { 0, "0 occurrences of \u201Cstorm\u201D in Manuscript." },
             Case { 12, "12 occurrences of \u201Cstorm\u201D in Manuscript." } }) {
        research::LexicalStatsResult counts;
        counts.scope_label = "Manuscript";
        counts.term = "storm";
        counts.term_count = c.count;
        counts.total_words = 12345;
        counts.distinct_words = 7;
        ResearchExchange shown { "How often storm?", research::ResearchAnswer { "lexical", "Counted.", { { "query_lexical_stats", {}, counts } }, {}, {} }, 1 };
        frame(exchange(shown));
        EXPECT_TRUE(shows(last, c.line)) << c.line;
        // The explanation follows the two count lines in this mode; the totals are not grouped.
        EXPECT_LT(index_of(last, "12345 words \u00B7 7 distinct words in Manuscript."), index_of(last, "Counted."));
    }

    research::WorldGraphResult graph;
    // The empty string in the relation is its label, for which the drawn line puts "Unlabelled
    // connection" after the kind, "board edge".
    graph.connections.push_back({ source("a", "Cast / Mira"), source("b", "Cast / Oren"), { "r1", "a", "b", "", "board edge" } });
    ResearchExchange related { "How is Mira related?", research::ResearchAnswer { "graph", "Relations.", { { "query_world_graph", {}, graph } }, {}, {} }, 2 };
    frame(exchange(related));
    EXPECT_TRUE(shows(last, "board edge: Unlabelled connection"));
    EXPECT_TRUE(shows(last, "0 entities \u00B7 1 recorded connections."));
    EXPECT_TRUE(shows(last, "No literal card-title mentions were found in the selected prose (or this query started from an entity)."));
    EXPECT_FALSE(shows(last, "Read recorded relationships and literal name mentions"));
    // The arrow is part of the heading's text, pointing right when folded and down when open. A
    // click must therefore name the folded form, and the heading found afterwards is a different
    // string.
    click("\u25B8 Analysis performed", exchange(related));
    frame(exchange(related));
    EXPECT_TRUE(shows(last, "Read recorded relationships and literal name mentions"));
    EXPECT_TRUE(shows(last, "\u25BE Analysis performed"));

    // No tool calls: only the explanation, and for "lexical" nothing at all.
    ResearchExchange help { "Help", research::ResearchAnswer { "help", "Ask about your project.", {}, {}, {} }, 3 };
    frame(exchange(help));
    EXPECT_TRUE(shows(last, "Ask about your project."));
    EXPECT_FALSE(shows(last, "\u25B8 Analysis performed"));
    ResearchExchange bare { "Count", research::ResearchAnswer { "lexical", "Counted.", {}, {}, {} }, 4 };
    frame(exchange(bare));
    EXPECT_FALSE(shows(last, "Counted."));
}

TEST_F(ResultsView, ReviewButtonFollowsTheSavedSources)
{
    research::PassageHit hit { source("b1", "Storm · Passage 1"), "block:b1", "Card", "The storm broke.", {}, 1.0 };
    auto draw = [&](ui::Shell& shell) { draw_search_hit_row(shell, palette, hit, context); };
    frame(draw);
    // Without the saved sources there is only the chip; a kind differing in case is a passage.
    EXPECT_TRUE(shows(last, "Storm · Passage 1"));
    EXPECT_TRUE(shows(last, MANUSCRIPT_PASSAGE));
    EXPECT_FALSE(shows(last, SAVE_SOURCE));
    EXPECT_FALSE(shows(last, SOURCE_SAVED));

    SavedSources saved { "block:b1" };
    // The context keeps a pointer to `saved`. Assigning a new set further down is thus enough to
    // change the next frame, and `saved` must live as long as the context is drawn with.
    context.saved_reviews = &saved;
    frame(draw);
    const DrawnItem* done = find(last, SOURCE_SAVED, true);
    ASSERT_NE(done, nullptr);
    // A source whose key is in the set gets a disabled button in place of the one that saves, so
    // clicking it adds no action.
    EXPECT_FALSE(done->enabled);
    click(SOURCE_SAVED, draw);
    EXPECT_TRUE(context.actions.empty());

    saved = { "block:b2" };
    frame(draw);
    click(SAVE_SOURCE, draw);
    click("Storm · Passage 1", draw);
    // Actions are appended in the order of the clicks: saving first, then opening. Saving passes
    // on the hit's key, while opening passes its whole location.
    ASSERT_EQ(context.actions.size(), 2u);
    EXPECT_EQ(std::get<result_action::SaveSourceForReview>(context.actions[0]).source_key, "block:b1");
    EXPECT_EQ(std::get<result_action::OpenSource>(context.actions[1]).source, hit.location);

    context.actions.clear();
    // The saved set still lacks this hit, so both the button and the chip are drawn; the switch
    // alone must keep them from adding actions.
    context.enabled = false;
    frame(draw);
    click(SAVE_SOURCE, draw);
    click("Storm · Passage 1", draw);
    EXPECT_TRUE(context.actions.empty());
}

TEST_F(ResultsView, EntityCardTextIsCutAtTwoThousandUnits)
{
    research::WorldGraphResult graph;
    // 1999 letters and an emoji of two units make 2001, one above the limit. The cut falls before
    // the emoji and an ellipsis follows, so the ellipsis isn't counted in the kept text.
    graph.entities.push_back({ source("c1", "Cast / Mira"), "c1", "character", "Mira", {}, std::string(1999, 'm') + "\U0001F600" });
    // An entity with no card text still gets its heading line.
    graph.entities.push_back({ source("c2", "Cast / Oren"), "c2", "character", "Oren", {}, std::string() });
    ResearchExchange shown { "Who?", research::ResearchAnswer { "graph", "", { { "query_world_graph", {}, graph } }, {}, {} }, 5 };
    frame(exchange(shown));
    click("\u25B8 Source entities and card notes", exchange(shown));
    frame(exchange(shown));
    EXPECT_TRUE(shows(last, "character: Mira"));
    EXPECT_TRUE(shows(last, std::string(1999, 'm') + "\u2026"));
    EXPECT_TRUE(shows(last, "character: Oren"));
}

// The panel: its lines and the order of exchanges.
class PanelView : public ResearchView {
protected:
    // The handle is optional and held as a plain pointer, so it must outlive the Draw. The default
    // key matches what install_index() stores.
    Draw draw(MeaningSearchHandle* meaning = nullptr)
    {
        return [this, meaning](ui::Shell& shell) { draw_research_panel(shell, palette, panel, ResearchIndexKey {}, false, nullptr, meaning, &input); };
    }
};

TEST_F(PanelView, NewestExchangeFirst)
{
    install_index();
    push_research_exchange(panel, "first question", FailedExchange { "first failure" });
    push_research_exchange(panel, "second question", FailedExchange { "second failure" });
    frame(draw());
    std::size_t second = index_of(last, "second question"), first = index_of(last, "first question");
    // With the older question known to be drawn, a smaller position for the newer one proves that
    // it is both present and above.
    ASSERT_LT(first, last.size());
    EXPECT_LT(second, first);
    EXPECT_EQ(find(last, "first failure")->color, palette[ui::PaletteRole::Danger]);
    EXPECT_FALSE(shows(last, OPENING_MEMORY));
}

TEST_F(PanelView, OpeningCaptionOrTheFailedBuild)
{
    frame(draw());
    EXPECT_TRUE(shows(last, OPENING_MEMORY));
    // The form is disabled until the index is current.
    EXPECT_FALSE(find(last, "Ask", true)->enabled);
    // No exchange was pushed, so the opening caption would still be due; the error alone takes its
    // place.
    panel.index_error = "the indexing stopped";
    frame(draw());
    EXPECT_FALSE(shows(last, OPENING_MEMORY));
    EXPECT_TRUE(shows(last, "The search index could not be built: the indexing stopped"));
}

TEST_F(PanelView, MeaningStatusLines)
{
    install_index();
    MeaningSearchHandle meaning { { {}, std::make_shared<PassageFinderSlot>() }, 2 };
    {
        // The lock ends with its block, before the frame is drawn. Holding it longer could block
        // the drawing, which reads the same status.
        std::lock_guard lock(meaning.status->mutex);
        meaning.status->status.message = "Meaning search stopped: the model could not load.";
    }
    frame(draw(&meaning));
    EXPECT_TRUE(shows(last, "Meaning search stopped: the model could not load. Questions use word search."));
    {
        std::lock_guard lock(meaning.status->mutex);
        // The report carries the panel's current request id, which is what makes it count. 1200 of
        // 4800 is a quarter, hence the progress of 0.250 below.
        meaning.status->status = { "", panel.prepare_request_id, 1200, 4800, false };
    }
    frame(draw(&meaning));
    EXPECT_TRUE(shows(last, meaning_progress_text(1200, 4800)));
    EXPECT_TRUE(shows(last, "progress 0.250"));
    // A report of an older prepare message is not shown.
    {
        std::lock_guard lock(meaning.status->mutex);
        meaning.status->status.batch_id = panel.prepare_request_id + 7;
    }
    frame(draw(&meaning));
    EXPECT_FALSE(shows(last, meaning_progress_text(1200, 4800)));
}

}
}
