/*
 * Follows a replacement across the manuscript from its review to the changed documents.
 * review_replacement turns the panel's query, options and scope into a ReplaceReview tied to the
 * project as it then stands; apply_review and cancel_review only append actions, and carry_out is
 * what changes the project. In between, discard_review_after_actions decides from those actions
 * whether the panel keeps its review. The tests cover reviews that are stale, empty or refused,
 * the excerpts cut around each change, and the limits on how much a review shows.
 */
#include "panel_fixture.hpp"

#include "core/text.hpp"
#include "toolpanel/search_replace.hpp"
#include "store/library_session.hpp"

using namespace mirefold;
using namespace mirefold::toolpanel;

namespace {

// Two documents hold "Anna" three times when case is ignored: twice in the first and once, in
// lower case, in the second. Many of the counts below rest on these texts.
class SearchReplaceTest : public test::PanelSession {
protected:
    void SetUp() override
    {
        // The session must be set up first, because add_document needs its open project.
        PanelSession::SetUp();
        first = add_document("Fen", { "Anna rowed. Anna waited.", "No one else." });
        second = add_document("Moor", { "anna slept" });
        panel.search_query = "Anna";
        panel.replacement_text = "Hanna";
    }

    // Reads the document from the project at each call, so the result follows replacements and
    // undo. Blocks are joined with a line break.
    std::string text_of(const std::string& id) { return core::file_plain_text(document(id)); }

    std::string first;
    std::string second;
};

}

TEST_F(SearchReplaceTest, AReviewedReplacementAppliesAsOneUndoStepAndClosesTheReview)
{
    panel.replace_review = review_replacement(panel, project());
    // This reference points into panel.replace_review. Once discard_review_after_actions has
    // emptied that optional it must not be used again, so the checks on the review come before,
    // and carry_out needs only the actions.
    const ReplaceReview& review = *panel.replace_review;
    EXPECT_EQ(review_summary(review), "3 occurrences in 2 documents. This will be one undoable project change.");
    ASSERT_EQ(review.rows.size(), 2u);
    EXPECT_EQ(review_row_heading(review.rows[0]), "Fen · 2 matches");
    EXPECT_EQ(review.rows[0].after, "Hanna rowed. Hanna waited.\nNo one else.");
    EXPECT_TRUE(can_apply_review(review, project()));

    std::vector<ToolAction> actions;
    apply_review(review, actions);
    discard_review_after_actions(panel, actions);
    EXPECT_FALSE(panel.replace_review) << "Apply closes the review in the frame it is pressed";
    carry_out(std::move(actions));

    EXPECT_EQ(notices, std::vector<std::string> { "Replaced 3 occurrences." });
    EXPECT_EQ(text_of(first), "Hanna rowed. Hanna waited.\nNo one else.");
    EXPECT_EQ(text_of(second), "Hanna slept");
    // A single undo is made, so had the replacement been stored document by document, one of the
    // two texts below would still read "Hanna".
    ASSERT_TRUE(store::undo_or_redo(*open_store, store::HistoryStep::Undo));
    EXPECT_EQ(text_of(first), "Anna rowed. Anna waited.\nNo one else.");
    EXPECT_EQ(text_of(second), "anna slept") << "one undo brings back every document at once";
}

TEST_F(SearchReplaceTest, AReviewGoesStaleWithAnyChangeAndNothingToReplaceCannotBeApplied)
{
    ReplaceReview review = review_replacement(panel, project());
    EXPECT_FALSE(review_is_stale(review, project()));
    // The new text also holds one "Anna", so the project still has three matches in two documents.
    // A review judged by its counts would look current; it is stale because the project changed.
    ASSERT_TRUE(store::apply_project_command(*open_store, core::ReplaceDocument { second, { core::new_block("p", "Anna swam") } }));
    EXPECT_TRUE(review_is_stale(review, project()));
    EXPECT_FALSE(can_apply_review(review, project()));

    // This review is made from the current project, so it is not stale, and Apply is refused for
    // its zero matches alone. "Fen" occurs as a title but in no text.
    panel.search_query = "Fen";
    ReplaceReview titles_only = review_replacement(panel, project());
    EXPECT_EQ(review_summary(titles_only), "0 occurrences in 0 documents. This will be one undoable project change.")
        << "titles are never replaced";
    EXPECT_FALSE(can_apply_review(titles_only, project()));
}

TEST_F(SearchReplaceTest, TypingNotYetSavedMakesApplyRefusedWithoutItsNotice)
{
    panel.replace_review = review_replacement(panel, project());
    type_unsaved("Anna ");
    // The panel compares the review with the project, which does not hold the typing yet, so Apply
    // is still offered. Carrying out the action commits the typing first; that changes the
    // project, and the replacement is then refused against the older review.
    EXPECT_TRUE(can_apply_review(*panel.replace_review, project())) << "the unsaved typing has not reached the project yet";

    std::vector<ToolAction> actions;
    apply_review(*panel.replace_review, actions);
    carry_out(std::move(actions));

    ASSERT_TRUE(error_text);
    EXPECT_EQ(*error_text, "Invalid project: project changed since replacement review; review again");
    EXPECT_TRUE(notices.empty()) << "a refused replacement must not also claim it replaced";
    // The refusal covers the whole replacement: the document without new typing is left as it was
    // too.
    EXPECT_EQ(text_of(second), "anna slept");
}

TEST_F(SearchReplaceTest, TheReviewKeepsWhatWasReviewedAndOnlyNoticesOrReplacementsDiscardIt)
{
    panel.replace_scope = second;
    panel.match_case = false;
    panel.replace_review = review_replacement(panel, project());
    // The panel's query changes after the review was made. The review keeps its own query and
    // scope, so what is applied is what the writer saw and not what the search box says now.
    panel.search_query = "slept";
    ASSERT_EQ(panel.replace_review->total, 1u);
    EXPECT_EQ(panel.replace_review->query, "Anna");
    EXPECT_EQ(panel.replace_review->scope, second);

    std::vector<ToolAction> actions { tool_action::RunCommand { core::CreateSnapshot { first, "S" }, std::nullopt } };
    discard_review_after_actions(panel, actions);
    EXPECT_TRUE(panel.replace_review) << "another command leaves the review";
    // The cancel is appended behind the snapshot command, so the second call must look through the
    // whole list and not just at its first action.
    cancel_review(actions);
    discard_review_after_actions(panel, actions);
    EXPECT_FALSE(panel.replace_review) << "Cancel's empty notice ends it";
}

TEST_F(SearchReplaceTest, ReplacementTooLongIsReviewedButRefused)
{
    // The length is not checked while reviewing, so all three matches are counted. The refusal
    // comes only when the command is carried out, and it leaves both the notices and the texts
    // alone.
    panel.replacement_text = std::string(10'001, 'x');
    ReplaceReview review = review_replacement(panel, project());
    EXPECT_EQ(review.total, 3u);
    std::vector<ToolAction> actions;
    apply_review(review, actions);
    carry_out(std::move(actions));
    EXPECT_EQ(error_text, "Invalid project: invalid replacement text");
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(text_of(second), "anna slept");
}

TEST_F(SearchReplaceTest, ScopeChoicesListEveryDocumentByIdAfterTheWholeManuscript)
{
    auto choices = replace_scope_choices(project());
    // Four choices: the whole manuscript, the document the session starts with, and the two added
    // here. The id is the value and the title only the label, so documents with equal titles stay
    // distinct.
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0], (ui::Choice { "", "All manuscript documents" }));
    EXPECT_EQ(choices[2], (ui::Choice { first, "Fen" }));
    EXPECT_EQ(choices[3], (ui::Choice { second, "Moor" }));
}

// The review shows each change with the text around it, before and after, wherever in the
// document it stands: the document's opening would hide what the writer approves.
TEST_F(SearchReplaceTest, TheReviewShowsEachChangeWithTheTextAroundIt)
{
    // The 400 letters push the first match to offset 405, far beyond what an excerpt from the
    // document's start would show.
    std::string opening(400, 'x');
    std::string deep = add_document("Deep", { opening + " The salt barrel stood by the door. Salt again." });
    panel.replace_scope = deep;
    panel.search_query = "salt";
    panel.replacement_text = "pepper";
    ReplaceReview review = review_replacement(panel, project());
    ASSERT_EQ(review.rows.size(), 1u);
    const auto& changes = review.rows[0].changes;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NE(changes[0].before.find("The salt barrel"), std::string::npos) << changes[0].before;
    EXPECT_NE(changes[0].after.find("The pepper barrel"), std::string::npos) << changes[0].after;
    EXPECT_NE(changes[1].before.find("Salt again."), std::string::npos) << changes[1].before;
    // "pepper" is two letters longer than "salt", so the second match, at offset 436 before,
    // stands at 438 after. An excerpt cut at the old offset would drift further with every earlier
    // change.
    EXPECT_NE(changes[1].after.find("pepper again."), std::string::npos) << "later changes stand where the earlier ones moved them";
    EXPECT_TRUE(changes[1].after.starts_with("\u2026")) << "text left out is marked";
}

// Each after-excerpt is cut around its own replacement, however much the earlier replacements
// lengthened or shortened the text before it.
TEST(ReviewChanges, EachAfterExcerptIsCutAroundItsReplacement)
{
    // The two matches stand at offsets 200 and 402. The runs of different letters around them make
    // an excerpt cut at the wrong place differ from the expected one.
    std::string before = std::string(200, 'x') + "ab" + std::string(200, 'y') + "ab" + std::string(200, 'z');
    for (std::string replacement : { "LONGER-THAN-BEFORE", "" , "Q" }) {
        SCOPED_TRACE(replacement);
        std::string after = std::string(200, 'x') + replacement + std::string(200, 'y') + replacement + std::string(200, 'z');
        auto changes = review_changes(before, after, "ab", replacement, true, false);
        ASSERT_EQ(changes.size(), 2u);
        // With the 18-letter replacement the second one starts at 418, with the empty one at 400,
        // and with "Q" at 401.
        std::size_t second = 200 + replacement.size() + 200;
        std::string expected = "\u2026" + after.substr(second - 45, 45 + replacement.size() + 100) + "\u2026";
        EXPECT_EQ(changes[1].after, expected);
        // The excerpt takes 45 characters before the match and 100 after it, here 147 from offset
        // 357, with an ellipsis at both ends because text is left out on both sides. The
        // replacement does not affect it, so it is the same in all three rounds.
        EXPECT_EQ(changes[1].before, "\u2026" + before.substr(402 - 45, 45 + 2 + 100) + "\u2026");
    }
}

namespace {

// 73 documents holding 11,000 matches of "the" together: one, three and four in the first three,
// 157 or 158 in each of the others, as a common word gives in a novel.
class LargeReplacementTest : public SearchReplaceTest {
protected:
    void SetUp() override
    {
        SearchReplaceTest::SetUp();
        // The sum is 1 + 3 + 4 = 8, plus 2 * 158 = 316, plus 68 * 157 = 10,676, which makes
        // 11,000. The small counts fall below, on and just above the three changes shown per
        // document.
        counts = { 1, 3, 4 };
        for (int i = 0; i < 70; ++i)
            counts.push_back(i < 2 ? 158 : 157);
        // Each "By the oar. " holds exactly one match, so a document's count is the number of
        // repeats. The documents of the base fixture hold none and get no row in the review.
        for (std::size_t i = 0; i < counts.size(); ++i) {
            std::string text;
            for (std::size_t k = 0; k < counts[i]; ++k)
                text += "By the oar. ";
            ids.push_back(add_document("Part " + std::to_string(i + 1), { text }));
        }
        panel.search_query = "the";
        panel.replacement_text = "THE";
        panel.match_case = true;
    }

    std::vector<std::size_t> counts;
    std::vector<std::string> ids;
};

}

// The review shows a few changes of each document and counts the rest, while the replacement
// itself still changes every match it counted.
TEST_F(LargeReplacementTest, TheReviewShowsAFewChangesPerDocumentAndCountsTheRest)
{
    panel.replace_review = review_replacement(panel, project());
    const ReplaceReview& review = *panel.replace_review;
    EXPECT_EQ(review_summary(review), "11,000 occurrences in 73 documents. This will be one undoable project change.");
    ASSERT_EQ(review.rows.size(), counts.size());
    struct Case {
        std::size_t row;
        std::size_t shown;
        std::optional<std::string> more;
    } cases[] = {
        { 0, 1, std::nullopt },
        { 1, 3, std::nullopt },
        { 2, 3, "and 1 more match" },
        { 3, 3, "and 155 more matches" },
        { 72, 3, "and 154 more matches" },
    };
    // A document with exactly three matches has no line for the rest, and one with four has the
    // singular "1 more match". Row 3 holds 158, so 158 - 3 = 155 remain; row 72 holds 157, so 154
    // do.
    for (const Case& c : cases) {
        SCOPED_TRACE(review.rows[c.row].title);
        EXPECT_EQ(review.rows[c.row].changes.size(), c.shown);
        EXPECT_EQ(review_more_line(review.rows[c.row]), c.more);
    }
    std::uint64_t shown = 0, counted = 0;
    for (const ReviewRow& row : review.rows) {
        EXPECT_LE(row.changes.size(), REVIEW_CHANGES_SHOWN);
        shown += row.changes.size();
        // Shown and not shown must add up to the full count, so that shortening the list loses no
        // match from the total.
        counted += row.changes.size() + review_changes_not_shown(row);
    }
    EXPECT_EQ(shown, 1u + 3 + 3 + 70 * 3) << "the excerpts kept do not grow with the matches";
    EXPECT_EQ(counted, 11'000u);

    std::vector<ToolAction> actions;
    apply_review(review, actions);
    carry_out(std::move(actions));
    EXPECT_EQ(notices, std::vector<std::string> { "Replaced 11,000 occurrences." });
    std::string last = text_of(ids.back());
    EXPECT_EQ(last.find("the"), std::string::npos) << "the matches not shown are replaced too";
    // The first 24 characters are two whole repeats of 12, which shows that the text around the
    // matches is untouched.
    EXPECT_EQ(last.substr(0, 24), "By THE oar. By THE oar. ");
}

// A change is shown with at most 300 characters before and after, however long the replacement.
TEST_F(SearchReplaceTest, EachChangeIsKeptAtMostThreeHundredCharactersLong)
{
    panel.replace_scope = second;
    panel.replacement_text = std::string(1'000, 'h');
    ReplaceReview review = review_replacement(panel, project());
    ASSERT_EQ(review.rows.size(), 1u);
    ASSERT_EQ(review.rows[0].changes.size(), 1u);
    const ReviewChange& change = review.rows[0].changes[0];
    // The ellipsis counts towards the limit: 299 letters and the mark make 300. These are
    // characters and not bytes, as the mark alone takes three bytes in UTF-8.
    EXPECT_EQ(change.after, std::string(299, 'h') + "\u2026");
    // The short original fits whole, so it carries no ellipsis; the two sides are shortened
    // independently.
    EXPECT_EQ(change.before, "anna slept");
}
