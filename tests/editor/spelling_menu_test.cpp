/*
 * Follows a misspelt word through its menu: a target is opened for the word, rows are built from
 * the target, and the chosen row gives either a replacement for the text or a change to the word
 * lists in the shared state. Tests that need real spellings fill the checker first; the last two
 * open the target while the checker is still empty. Times are passed in as plain millisecond
 * numbers, so the ten-second limit is tested without waiting.
 */
#include "editor/spell_menu.hpp"

#include "spelling_engines.hpp"

#include <gtest/gtest.h>

namespace mirefold::editor {
namespace {

using testing::misspelt;
using testing::ready_state;

// The struct holds a mutex beside the state, so it is built in place on the heap and handed over
// by pointer, with the ready state assigned into it.
std::unique_ptr<SharedSpellingState> shared_ready(std::string_view language)
{
    auto shared = std::make_unique<SharedSpellingState>();
    shared->state = ready_state(language);
    return shared;
}

TEST(SpellingMenu, ListsTheSuggestionsThenTheTwoActions)
{
    // After the suggestions come the block and unit, the range 4 to 7 of the word, and the time of
    // opening.
    SpellingTarget target { "teh", std::vector<std::string> { "the", "tech" }, { 1, 0 }, 4, 7, 0 };
    const std::vector<SpellingMenuRow> expected {
        { SpellingRowKind::Suggestion, "the", 0 },
        { SpellingRowKind::Suggestion, "tech", 1 },
        { SpellingRowKind::Separator, "", 0 },
        { SpellingRowKind::AddToDictionary, "Add to dictionary", 0 },
        { SpellingRowKind::Ignore, "Ignore", 0 },
    };
    EXPECT_EQ(spelling_menu_rows(target), expected);
    // An empty list and a missing list mean different things. Empty says the search is over and
    // found nothing, which gets its own row; missing says there is no answer yet, so the menu
    // begins at the separator.
    target.suggestions->clear();
    EXPECT_EQ(spelling_menu_rows(target).front(), (SpellingMenuRow { SpellingRowKind::NoSpellings, "No spellings found", 0 }));
    target.suggestions.reset();
    EXPECT_EQ(spelling_menu_rows(target).front().kind, SpellingRowKind::Separator);
}

TEST(SpellingMenu, ASuggestionReplacesExactlyTheClickedWordAndChangesNoWordList)
{
    auto owned = shared_ready("en-GB");
    auto& shared = *owned;
    const auto target = open_spelling_target(shared, "qick", { 2, 1 }, 4, 8, 0);
    ASSERT_TRUE(target.suggestions);
    ASSERT_FALSE(target.suggestions->empty());
    EXPECT_EQ(target.suggestions->front(), "quick");
    const auto outcome = choose_spelling_row(shared, target, spelling_menu_rows(target).front());
    ASSERT_TRUE(outcome.replacement);
    // Block, unit and range come back just as they were given to the target. The range still
    // measures the four letters of "qick", although the new text has five.
    EXPECT_EQ(outcome.replacement->block, 2u);
    EXPECT_EQ(outcome.replacement->unit, 1u);
    EXPECT_EQ(outcome.replacement->range_start, 4u);
    EXPECT_EQ(outcome.replacement->range_end, 8u);
    EXPECT_EQ(outcome.replacement->text, "quick");
    EXPECT_FALSE(outcome.repaint);
    EXPECT_TRUE(shared.state.personal_words.empty());
    EXPECT_TRUE(shared.state.ignored_words.empty());
}

TEST(SpellingMenu, AddAndIgnoreActOnTheWordAsWrittenAndRepaint)
{
    auto owned = shared_ready("en-GB");
    auto& shared = *owned;
    const std::string text = "Grimwold\u2019s hat and Wexley\u2019s";
    ASSERT_EQ(misspelt(shared.state, text).size(), 2u);
    const SpellingTarget grimwold { "Grimwold\u2019s", std::vector<std::string>(), { 0, 0 }, 0, 11, 0 };
    // The row's label is left empty because the choice goes by the row's kind and the target's
    // word.
    const auto added = choose_spelling_row(shared, grimwold, { SpellingRowKind::AddToDictionary, "", 0 });
    EXPECT_TRUE(added.repaint);
    EXPECT_FALSE(added.replacement);
    EXPECT_TRUE(shared.state.personal_words.contains("Grimwold"));
    const SpellingTarget wexley { "Wexley\u2019s", std::vector<std::string>(), { 0, 0 }, 20, 29, 0 };
    EXPECT_TRUE(choose_spelling_row(shared, wexley, { SpellingRowKind::Ignore, "", 0 }).repaint);
    // The two lists store different forms: adding drops the possessive and keeps "Grimwold", while
    // ignoring keeps the whole word with a plain apostrophe. Both must still match the curly
    // apostrophe in the text, which the last check shows.
    EXPECT_TRUE(shared.state.ignored_words.contains("Wexley's"));
    EXPECT_TRUE(misspelt(shared.state, text).empty());
}

TEST(SpellingMenu, AWordPastTheLimitOffersNoSpellings)
{
    auto owned = shared_ready("en-GB");
    auto& shared = *owned;
    const std::string word(361, 'q');
    const auto target = open_spelling_target(shared, word, { 0, 0 }, 0, 361, 0);
    ASSERT_TRUE(target.suggestions);
    EXPECT_TRUE(target.suggestions->empty());
    EXPECT_EQ(spelling_menu_rows(target).front().kind, SpellingRowKind::NoSpellings);
}

// The window thread never waits on a checker that is still being built: the menu opens at once
// without spellings, takes them on a later frame, and gives up after ten seconds.
TEST(SpellingMenu, ACheckerThatNeverAnswersDoesNotHoldTheFrame)
{
    // Nothing fills this checker, so the target can only wait or give up.
    SharedSpellingState shared;
    const auto started = std::chrono::steady_clock::now();
    auto target = open_spelling_target(shared, "qick", { 0, 0 }, 0, 4, 1'000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_FALSE(target.suggestions);
    // True means the target is still waiting. Opened at 1'000, it has waited 9'999 ms at 10'999,
    // and exactly ten seconds at 11'000, when the refresh settles it with an empty list.
    EXPECT_TRUE(refresh_spelling_target(shared, target, 1'016));
    EXPECT_TRUE(refresh_spelling_target(shared, target, 10'999));
    EXPECT_FALSE(target.suggestions);
    // The lock is free between frames, so other units of the frame are checked meanwhile.
    EXPECT_TRUE(shared.mutex.try_lock());
    // The successful try above took the lock, so it is given back before the state is used again.
    shared.mutex.unlock();
    EXPECT_FALSE(refresh_spelling_target(shared, target, 11'000));
    EXPECT_EQ(target.suggestions, std::vector<std::string>());
}

TEST(SpellingMenu, SpellingsArriveOnALaterFrameOnceTheCheckerIsReady)
{
    SharedSpellingState shared;
    auto target = open_spelling_target(shared, "qick", { 0, 0 }, 0, 4, 0);
    EXPECT_TRUE(refresh_spelling_target(shared, target, 16));
    // The target was opened before this, so it can only find the spellings by asking the shared
    // state again in the next refresh.
    shared.state.checker->fill(testing::real_engine("en-GB"));
    EXPECT_FALSE(refresh_spelling_target(shared, target, 32));
    ASSERT_TRUE(target.suggestions);
    EXPECT_EQ(target.suggestions->front(), "quick");
}

}
}
