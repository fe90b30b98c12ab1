/*
 * Checks how the panel's index is built in the background and installed. start_research_index is
 * called once per frame with the current key: it starts a worker when the key needs one, and a
 * later call with the same key installs the finished result. Most tests hold the worker bodies
 * back and run them by hand, which fixes the order of events, while the last one uses a real
 * thread. All outcomes are read from ResearchPanelState.
 */
#include "research/research_index.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace mirefold::research {
namespace {

core::Project project_with(const std::string& folder_id)
{
    core::Project project;
    project.id = "p";
    project.tree.id = "root";
    project.tree.title = "Manuscript";
    core::Folder folder;
    folder.id = folder_id;
    folder.title = "Part";
    core::File file;
    file.id = "f1";
    file.title = "One";
    file.blocks = {core::Block{"b1", "p", "The lantern.", std::nullopt}};
    // push_back copies the file, so its blocks have to be filled in before this line, and the
    // folder likewise before it joins the tree.
    folder.children.push_back(file);
    project.tree.children.push_back(folder);
    return project;
}

// Keeps every worker body instead of starting a thread, so a test decides when each build runs.
struct HeldThreads {
    std::vector<std::string> names;
    std::vector<std::function<void()>> bodies;
    std::optional<std::string> refusal;

    ThreadSpawner spawner()
    {
        // The lambda keeps a pointer to this object, which therefore has to outlive every spawner
        // it hands out. With a refusal set, nothing is recorded and the caller gets an error, as
        // when a thread cannot start.
        return [this](std::string name, std::function<void()> body) -> Status {
            if (refusal)
                return fail(*refusal);
            names.push_back(std::move(name));
            bodies.push_back(std::move(body));
            return {};
        };
    }
};

class ResearchIndexWorker : public ::testing::Test {
protected:
    ResearchPanelState state;
    HeldThreads threads;
    core::Project project = project_with("part");
    int repaints = 0;
    std::function<void()> repaint = [this] { ++repaints; };

    // Stands for one drawn frame. Every call gets a new spawner, but they all write to the same
    // threads member.
    void frame(const ResearchIndexKey& key) { start_research_index(state, repaint, project, key, {}, threads.spawner()); }
};

TEST_F(ResearchIndexWorker, OneBuildPerKeyAndOnlyItsResultIsInstalled)
{
    const ResearchIndexKey first{1, 0, 0, false};
    frame(first);
    // The first build has not run yet, so the same key must not start a second one.
    frame(first);
    ASSERT_EQ(threads.bodies.size(), 1U);
    EXPECT_EQ(threads.names, std::vector<std::string>{"mirefold-research-index"});

    // An edit during the build: a new build starts and the old one's result is never used.
    const ResearchIndexKey edited{2, 0, 0, false};
    frame(edited);
    ASSERT_EQ(threads.bodies.size(), 2U);
    // The replaced build still runs to its end and asks for a repaint, which is why two are
    // counted below.
    threads.bodies[0]();
    frame(edited);
    EXPECT_FALSE(state.index);
    threads.bodies[1]();
    EXPECT_EQ(repaints, 2);
    // Running the body only makes the result ready; the next frame with that key installs it.
    frame(edited);
    ASSERT_TRUE(state.index);
    EXPECT_EQ(state.index->key, edited);
    EXPECT_EQ(state.index->snapshot.documents.size(), 1U);
    EXPECT_EQ(state.index->passage_index.passages.size(), 1U);
    EXPECT_EQ(state.installed_key, edited);
    frame(edited);
    EXPECT_EQ(threads.bodies.size(), 2U);
}

// Here the old build has finished before the key changes. Its result is waiting, yet the frame
// with the new key drops it and starts again.
TEST_F(ResearchIndexWorker, AResultForAnOlderKeyIsDroppedUnseen)
{
    const ResearchIndexKey first{1, 0, 0, false};
    frame(first);
    threads.bodies[0]();
    const ResearchIndexKey edited{2, 0, 0, false};
    frame(edited);
    EXPECT_FALSE(state.index);
    ASSERT_EQ(threads.bodies.size(), 2U);
    ASSERT_TRUE(state.build);
    EXPECT_EQ(state.build->key, edited);
}

TEST_F(ResearchIndexWorker, ARebuildRequestKeepsTheExchanges)
{
    const ResearchIndexKey first{1, 0, 0, false};
    frame(first);
    threads.bodies.back()();
    frame(first);
    state.exchanges.push_back({"where is the lantern?", {}, 1});

    // Only the third value differs, which content_equal ignores. The index is rebuilt, but the
    // content is the same and the earlier exchanges stay.
    const ResearchIndexKey refreshed{1, 0, 1, false};
    EXPECT_TRUE(content_equal(first, refreshed));
    frame(refreshed);
    threads.bodies.back()();
    frame(refreshed);
    EXPECT_EQ(state.index->key, refreshed);
    EXPECT_EQ(state.exchanges.size(), 1U);

    // Each key changes one more value than the last: first, second, then fourth. Any of these
    // means different content, so the exchanges are cleared once the new index is installed.
    for (const ResearchIndexKey& changed : {ResearchIndexKey{2, 0, 1, false}, ResearchIndexKey{2, 1, 1, false},
                                            ResearchIndexKey{2, 1, 1, true}}) {
        state.exchanges.push_back({"again", {}, 2});
        frame(changed);
        threads.bodies.back()();
        frame(changed);
        EXPECT_EQ(state.index->key, changed);
        EXPECT_TRUE(state.exchanges.empty());
    }
    EXPECT_EQ(state.index->snapshot.page_size, "letter");
}

TEST_F(ResearchIndexWorker, FailuresAreKeptAndNotRetriedForTheirKey)
{
    threads.refusal = "Resource temporarily unavailable";
    const ResearchIndexKey first{1, 0, 0, false};
    frame(first);
    EXPECT_EQ(state.index_error, "Resource temporarily unavailable");
    EXPECT_EQ(state.failed_key, first);
    threads.refusal.reset();
    // The spawner would work now, but the key is recorded as failed, so nothing is started until
    // the key changes.
    frame(first);
    EXPECT_TRUE(threads.bodies.empty());

    // A worker that ends without a message.
    const ResearchIndexKey second{2, 0, 0, false};
    frame(second);
    ASSERT_EQ(threads.bodies.size(), 1U);
    EXPECT_TRUE(state.index_error.empty());
    // Destroying the body without running it ends the worker with no result and no message. The
    // next frame notices and supplies its own error text.
    threads.bodies.clear();
    frame(second);
    EXPECT_EQ(state.index_error, "the indexing stopped");
    EXPECT_EQ(state.failed_key, second);
    frame(second);
    EXPECT_TRUE(threads.bodies.empty());
}

TEST_F(ResearchIndexWorker, AVanishedScopeBringsBackTheDefaults)
{
    state.scope = research::default_research_scope("part");
    state.scope.term = "lantern";
    const ResearchIndexKey first{1, 0, 0, false};
    frame(first);
    threads.bodies.back()();
    frame(first);
    EXPECT_EQ(state.scope.term, "lantern");

    // The new project has no folder "part", so the saved scope points at nothing. The whole scope
    // goes back to the defaults for the root, and the term "lantern" goes with it.
    project = project_with("other");
    const ResearchIndexKey edited{2, 0, 0, false};
    frame(edited);
    threads.bodies.back()();
    frame(edited);
    EXPECT_EQ(state.scope, research::default_research_scope("root"));
}

TEST(ResearchIndexThread, BuildsOnANamedThread)
{
    ResearchPanelState state;
    // The worker thread calls repaint while this thread is running, so the counter has to be
    // atomic.
    std::atomic<int> repaints = 0;
    const std::function<void()> repaint = [&] { ++repaints; };
    const core::Project project = project_with("part");
    const ResearchIndexKey key{1, 0, 0, false};
    // Polls like a panel that keeps drawing, for at most 500 rounds of 10 ms, about five seconds.
    // The key stays the same, so all these calls lead to one build and one repaint.
    for (int i = 0; i < 500 && !state.index; ++i) {
        start_research_index(state, repaint, project, key, {});
        if (!state.index)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(state.index) << state.index_error;
    EXPECT_EQ(state.index->snapshot.manuscript_id, "root");
    EXPECT_EQ(repaints.load(), 1);
}

}
}
