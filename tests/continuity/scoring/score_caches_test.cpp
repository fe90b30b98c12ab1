/*
 * Checks the layer between the networks and their checkers: splitting into batches, reusing stored
 * scores, evicting old ones and locking the shared runtime. Fixture tests send age pairs through
 * the real scorer wrapped in a counter, so the recorded batch sizes show which pairs were really
 * scored and which came from the cache. The cache keeps a score map and an insertion order that
 * have to agree, plus the threshold learned from earlier calls. The last two tests go through the
 * shared runtime instead, where a lock guards a separate cache for each network.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "continuity/scoring/score_caches.hpp"
#include "models/model_test_support.hpp"

namespace mirefold::continuity {
namespace {

using models::CheckerModels;
using models::PairScores;
using models::ScoreCache;
using models::ScorerPair;
using models::testing::TestPack;

// The real ages entry, with the size of every batch it is given.
std::vector<std::size_t> g_batches;

// Records the size before scoring, so a batch that then fails is still listed.
Result<PairScores> counted_ages(CheckerModels& models, std::span<const ScorerPair> pairs)
{
    g_batches.push_back(pairs.size());
    return models::score_age_pairs(models, pairs);
}

// The index goes into excerpt A, so different indices give different cache keys.
ScorerPair age_pair(std::size_t i, std::string_view kind = "age")
{
    return ScorerPair{"Anna", std::string(kind), "excerpt " + std::to_string(i), "b"};
}

std::vector<ScorerPair> age_pairs(std::size_t from, std::size_t count)
{
    std::vector<ScorerPair> out;
    for (std::size_t i = from; i < from + count; ++i)
        out.push_back(age_pair(i));
    return out;
}

class ScoreCaches : public ::testing::Test {
protected:
    // The fixture and its cache are new for each test, but the batch list is global and would
    // carry sizes over if it were not cleared.
    void SetUp() override
    {
        g_batches.clear();
        pack.add_root_checker();
        pack.add_checker(models::AGE_CHECKER);
    }

    Result<PairScores> run(const std::vector<ScorerPair>& pairs)
    {
        return run_pack_checker(cache, pairs, pack.models, counted_ages);
    }

    TestPack pack;
    ScoreCache cache;
};

// Calls the batching step without a cache. 450 pairs split into 200, 200 and 50, and the answers
// are joined back into one list of 450.
TEST_F(ScoreCaches, BatchesOfAtMost200)
{
    const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
        {200, {200}}, {201, {200, 1}}, {450, {200, 200, 50}},
    };
    for (const auto& [count, batches] : cases) {
        SCOPED_TRACE(count);
        g_batches.clear();
        const auto scored = score_in_batches(age_pairs(0, count), pack.models, counted_ages);
        ASSERT_TRUE(scored) << scored.error();
        EXPECT_EQ(g_batches, batches);
        EXPECT_EQ(scored->scores.size(), count);
        EXPECT_EQ(scored->threshold, 0.5F);
    }
}

// Four pairs with one repeat lead to a batch of three; positions 1 and 3 then share one stored
// triple.
TEST_F(ScoreCaches, StoredAndRepeatedPairsAreScoredOnce)
{
    std::vector<ScorerPair> pairs = age_pairs(0, 3);
    pairs.push_back(age_pair(1));
    const auto first = run(pairs);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(g_batches, std::vector<std::size_t>{3});
    ASSERT_EQ(first->scores.size(), 4u);
    EXPECT_EQ(first->scores[1], first->scores[3]);
    EXPECT_EQ(cache.scores.size(), 3u);

    // All stored: no scorer call, the same triples, the learned threshold.
    const auto again = run(pairs);
    ASSERT_TRUE(again);
    EXPECT_EQ(g_batches.size(), 1u);
    EXPECT_EQ(again->scores, first->scores);
    EXPECT_EQ(again->threshold, 0.5F);

    // Pairs that differ only in excerpt B are two entries.
    ScorerPair other = age_pair(0);
    other.excerpt_b = "c";
    ASSERT_TRUE(run({other}));
    EXPECT_EQ(g_batches, (std::vector<std::size_t>{3, 1}));
}

// With nothing scored yet there is no learned threshold, so the answer carries 1.0 and the scorer
// is not called.
TEST_F(ScoreCaches, AnEmptyCallAnswersTheThresholdSoFar)
{
    const auto before = run({});
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->scores.empty());
    EXPECT_EQ(before->threshold, 1.0F);
    EXPECT_TRUE(g_batches.empty());
}

TEST_F(ScoreCaches, AFailedSecondSliceStoresNothing)
{
    std::vector<ScorerPair> pairs = age_pairs(0, 200);
    // The scorer refuses the kind "Age". At index 200 this pair falls alone into the second slice,
    // after 200 pairs have already been scored; none of those may reach the cache.
    pairs.push_back(age_pair(200, "Age"));
    const auto failed = run(pairs);
    ASSERT_FALSE(failed);
    EXPECT_EQ(g_batches, (std::vector<std::size_t>{200, 1}));
    EXPECT_TRUE(cache.scores.empty());
    EXPECT_TRUE(cache.order.empty());
    EXPECT_FALSE(cache.learned_threshold);
}

TEST_F(ScoreCaches, OneMoreThanTheLimitEvictsTheOldest)
{
    // Fills the cache by hand. Map and order are both needed, because the order decides which
    // entry is evicted first.
    for (std::size_t i = 0; i < models::SCORE_CACHE_LIMIT; ++i) {
        cache.order.push_back(age_pair(i));
        cache.scores.emplace(age_pair(i), models::Probabilities{0.1F, 0.2F, 0.7F});
    }
    cache.learned_threshold = 0.4F;
    // The index must lie outside the range filled above; otherwise the pair would be found in the
    // cache and no batch would run.
    ASSERT_TRUE(run({age_pair(5000)}));
    EXPECT_EQ(g_batches, std::vector<std::size_t>{1});
    EXPECT_EQ(cache.scores.size(), models::SCORE_CACHE_LIMIT);
    EXPECT_FALSE(cache.scores.contains(age_pair(0)));
    EXPECT_EQ(cache.order.front(), age_pair(1));
    // The evicted pair is scored again when it comes back.
    ASSERT_TRUE(run({age_pair(0)}));
    EXPECT_EQ(g_batches, (std::vector<std::size_t>{1, 1}));
}

// More new pairs than the cache keeps: every position is answered from this call's scores before the
// oldest are evicted, never with the placeholder of an unstored pair.
TEST_F(ScoreCaches, MoreNewPairsThanTheCacheKeepsAreAllAnswered)
{
    const std::size_t count = models::SCORE_CACHE_LIMIT + 1;
    const auto scored = run(age_pairs(0, count));
    ASSERT_TRUE(scored) << scored.error();
    ASSERT_EQ(scored->scores.size(), count);
    const models::Probabilities placeholder{0.0F, 0.0F, 1.0F};
    // The first pair is the one evicted at the end of the call, so this is the position where
    // reading the cache too late would show.
    EXPECT_NE(scored->scores.front(), placeholder);
    EXPECT_EQ(cache.scores.size(), models::SCORE_CACHE_LIMIT);
    EXPECT_FALSE(cache.scores.contains(age_pair(0)));
}

// The exception leaves the block while the lock is held, and unwinding releases it in that state.
// From then on each network's scorer must return an error instead of using the runtime. A null
// runtime is an error for the pronoun linker too.
TEST(ScoreCallbacks, APoisonedLockStopsEveryNetworkAndThePronounLinker)
{
    auto shared = std::make_shared<models::SharedPackRuntime>(models::PackRuntime{});
    try {
        auto held = shared->lock();
        ASSERT_TRUE(held);
        throw std::runtime_error("scoring failed");
    } catch (const std::runtime_error&) {
    }
    const std::vector<ScorerPair> pairs = {age_pair(0)};
    NetworkScorers scorers = network_scorers(shared);
    for (ScoreFn& score : scorers) {
        const auto answer = score(pairs);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "The continuity pack stopped working.");
    }
    EXPECT_FALSE(score_pronouns_locked(shared, pairs));
    EXPECT_FALSE(score_pronouns_locked(nullptr, pairs));
}

// Each network scores through its own cache: an ages pair stored is not found by the places network.
TEST(ScoreCallbacks, EachNetworkHasItsOwnCache)
{
    TestPack pack;
    pack.add_root_checker();
    pack.add_checker(models::AGE_CHECKER);
    models::PackRuntime runtime;
    // The checkers move into the runtime, which is then shared. Only the root and ages checkers
    // were added.
    runtime.checker_models = std::move(pack.models);
    auto shared = std::make_shared<models::SharedPackRuntime>(std::move(runtime));
    const std::vector<ScorerPair> pairs = {age_pair(0)};
    const auto ages = score_network_locked(*shared, PackNetwork::Ages, pairs);
    ASSERT_TRUE(ages) << ages.error();
    const auto places = score_network_locked(*shared, PackNetwork::Places, pairs);
    // Found in its own cache the pair would have been answered; the places checker refuses it instead.
    ASSERT_FALSE(places);
    // The lock is taken only after both scoring calls have returned, to look into the caches. The
    // refused places call must have left its own cache empty.
    auto held = shared->lock();
    ASSERT_TRUE(held);
    EXPECT_EQ((*held)->cache(models::ScoreKind::Ages).scores.size(), 1u);
    EXPECT_TRUE((*held)->cache(models::ScoreKind::Places).scores.empty());
}

}
}
