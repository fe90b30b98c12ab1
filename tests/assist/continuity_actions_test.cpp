/*
 * Applies short lists of panel actions to a loaded continuity memory and checks what they leave
 * behind in the research state, in the memory file and in the value given back. The fixture puts
 * one character card in the project, saves a memory with checks on and polls once, so a test
 * starts with that memory loaded. A test then sends actions through apply() and compares
 * research->memory with memory_on_disk(), which reads the file afresh. The counters tell apart
 * what a change outdates: check_generation the running or finished check, memory_revision the
 * index, memory_writes the saves themselves.
 */
#include "../support/continuity_fixture.hpp"

#include "continuity/memory/memory_json.hpp"
#include "assist/continuity_actions.hpp"
#include "research/research_snapshot.hpp"
#include "research/passage_index.hpp"
#include "research/review_excerpts.hpp"

#include <algorithm>

using namespace mirefold;
using namespace std::chrono_literals;
namespace action = assist::panel_action;
using assist::ContinuityPanelAction;

namespace {

// The letter a is also a hex digit, which matters because a decision whose fingerprint is "not
// hex" is refused further down.
const std::string FINGERPRINT(64, 'a');
const std::string CHOOSE_ENTITY = "Choose an available entity and a name of 1\u2013120 characters.";

// A loaded memory with checks on, and one character card on a board.
class PanelActions : public test::ContinuitySession {
protected:
    // The order matters: the card has to be in the project and the memory on disk before poll()
    // creates the research state and loads that memory.
    void SetUp() override
    {
        ContinuitySession::SetUp();
        core::Whiteboard board;
        board.id = "board-1";
        board.title = "Cast";
        core::Card card;
        card.id = "card-1";
        card.type = "character";
        card.title = "Mara Vell";
        card.content = "Grey eyes.";
        board.nodes.push_back(card);
        store.project->whiteboards.push_back(board);
        // The board was pushed straight into the project, so the change count is raised by hand;
        // entity lists are cached under that count and would otherwise look current.
        ++store.change_count;
        save_memory(enabled_memory());
        poll();
        ASSERT_TRUE(research && research->memory);
    }

    std::optional<action::OpenSource> apply(std::vector<ContinuityPanelAction> actions,
                                            const research::ResearchIndexResult* index = nullptr)
    {
        // The time string is fixed so that a saved record's updated_at can be compared exactly,
        // while now moves only when a test moves it.
        return assist::apply_continuity_actions(*research, store, index, std::move(actions), { now, "2026-03-04T05:06:07.000Z" });
    }

    // Reads the file again rather than trusting research->memory, so a change that was made in
    // memory but never written shows up as a difference.
    continuity::AssistantMemory memory_on_disk()
    {
        // The result has two levels, the read itself and the content it may hold, and both are
        // tested before the JSON is parsed. If either is empty the test is marked failed and a
        // default memory comes back, so the caller can still finish its comparisons.
        auto stored = store::read_research_memory(store, store.project->id);
        EXPECT_TRUE(stored && *stored);
        return stored && *stored ? continuity::memory_from_json(**stored) : continuity::AssistantMemory {};
    }

    static continuity::Finding finding()
    {
        continuity::Finding f;
        f.fingerprint = FINGERPRINT;
        f.title = "Eye colour changes";
        f.content_modified = "r7";
        return f;
    }

    // Names card-1, which SetUp put on the board, so this alias is accepted; clear_form decides
    // whether a successful save also empties the alias form.
    static ContinuityPanelAction good_alias(bool clear_form = false)
    {
        return action::SaveAlias { "card-1", "Mara", std::nullopt, "confirmed", clear_form };
    }

    // No card has the id "missing", so saving this alias leaves CHOOSE_ENTITY as the error.
    static ContinuityPanelAction bad_alias() { return action::SaveAlias { "missing", "Nobody", std::nullopt, "confirmed", false }; }

    // A directory where the memory file belongs makes every write fail.
    void block_memory_file()
    {
        // The file goes first because create_directories cannot make a directory where a regular
        // file stands. The inner "blocker" keeps the directory from being empty, so a plain remove
        // cannot clear it away either.
        std::filesystem::remove(memory_path());
        std::filesystem::create_directories(memory_path() / "blocker");
    }
};

TEST_F(PanelActions, LaterActionsDecideTheErrorLeft)
{
    continuity::Preferences preferences = research->memory->preferences;
    preferences.timeline = false;
    // The refused alias sets an error and the preferences saved after it empty the error again. In
    // the reverse order below, the error is the last word although the preferences were saved.
    apply({ bad_alias(), action::SetPreferences { preferences } });
    EXPECT_EQ(research->memory_error, "");
    EXPECT_FALSE(research->memory->preferences.timeline);

    apply({ action::SetPreferences { preferences }, bad_alias() });
    EXPECT_EQ(research->memory_error, CHOOSE_ENTITY);
}

TEST_F(PanelActions, WithoutAMemoryNoMemoryChangeRuns)
{
    // The loaded memory and its file both go, so a file found at the end could only have been
    // written by one of these actions.
    research->memory.reset();
    research->memory_error = "earlier";
    std::filesystem::remove(memory_path());
    std::vector<ContinuityPanelAction> all {
        action::SetPreferences {},
        action::SaveDecision { "", finding(), "dismissed" },
        action::RemoveDecision { FINGERPRINT },
        good_alias(),
        action::RemoveAlias { "card-1", "mara" },
        action::SaveSourceReview { "card:card-1", "", "confirmed" },
        action::RemoveSourceReview { "card:card-1" },
    };
    // With an index, so that the source review reaches the missing memory too; without one it
    // fails first (below).
    research::ResearchIndexResult index;
    index.snapshot = research::build_research_snapshot(*store.project, false);
    index.passage_index = research::build_passage_index(index.snapshot, {});
    apply(all, &index);
    // The old text surviving shows that each action returned without touching the error, neither
    // setting a new one nor emptying it as a success does.
    EXPECT_EQ(research->memory_error, "earlier");
    EXPECT_FALSE(research->memory);
    EXPECT_FALSE(std::filesystem::exists(memory_path()));
    EXPECT_EQ(research->check_generation, 0u);
}

TEST_F(PanelActions, ASavedDecisionIsWrittenAtOnce)
{
    apply({ action::SaveDecision { "Meant that way", finding(), "intentional" } });
    EXPECT_EQ(research->memory_error, "");
    ASSERT_EQ(research->memory->findings.size(), 1u);
    EXPECT_EQ(research->memory->findings[0].decision, "intentional");
    EXPECT_EQ(research->memory->findings[0].note, "Meant that way");
    EXPECT_EQ(research->memory->findings[0].updated_at, "2026-03-04T05:06:07.000Z");
    EXPECT_EQ(memory_on_disk().findings, research->memory->findings);
    // A decision starts no new check.
    EXPECT_EQ(research->check_generation, 0u);

    // The second removal finds nothing left to remove and still has to pass without harm.
    apply({ action::RemoveDecision { FINGERPRINT }, action::RemoveDecision { FINGERPRINT } });
    EXPECT_TRUE(research->memory->findings.empty());
    EXPECT_TRUE(memory_on_disk().findings.empty());
}

TEST_F(PanelActions, AnInvalidDecisionKeepsTheMemory)
{
    auto bad = finding();
    // The rest of the finding stays valid, so the fingerprint alone causes the refusal.
    bad.fingerprint = "not hex";
    apply({ action::SaveDecision { "", bad, "dismissed" } });
    EXPECT_EQ(research->memory_error, "Invalid continuity review decision.");
    EXPECT_TRUE(research->memory->findings.empty());
}

TEST_F(PanelActions, AFailedWriteKeepsTheOldMemory)
{
    block_memory_file();
    // A full copy, because the comparison below covers the whole memory and not just its findings.
    auto before = *research->memory;
    apply({ action::SaveDecision { "", finding(), "dismissed" } });
    EXPECT_TRUE(research->memory_error.starts_with("Continuity decision was not saved: ")) << research->memory_error;
    // Longer than the bare prefix means that a reason follows the colon.
    EXPECT_GT(research->memory_error.size(), std::string_view("Continuity decision was not saved: ").size());
    EXPECT_EQ(*research->memory, before);

    apply({ good_alias() });
    EXPECT_TRUE(research->memory->aliases.empty());
    // Both counters stay at zero: an alias that did not reach the disk must not outdate the check
    // or the index.
    EXPECT_EQ(research->check_generation, 0u);
    EXPECT_EQ(research->memory_revision, 0u);
}

TEST_F(PanelActions, SavingAnAliasOutdatesTheCheckAndTheIndex)
{
    research->alias_name = "Mara";
    research->alias_correction_key = "old";
    // Time moves on after the poll in SetUp, so last_edit can equal now only if saving the alias
    // set it.
    now += 5s;
    apply({ good_alias(true) });
    EXPECT_EQ(research->memory_error, "");
    ASSERT_EQ(research->memory->aliases.size(), 1u);
    EXPECT_EQ(research->memory->aliases[0].entity_title, "Mara Vell");
    EXPECT_EQ(research->memory->aliases[0].name, "Mara");
    EXPECT_EQ(memory_on_disk().aliases, research->memory->aliases);
    EXPECT_EQ(research->check_generation, 1u);
    EXPECT_EQ(research->memory_revision, 1u);
    EXPECT_EQ(research->last_edit, now);
    EXPECT_EQ(research->alias_name, "");
    EXPECT_FALSE(research->alias_correction_key);

    research->alias_name = "kept";
    // The removal goes by the key stored with the alias, not by its displayed name, and leaves the
    // form text alone.
    apply({ action::RemoveAlias { "card-1", research->memory->aliases[0].key } });
    EXPECT_TRUE(research->memory->aliases.empty());
    EXPECT_EQ(research->check_generation, 2u);
    EXPECT_EQ(research->memory_revision, 2u);
    EXPECT_EQ(research->alias_name, "kept");
}

TEST_F(PanelActions, TheTitleIsAlreadyAName)
{
    // Two spaces stand between the words here and one in the card's title, so the comparison has
    // to ignore the difference in spacing.
    apply({ action::SaveAlias { "card-1", "Mara  Vell", std::nullopt, "confirmed", true } });
    EXPECT_EQ(research->memory_error, "The card title is already a name.");
    EXPECT_EQ(research->memory_revision, 0u);
}

TEST_F(PanelActions, SavedPreferencesStartANewGenerationAfterThePause)
{
    // Leaves a check in flight, whose cancel flag is looked at after the preferences change.
    auto request = first_request();
    continuity::Preferences preferences = research->memory->preferences;
    preferences.attributes = false;
    now += 10s;
    apply({ action::SetPreferences { preferences } });
    EXPECT_EQ(research->check_generation, 1u);
    EXPECT_EQ(research->memory_revision, 0u);
    EXPECT_EQ(memory_on_disk().preferences, preferences);
    // The save counts as an edit at the current time, so a whole pause is due again although ten
    // seconds have passed since the last one. The same poll cancels the check that ran with the
    // old preferences.
    EXPECT_EQ(poll(), assist::CONTINUITY_PAUSE);
    EXPECT_TRUE(request.cancel->load());
    wait_out_the_pause();
    poll();
    auto next = sent();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_FALSE(next[0].scan_preferences.attributes);
}

TEST_F(PanelActions, ASourceReviewNeedsTheResearchIndex)
{
    // With no index passed, the review cannot be matched to a source and is refused before
    // anything is stored.
    apply({ action::SaveSourceReview { "card:card-1", "", "confirmed" } });
    EXPECT_EQ(research->memory_error, "Assistant memory was not saved: The project is still being read.");
    EXPECT_TRUE(research->memory->reviews.empty());

    research::ResearchIndexResult index;
    index.snapshot = research::build_research_snapshot(*store.project, false);
    index.passage_index = research::build_passage_index(index.snapshot, {});
    auto sources = research::review_board_membership(index.passage_index, index.snapshot);
    // The reference is taken from the index's own source list, so the test does not depend on how
    // references are spelled beyond the "card:" prefix.
    auto card = std::ranges::find_if(sources, [](const auto& s) { return s.ref.starts_with("card:"); });
    ASSERT_NE(card, sources.end());
    std::string ref = card->ref;

    apply({ action::SaveSourceReview { "card:gone", "", "confirmed" } }, &index);
    EXPECT_EQ(research->memory_error, "Assistant memory was not saved: That source is no longer in this project.");
    apply({ action::SaveSourceReview { ref, "Checked", "confirmed" } }, &index);
    EXPECT_EQ(research->memory_error, "");
    ASSERT_EQ(research->memory->reviews.size(), 1u);
    EXPECT_EQ(research->memory->reviews[0].note, "Checked");
    EXPECT_EQ(memory_on_disk().reviews, research->memory->reviews);

    apply({ action::RemoveSourceReview { ref } });
    EXPECT_TRUE(research->memory->reviews.empty());
}

TEST_F(PanelActions, IndexRetryAndOpenRequests)
{
    research->failure = assist::CheckStamp { 1, 1 };
    // The two kinds of request add up differently: both rebuilds are counted, while the second
    // source replaces the first.
    auto opened = apply({
        action::OpenSource { { "node", "card-1", std::nullopt, "board-1" }, "" },
        action::RebuildIndex {},
        action::RetryChecks {},
        action::OpenSource { { "block", "b-9", "file-2", std::nullopt }, "grey" },
        action::RebuildIndex {},
    });
    EXPECT_EQ(research->index_rebuilds, 2u);
    EXPECT_FALSE(research->failure);
    // The last edit is set back by exactly one pause, so the next poll finds the wait already over
    // and the retry need not wait again.
    EXPECT_EQ(research->last_edit, now - assist::CONTINUITY_PAUSE);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->target.item_id, "b-9");
    EXPECT_EQ(opened->target_text, "grey");
    EXPECT_FALSE(apply({}).has_value());
}

}

namespace {

TEST_F(PanelActions, EveryWriteIsCountedAndForgetsDroppedRecords)
{
    // Set by hand, as if loading had dropped two records; the first successful write stores a
    // memory without them, so the marks have to go too.
    research->memory->unreadable_records = true;
    research->memory->unreadable_count = 2;
    apply({ action::SaveDecision { "", finding(), "dismissed" }, action::RemoveDecision { FINGERPRINT } });
    // The decision is added and then removed, which ends where it began, yet each step is a write
    // of its own.
    EXPECT_EQ(research->memory_writes, 2u);
    // Decisions leave the index key's counter alone.
    EXPECT_EQ(research->memory_revision, 0u);
    EXPECT_FALSE(research->memory->unreadable_records);
    EXPECT_EQ(research->memory->unreadable_count, 0u);
    // A refused change writes nothing.
    apply({ action::SaveAlias { "card-1", "Mara  Vell", std::nullopt, "confirmed", true } });
    EXPECT_EQ(research->memory_writes, 2u);
}

TEST_F(PanelActions, ASourceReviewWithoutTheIndexFailsBeforeTheMemoryIsLookedAt)
{
    // Index and memory are both absent here, so the message shows which of the two is tested
    // first.
    research->memory.reset();
    apply({ action::SaveSourceReview { "block:b1", "", "pending" } });
    EXPECT_EQ(research->memory_error, "Assistant memory was not saved: The project is still being read.");
    EXPECT_EQ(research->memory_writes, 0u);
}

TEST_F(PanelActions, OnlyTheLastSourceToOpenIsGivenBack)
{
    auto opened = apply({ action::OpenSource { { "block", "b1", std::string("f1"), std::nullopt }, "" },
        action::OpenSource { { "block", "b2", std::string("f1"), std::nullopt }, "" } });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->target.item_id, "b2");
}

}
