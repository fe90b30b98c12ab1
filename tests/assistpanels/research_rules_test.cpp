/*
 * Checks the plain functions behind the research window with tables of inputs and expected
 * results, without drawing a frame. They cover number and count texts, length limits, the form's
 * fields and edits, the order and highlighting of results, and the turning of result requests into
 * column actions. Text limits and highlight positions count UTF-16 units while the strings hold
 * UTF-8 bytes, so several cases place a two-unit or multi-byte character right at a boundary,
 * where counting bytes or characters would give another result.
 */
#include "assistpanels/research_form.hpp"
#include "assistpanels/research_panel_view.hpp"
#include "assistpanels/research_results.hpp"
#include "assistpanels/research_widgets.hpp"
#include "assistpanels/research_window.hpp"
#include "ui/palette.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace mirefold::assistpanels {
namespace {

// It takes four bytes in UTF-8, so one character tells bytes, units and characters apart.
constexpr std::string_view FACE = "\U0001F600"; // two UTF-16 units

TEST(ResearchFormats, ThousandsAreGroupedByThree)
{
    // 1000 is the first number with a separator, 100000 has a full leading group, and the largest
    // 64-bit value needs six separators.
    const std::pair<std::uint64_t, const char*> cases[] = {
        { 0, "0" }, { 999, "999" }, { 1000, "1,000" }, { 1234567, "1,234,567" }, { 100000, "100,000" },
        { std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615" },
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(format_thousands(count), text) << count;
}

TEST(ResearchFormats, CountWordsAndPaging)
{
    EXPECT_EQ(occurrence_word(1), "occurrence");
    EXPECT_EQ(occurrence_word(0), "occurrences");
    EXPECT_EQ(occurrence_word(2), "occurrences");
    // 25 passages: 10 shown offers 10 more, 20 shown offers 5, all shown offers nothing.
    const std::tuple<std::size_t, std::size_t, std::size_t> paging[] = {
        { 25, 10, 10 }, { 25, 20, 5 }, { 25, 30, 0 }, { 25, 25, 0 }, { 0, 10, 0 }, { 7, 10, 0 },
    };
    // More shown than there are, as with 25 and 30 or 7 and 10, must give 0; a bare unsigned
    // subtraction would wrap to a huge number.
    for (const auto& [total, shown, more] : paging)
        EXPECT_EQ(show_more_count(total, shown), more) << total << " " << shown;
}

TEST(ResearchFormats, QuestionAndCardTextsAreCutInUnitsAtCharacterBoundaries)
{
    // The bound is 2000 units. 1999 letters and the pair make 2001, and as a pair is not split the
    // cut falls back to 1999; 1998 letters and the pair make exactly 2000 and stay whole.
    std::string exact(2000, 'a'), over(2001, 'a');
    std::string pair_at_cut = std::string(1999, 'a') + std::string(FACE);
    std::string pair_within = std::string(1998, 'a') + std::string(FACE);
    EXPECT_EQ(limit_question(exact), exact);
    EXPECT_EQ(limit_question(over), exact);
    EXPECT_EQ(limit_question(pair_at_cut), std::string(1999, 'a'));
    EXPECT_EQ(limit_question(pair_within), pair_within);

    // The ellipsis comes on top of the 2000 units, and only when something was left out.
    EXPECT_EQ(card_text_excerpt(exact), exact);
    EXPECT_EQ(card_text_excerpt(over), exact + "\u2026");
    // The pair would end one unit past the bound: left out, and the text still counts as cut.
    EXPECT_EQ(card_text_excerpt(pair_at_cut), std::string(1999, 'a') + "\u2026");
    EXPECT_EQ(card_text_excerpt(""), "");
}

TEST(ResearchForm, EditsPastTheQuestionLimitKeepWhatFits)
{
    std::string full(1999, 'a');
    // The text before and after an edit, and what is kept of it: the text together with the
    // caret's position.
    struct Case {
        std::string before;
        std::string after;
        QuestionEdit kept;
    };
    // In the last case the four letters around the selection stay, which leaves room for 2000 - 4
    // = 1996 pasted ones; the caret lands after them, at 2 + 1996 = 1998. In the first case the
    // whole edit is dropped and the caret returns to 999, where the typing began.
    const Case cases[] = {
        // A pair typed into the middle would need two units where one is left: refused.
        { full, std::string(999, 'a') + std::string(FACE) + std::string(1000, 'a'), { full, 999 } },
        // A paste at the end keeps what fits.
        { std::string(1998, 'a'), std::string(1998, 'a') + "xyz", { std::string(1998, 'a') + "xy", 2000 } },
        { "", std::string(2001, 'b'), { std::string(2000, 'b'), 2000 } },
        // A paste over a selection keeps the text around it.
        { "ab" + std::string(1996, 'c') + "de", "ab" + std::string(2001, 'x') + "de", { "ab" + std::string(1996, 'x') + "de", 1998 } },
    };
    for (const Case& c : cases) {
        QuestionEdit kept = fit_question_edit(c.before, c.after);
        EXPECT_EQ(kept.text.size(), c.kept.text.size());
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(ResearchForm, FieldTextLimits)
{
    struct Case {
        std::string text;
        std::size_t max;
        FieldChars chars;
        std::string kept;
    };
    // Letters are dropped before the limit counts, so "12a3" keeps three digits. Digits means 0 to
    // 9: the Arabic-Indic digits of the fifth case are dropped too.
    const Case cases[] = {
        { "12a3", 9, FieldChars::Digits, "123" },
        { "abc", 9, FieldChars::Digits, "" },
        { "1234567890", 9, FieldChars::Digits, "123456789" },
        { "1234", 3, FieldChars::Digits, "123" },
        { "\u0661\u0662", 3, FieldChars::Digits, "" },
        { "storm", 200, FieldChars::Any, "storm" },
        { std::string(201, 'x'), 200, FieldChars::Any, std::string(200, 'x') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(limit_field_text(c.text, c.max, c.chars), c.kept) << c.text;
    // Each accented letter is one unit but two bytes, so a limit of 200 units keeps 400 bytes.
    std::string accents;
    for (int i = 0; i < 201; ++i)
        accents += "\u00E9";
    EXPECT_EQ(limit_field_text(accents, 200, FieldChars::Any), accents.substr(0, 400));
}

TEST(ResearchForm, ShownFieldsFollowAnalysisAndScope)
{
    using F = ScopeField;
    // Nine fields for "auto" without the flag. "search" with the flag adds SearchIn, FirstPassage
    // and LastPassage, twelve in all; "Search" without the flag is back at nine.
    EXPECT_EQ(shown_scope_fields("auto", false),
        (std::vector { F::Scope, F::Analysis, F::WordOrPhrase, F::ScopePage, F::EchoWindow, F::MatchCase, F::StartingEntity,
            F::RelationshipDepth, F::IncludeSharedTags }));
    EXPECT_EQ(shown_scope_fields("search", true),
        (std::vector { F::Scope, F::Analysis, F::SearchIn, F::WordOrPhrase, F::ScopePage, F::FirstPassage, F::LastPassage, F::EchoWindow,
            F::MatchCase, F::StartingEntity, F::RelationshipDepth, F::IncludeSharedTags }));
    // Only the exact word shows "Search in".
    EXPECT_EQ(shown_scope_fields("Search", false).size(), 9u);

    // One captioned field is enough to make the row captioned; a checkbox such as MatchCase brings
    // no caption of its own.
    const std::pair<std::vector<F>, bool> rows[] = {
        { { F::EchoWindow, F::MatchCase }, true },
        { { F::IncludeSharedTags }, false },
        { { F::MatchCase, F::IncludeSharedTags }, false },
        { { F::WordOrPhrase, F::ScopePage }, true },
    };
    for (const auto& [row, captioned] : rows)
        EXPECT_EQ(row_has_caption(row), captioned);
}

TEST(ResearchForm, AskButtonFill)
{
    // The flags are hovered and enabled. Disabled wins: the last call is hovered as well, yet it
    // halves the plain fill and not the hover one, 0x7f = 127 giving 63.5 and so 64 = 0x40.
    ui::Palette light = ui::light_palette();
    EXPECT_EQ(ask_button_fill(light, false, true), ui::rgba(0x7f, 0x4f, 0x8f));
    EXPECT_EQ(ask_button_fill(light, true, true), ui::rgba(0xf5, 0xf1, 0xf6));
    // Disabled: every channel halved, alpha too, rounded half up.
    EXPECT_EQ(ask_button_fill(light, true, false), ui::rgba(0x40, 0x28, 0x48, 0x80));
}

TEST(ResearchResults, AlternativesMostUsedFirstKeepingEngineOrder)
{
    // a and c tie at 3 and must keep the order they came in, so the sort by count has to be
    // stable.
    std::vector<research::TermComparison> alternatives { { "a", {}, 3 }, { "b", {}, 7 }, { "c", {}, 3 } };
    auto ordered = ordered_alternatives(alternatives);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0]->term, "b");
    EXPECT_EQ(ordered[1]->term, "a");
    EXPECT_EQ(ordered[2]->term, "c");
}

TEST(ResearchResults, ContextSpansBecomeAscendingByteRanges)
{
    // Only the two positions matter to the ranges; the names stay empty.
    auto span = [](std::uint64_t start, std::uint64_t end) { return research::EntityHighlight { {}, "", "", "", start, end }; };
    struct Case {
        std::string text;
        std::vector<research::EntityHighlight> spans;
        std::vector<research::ByteRange> ranges;
    };
    // In the pair case the units are a = 0, the pair = 1 and 2, b = 3, and the bytes 0, 1 to 4,
    // and 5. Span 1 to 2 ends inside the pair, so it runs on to byte 5; span 3 to 9 starts at byte
    // 5 and stops at the length, 6.
    const Case cases[] = {
        // Equal starts: the longer wins; one starting at the previous end is kept; one inside is skipped.
        { "abcdefghij", { span(0, 2), span(0, 4), span(4, 6), span(5, 8) }, { { 0, 4 }, { 4, 6 } } },
        // Given out of order, sorted by start.
        { "abcdefghij", { span(6, 8), span(1, 3) }, { { 1, 3 }, { 6, 8 } } },
        // A position inside a pair moves to its end; one past the text is its length.
        { "a" + std::string(FACE) + "b", { span(1, 2), span(3, 9) }, { { 1, 5 }, { 5, 6 } } },
        { "x", {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(context_highlights(c.text, c.spans), c.ranges) << c.text;
}

TEST(ResearchResults, NextBatchKeepsOtherArguments)
{
    research::ScopedContextResult more;
    more.next_chunk = 5;
    more.next_character_offset = 40;
    // The scope is carried over, the start is replaced, and the mode becomes "context" whatever
    // the earlier call had.
    nlohmann::json last { { "startChunk", 2 }, { "scopeId", "f1" }, { "mode", "thesaurus" } };
    EXPECT_EQ(next_batch_arguments(last, more),
        (nlohmann::json { { "startChunk", 5 }, { "scopeId", "f1" }, { "mode", "context" }, { "characterOffset", 40 } }));
    // Without a next chunk the start is written as null rather than left out. Earlier arguments
    // that are not an object count as none.
    more.next_chunk.reset();
    EXPECT_EQ(next_batch_arguments(nlohmann::json::array(), more),
        (nlohmann::json { { "startChunk", nullptr }, { "mode", "context" }, { "characterOffset", 40 } }));
}

TEST(ResearchResults, LinesNamingToolsConnectionsAndMentions)
{
    // The last row differs from a known tool only in its capital letter: names match exactly, and
    // an unknown one gets the general sentence.
    const std::pair<const char*, const char*> tools[] = {
        { "find_passages", "Ranked your passages by meaning and by words on this device" },
        { "query_world_graph", "Read recorded relationships and literal name mentions" },
        { "query_lexical_stats", "Counted words and phrases locally" },
        { "fetch_scoped_context", "Retrieved exact source excerpts" },
        { "search_project", "Searched the local project index" },
        { "Find_passages", "Searched the local project index" },
    };
    for (const auto& [tool, sentence] : tools)
        EXPECT_EQ(analysis_sentence(tool), sentence);
    EXPECT_EQ(connection_line({ "r", "a", "b", "", "board edge" }), "board edge: Unlabelled connection");
    EXPECT_EQ(connection_line({ "r", "a", "b", "rivals", "project link" }), "project link: rivals");

    research::WorldGraphResult graph;
    // The second mention names "C1", which does not match the entity "c1", so its line falls back
    // to the label of its own source.
    graph.entities.push_back({ {}, "c1", "character", "Mira", {}, std::nullopt });
    research::TitleMention named { {}, { std::nullopt, "node", "c1", std::nullopt, std::string("w"), "Cast / Mira" }, "c1", 2 };
    research::TitleMention unknown { {}, { std::nullopt, "node", "c9", std::nullopt, std::string("w"), "Cast / Oren" }, "C1", 1 };
    EXPECT_EQ(mention_line(graph, named), "Literal name mention: Mira (2)");
    EXPECT_EQ(mention_line(graph, unknown), "Literal name mention: Cast / Oren (1)");
}

TEST(ResearchWindowRules, ScrollHeightAndSavedSources)
{
    const std::pair<float, float> heights[] = { { 1000, 740 }, { 300, 200 }, { 1200, 760 }, { 500, 300 } };
    for (const auto& [window, area] : heights)
        EXPECT_FLOAT_EQ(research_scroll_height(window), area) << window;

    SavedSources saved;
    extend_string_set(saved, {});
    EXPECT_TRUE(saved.empty());
    continuity::Review a, b, c;
    a.ref = "block:b1";
    b.ref = "card:c1";
    c.ref = "block:b1";
    // Two of the three reviews share a ref, so the set ends with two entries.
    extend_string_set(saved, { a, b, c });
    EXPECT_EQ(saved, (SavedSources { "block:b1", "card:c1" }));
}

TEST(ResearchWindowRules, ResultRequestsBecomeColumnActions)
{
    // A source saved from a result starts as a pending review with an empty note.
    auto saved = research_panel_action(result_action::SaveSourceForReview { "block:b2" });
    const auto* review = std::get_if<assist::panel_action::SaveSourceReview>(&saved);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->ref, "block:b2");
    EXPECT_EQ(review->note, "");
    EXPECT_EQ(review->decision, "pending");

    // The position 12 and the label have no place in a SourceLocation; the kind, the id and the
    // two optional ids are what carries over.
    research::ResearchSourceRef source { 12, "block", "b2", std::string("f1"), std::nullopt, "Storm · Passage 2" };
    auto opened = research_panel_action(result_action::OpenSource { source });
    const auto* open = std::get_if<assist::panel_action::OpenSource>(&opened);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->target, (continuity::SourceLocation { "block", "b2", std::string("f1"), std::nullopt }));
}

TEST(ResearchPanelLines, StoppedPrefixShownOnce)
{
    // The prefix is recognised with its colon. The third message ends in a full stop instead, so
    // it is treated as any other text and gets the prefix in front.
    const std::pair<const char*, const char*> cases[] = {
        { "Meaning search stopped: the model file is missing.", "Meaning search stopped: the model file is missing. Questions use word search." },
        { "The model file is missing.", "Meaning search stopped: The model file is missing. Questions use word search." },
        { "Meaning search stopped.", "Meaning search stopped: Meaning search stopped. Questions use word search." },
    };
    for (const auto& [message, line] : cases)
        EXPECT_EQ(meaning_stopped_line(message), line);
    EXPECT_EQ(meaning_progress_text(1200, 4800),
        "Meaning search is reading this project on this device: 1,200 of 4,800 passages. Until it finishes, questions use word search.");
    // 1200 / 4800 = 0.25. A count past the total, 9 of 4, is held at 1 so that a bar cannot
    // overrun.
    EXPECT_FLOAT_EQ(meaning_progress_fraction(1200, 4800), 0.25f);
    EXPECT_FLOAT_EQ(meaning_progress_fraction(9, 4), 1.0f);
}

}
}
