#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "continuity/scan/continuity_worker.hpp"
#include "continuity/scoring/score_caches.hpp"
#include "models/model_test_support.hpp"
#include "platform/fs.hpp"
#include "platform/thread.hpp"
#include "../scan_fixture.hpp"

namespace mirefold::continuity {
namespace {

using testing::block;
using testing::card;
using testing::file;

// Ages and places both give one pair: a man who grows younger and who is in two places in turn.
core::Project ages_and_places()
{
    core::Project p = testing::project_with(
        {file("f1", "One",
              {block("a0", "\u201cGood day,\u201d said Tom, and he smiled. The dog ran to Tom, and he laughed."),
               block("a1", "Tom was forty."), block("a2", "Tom was at Oakford. He sat down."),
               block("a3", "Tom was at Millbrook. He stood up.")}),
         file("f2", "Two", {block("b1", "Tom was twenty.")})});
    p.whiteboards = {testing::board("w1", "Cast", {card("tom", "character", "Tom", "A man.")})};
    return p;
}

ContinuityRequest request_for(core::Project project, std::uint64_t id, models::PackRuntimeHandle pack = nullptr)
{
    ContinuityRequest request;
    request.request_id = id;
    request.project_copy = std::move(project);
    request.cancel = new_cancel_token();
    request.pack_handle = std::move(pack);
    request.scan_preferences.enabled = true;
    return request;
}

TEST(ContinuityWorker, PanicText)
{
    EXPECT_EQ(panic_text(std::make_exception_ptr(std::runtime_error("boom"))), "The continuity check failed: boom");
    EXPECT_EQ(panic_text(std::make_exception_ptr(42)), "The continuity check failed:");
}

TEST(ContinuityWorker, ACancelledRequestIsAnsweredWithoutScanning)
{
    WorkerState state;
    ContinuityRequest first = request_for(ages_and_places(), 1);
    ASSERT_TRUE(std::holds_alternative<ScanResult>(check_request(first, state).outcome));
    ASSERT_TRUE(state.held_state);
    ContinuityRequest second = request_for(ages_and_places(), 2);
    second.cancel->store(true);
    const ContinuityOutcome outcome = check_request(second, state);
    EXPECT_EQ(outcome.request_id, 2u);
    EXPECT_TRUE(std::holds_alternative<CheckCancelled>(outcome.outcome));
    EXPECT_TRUE(state.held_state);
}

TEST(ContinuityWorker, WithoutAPackNothingIsOfferedAndNoMergeRuns)
{
    const NetworkSwitches none = offered_networks(nullptr);
    EXPECT_TRUE(none.link_names);
    EXPECT_FALSE(none.colour_network || none.ages_network || none.places_network || none.weekdays_network ||
                 none.years_network || none.knowledge_network || none.relations_network || none.deaths_network ||
                 none.limits_network || none.objects_network);
    WorkerState state;
    const ContinuityOutcome outcome = check_request(request_for(ages_and_places(), 7), state);
    ASSERT_TRUE(std::holds_alternative<ScanResult>(outcome.outcome));
    const ScanResult& result = std::get<ScanResult>(outcome.outcome);
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i) {
        EXPECT_FALSE(result.network_stats[i]);
        EXPECT_FALSE(result.network_slots[i].pending);
    }
}

// The second check of an unchanged project finds every pair in the caches: with the models unloaded
// and their files spoilt, any scorer call would have to load them again and fail.
TEST(ContinuityWorker, ASecondCheckOfAnUnchangedProjectScoresNothing)
{
    models::testing::TestPack pack;
    pack.add_root_checker();
    pack.add_checker(models::AGE_CHECKER);
    pack.add_checker(models::PLACE_CHECKER);
    models::PackRuntime runtime;
    runtime.checker_models = std::move(pack.models);
    const auto handle = std::make_shared<models::SharedPackRuntime>(std::move(runtime));
    const NetworkSwitches offered = offered_networks(handle);
    EXPECT_TRUE(offered.ages_network && offered.places_network && offered.colour_network);
    EXPECT_FALSE(offered.years_network || offered.relations_network || offered.deaths_network);

    WorkerState state;
    const auto check = [&](std::uint64_t id) {
        ContinuityOutcome outcome = check_request(request_for(ages_and_places(), id, handle), state);
        EXPECT_TRUE(std::holds_alternative<ScanResult>(outcome.outcome));
        return std::get<ScanResult>(std::move(outcome.outcome));
    };
    const ScanResult first = check(1);
    for (const PackNetwork network : {PackNetwork::Ages, PackNetwork::Places}) {
        SCOPED_TRACE(network_word(network));
        ASSERT_TRUE(first.network_stats[network_index(network)]);
        EXPECT_EQ(first.network_stats[network_index(network)]->pairs_sent, 1u);
        EXPECT_FALSE(first.network_slots[network_index(network)].message);
    }
    {
        auto held = handle->lock();
        ASSERT_TRUE(held);
        models::unload_checker_models((*held)->checker_models);
        for (const auto* files : {&models::AGE_CHECKER, &models::PLACE_CHECKER})
            models::testing::put_file(models::pack_file_path((*held)->checker_models.pack, files->model), "spoilt");
    }
    const ScanResult second = check(2);
    for (const PackNetwork network : {PackNetwork::Ages, PackNetwork::Places}) {
        SCOPED_TRACE(network_word(network));
        EXPECT_EQ(second.network_stats[network_index(network)], first.network_stats[network_index(network)]);
        EXPECT_FALSE(second.network_slots[network_index(network)].message);
    }
    EXPECT_EQ(second.findings.size(), first.findings.size());
}

// A pack that offers the ages and places networks, both of which the project gives a pair; its
// files live as long as it does.
struct AgesAndPlacesPack {
    models::testing::TestPack files;
    models::PackRuntimeHandle handle;
    AgesAndPlacesPack()
    {
        files.add_root_checker();
        files.add_checker(models::AGE_CHECKER);
        files.add_checker(models::PLACE_CHECKER);
        models::PackRuntime runtime;
        runtime.checker_models = std::move(files.models);
        handle = std::make_shared<models::SharedPackRuntime>(std::move(runtime));
    }
};

// A merge whose scorer throws fails the check with the failure's text and drops the kept scan
// state; the next request is checked normally, from no earlier state.
TEST(ContinuityWorker, AFailureInsideAMergeFailsTheCheckAndDropsTheKeptState)
{
    const AgesAndPlacesPack pack;
    const models::PackRuntimeHandle& handle = pack.handle;
    WorkerState state;
    // The state kept from another project's check, without the pack: this one's pairs are all new.
    core::Project other = ages_and_places();
    other.id = "another-project";
    ASSERT_TRUE(std::holds_alternative<ScanResult>(check_request(request_for(other, 1), state).outcome));
    ASSERT_TRUE(state.held_state);

    CheckSeam failing;
    failing.scorers = [](const models::PackRuntimeHandle& pack) {
        NetworkScorers scorers = network_scorers(pack);
        scorers[network_index(PackNetwork::Places)] = [](std::span<const models::ScorerPair>) -> Result<models::PairScores> {
            throw std::runtime_error("the places model went away");
        };
        return scorers;
    };
    const ContinuityOutcome failed = check_request(request_for(ages_and_places(), 2, handle), state, failing);
    EXPECT_EQ(failed.request_id, 2u);
    ASSERT_TRUE(std::holds_alternative<CheckFailed>(failed.outcome));
    EXPECT_EQ(std::get<CheckFailed>(failed.outcome).text, "The continuity check failed: the places model went away");
    EXPECT_FALSE(state.held_state);

    const ContinuityOutcome next = check_request(request_for(ages_and_places(), 3, handle), state);
    ASSERT_TRUE(std::holds_alternative<ScanResult>(next.outcome));
    const ScanResult& result = std::get<ScanResult>(next.outcome);
    for (const PackNetwork network : {PackNetwork::Ages, PackNetwork::Places}) {
        SCOPED_TRACE(network_word(network));
        ASSERT_TRUE(result.network_stats[network_index(network)]);
        EXPECT_EQ(result.network_stats[network_index(network)]->pairs_sent, 1u) << "scored afresh, from no earlier state";
    }
    EXPECT_TRUE(state.held_state);
}

// A scan cancelled half-way through its polls answers Cancelled and keeps, unchanged, the scan
// state it was given for the next request.
TEST(ContinuityWorker, AScanCancelledHalfWayKeepsTheStateItWasGiven)
{
    WorkerState state;
    std::size_t polls = 0;
    CheckSeam counting;
    counting.before_cancel_poll = [&polls] { ++polls; };
    ASSERT_TRUE(std::holds_alternative<ScanResult>(check_request(request_for(ages_and_places(), 1), state, counting).outcome));
    ASSERT_TRUE(state.held_state);
    ASSERT_GE(polls, 2u) << "the scan polls its cancel flag as it goes";
    const std::string signature = state.held_state->registry_signature;
    const std::size_t cached = state.held_state->source_cache.size();

    // A changed project, so the scan has new work and its state would change if it ran to the end.
    core::Project changed = ages_and_places();
    std::get<core::File>(changed.tree.children[1]).blocks.push_back(block("b2", "Tom was at Ashby. He waved."));
    ContinuityRequest request = request_for(changed, 2);
    std::size_t seen = 0;
    CheckSeam halfway;
    halfway.before_cancel_poll = [&] {
        if (++seen == polls / 2 + 1)
            request.cancel->store(true);
    };
    const ContinuityOutcome outcome = check_request(request, state, halfway);
    EXPECT_EQ(outcome.request_id, 2u);
    EXPECT_TRUE(std::holds_alternative<CheckCancelled>(outcome.outcome));
    EXPECT_LT(seen, polls + 1) << "the scan stopped at the flag";
    ASSERT_TRUE(state.held_state);
    EXPECT_EQ(state.held_state->registry_signature, signature);
    EXPECT_EQ(state.held_state->source_cache.size(), cached);
}

TEST(ContinuityWorker, TheThreadAnswersAndEndsWhenEitherSideGoes)
{
    auto requests = std::make_shared<platform::Channel<ContinuityRequest>>();
    auto outcomes = std::make_shared<platform::Channel<ContinuityOutcome>>();
    std::atomic<int> repaints = 0;
    ASSERT_TRUE(start_continuity_worker(requests, outcomes, [&repaints] { ++repaints; }));
    ASSERT_TRUE(requests->send(request_for(ages_and_places(), 3)));
    const std::optional<ContinuityOutcome> answer = outcomes->receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->request_id, 3u);
    EXPECT_TRUE(std::holds_alternative<ScanResult>(answer->outcome));
    // The repaint is asked for just after the answer is posted, so it may land a moment later.
    for (int i = 0; i < 5000 && repaints.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(repaints.load(), 1);
    // The window side goes: the worker ends, closing the outcome side, which a waiting receive sees.
    requests->close();
    EXPECT_FALSE(outcomes->receive());

    // The window side stops listening: the worker ends at its next post and refuses further requests.
    auto requests2 = std::make_shared<platform::Channel<ContinuityRequest>>();
    auto outcomes2 = std::make_shared<platform::Channel<ContinuityOutcome>>();
    outcomes2->close();
    ASSERT_TRUE(start_continuity_worker(requests2, outcomes2, nullptr));
    ASSERT_TRUE(requests2->send(request_for(ages_and_places(), 4)));
    while (!requests2->is_closed())
        std::this_thread::yield();
    EXPECT_FALSE(requests2->send(request_for(ages_and_places(), 5)));
}

// Many chapters of people who age, travel and lose things, so that a check runs long enough to be
// in flight when the process ends.
core::Project long_project(std::size_t chapters)
{
    const char* names[] = {"Tom", "Anna", "Harry", "Mara"};
    std::vector<core::ManuscriptNode> files;
    for (std::size_t c = 0; c < chapters; ++c) {
        const std::string n = names[c % 4];
        const std::string id = "c" + std::to_string(c);
        std::vector<core::Block> blocks;
        for (std::size_t b = 0; b < 12; ++b)
            blocks.push_back(block(id + "b" + std::to_string(b),
                                   "\u201cGood day,\u201d said " + n + ", and smiled. " + n + " was " +
                                       std::to_string(20 + (c + b) % 50) + " years old. " + n + " was at Oakford on " +
                                       "Monday, and " + n + " lost the watch that " + names[(c + 1) % 4] +
                                       " had given. The next day was Tuesday, and the rain came over the hills."));
        files.push_back(file(id, "Chapter " + std::to_string(c), std::move(blocks)));
    }
    core::Project p = testing::project_with(std::move(files));
    std::vector<core::Card> cast;
    for (const char* n : names)
        cast.push_back(card(n, "character", n, "A person."));
    p.whiteboards = {testing::board("w1", "Cast", std::move(cast))};
    return p;
}

bool worker_running()
{
    const std::vector<std::string> names = platform::running_thread_names();
    return std::find(names.begin(), names.end(), CONTINUITY_THREAD_NAME) != names.end();
}

// The process leaves main while the worker is still reading: exit destroys statics under the
// detached thread, and the patterns, word lists and locks it uses must outlive that.
void exit_with_a_check_in_flight()
{
    WorkerState warm;
    (void)check_request(request_for(ages_and_places(), 1), warm);
    auto requests = std::make_shared<platform::Channel<ContinuityRequest>>();
    auto outcomes = std::make_shared<platform::Channel<ContinuityOutcome>>();
    if (!start_continuity_worker(requests, outcomes, nullptr))
        std::_Exit(3);
    requests->send(request_for(long_project(400), 2));
    while (!worker_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (outcomes->try_receive())
        std::_Exit(4);
    std::exit(0);
}

TEST(ContinuityWorkerExitDeathTest, LeavingMainMidCheckExitsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_with_a_check_in_flight(), ::testing::ExitedWithCode(0), "");
}

}
}
