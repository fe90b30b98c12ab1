/*
 * Draws the research form, its results and the whole panel in a headless GUI, feeds them pointer,
 * keyboard and clipboard input, and checks what appears and what state or actions follow.
 * ResearchView holds the panel state and the window input, ResultsView draws single exchanges and
 * collects their requests in a context, and PanelView draws everything together. Most checks read
 * the items logged in last; rings and highlights are measured from ImGui's vertices instead. A
 * field must be focused before it is typed into, and ClearActiveID gives the focus up between
 * cases.
 */
#include "gui_fixture.hpp"

#include "assistpanels/research_form.hpp"
#include "assist/research_panel.hpp"
#include "assistpanels/research_panel_view.hpp"
#include "assistpanels/research_results.hpp"
#include "research/research_scope.hpp"
#include "research/research_snapshot.hpp"
#include "assistpanels/research_widgets.hpp"
#include "research/scoped_context.hpp"
#include "../support/storm_project.hpp"
#include "ui/font_families.hpp"
#include "ui/label.hpp"
#include "ui/palette.hpp"
#include "ui/text_field.hpp"

#include <fmt/format.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace mirefold::test {
namespace {

using namespace assistpanels;
using ui::frame_log::DrawnItem;
using DrawnItems = std::vector<DrawnItem>;

using test_support::storm_project;

// A place in a block of document "f1", without a position or a board; results need the id and the
// label to tell one source from another.
research::ResearchSourceRef source(std::string id, std::string label)
{
    return { std::nullopt, "block", std::move(id), std::string("f1"), std::nullopt, std::move(label) };
}

// The form gets a pointer to input, so events put there before a frame are seen in that frame, and
// would be seen again in the next one unless they are cleared.
class ResearchView : public GuiTest {
protected:
    ui::Palette palette = ui::light_palette();
    research::ResearchPanelState panel;
    ui::FrameInput input;

    void install_index(const core::Project& project = storm_project())
    {
        // The order matters: the passage index and the default scope are both read from the
        // snapshot, which the next step moves into the panel and leaves unusable here.
        research::ResearchSnapshot snapshot = research::build_research_snapshot(project, false);
        research::PassageIndex index = research::build_passage_index(snapshot, {});
        panel.scope = research::default_research_scope(snapshot.manuscript_id);
        panel.index = research::ResearchIndexResult { std::move(snapshot), std::move(index), {} };
        // A default key, equal to the one PanelView passes when it draws; with it the panel shows
        // no opening caption.
        panel.installed_key = research::ResearchIndexKey {};
    }

    Draw form()
    {
        // Reads the panel through this, so one test can replace it with panel = {} and go on
        // drawing with a new or an earlier closure.
        return [this](ui::Shell& shell) { research_question_form(shell, palette, panel, nullptr, &input); };
    }

    // A press and release at the middle of the rectangle, as a click on a text field.
    void press(const ui::Rect& rect, const Draw& draw)
    {
        // Takes a rectangle rather than a button's caption and, unlike click, leaves the pointer
        // where it pressed.
        test_support::click_at((rect.min_x + rect.max_x) / 2, (rect.min_y + rect.max_y) / 2, [&] { frame(draw); });
    }

    void focus(std::string_view field, const Draw& draw)
    {
        // Draws first, so that the field's rectangle in last belongs to the present layout. A
        // failed ASSERT here leaves this helper alone: the test records the failure and goes on.
        frame(draw);
        const DrawnItem* item = find(last, field);
        ASSERT_NE(item, nullptr) << field;
        press(item->rect, draw);
    }

    void type(std::string_view text, const Draw& draw)
    {
        // The characters wait in ImGui's queue until the next frame begins. The second frame is
        // drawn with the text already taken in, so last shows the result. The copy into a string
        // supplies the ending null, which a string_view need not have.
        ImGui::GetIO().AddInputCharactersUTF8(std::string(text).c_str());
        frame(draw);
        frame(draw);
    }

    void enter(ui::Modifiers modifiers, const Draw& draw)
    {
        // A single press without a repeat. It is cleared after one frame, or the following frame
        // would be given the same Enter again.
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
    // Shift and Alt leave Enter its meaning, Ctrl takes it away, and without focus it does
    // nothing, even though the question is filled in.
    const Case cases[] = {
        { "Enter", {}, true, true },
        { "Shift+Enter", { false, false, true, false, false }, true, true },
        { "Alt+Enter", { true, false, false, false, false }, true, true },
        { "Ctrl+Enter", ui::Modifiers::ctrl_only(), true, false },
        { "Enter elsewhere", {}, false, false },
    };
    for (const Case& c : cases) {
        // Asking empties the question and adds an exchange, so each case starts from a new panel
        // with the index put back; the counts below are then 0 or 1.
        panel = {};
        install_index();
        panel.question = "How many words are in the manuscript?";
        if (c.focused)
            focus(QUESTION_FIELD_ID, form());
        else
            frame(form());
        enter(c.modifiers, form());
        EXPECT_EQ(panel.exchanges.size(), c.asks ? 1u : 0u) << c.name;
        EXPECT_EQ(panel.question.empty(), c.asks) << c.name;
        if (c.asks) {
            // The emptied question stays empty, and the field keeps the focus for the next one.
            frame(form());
            EXPECT_EQ(panel.question, "") << c.name;
            type("x", form());
            EXPECT_EQ(panel.question, "x") << c.name;
        }
        // ImGui remembers the active field apart from the panel, so panel = {} does not release
        // it. Without this call the last case, which must run unfocused, would inherit the focus
        // of the one before.
        ImGui::ClearActiveID();
    }
}

// The writer clicks into the field once and then asks one question after another, each typed
// right after the answer before it and asked with Enter or the Ask button: the field takes every
// question, each reaches the tools with its own text, and the writing request is refused.
TEST_F(ResearchView, QuestionsAskedOneAfterAnotherEachReachTheTools)
{
    install_index();
    const std::vector<std::string> questions { "How many words are in the manuscript?", "Where is \"Mira\" mentioned?",
        "Count \"storm\"", "Write the next paragraph for me" };
    // The same questions run twice, first with Enter and then with the button; the exchanges are
    // cleared between the rounds so that the positions match again.
    for (bool by_button : { false, true }) {
        SCOPED_TRACE(by_button ? "Ask button" : "Enter");
        panel.exchanges.clear();
        // Focused once per round, outside the loop. A click on Ask moves the pointer's press off
        // the field, so the next question arrives only if the form hands the focus back.
        focus(QUESTION_FIELD_ID, form());
        for (const std::string& question : questions) {
            type(question, form());
            ASSERT_EQ(panel.question, question);
            if (by_button)
                click("Ask", form());
            else
                enter({}, form());
            // Draws once more after the ask, so that the check covers a field still holding its
            // old text and writing it back.
            frame(form());
            EXPECT_EQ(panel.question, "");
        }
        ASSERT_EQ(panel.exchanges.size(), questions.size());
        // Exchanges are stored in the order they were asked, the newest at the back, although the
        // panel draws them the other way round.
        for (std::size_t i = 0; i < questions.size(); ++i)
            EXPECT_EQ(panel.exchanges[i].question, questions[i]);
        // The writing request was asked last. Its refusal is an ordinary answer with the mode
        // "refusal", not a failed exchange.
        const auto* refusal = std::get_if<research::ResearchAnswer>(&panel.exchanges.back().state);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->mode, "refusal");
        ImGui::ClearActiveID();
    }
}

TEST_F(ResearchView, EnterInAScopeFieldDoesNotAsk)
{
    install_index();
    // The term field is drawn only while this section is open; with it closed, focus would find
    // nothing to press.
    panel.scope_open = true;
    panel.question = "How many words are in the manuscript?";
    focus("research-term", form());
    enter({}, form());
    EXPECT_TRUE(panel.exchanges.empty());
    ImGui::ClearActiveID();
}

TEST_F(ResearchView, WithoutAnIndexOnlyTheQuestionRowAndNothingIsAsked)
{
    // No index is installed here, so neither Enter nor the button may ask, and the question has to
    // survive both attempts for the writer to use later.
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
    // find points into last, and frame replaces last, so an item has to be looked up again after
    // each drawing; this pointer serves until the next frame.
    const DrawnItem* ask = find(last, "Ask", true);
    ASSERT_NE(ask, nullptr);
    // The width follows the caption: the bold text's measured width and 49 points around it, while
    // the height is fixed at 34.
    float width = ui::text_width(headless_shell(), "Ask", ui::FACE_BODY_BOLD) + 49;
    EXPECT_FLOAT_EQ(ask->rect.max_x - ask->rect.min_x, width);
    EXPECT_FLOAT_EQ(ask->rect.max_y - ask->rect.min_y, 34);
    EXPECT_EQ(ask->color, ui::rgba(0x7f, 0x4f, 0x8f));
    const DrawnItem* field = find(last, QUESTION_FIELD_ID);
    ASSERT_NE(field, nullptr);
    EXPECT_NEAR(ask->rect.min_x - field->rect.max_x, 8, 0.01);
    ImGui::GetIO().MousePos = ImVec2(ask->rect.min_x + 4, ask->rect.min_y + 4);
    // Two frames, because ImGui works out the hovered window at the start of a frame from the
    // windows of the frame before.
    frame(form());
    frame(form());
    EXPECT_EQ(find(last, "Ask", true)->color, ui::rgba(0xf5, 0xf1, 0xf6));
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    // The click draws the button in three frames, hover, press and release, and just one of them
    // may ask.
    click("Ask", form());
    EXPECT_EQ(panel.exchanges.size(), 1u);
}

TEST_F(ResearchView, DigitFieldsDropLettersAndRefuseDigitsPastTheirLimit)
{
    install_index();
    panel.scope_open = true;
    focus("research-page", form());
    // The letters go first, leaving 12345678901, and the field keeps the first nine digits of
    // that.
    type("1a2b345678901", form());
    EXPECT_EQ(panel.scope.page, "123456789");
    ImGui::ClearActiveID();
    focus("research-proximity", form());
    // The field starts at 25, and the press in its middle puts the caret after that short text.
    // The first 9 makes 259, and the second is past the three digits it holds.
    type("99", form());
    EXPECT_EQ(panel.scope.proximity, "259");
    ImGui::ClearActiveID();
}

// The window's text reaches the question, term and digit fields whole, beyond 16 bits and CJK
// alike, typed and pasted; the digit fields still keep only the digits.
TEST_F(ResearchView, TypedAndPastedCharactersReachTheFieldsWhole)
{
    const std::string emoji = "\xF0\x9F\x98\x80", salt = "\xE5\xA1\xA9";
    // One field with what is typed and then pasted. Of the two member pointers one is set and the
    // other null, which tells whether the result is read from the panel or from its scope.
    struct Case {
        std::string_view field;
        std::string typed, pasted;
        std::string research::ResearchPanelState::*question;
        std::string research::ResearchScope::*scope;
        std::string expected;
    };
    const Case cases[] = {
        { QUESTION_FIELD_ID, "a" + emoji + salt, salt + emoji, &research::ResearchPanelState::question, nullptr,
            "a" + emoji + salt + salt + emoji },
        { "research-term", "a" + emoji + salt, salt + emoji, nullptr, &research::ResearchScope::term, "a" + emoji + salt + salt + emoji },
        { "research-page", "1" + emoji + "2" + salt, "3" + salt + emoji + "4", nullptr, &research::ResearchScope::page, "1234" },
    };
    // The window's own input is given to the fields, and the GUI library's 16-bit queue is fed too.
    Draw fields = [this](ui::Shell& shell) {
        // Offers the window's input to the text fields while this object lives, which is for the
        // one drawing of the form.
        ui::FieldInputScope scope(input);
        research_question_form(shell, palette, panel, nullptr, &input);
        // Cleared inside the closure, once the form has seen the events, so that none is delivered
        // twice however many frames a helper draws.
        input.events.clear();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        panel = {};
        install_index();
        panel.scope_open = true;
        focus(c.field, fields);
        // The same text arrives twice, as a window event and through ImGui's queue. The expected
        // value holds it once, so a field that listened to both would fail here.
        input.events = { ui::TextEvent { c.typed } };
        ImGui::GetIO().AddInputCharactersUTF8(c.typed.c_str());
        frame(fields);
        // Pasting goes through the clipboard and Ctrl+V. For the page field the typed part leaves
        // 12 and the pasted one 34, so 1234 remains.
        ImGui::SetClipboardText(c.pasted.c_str());
        input.events = { ui::KeyEvent { ui::Key::V, true, false, ui::Modifiers::ctrl_only() } };
        frame(fields);
        EXPECT_EQ(c.question ? panel.*c.question : panel.scope.*c.scope, c.expected);
        ImGui::ClearActiveID();
    }
}

// The vertices the last frame drew in the colour, from every draw list.
std::vector<ImVec2> drawn_vertices(ui::Color32 color)
{
    // ImGui's draw data stays valid from Render to the next NewFrame, so this describes the frame
    // just drawn. Before the first Render the data is null and the result is empty.
    std::vector<ImVec2> out;
    ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l)
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.col == color)
                out.push_back(v.pos);
    return out;
}

ui::Rect bounds(const std::vector<ImVec2>& points)
{
    // Starts inside out, so that the first point sets all four edges. Without points it stays that
    // way, and callers should know that something was drawn.
    ui::Rect r { FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX };
    for (ImVec2 v : points)
        r = { std::min(r.min_x, v.x), std::min(r.min_y, v.y), std::max(r.max_x, v.x), std::max(r.max_y, v.y) };
    return r;
}

// How far the point lies outside the rectangle with rounded corners (negative inside).
float outside_rounded(ImVec2 v, ui::Rect r, float radius)
{
    // The point is clamped to the rectangle shrunk by the radius, whose corners are the centres of
    // the arcs. With edges at 0 and 100 and a radius of 14, the point (110, 50) clamps to (86,
    // 50): 24 - 14 = 10 outside. Both sides must be at least twice the radius, or the clamp's
    // bounds would cross.
    float cx = std::clamp(v.x, r.min_x + radius, r.max_x - radius), cy = std::clamp(v.y, r.min_y + radius, r.max_y - radius);
    return std::hypot(v.x - cx, v.y - cy) - radius;
}

// The ring of the focused field: 3 points of the eighth palette colour lying just outside the frame
// grown by 1.5 points, its inner edge rounded by 14; nothing of it while the field has no focus.
TEST_F(ResearchView, FocusRingLiesOutsideTheFrameGrownByOneAndAHalf)
{
    // Without smoothing every vertex of a stroke lies on one of its two edges.
    ImGui::GetStyle().AntiAliasedLines = ImGui::GetStyle().AntiAliasedFill = false;
    install_index();
    frame(form());
    // Vertices are picked by colour alone, so this works as long as nothing else in the form is
    // drawn in AccentSoft; the check without focus confirms that for the unfocused form.
    ui::Color32 ring = palette[ui::PaletteRole::AccentSoft];
    EXPECT_TRUE(drawn_vertices(ring).empty()) << "no ring without focus";
    focus(QUESTION_FIELD_ID, form());
    frame(form());
    // The field's own frame is found in the same way, by the background colour it is filled with.
    ui::Rect frame_rect = bounds(drawn_vertices(palette[ui::PaletteRole::Background]));
    std::vector<ImVec2> ring_vertices = drawn_vertices(ring);
    ASSERT_FALSE(ring_vertices.empty());
    // The inner edge is the frame grown by 1.5 points on each side, and the outer edge lies 3
    // points beyond it, which also makes its corner radius 14 + 3 = 17.
    ui::Rect inner { frame_rect.min_x - 1.5f, frame_rect.min_y - 1.5f, frame_rect.max_x + 1.5f, frame_rect.max_y + 1.5f };
    ui::Rect outer { inner.min_x - 3, inner.min_y - 3, inner.max_x + 3, inner.max_y + 3 };
    ui::Rect drawn = bounds(ring_vertices);
    EXPECT_NEAR(drawn.min_x, outer.min_x, 0.01f);
    EXPECT_NEAR(drawn.min_y, outer.min_y, 0.01f);
    EXPECT_NEAR(drawn.max_x, outer.max_x, 0.01f);
    EXPECT_NEAR(drawn.max_y, outer.max_y, 0.01f);
    // The loop alone would accept a ring that begins too far out, as its vertices would still lie
    // between the edges. The smallest distance has to come down to 0, which ties the ring to the
    // inner edge.
    float nearest = FLT_MAX;
    for (ImVec2 v : ring_vertices) {
        SCOPED_TRACE(fmt::format("vertex ({}, {})", v.x, v.y));
        float out = outside_rounded(v, inner, 14);
        nearest = std::min(nearest, out);
        EXPECT_GE(out, -0.05f) << "inside the grown frame";
        EXPECT_LE(outside_rounded(v, outer, 17), 0.05f) << "past the ring's outer edge";
    }
    EXPECT_NEAR(nearest, 0, 0.05f) << "the ring's inner edge lies on the grown frame";
}

TEST_F(ResearchView, QuestionFieldHoldsAtMostTwoThousandUnits)
{
    // The GUI library keeps 16-bit characters, so a typed character above U+FFFF arrives as one
    // unit (U+FFFD); the rule for a pair at the cut is the pure one of the form's tests.
    install_index();
    // One unit below the bound, so of "bc" there is room for the b alone: 1999 + 1 = 2000.
    panel.question = std::string(1999, 'a');
    focus(QUESTION_FIELD_ID, form());
    // Of a longer paste only what fits is inserted, wherever the caret is.
    type("bc", form());
    EXPECT_EQ(panel.question.size(), 2000u);
    EXPECT_EQ(std::count(panel.question.begin(), panel.question.end(), 'b'), 1);
    EXPECT_EQ(std::count(panel.question.begin(), panel.question.end(), 'c'), 0);
    // The field is full now. Another character must be refused, and must not push out one that is
    // already there.
    type("d", form());
    EXPECT_EQ(std::count(panel.question.begin(), panel.question.end(), 'd'), 0);
    ImGui::ClearActiveID();
    // A question set from outside keeps the bound, cut before a pair that would straddle it.
    panel.question = std::string(1999, 'a') + "\U0001F600";
    frame(form());
    EXPECT_EQ(panel.question, std::string(1999, 'a'));
}

TEST_F(ResearchView, ScopeSectionRowsAndCaptions)
{
    install_index();
    frame(form());
    // The click opens the section, and the frame after it draws the fields whose positions are
    // compared below.
    click(SCOPE_AND_ANALYSIS, form());
    EXPECT_TRUE(panel.scope_open);
    frame(form());
    // The storm project's root holds one file and no pages beyond the first.
    EXPECT_TRUE(shows(last, "Research scope"));
    EXPECT_FALSE(shows(last, "Search in"));
    // The caption carries the number of pages, so the expected text is built from the same count
    // the snapshot gives for the scope.
    EXPECT_TRUE(shows(last, fmt::format("Scope page (optional, {} available)", research::scope_page_count(panel.index->snapshot, panel.scope.scope_id).pages)));
    const DrawnItem* echo = find(last, "Echo window (words)");
    const DrawnItem* match = find(last, "Match case", true);
    const DrawnItem* tags = find(last, "Include shared tags", true);
    const DrawnItem* depth = find(last, "Relationship depth");
    ASSERT_TRUE(echo && match && tags && depth);
    // The checkbox beside a captioned field drops 19 points; alone in its row it does not.
    EXPECT_NEAR(match->rect.min_y - echo->rect.min_y, 19, 0.5);
    EXPECT_GT(tags->rect.min_y, depth->rect.min_y);
    // The mode is set directly instead of through its control. "Search in" must then come before
    // the term and stand on the same row.
    panel.scope.mode = "search";
    frame(form());
    // index_of gives the size of the list for a missing text, so the first position has to be
    // checked against it before the two are compared.
    std::size_t search_in = index_of(last, "Search in"), term = index_of(last, "Word or phrase");
    ASSERT_LT(search_in, last.size());
    EXPECT_LT(search_in, term);
    EXPECT_NEAR(find(last, "Search in")->rect.min_y, find(last, "Word or phrase")->rect.min_y, 0.5);
}

// Results drawn alone, inside one exchange frame.
class ResultsView : public ResearchView {
protected:
    // Gathers what the results ask for: actions, the next batch and the state of the saved
    // reviews. Its enabled flag also decides whether the results respond.
    ResearchResultsContext context;
    std::string notice;

    // The exchange is captured by reference, so it must outlive the frames drawn with the closure,
    // and a test can alter it between frames and see the change.
    Draw exchange(const research::ResearchExchange& shown)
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
    // The number at the end tells one exchange from another. What the reader has unfolded or asked
    // to see more of belongs to that number, so a new one starts afresh.
    research::ResearchExchange shown { "Where is the storm?", research::ResearchAnswer { "meaning", "Ranked by meaning.", { { "find_passages", {}, meaning } }, {}, {} }, 3 };
    frame(exchange(shown));
    EXPECT_TRUE(shows(last, "Ranked 25 passages in Manuscript."));
    EXPECT_EQ(count(last, MANUSCRIPT_PASSAGE), 10u);
    // 10 of 25 are shown and at least 10 more remain, so the caption says 10; after the next 10
    // there are 5 left, and the caption has to follow.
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
    research::ResearchExchange empty { "Where?", research::ResearchAnswer { "meaning", "", { { "find_passages", {}, meaning } }, {}, {} }, 4 };
    frame(exchange(empty));
    EXPECT_TRUE(shows(last, "No passages with text in this scope."));
    EXPECT_EQ(count(last, MANUSCRIPT_PASSAGE), 0u);
}

TEST_F(ResultsView, ThesaurusAlternativesMostUsedFirstAndCopied)
{
    research::LexicalStatsResult counts;
    counts.scope_label = "Manuscript";
    counts.term = "said";
    counts.term_count = 1;
    // "uttered" has a count but is missing from the sense below, which makes it a word that is
    // counted without being an alternative.
    counts.comparisons = { { "stated", {}, 3 }, { "told", {}, 7 }, { "voiced", {}, 3 }, { "uttered", {}, 1 } };
    research::ThesaurusEntry sense { "to speak", { "stated", "told", "voiced" } };
    research::ResearchExchange shown { "Another word for said", research::ResearchAnswer { "thesaurus", "Alternatives.",
        { { "query_lexical_stats", {}, counts }, { "fetch_scoped_context", {}, research::ScopedContextResult {} } }, std::string("said"), sense }, 1 };
    frame(exchange(shown));
    // told leads with 7; stated and voiced tie at 3 and keep the order of the counts. An absent
    // text gives the list's size, so the check on voiced comes first.
    std::size_t told = index_of(last, "Copy term: told"), stated = index_of(last, "Copy term: stated"), voiced = index_of(last, "Copy term: voiced");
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
    // click fails the test when there is no such button, so one is drawn for this word and has no
    // effect.
    click("Copy term: uttered", exchange(shown));
    EXPECT_EQ(notice, "");
    // Nothing responds while the results are disabled.
    context.enabled = false;
    // The flag was changed without a frame in between. click takes the place from the earlier
    // frame, and the three frames it draws already see the results disabled.
    click("Copy term: told", exchange(shown));
    EXPECT_EQ(notice, "");
}

TEST_F(ResultsView, CountLinesAndGraphLines)
{
    struct Case {
        std::uint64_t count;
        const char* line;
    };
    // The word is singular for 1 only; 0 takes the plural as well.
    for (const Case& c : { Case { 1, "1 occurrence of \u201Cstorm\u201D in Manuscript." }, Case { 0, "0 occurrences of \u201Cstorm\u201D in Manuscript." },
             Case { 12, "12 occurrences of \u201Cstorm\u201D in Manuscript." } }) {
        research::LexicalStatsResult counts;
        counts.scope_label = "Manuscript";
        counts.term = "storm";
        counts.term_count = c.count;
        counts.total_words = 12345;
        counts.distinct_words = 7;
        research::ResearchExchange shown { "How often storm?", research::ResearchAnswer { "lexical", "Counted.", { { "query_lexical_stats", {}, counts } }, {}, {} }, 1 };
        frame(exchange(shown));
        EXPECT_TRUE(shows(last, c.line)) << c.line;
        // The explanation follows the two count lines in this mode; the totals are not grouped.
        EXPECT_LT(index_of(last, "12345 words \u00B7 7 distinct words in Manuscript."), index_of(last, "Counted."));
    }

    research::WorldGraphResult graph;
    // The label between the ends and the kind is empty, so the line has to put a wording of its
    // own in its place.
    graph.connections.push_back({ source("a", "Cast / Mira"), source("b", "Cast / Oren"), { "r1", "a", "b", "", "board edge" } });
    research::ResearchExchange related { "How is Mira related?", research::ResearchAnswer { "graph", "Relations.", { { "query_world_graph", {}, graph } }, {}, {} }, 2 };
    frame(exchange(related));
    EXPECT_TRUE(shows(last, "board edge: Unlabelled connection"));
    EXPECT_TRUE(shows(last, "0 entities \u00B7 1 recorded connections."));
    EXPECT_TRUE(shows(last, "No literal card-title mentions were found in the selected prose (or this query started from an entity)."));
    EXPECT_FALSE(shows(last, "Read recorded relationships and literal name mentions"));
    // The triangle is part of the caption: it points right while the section is folded and down
    // once it is open. A click therefore has to name the folded form, and the check after it the
    // open one.
    click("\u25B8 Analysis performed", exchange(related));
    frame(exchange(related));
    EXPECT_TRUE(shows(last, "Read recorded relationships and literal name mentions"));
    EXPECT_TRUE(shows(last, "\u25BE Analysis performed"));

    // No tool calls: only the explanation, and for "lexical" nothing at all.
    research::ResearchExchange help { "Help", research::ResearchAnswer { "help", "Ask about your project.", {}, {}, {} }, 3 };
    frame(exchange(help));
    EXPECT_TRUE(shows(last, "Ask about your project."));
    EXPECT_FALSE(shows(last, "\u25B8 Analysis performed"));
    // With the mode "lexical" the explanation is drawn together with the count lines, so an answer
    // without a call has no place to show it.
    research::ResearchExchange bare { "Count", research::ResearchAnswer { "lexical", "Counted.", {}, {}, {} }, 4 };
    frame(exchange(bare));
    EXPECT_FALSE(shows(last, "Counted."));
}

// A hit's header is in spaced-out capitals: every character of "MANUSCRIPT PASSAGE" and "CARD"
// takes 0.6 points more than the plain 11-point text.
TEST_F(ResultsView, HitHeadersAreSpacedSixTenthsOfAPoint)
{
    struct Case {
        std::string kind;
        std::string_view header;
    };
    // The kind is compared exactly: "Card" is not "card" and gets the header of a manuscript
    // passage.
    const Case cases[] = { { "card", CARD_HEADER }, { "manuscript", MANUSCRIPT_PASSAGE }, { "Card", MANUSCRIPT_PASSAGE } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        research::PassageHit hit { source("b1", "Storm · Passage 1"), "block:b1", c.kind, "The storm broke.", {}, 1.0 };
        frame([&](ui::Shell& shell) { draw_search_hit_row(shell, palette, hit, context); });
        const DrawnItem* header = find(last, c.header);
        ASSERT_NE(header, nullptr);
        // The plain width comes from the same face, so the remainder is the spacing alone: 18
        // characters give 10.8 points and the 4 of the card header give 2.4. size() counts bytes,
        // which equals the characters for these capitals.
        float plain = ui::label_galley(headless_shell(), c.header, ui::FACE_SMALL, 0xffffffff).width;
        EXPECT_NEAR(header->rect.max_x - header->rect.min_x, plain + 0.6f * static_cast<float>(c.header.size()), 0.01f);
    }
}

TEST_F(ResultsView, ReviewButtonFollowsTheSavedSources)
{
    research::PassageHit hit { source("b1", "Storm · Passage 1"), "block:b1", "Card", "The storm broke.", {}, 1.0 };
    // Captures by reference, so later changes to the saved set and to the context show in the next
    // frame.
    auto draw = [&](ui::Shell& shell) { draw_search_hit_row(shell, palette, hit, context); };
    frame(draw);
    // Without the saved sources there is only the chip; a kind differing in case is a passage.
    EXPECT_TRUE(shows(last, "Storm · Passage 1"));
    EXPECT_TRUE(shows(last, MANUSCRIPT_PASSAGE));
    EXPECT_FALSE(shows(last, SAVE_SOURCE));
    EXPECT_FALSE(shows(last, SOURCE_SAVED));

    SavedSources saved { "block:b1" };
    // A null pointer means that the saved sources are not known, in which case neither button is
    // drawn. From here on the set is known, and the button depends on whether the hit's key is in
    // it.
    context.saved_reviews = &saved;
    frame(draw);
    const DrawnItem* done = find(last, SOURCE_SAVED, true);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(done->enabled);
    click(SOURCE_SAVED, draw);
    EXPECT_TRUE(context.actions.empty());

    // The set is assigned in place, so the pointer in the context still holds. It now lists
    // another source, and the hit can be saved again.
    saved = { "block:b2" };
    frame(draw);
    click(SAVE_SOURCE, draw);
    click("Storm · Passage 1", draw);
    // The save was clicked before the chip, and the actions keep that order: the key of the review
    // first, then the full location to open.
    ASSERT_EQ(context.actions.size(), 2u);
    EXPECT_EQ(std::get<result_action::SaveSourceForReview>(context.actions[0]).source_key, "block:b1");
    EXPECT_EQ(std::get<result_action::OpenSource>(context.actions[1]).source, hit.location);

    context.actions.clear();
    context.enabled = false;
    // The buttons are still drawn while disabled, as click needs them to be found, but neither
    // click may add an action.
    frame(draw);
    click(SAVE_SOURCE, draw);
    click("Storm · Passage 1", draw);
    EXPECT_TRUE(context.actions.empty());
}

// A source label longer than the room its chip has is cut with "…" so that the chip stays inside
// its space: the Source column of the vocabulary table, and the line of an entity's row.
TEST_F(ResultsView, ALongSourceLabelIsCutWithAnEllipsisInsideItsSpace)
{
    // Filled up and cut to exactly 200 characters, far more than either space can show.
    std::string label = "Cast / ";
    while (label.size() < 200)
        label += "The harbour lights ";
    label.resize(200);
    // The drawn text is cut, so the full label would not be found. The chip is recognised by its
    // beginning, and being a button sets it apart from plain text.
    auto long_chip = [&]() -> const DrawnItem* {
        for (const DrawnItem& item : last)
            if (item.button && item.text.starts_with("Cast / The harbour"))
                return &item;
        return nullptr;
    };

    research::LexicalStatsResult counts;
    counts.scope_label = "Manuscript";
    counts.vocabulary = { { source("b1", label), "storm", 3 } };
    research::ResearchExchange lexical { "Which words?", research::ResearchAnswer { "lexical", "Counted.", { { "query_lexical_stats", {}, counts } }, {}, {} }, 1 };
    frame(exchange(lexical));
    click("\u25B8 Vocabulary (top 50)", exchange(lexical));
    frame(exchange(lexical));
    const DrawnItem* word = find(last, "Word");
    const DrawnItem* count_header = find(last, "Count");
    const DrawnItem* source_header = find(last, "Source");
    ASSERT_TRUE(word && count_header && source_header);
    // The Count column starts after 0.36 of the width and a gap of 8, so the distance between the
    // two headers gives the width back.
    float width = (count_header->rect.min_x - word->rect.min_x - 8) / 0.36f;
    const DrawnItem* chip = long_chip();
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->text.ends_with("\u2026")) << chip->text;
    // The right-hand limit comes to the first column's left edge plus the width: 0.36, 0.16 and
    // 0.48 make the whole, and the 16 taken off are the two gaps of 8. The half point allows for
    // rounding.
    EXPECT_LE(chip->rect.max_x, source_header->rect.min_x + 0.48f * width - 16 + 0.5f) << "inside the Source column";

    research::WorldGraphResult graph;
    graph.entities.push_back({ source("c1", label), "c1", "character", "Mira", {}, std::string() });
    research::ResearchExchange entities { "Who?", research::ResearchAnswer { "graph", "", { { "query_world_graph", {}, graph } }, {}, {} }, 5 };
    frame(exchange(entities));
    click("\u25B8 Source entities and card notes", exchange(entities));
    frame(exchange(entities));
    const DrawnItem* mira = find(last, "character: Mira");
    // Looked up again, as the earlier chip belonged to a list that the last frames have replaced.
    chip = long_chip();
    ASSERT_TRUE(mira && chip);
    EXPECT_TRUE(chip->text.ends_with("\u2026")) << chip->text;
    // The window is 860 wide with the GUI library's 8-point padding.
    EXPECT_LE(chip->rect.max_x, 860 - 8 + 0.5f) << "inside the row";
    EXPECT_GE(chip->rect.min_x, mira->rect.min_x);
}

TEST_F(ResultsView, EntityCardTextIsCutAtTwoThousandUnits)
{
    research::WorldGraphResult graph;
    // 1999 letters and a pair make 2001 units. The pair is left out whole, so the card shows 1999
    // letters and the ellipsis.
    graph.entities.push_back({ source("c1", "Cast / Mira"), "c1", "character", "Mira", {}, std::string(1999, 'm') + "\U0001F600" });
    // A card with an empty text still has to show its title line.
    graph.entities.push_back({ source("c2", "Cast / Oren"), "c2", "character", "Oren", {}, std::string() });
    research::ResearchExchange shown { "Who?", research::ResearchAnswer { "graph", "", { { "query_world_graph", {}, graph } }, {}, {} }, 5 };
    frame(exchange(shown));
    click("\u25B8 Source entities and card notes", exchange(shown));
    frame(exchange(shown));
    EXPECT_TRUE(shows(last, "character: Mira"));
    EXPECT_TRUE(shows(last, std::string(1999, 'm') + "\u2026"));
    EXPECT_TRUE(shows(last, "character: Oren"));
}

TEST_F(ResultsView, VocabularyTableHasThreeColumnsAndOneRowPerWord)
{
    research::LexicalStatsResult counts;
    counts.scope_label = "Manuscript";
    counts.vocabulary = { { source("b1", "Storm · Passage 1"), "storm", 12345 }, { source("b2", "Storm · Passage 2"), "harbour", 1 } };
    research::ResearchExchange shown { "Which words?", research::ResearchAnswer { "lexical", "Counted.", { { "query_lexical_stats", {}, counts } }, {}, {} }, 1 };
    frame(exchange(shown));
    // The table is folded at first, so its headers appear only after the click.
    EXPECT_FALSE(shows(last, "Word"));
    click("\u25B8 Vocabulary (top 50)", exchange(shown));
    frame(exchange(shown));
    const DrawnItem* word = find(last, "Word");
    const DrawnItem* count_header = find(last, "Count");
    const DrawnItem* source_header = find(last, "Source");
    ASSERT_TRUE(word && count_header && source_header);
    EXPECT_EQ(word->color, palette[ui::PaletteRole::Muted]);
    // Columns of 0.36, 0.16 and 0.48 of one width, 8 points apart: both gaps give the same width.
    float count_x = count_header->rect.min_x - word->rect.min_x, source_x = source_header->rect.min_x - count_header->rect.min_x;
    EXPECT_NEAR((count_x - 8) / 0.36f, (source_x - 8) / 0.16f, 1.0);
    EXPECT_FLOAT_EQ(count_header->rect.min_y, word->rect.min_y);
    EXPECT_FLOAT_EQ(source_header->rect.min_y, word->rect.min_y);

    // Each entry is a row of its word, its count in plain digits and its source's chip, in result
    // order, each row starting where the one above ends.
    float row_top = std::max({ word->rect.max_y, count_header->rect.max_y, source_header->rect.max_y });
    const std::tuple<const char*, const char*, const char*> rows[] = {
        { "storm", "12345", "Storm · Passage 1" },
        { "harbour", "1", "Storm · Passage 2" },
    };
    for (const auto& [text, number, label] : rows) {
        const DrawnItem* cell = find(last, text);
        const DrawnItem* figure = find(last, number);
        const DrawnItem* chip = find(last, label, true);
        ASSERT_TRUE(cell && figure && chip) << text;
        // Rows start on whole points.
        EXPECT_NEAR(cell->rect.min_y, row_top, 0.5) << text;
        EXPECT_FLOAT_EQ(figure->rect.min_y, cell->rect.min_y) << text;
        EXPECT_FLOAT_EQ(chip->rect.min_y, cell->rect.min_y) << text;
        EXPECT_FLOAT_EQ(cell->rect.min_x, word->rect.min_x) << text;
        EXPECT_FLOAT_EQ(figure->rect.min_x, count_header->rect.min_x) << text;
        EXPECT_FLOAT_EQ(chip->rect.min_x, source_header->rect.min_x) << text;
        row_top = std::max({ cell->rect.max_y, figure->rect.max_y, chip->rect.max_y });
    }
    EXPECT_FALSE(shows(last, "12,345"));
    // Clicking the chip of the second row shows that each chip opens the source of its own entry.
    click("Storm · Passage 2", exchange(shown));
    ASSERT_EQ(context.actions.size(), 1u);
    EXPECT_EQ(std::get<result_action::OpenSource>(context.actions[0]).source, counts.vocabulary[1].location);

    // With no words the header row is still drawn; a thesaurus answer over the same counts has no
    // vocabulary section at all.
    counts.vocabulary.clear();
    // The same number, 1, as the exchange above, so the vocabulary section stays open and its
    // header row can be read without another click.
    research::ResearchExchange none { "Which words?", research::ResearchAnswer { "lexical", "Counted.", { { "query_lexical_stats", {}, counts } }, {}, {} }, 1 };
    frame(exchange(none));
    EXPECT_TRUE(shows(last, "Word"));
    EXPECT_FALSE(shows(last, "storm"));
    // A new number would start folded, so both forms of the caption are checked: neither the
    // folded nor the open heading may appear.
    research::ResearchExchange thesaurus { "Another word",
        research::ResearchAnswer { "thesaurus", "Alternatives.", { { "query_lexical_stats", {}, counts } }, {}, research::ThesaurusEntry { "to speak", {} } },
        2 };
    frame(exchange(thesaurus));
    EXPECT_FALSE(shows(last, "\u25B8 Vocabulary (top 50)"));
    EXPECT_FALSE(shows(last, "\u25BE Vocabulary (top 50)"));
}

TEST_F(ResultsView, MeaningSummaryGroupsItsCounts)
{
    struct Case {
        std::uint64_t ranked;
        std::uint64_t unread;
        const char* line;
    };
    // Without unread passages the second sentence is left out. The numbers are grouped by
    // thousands here, unlike the totals of a word count.
    const Case cases[] = {
        { 1, 0, "Ranked 1 passage in Manuscript." },
        { 0, 0, "Ranked 0 passages in Manuscript." },
        { 1234, 1000, "Ranked 1,234 passages in Manuscript. 1,000 not read yet, so they come last." },
    };
    for (const Case& c : cases) {
        research::FindPassagesResult meaning;
        meaning.scope_label = "Manuscript";
        meaning.scope_passage_count = c.ranked;
        meaning.unread_count = c.unread;
        research::ResearchExchange shown { "Where?", research::ResearchAnswer { "meaning", "", { { "find_passages", {}, meaning } }, {}, {} }, 1 };
        frame(exchange(shown));
        EXPECT_TRUE(shows(last, c.line)) << c.line;
    }
}

// The stretches of a drawn result card painted on the accent colour, as [start, end) distances
// from the start of its text, touching ones joined.
std::vector<std::pair<float, float>> highlighted_runs(const ui::Rect& card, ui::Color32 accent)
{
    // The card's text starts 15 points from its left edge. The first 3 points hold a bar in the
    // same accent colour, and rectangles starting there are skipped, or the bar would count as a
    // highlight.
    constexpr float TEXT_LEFT = 15, BAR = 3;
    std::vector<std::pair<float, float>> runs;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        // Steps through the vertices one at a time until four in a row form a rectangle, then
        // jumps past them: 3 here and 1 from the loop.
        for (int i = 0; i + 3 < v.Size; ++i) {
            // A filled rectangle: four corners of one colour, clockwise from the top left.
            bool quad = v[i].col == accent && v[i + 1].col == accent && v[i + 2].col == accent && v[i + 3].col == accent
                && v[i].pos.y == v[i + 1].pos.y && v[i + 1].pos.x == v[i + 2].pos.x && v[i].pos.x == v[i + 3].pos.x;
            if (!quad || v[i].pos.x < card.min_x + BAR || v[i].pos.y < card.min_y || v[i + 2].pos.y > card.max_y)
                continue;
            runs.emplace_back(v[i].pos.x - card.min_x - TEXT_LEFT, v[i + 1].pos.x - card.min_x - TEXT_LEFT);
            i += 3;
        }
    }
    // The joining below compares a run with the last one only, so the runs must be in order of
    // their start.
    std::ranges::sort(runs);
    std::vector<std::pair<float, float>> joined;
    for (const auto& run : runs)
        if (!joined.empty() && run.first <= joined.back().second + 0.5f)
            joined.back().second = std::max(joined.back().second, run.second);
        else
            joined.push_back(run);
    return joined;
}

TEST_F(ResultsView, ExcerptSpansAreHighlightedByTheirRules)
{
    auto span = [](std::uint64_t start, std::uint64_t end) { return research::EntityHighlight { {}, "", "", "", start, end }; };
    const std::string met = "Mira met Oren at the harbour.";
    const std::string boat = "Oren\u2019s boat left at dawn.";
    struct Case {
        const char* name;
        std::string text;
        std::vector<research::EntityHighlight> spans;
        // Byte ranges of the text expected on the accent, touching ones joined.
        std::vector<std::pair<std::size_t, std::size_t>> shown;
    };
    // Spans count units and the expected ranges count bytes. Touching spans come back as one, as 0
    // to 4 and 4 to 8 are painted side by side and the reading joins them into 0 to 8.
    const Case cases[] = {
        { "equal starts: only the longer", met, { span(0, 4), span(0, 8) }, { { 0, 8 } } },
        { "out of order, both kept", met, { span(9, 13), span(0, 4) }, { { 0, 4 }, { 9, 13 } } },
        { "starting inside the one before: skipped", met, { span(0, 8), span(5, 13) }, { { 0, 8 } } },
        { "starting at the previous end: kept", met, { span(0, 4), span(4, 8), span(17, 28) }, { { 0, 8 }, { 17, 28 } } },
        // The curly apostrophe is one unit but three bytes: "boat" is units 7 to 11, bytes 9 to 13.
        { "units, not bytes", boat, { span(7, 11) }, { { 9, 13 } } },
        { "no spans", met, {}, {} },
    };
    for (const Case& c : cases) {
        research::ScopedContextResult excerpts;
        excerpts.scope_label = "Manuscript";
        excerpts.chunks = { { source("b1", "Storm · Passage 1"), c.text, c.spans, false } };
        research::ResearchExchange shown { "context", research::ResearchAnswer { "context", "", { { "fetch_scoped_context", {}, excerpts } }, {}, {} }, 1 };
        frame(exchange(shown));
        // The card is logged with its whole text, so the text finds it and its rectangle bounds
        // the search for highlights.
        const DrawnItem* card = find(last, c.text);
        ASSERT_NE(card, nullptr) << c.name;
        std::vector<std::pair<float, float>> runs = highlighted_runs(card->rect, palette[ui::PaletteRole::Accent]);
        ASSERT_EQ(runs.size(), c.shown.size()) << c.name;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // Measured from the end, as a measured text leaves out a trailing space.
            auto [start, end] = c.shown[i];
            // For the span 9 to 13, measuring "Mira met " would lose the space at its end and put
            // the start too far left. "Mira met Oren" less the width of "Oren" gives the right
            // place.
            float to_end = ui::text_width(headless_shell(), c.text.substr(0, end), ui::FACE_BODY);
            float marked = ui::text_width(headless_shell(), c.text.substr(start, end - start), ui::FACE_BODY);
            EXPECT_NEAR(runs[i].second, to_end, 1.0) << c.name;
            EXPECT_NEAR(runs[i].first, to_end - marked, 1.0) << c.name;
        }
    }
}

TEST_F(ResultsView, SourceExcerptsAndTheirNextBatch)
{
    research::ScopedContextResult excerpts;
    excerpts.scope_label = "Manuscript / Storm";
    excerpts.page_count = 3;
    excerpts.chunks = { { source("b1", "Storm · Passage 1"), "The storm broke over the lighthouse.", {}, false },
        { source("b2", "Storm · Passage 2"), "Mira leaves", {}, true } };
    // The batch ended inside the second excerpt, chunk 1 counting from 0, after the 11 characters
    // of "Mira leaves". The next one has to go on from exactly there.
    excerpts.next_chunk = 1;
    excerpts.next_character_offset = 11;
    excerpts.has_more = true;
    const nlohmann::json asked { { "scopeId", "f1" }, { "startChunk", 0 }, { "maxCharacters", 48 }, { "mode", "context" } };
    research::ResearchExchange shown { "context", research::ResearchAnswer { "context", "Excerpts.", { { "fetch_scoped_context", asked, excerpts } }, {}, {} }, 1 };
    frame(exchange(shown));
    EXPECT_TRUE(shows(last, "Manuscript / Storm \u00B7 3 approximate pages in this scope."));
    // Each excerpt's card with its chip under it; only the excerpt that goes on says so.
    std::size_t first = index_of(last, "The storm broke over the lighthouse."), first_chip = index_of(last, "Storm · Passage 1");
    std::size_t second = index_of(last, "Mira leaves"), second_chip = index_of(last, "Storm · Passage 2");
    std::size_t goes_on = index_of(last, "Excerpt continues in the next batch."), next = index_of(last, "Next source excerpts");
    ASSERT_LT(next, last.size());
    EXPECT_LT(first, first_chip);
    EXPECT_LT(first_chip, second);
    EXPECT_LT(second, second_chip);
    EXPECT_LT(second_chip, goes_on);
    EXPECT_LT(goes_on, next);
    EXPECT_EQ(count(last, "Excerpt continues in the next batch."), 1u);

    // The press asks for the batch after this one, keeping the other arguments of the call.
    click("Next source excerpts", exchange(shown));
    ASSERT_TRUE(context.next_batch.has_value());
    // The start moves from 0 to 1 and the offset is added, while the scope and the maximum stay as
    // asked. Objects of nlohmann::json are sorted by key, so the order written here plays no part.
    EXPECT_EQ(*context.next_batch,
        (nlohmann::json { { "scopeId", "f1" }, { "startChunk", 1 }, { "maxCharacters", 48 }, { "mode", "context" }, { "characterOffset", 11 } }));
    EXPECT_TRUE(context.actions.empty());

    context.next_batch.reset();
    context.enabled = false;
    // A disabled button is drawn all the same, so it can be found and clicked, but it must not ask
    // for a batch.
    click("Next source excerpts", exchange(shown));
    EXPECT_FALSE(context.next_batch.has_value());
    EXPECT_FALSE(find(last, "Next source excerpts", true)->enabled);

    // The last batch has no button.
    std::get<research::ScopedContextResult>(std::get<research::ResearchAnswer>(shown.state).calls[0].result).has_more = false;
    frame(exchange(shown));
    EXPECT_FALSE(shows(last, "Next source excerpts"));
}

// The panel: its lines and the order of exchanges.
class PanelView : public ResearchView {
protected:
    // Draws the whole panel with a default index key. The handle is captured as a pointer, so it
    // must outlive the frames; null draws the panel without a meaning search.
    Draw draw(assist::MeaningSearchHandle* meaning = nullptr)
    {
        return [this, meaning](ui::Shell& shell) { draw_research_panel(shell, palette, panel, research::ResearchIndexKey {}, false, nullptr, meaning, &input); };
    }
};

TEST_F(PanelView, NewestExchangeFirst)
{
    install_index();
    // Pushed in the order they were asked, so the drawing has to turn them round for the newest to
    // come first.
    assist::push_research_exchange(panel, "first question", research::FailedExchange { "first failure" });
    assist::push_research_exchange(panel, "second question", research::FailedExchange { "second failure" });
    frame(draw());
    std::size_t second = index_of(last, "second question"), first = index_of(last, "first question");
    ASSERT_LT(first, last.size());
    EXPECT_LT(second, first);
    EXPECT_EQ(find(last, "first failure")->color, palette[ui::PaletteRole::Danger]);
    EXPECT_FALSE(shows(last, OPENING_MEMORY));
}

TEST_F(PanelView, OpeningCaptionOrTheFailedBuild)
{
    // No index is installed, so the panel shows that it is still opening, and an error set below
    // takes the place of that caption.
    frame(draw());
    EXPECT_TRUE(shows(last, OPENING_MEMORY));
    // The form is disabled until the index is current.
    EXPECT_FALSE(find(last, "Ask", true)->enabled);
    panel.index_error = "the indexing stopped";
    frame(draw());
    EXPECT_FALSE(shows(last, OPENING_MEMORY));
    EXPECT_TRUE(shows(last, "The search index could not be built: the indexing stopped"));
}

TEST_F(PanelView, NextSourceExcerptsAsksTheFollowingBatchAtTheTop)
{
    // A second passage longer than one batch of excerpts.
    core::Project project = storm_project();
    std::string long_passage = "Mira leaves the harbour at dawn.";
    // 700 times 18 characters makes 12,600 more, which takes the passage past one batch; the test
    // relies on DEFAULT_CONTEXT_UNITS being smaller than that.
    for (int i = 0; i < 700; ++i)
        long_passage += " The tide came in.";
    std::get<core::File>(project.tree.children[0]).blocks[1].html = long_passage;
    install_index(project);
    const std::string first_passage = "The storm broke over the lighthouse.";
    // The first passage is taken whole and the second gets what is left of the batch. Both texts
    // are plain ASCII, so bytes and units agree and the same number cuts the string.
    const std::size_t cut = research::DEFAULT_CONTEXT_UNITS - first_passage.size();

    // Starts from the arguments the form's scope would give and sets the mode, so that the
    // question fetches excerpts whatever its wording suggests.
    nlohmann::json arguments = research::research_scope_arguments(panel.scope);
    arguments["mode"] = "context";
    assist::ask_research_question(panel, "Show the storm chapter", arguments, nullptr);
    ASSERT_EQ(panel.exchanges.size(), 1u) << panel.status_text;
    frame(draw());
    EXPECT_TRUE(shows(last, first_passage));
    EXPECT_TRUE(shows(last, long_passage.substr(0, cut)));
    EXPECT_TRUE(shows(last, "Excerpt continues in the next batch."));

    click("Next source excerpts", draw());
    // The click on the panel asks at once: the follow-up is a second exchange at the back of the
    // list, with the question "context".
    ASSERT_EQ(panel.exchanges.size(), 2u) << panel.status_text;
    const research::ResearchExchange& follow_up = panel.exchanges.back();
    EXPECT_EQ(follow_up.question, "context");
    const auto* answer = std::get_if<research::ResearchAnswer>(&follow_up.state);
    ASSERT_NE(answer, nullptr);
    ASSERT_FALSE(answer->calls.empty());
    const nlohmann::json& sent = answer->calls.back().arguments;
    // A missing argument reads as 0 here, so it would fail the check. The batch must begin in
    // chunk 1, the second passage, at the place where the first one stopped.
    EXPECT_EQ(sent.value("startChunk", 0u), 1u);
    EXPECT_EQ(sent.value("characterOffset", 0u), cut);

    // The follow-up, drawn from the next frame on at the top, holds the rest of the passage and
    // reaches the end of the scope: only the first exchange still offers a batch.
    frame(draw());
    // Looks for exactly the rest of the passage, so a character lost or repeated at the cut would
    // leave it unfound and put newest at the end of the list.
    std::size_t newest = index_of(last, long_passage.substr(cut)), oldest = index_of(last, "Show the storm chapter");
    ASSERT_LT(oldest, last.size());
    EXPECT_LT(newest, oldest);
    EXPECT_LT(index_of(last, "context"), oldest);
    EXPECT_EQ(count(last, "Next source excerpts"), 1u);
}

TEST_F(PanelView, MeaningStatusLines)
{
    install_index();
    // The report is shared through this handle and guarded by its mutex, so the test can play the
    // part of the search by writing to it between frames.
    assist::MeaningSearchHandle meaning { { {}, std::make_shared<assist::PassageFinderSlot>() }, 2 };
    {
        // The block releases the lock before the panel is drawn. Drawing may take the same mutex,
        // and a std::mutex must not be locked twice by one thread.
        std::lock_guard lock(meaning.status->mutex);
        meaning.status->status.message = "Meaning search stopped: the model could not load.";
    }
    frame(draw(&meaning));
    EXPECT_TRUE(shows(last, "Meaning search stopped: the model could not load. Questions use word search."));
    {
        std::lock_guard lock(meaning.status->mutex);
        // An empty message and a request number equal to the panel's make this a progress report:
        // 1200 of 4800 is the 0.250 checked below.
        meaning.status->status = { "", panel.prepare_request_id, 1200, 4800, false };
    }
    frame(draw(&meaning));
    EXPECT_TRUE(shows(last, meaning_progress_text(1200, 4800)));
    EXPECT_TRUE(shows(last, "progress 0.250"));
    // A report of an older prepare message is not shown.
    {
        std::lock_guard lock(meaning.status->mutex);
        // Any number other than the panel's own would do. The counts are unchanged, so the
        // mismatch alone hides the line.
        meaning.status->status.batch_id = panel.prepare_request_id + 7;
    }
    frame(draw(&meaning));
    EXPECT_FALSE(shows(last, meaning_progress_text(1200, 4800)));
}

}
}
