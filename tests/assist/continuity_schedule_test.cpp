/*
 * Drives the continuity checks frame by frame with a clock that the tests move themselves. In most
 * tests the fixture stands in for the worker: poll() runs one frame and returns how long to wait
 * for the next, sent() hands over the requests that went out, and answer() queues an outcome for a
 * later poll to take. A check goes out once the inputs have been still for CONTINUITY_PAUSE, and a
 * result or failure belongs to the pair of change count and check generation it was made for. When
 * either number moves, a running check is cancelled or a finished one is outdated. One test runs
 * the real worker thread, and the last ones cover the count of pending reviews and the extra frame
 * after an answer.
 */
#include "../support/continuity_fixture.hpp"

#include "platform/thread.hpp"

#include <atomic>
#include <future>
#include <thread>

using namespace mirefold;
using namespace std::chrono_literals;
using assist::ContinuityStatus;

namespace {

class QuietChecks : public test::ContinuitySession { };

// The content stays empty; the tests that use these cards look at the entity lists, where id, type
// and title are enough.
core::Card card(std::string id, std::string type, std::string title)
{
    core::Card made;
    made.id = std::move(id);
    made.type = std::move(type);
    made.title = std::move(title);
    return made;
}

TEST_F(QuietChecks, StatusLabels)
{
    const std::vector<std::pair<ContinuityStatus, std::string_view>> labels {
        { ContinuityStatus::Off, "Off" },
        { ContinuityStatus::Paused, "Paused" },
        { ContinuityStatus::Unavailable, "Unavailable" },
        { ContinuityStatus::Waiting, "Waiting for a pause in editing" },
        { ContinuityStatus::Checking, "Checking locally" },
        { ContinuityStatus::ReviewAvailable, "Review available" },
        { ContinuityStatus::Stopped, "Check stopped" },
    };
    for (auto [status, label] : labels)
        EXPECT_EQ(assist::continuity_status_label(status), label);
}

TEST_F(QuietChecks, AProjectWithoutMemoryIsOffUntilChecksAreTurnedOn)
{
    poll();
    ASSERT_TRUE(research);
    EXPECT_EQ(status(), ContinuityStatus::Off);
    // A project with no saved memory gets a default one instead of an error, and the defaults
    // leave checks off, so no request follows even after the pause.
    ASSERT_TRUE(research->memory);
    EXPECT_EQ(research->memory->preferences, continuity::Preferences {});
    EXPECT_TRUE(research->error_text.empty());
    wait_out_the_pause();
    poll();
    EXPECT_TRUE(sent().empty());
}

TEST_F(QuietChecks, TheRequestWaitsForTheWholePause)
{
    save_memory(enabled_memory());
    EXPECT_EQ(poll(), assist::CONTINUITY_PAUSE);
    EXPECT_EQ(status(), ContinuityStatus::Waiting);
    // One nanosecond short of the 1.8 second pause: the poll returns the 1 ns that is left and
    // sends nothing. The next nanosecond completes the pause and the request goes out.
    now += 1'799'999'999ns;
    EXPECT_EQ(poll(), 1ns);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(status(), ContinuityStatus::Waiting);
    now += 1ns;
    // No value means that no timed frame is needed, since the check now waits for an answer and
    // not for the clock.
    EXPECT_EQ(poll(), std::nullopt);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(status(), ContinuityStatus::Checking);

    const auto& request = out.front();
    EXPECT_EQ(request.request_id, 1u);
    EXPECT_EQ(request.project_copy, *store.project);
    EXPECT_TRUE(request.scan_preferences.enabled);
    EXPECT_FALSE(request.scan_preferences.paused);
    EXPECT_EQ(request.pack_handle, nullptr);
    ASSERT_TRUE(request.cancel);
    EXPECT_FALSE(request.cancel->load());
    ASSERT_TRUE(research->in_flight);
    EXPECT_EQ(research->in_flight->request_id, 1u);
    // State and request share one flag, so a later poll can cancel the check through the state
    // while the worker holds the request.
    EXPECT_EQ(research->in_flight->cancel, request.cancel);
}

TEST_F(QuietChecks, RequestCarriesTheSavedAliasesAndPausedPreferencesAreForcedOff)
{
    auto memory = enabled_memory();
    memory.preferences.reported_accounts = true;
    // The alias has to reach the request from the saved memory, because the project in this test
    // has no card called Mara Vell.
    memory.aliases.push_back({ "c1", "Mara Vell", "character", "Mara", "mara", "confirmed", "2026-01-01T00:00:00.000Z" });
    save_memory(memory);
    poll();
    wait_out_the_pause();
    poll();
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].scan_preferences.reported_accounts);
    ASSERT_EQ(out[0].alias_entries.size(), 1u);
    EXPECT_EQ(out[0].alias_entries[0].name, "Mara");
    EXPECT_EQ(out[0].alias_entries[0].entity_title, "Mara Vell");
}

TEST_F(QuietChecks, HeldTypingKeepsWaitingAndEachStoreChangeRestartsThePause)
{
    save_memory(enabled_memory());
    poll();
    // Text still held in the editor keeps the wait at its full length: ten seconds go by, yet the
    // poll asks for the whole pause again.
    editor_dirty = true;
    now += 10s;
    EXPECT_EQ(poll(), assist::CONTINUITY_PAUSE);
    EXPECT_EQ(status(), ContinuityStatus::Waiting);
    EXPECT_TRUE(sent().empty());

    editor_dirty = false;
    type("Changed text");
    EXPECT_EQ(poll(), assist::CONTINUITY_PAUSE);
    // One second of the 1.8 is used up, so 800 ms remain; another poll in between does not restart
    // the pause.
    now += 1s;
    EXPECT_EQ(poll(), 800ms);
    EXPECT_TRUE(sent().empty());
    now += 800ms;
    poll();
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(QuietChecks, CompletedOutcomeForTheCurrentInputsIsAReview)
{
    auto request = first_request();
    continuity::ScanResult result;
    // A made-up id that marks this result, so the check below proves that the answer itself was
    // kept.
    result.project_id = "checked";
    answer(request.request_id, result);
    poll();
    EXPECT_EQ(status(), ContinuityStatus::ReviewAvailable);
    EXPECT_FALSE(research->in_flight);
    ASSERT_TRUE(research->last_result);
    EXPECT_EQ(research->last_result->project_id, "checked");
    // Time alone does not outdate a review; with the same inputs no second request goes out,
    // however long the pause has been over.
    now += 1h;
    poll();
    EXPECT_EQ(status(), ContinuityStatus::ReviewAvailable);
    EXPECT_TRUE(sent().empty());
}

TEST_F(QuietChecks, FailedOutcomeStopsAndTheSameInputsAreNotCheckedAgain)
{
    auto request = first_request();
    answer(request.request_id, continuity::CheckFailed { "The continuity check failed: boom" });
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Stopped);
    EXPECT_EQ(research->error_text, "The continuity check failed: boom");
    // The failure is remembered for these inputs, so the hour that passes does not lead to another
    // attempt.
    now += 1h;
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Stopped);
    EXPECT_TRUE(sent().empty());

    // A later completed check empties the text but leaves the failure for those inputs.
    type("Next");
    poll();
    wait_out_the_pause();
    poll();
    auto next = sent();
    ASSERT_EQ(next.size(), 1u);
    answer(next[0].request_id, continuity::ScanResult {});
    poll();
    EXPECT_EQ(status(), ContinuityStatus::ReviewAvailable);
    EXPECT_TRUE(research->error_text.empty());
    // The old failure carries the earlier change count, so it no longer matches and does not hold
    // back the newer review.
    EXPECT_TRUE(research->failure.has_value());
}

TEST_F(QuietChecks, AnEditDuringACheckCancelsItAndItsOutcomeIsDropped)
{
    auto request = first_request();
    type("Typed while checking");
    poll();
    // The cancel flag is raised and the in-flight record dropped in the frame that notices the
    // edit, without waiting for the worker to reply.
    EXPECT_TRUE(request.cancel->load());
    EXPECT_FALSE(research->in_flight);
    EXPECT_EQ(status(), ContinuityStatus::Waiting);

    // The worker may still answer a cancelled request. Nothing is in flight to match the id, so
    // the result must not appear as a review of the new text.
    answer(request.request_id, continuity::ScanResult {});
    poll();
    EXPECT_FALSE(research->last_result);
    EXPECT_EQ(status(), ContinuityStatus::Waiting);
}

TEST_F(QuietChecks, OutcomesOfOtherRequestsAreDroppedAndCancelledOnlyClearsTheCheck)
{
    auto request = first_request();
    // Neither id matches the one in flight: for request 1 these are 8 and 0. Both outcomes have to
    // be taken off the queue without ending the running check or leaving the error text "old".
    answer(request.request_id + 7, continuity::ScanResult {});
    answer(request.request_id - 1, continuity::CheckFailed { "old" });
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Checking);
    EXPECT_TRUE(research->in_flight);
    EXPECT_TRUE(research->error_text.empty());

    answer(request.request_id, continuity::CheckCancelled {});
    poll();
    EXPECT_FALSE(research->last_result);
    EXPECT_FALSE(research->failure);
    // With nothing in flight and the pause long over, the same frame asks again.
    EXPECT_EQ(status(), ContinuityStatus::Checking);
    ASSERT_TRUE(research->in_flight);
    EXPECT_EQ(research->in_flight->request_id, request.request_id + 1);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(QuietChecks, AChangeAfterAReviewOrAStopWaitsAgain)
{
    struct Case {
        bool failed;
        bool by_generation;
    };
    // Two ways a check can end, crossed with two ways its inputs can move, give four cases.
    for (Case c : { Case { false, false }, Case { false, true }, Case { true, false }, Case { true, true } }) {
        SCOPED_TRACE(::testing::Message() << c.failed << c.by_generation);
        // Dropping the state gives each case a fresh memory load, request counter and check
        // generation.
        research.reset();
        auto request = first_request();
        if (c.failed)
            answer(request.request_id, continuity::CheckFailed { "x" });
        else
            answer(request.request_id, continuity::ScanResult {});
        poll();
        EXPECT_EQ(status(), c.failed ? ContinuityStatus::Stopped : ContinuityStatus::ReviewAvailable);
        if (c.by_generation)
            ++research->check_generation;
        else
            type(c.failed ? "after a stop" : "after a review");
        // Raising the generation does not move the last edit, so the pause is still over and the
        // request goes out in this frame, with no wait to return. Typing restarts the pause, so
        // its full length comes back.
        EXPECT_EQ(poll(), c.by_generation ? std::nullopt : std::optional(assist::CONTINUITY_PAUSE));
        // A new generation with the pause long over sends at once; a new change waits first.
        EXPECT_EQ(status(), c.by_generation ? ContinuityStatus::Checking : ContinuityStatus::Waiting);
    }
}

TEST_F(QuietChecks, TurningChecksOffOrPausingCancelsTheRunningCheck)
{
    for (bool pause : { false, true }) {
        SCOPED_TRACE(pause);
        research.reset();
        auto request = first_request();
        if (pause)
            research->memory->preferences.paused = true;
        else
            research->memory->preferences.enabled = false;
        // The pause is long over, so it cannot be what holds back a new request.
        now += 1h;
        EXPECT_EQ(poll(), std::nullopt);
        EXPECT_EQ(status(), pause ? ContinuityStatus::Paused : ContinuityStatus::Off);
        EXPECT_TRUE(request.cancel->load());
        EXPECT_FALSE(research->in_flight);
        EXPECT_TRUE(sent().empty());
    }
}

TEST_F(QuietChecks, AWorkerThatCannotStartStopsTheCheckUntilTheInputsChange)
{
    // Makes the start of the worker fail, which comes to light only when the first request is due.
    worker_fails = true;
    save_memory(enabled_memory());
    poll();
    wait_out_the_pause();
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Stopped);
    EXPECT_EQ(research->error_text, "The continuity checks could not start.");
    // The failure is stamped with the current inputs. That stamp is what stops the following polls
    // from trying to start the worker again on each frame.
    EXPECT_EQ(research->failure, (assist::CheckStamp { store.change_count, research->check_generation }));
    EXPECT_FALSE(research->in_flight);
    // The counter moves even when the send fails, so it shows how many attempts were made: still 1
    // an hour later, and 2 after the next edit and pause.
    EXPECT_EQ(research->request_counter, 1u);

    now += 1h;
    poll();
    EXPECT_EQ(research->request_counter, 1u);
    type("one more attempt");
    poll();
    wait_out_the_pause();
    poll();
    EXPECT_EQ(research->request_counter, 2u);
    EXPECT_EQ(status(), ContinuityStatus::Stopped);
}

TEST_F(QuietChecks, AGoneWorkerFailsTheSendAndRetrySendsInTheSameFrame)
{
    auto request = first_request();
    answer(request.request_id, continuity::CheckFailed { "x" });
    poll();
    ASSERT_EQ(status(), ContinuityStatus::Stopped);

    // The retry forgets the failure and counts the pause as over, so the very next poll sends
    // although nothing was edited.
    assist::retry_continuity_check(*research, store, now);
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Checking);
    EXPECT_EQ(sent().size(), 1u);

    // The worker goes away: the next attempt cannot be sent.
    requests->close();
    // A new change is needed to get past the finished or failed inputs; the closed queue is then
    // met when the pause ends and the request is due.
    type("again");
    poll();
    wait_out_the_pause();
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Stopped);
    EXPECT_EQ(research->error_text, "The continuity checks could not start.");
}

TEST_F(QuietChecks, UnreadableMemoryIsUnavailableUntilARetryReadsIt)
{
    // A directory where the memory file belongs makes the read fail, which is a different case
    // from a file that does not exist.
    std::filesystem::create_directories(memory_path());
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Unavailable);
    EXPECT_FALSE(research->memory);
    EXPECT_TRUE(research->error_text.starts_with("Saved continuity settings are unavailable: "))
        << research->error_text;
    EXPECT_GT(research->error_text.size(), std::string_view("Saved continuity settings are unavailable: ").size());
    now += 1h;
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Unavailable);
    EXPECT_TRUE(sent().empty());

    // The directory is empty, so a plain remove succeeds and the file can be written in its place.
    std::filesystem::remove(memory_path());
    save_memory(enabled_memory());
    // The retry reads the memory itself: the text is empty and the memory is there before another
    // poll has run.
    assist::retry_continuity_check(*research, store, now);
    EXPECT_TRUE(research->error_text.empty());
    ASSERT_TRUE(research->memory);
    // The loaded memory's checks start their first pause now.
    EXPECT_EQ(poll(), assist::CONTINUITY_PAUSE);
    EXPECT_EQ(status(), ContinuityStatus::Waiting);
    wait_out_the_pause();
    poll();
    EXPECT_EQ(status(), ContinuityStatus::Checking);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(QuietChecks, MemoryWithBadRecordsStillLoads)
{
    // The 7 among the findings is not a record. It is dropped and noted in unreadable_records,
    // while the preferences beside it still load and turn checks on.
    ASSERT_TRUE(store::write_research_memory(store, store.project->id,
        continuity::Json { { "preferences", { { "enabled", true } } }, { "findings", { 7 } } }));
    poll();
    ASSERT_TRUE(research->memory);
    EXPECT_TRUE(research->memory->preferences.enabled);
    EXPECT_TRUE(research->memory->unreadable_records);
    EXPECT_EQ(status(), ContinuityStatus::Waiting);
}

TEST_F(QuietChecks, TheInstalledPackJoiningOrLeavingOutdatesTheResult)
{
    // The pack is installed from the start but its setting is off, so the first review is made
    // without it.
    pack.runtime = std::make_shared<models::SharedPackRuntime>(models::PackRuntime {});
    pack.slot.install_status.complete = true;
    auto request = first_request();
    answer(request.request_id, continuity::ScanResult {});
    poll();
    ASSERT_EQ(status(), ContinuityStatus::ReviewAvailable);

    continuity_pack = true;
    poll();
    // Turning the setting on lets the pack join, which raises the generation. The pause is long
    // over, so the new check goes out in the same frame and carries the pack.
    EXPECT_EQ(research->check_generation, 1u);
    EXPECT_TRUE(research->pack_available);
    EXPECT_EQ(status(), ContinuityStatus::Checking);
    auto with_pack = sent();
    ASSERT_EQ(with_pack.size(), 1u);
    EXPECT_EQ(with_pack[0].pack_handle, pack.runtime);

    // A download replaces the files: the handle goes, the running check is cancelled.
    pack.slot.download = models::PackDownloadJob {};
    poll();
    EXPECT_EQ(research->check_generation, 2u);
    EXPECT_TRUE(with_pack[0].cancel->load());
    // The end of the download lets the pack join again, and that counts as another change of
    // inputs: 1 for joining, 2 for leaving, 3 for coming back.
    pack.slot.download.reset();
    poll();
    EXPECT_EQ(research->check_generation, 3u);
}

TEST_F(QuietChecks, WithThePackNotInstalledTheSettingChangesNothing)
{
    // A runtime exists but the install status is not marked complete, so the pack does not count
    // as available and the setting alone moves no generation.
    pack.runtime = std::make_shared<models::SharedPackRuntime>(models::PackRuntime {});
    auto request = first_request();
    answer(request.request_id, continuity::ScanResult {});
    poll();
    continuity_pack = true;
    poll();
    EXPECT_EQ(research->check_generation, 0u);
    EXPECT_EQ(status(), ContinuityStatus::ReviewAvailable);
}

TEST_F(QuietChecks, NoPollWaitsWhileACheckHoldsThePack)
{
    pack.runtime = std::make_shared<models::SharedPackRuntime>(models::PackRuntime {});
    pack.slot.install_status.complete = true;
    continuity_pack = true;
    // The first promise reports that the lock is taken, the second tells the thread to let go. The
    // thread gets its own copies of the runtime pointer and of the shared future, and touches held
    // before it starts waiting.
    std::promise<void> held, release;
    auto release_future = release.get_future().share();
    ASSERT_TRUE(platform::spawn_named("pack holder", [runtime = pack.runtime, &held, release_future] {
        auto guard = runtime->lock();
        held.set_value();
        release_future.wait();
    }));
    // Without this wait the polls below could run before the thread has the lock and would prove
    // nothing.
    held.get_future().wait();
    // Every frame of a whole check runs while the lock is taken.
    auto request = first_request();
    EXPECT_EQ(request.pack_handle, pack.runtime);
    answer(request.request_id, continuity::ScanResult {});
    poll();
    EXPECT_EQ(status(), ContinuityStatus::ReviewAvailable);
    // The pack now has to leave while its lock is still held. If the poll took the lock to find
    // that out, the test would hang here, since the release comes later.
    pack.slot.download = models::PackDownloadJob {};
    poll();
    auto without_pack = sent();
    ASSERT_EQ(without_pack.size(), 1u);
    EXPECT_EQ(without_pack[0].pack_handle, nullptr);
    release.set_value();
    // Taking the lock here waits until the holder has let go, and shows that the runtime can still
    // be used afterwards.
    EXPECT_TRUE(pack.runtime->lock().has_value());
}

TEST_F(QuietChecks, TurningTheHelperOffOrSwitchingProjectsEndsTheWorker)
{
    auto request = first_request();
    // Copies of both queue pointers, so the queues can still be looked at once the research state
    // is gone.
    auto old_requests = requests;
    auto old_outcomes = outcomes;
    // Turning the helper off removes the whole state, and a worker still waiting on its queues
    // learns of it through their closing.
    research_helper = false;
    EXPECT_EQ(poll(), std::nullopt);
    EXPECT_FALSE(research);
    EXPECT_TRUE(request.cancel->load());
    EXPECT_TRUE(old_requests->is_closed());
    EXPECT_TRUE(old_outcomes->is_closed());

    research_helper = true;
    auto second = first_request();
    auto first_id = store.project->id;
    // Opening another project has to end the running check as well, since its request holds a copy
    // of the first project.
    ASSERT_TRUE(store::create_and_open_project(store, "Second Book"));
    save_memory(enabled_memory());
    EXPECT_EQ(poll(), assist::CONTINUITY_PAUSE);
    EXPECT_TRUE(second.cancel->load());
    ASSERT_TRUE(research);
    EXPECT_EQ(research->project_id, store.project->id);
    EXPECT_NE(research->project_id, first_id);
    // The counter starts at zero again because the state is a new one, not the old one with
    // another project id.
    EXPECT_EQ(research->request_counter, 0u);
}

TEST_F(QuietChecks, MemoryEntitiesAreRebuiltOnlyWhenTheInputsMove)
{
    save_memory(enabled_memory());
    poll();
    core::Whiteboard board;
    board.id = "b1";
    board.title = "Cast";
    board.nodes.push_back(card("c1", "character", "Mara Vell"));
    // The change count is left alone, which works because the list has not been built yet; the
    // first call below builds and caches it.
    store.project->whiteboards.push_back(board);
    auto first = assist::cached_memory_entities(*research, store);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].title, "Mara Vell");

    // Unchanged key: the cached list, even though the project moved under it.
    store.project->whiteboards[0].nodes[0].title = "Mara Quill";
    EXPECT_EQ(assist::cached_memory_entities(*research, store)[0].title, "Mara Vell");
    ++store.change_count;
    EXPECT_EQ(assist::cached_memory_entities(*research, store)[0].title, "Mara Quill");
    store.project->whiteboards[0].nodes[0].title = "Mara Stone";
    // The generation is the other half of the cache key, so raising it rebuilds the list while the
    // change count stays the same.
    ++research->check_generation;
    EXPECT_EQ(assist::cached_memory_entities(*research, store)[0].title, "Mara Stone");
}

TEST_F(QuietChecks, MemorySourcesStopAtAThousandCards)
{
    save_memory(enabled_memory());
    poll();
    // Two boards of 600 cards make 1200, above the limit of 1000. The first board gives all 600
    // and the second its first 400, numbered 0 to 399, so the last entry is b1-399.
    for (int b = 0; b < 2; ++b) {
        core::Whiteboard board;
        board.id = "b" + std::to_string(b);
        for (int c = 0; c < 600; ++c)
            board.nodes.push_back(card(board.id + "-" + std::to_string(c), "note", "N"));
        store.project->whiteboards.push_back(board);
    }
    assist::cached_memory_entities(*research, store);
    ASSERT_TRUE(research->entity_sources);
    ASSERT_EQ(research->entity_sources->entries.size(), 1000u);
    EXPECT_EQ(research->entity_sources->entries.back().id, "b1-399");
}

}

namespace {

TEST_F(QuietChecks, TheContinuityChecksThreadAnswersAPolledCheck)
{
    type("Mara had grey eyes. Later Mara had green eyes.");
    save_memory(enabled_memory());
    // Atomic and shared because the callback is handed to the worker and may run on its thread
    // while the test reads the count.
    auto repaints = std::make_shared<std::atomic<int>>(0);
    auto worker = assist::continuity_worker_thread([repaints] { ++*repaints; });
    assist::ContinuityFrame frame { true, false, &store, false, &pack, now };
    assist::poll_continuity_checks(research, frame, worker);
    // The pause is skipped by moving the frame's clock; the answer itself takes real time, which
    // the loop below waits for.
    frame.now += assist::CONTINUITY_PAUSE;
    assist::poll_continuity_checks(research, frame, worker);
    ASSERT_EQ(status(), ContinuityStatus::Checking);
    // At most 3000 sleeps of 10 ms, about 30 seconds, so a worker that never answers fails the
    // test instead of hanging it.
    for (int tries = 0; tries < 3000 && status() == ContinuityStatus::Checking; ++tries) {
        std::this_thread::sleep_for(10ms);
        assist::poll_continuity_checks(research, frame, worker);
    }
    EXPECT_EQ(status(), ContinuityStatus::ReviewAvailable) << research->error_text;
    ASSERT_TRUE(research->last_result);
    EXPECT_EQ(research->last_result->project_id, store.project->id);
    EXPECT_GE(repaints->load(), 1);
}

}

// The rail's and the command bar's count: only the current, finished check's undecided findings.
TEST(PendingReviews, CountsUndecidedFindingsOfTheCurrentReviewOnly)
{
    std::optional<assist::ResearchState> research;
    // No value means there is no count to show, which differs from a count of zero: without a
    // state or with the flag off there is none, and with a state but no finished check it is 0.
    EXPECT_EQ(assist::pending_review_count(research, true, 7), std::nullopt);
    research.emplace();
    EXPECT_EQ(assist::pending_review_count(research, false, 7), std::nullopt);
    EXPECT_EQ(assist::pending_review_count(research, true, 7), 0u);

    research->last_result.emplace();
    for (const char* fingerprint : { "a", "b", "c", "d" }) {
        continuity::Finding finding;
        finding.fingerprint = fingerprint;
        research->last_result->findings.push_back(finding);
    }
    research->check_generation = 2;
    // The stamp has to match both the change count passed in, 7, and the current generation, 2;
    // the lines near the end break one condition at a time.
    research->last_result_stamp = { 7, 2 };
    research->status = ContinuityStatus::ReviewAvailable;
    EXPECT_EQ(assist::pending_review_count(research, true, 7), 4u) << "without a memory every finding counts";

    research->memory.emplace();
    // Of the four findings, a and c are decided. The word "pending" leaves b open and d has no
    // decision at all, so two remain to be counted.
    for (auto [fingerprint, word] : { std::pair { "a", "dismissed" }, { "b", "pending" }, { "c", "intentional" } }) {
        continuity::Decision decision;
        decision.fingerprint = fingerprint;
        decision.decision = word;
        research->memory->findings.push_back(decision);
    }
    EXPECT_EQ(assist::pending_review_count(research, true, 7), 2u);

    EXPECT_EQ(assist::pending_review_count(research, true, 8), 0u) << "the project changed since";
    research->check_generation = 3;
    EXPECT_EQ(assist::pending_review_count(research, true, 7), 0u) << "the pack changed since";
    research->check_generation = 2;
    // Result and stamp fit again here, so the status alone brings the count to zero while a check
    // is running.
    research->status = ContinuityStatus::Checking;
    EXPECT_EQ(assist::pending_review_count(research, true, 7), 0u);
}

namespace mirefold::test {
namespace {

// The frame that takes the worker's answer was drawn before it: the poll asks for one more frame
// at once, and then for none while nothing changes.
TEST_F(QuietChecks, AKeptAnswerAsksForOneMoreFrame)
{
    save_memory(enabled_memory());
    auto request = first_request();
    EXPECT_EQ(status(), assist::ContinuityStatus::Checking);
    answer(request.request_id, continuity::ScanResult {});
    // Zero asks for a frame right away, while no value, as in the second poll, asks for none.
    EXPECT_EQ(poll(), std::chrono::nanoseconds { 0 });
    EXPECT_EQ(status(), assist::ContinuityStatus::ReviewAvailable);
    EXPECT_EQ(poll(), std::nullopt);
}

}
}
