/*
 * Checks which questions put to the research panel end as a refusal and which travel on to the
 * meaning search worker. ReadyMeaning stands in for the worker: it takes the prepare request off
 * the channel and writes the status itself. ask then submits a question, and the tests read the
 * outcome from both panel.exchanges and the request channel.
 */
#include "panels/research_panel.hpp"

#include "panels/research_scope.hpp"
#include "panels/research_snapshot.hpp"

#include <gtest/gtest.h>

namespace mirefold::panels {
namespace {

// Both paragraphs sit in one file directly under the root; the worker test expects their exact
// texts, in this order.
core::Project storm_project()
{
    core::Project project;
    project.id = "p";
    project.tree.id = "root";
    project.tree.title = "Manuscript";
    core::File file;
    file.id = "f1";
    file.title = "Storm";
    file.blocks = {core::Block{"b1", "p", "The storm broke over the lighthouse.", std::nullopt},
                   core::Block{"b2", "p", "Mira leaves the harbour at dawn.", std::nullopt}};
    project.tree.children.push_back(file);
    return project;
}

// A panel with an installed index and a worker that has read it, so that every question could
// reach meaning search; the worker never runs and its requests stay in the channel.
struct ReadyMeaning : ::testing::Test {
    ResearchPanelState panel;
    MeaningSearchHandle meaning{{{}, std::make_shared<PassageFinderSlot>()}, 5};

    void SetUp() override
    {
        research::ResearchSnapshot snapshot = build_research_snapshot(storm_project(), false);
        research::PassageIndex index = research::build_passage_index(snapshot, {});
        // The index and the scope read the snapshot, so both come before it is moved into
        // panel.index.
        panel.scope = default_research_scope(snapshot.manuscript_id);
        panel.index = ResearchIndexResult{std::move(snapshot), std::move(index), {}};
        panel.installed_key = ResearchIndexKey{};
        panel.prepared_key = ResearchIndexKey{};
        panel.prepared_generation = meaning.generation;
        // The returned id goes into the status below, so that the status refers to this very
        // request. Taking the request off the channel means a later try_receive finds just what
        // ask has sent.
        panel.prepare_request_id = send_meaning_prepare(meaning, {});
        (void)meaning.requests->try_receive();
        std::lock_guard lock(meaning.status->mutex);
        meaning.status->status = {"", panel.prepare_request_id, 0, 0, true};
    }

    void ask(const std::string& question, const std::string& mode)
    {
        // The mode is changed on a copy, so this helper leaves panel.scope alone between calls.
        ResearchScope scope = panel.scope;
        scope.mode = mode;
        ask_research_question(panel, question, research_scope_arguments(scope), &meaning);
    }
};

TEST_F(ReadyMeaning, WritingRequestsAreRefusedWithoutReachingTheWorker)
{
    const char* requests[] = {"Rewrite this scene about the storm", "Give me a short story about a lighthouse",
                              "Can you write a new scene for chapter two?", "I\u2019d like a new scene where Mira leaves",
                              "What's a better word for said?", "Reword this sentence",
                              "How should I phrase the reunion?"};
    for (const char* question : requests) {
        for (const char* mode : {"meaning", "auto"}) {
            ask(question, mode);
            ASSERT_TRUE(panel.status_text.empty()) << question << " " << panel.status_text;
            ASSERT_FALSE(panel.exchanges.empty()) << question;
            const auto* answer = std::get_if<research::ResearchAnswer>(&panel.exchanges.back().state);
            ASSERT_NE(answer, nullptr) << question << " " << mode;
            EXPECT_EQ(answer->mode, "refusal") << question << " " << mode;
            EXPECT_TRUE(answer->calls.empty()) << question;
            EXPECT_FALSE(meaning.requests->try_receive().has_value()) << question << " " << mode;
        }
    }
    // The last id is still the one from SetUp: the refused questions used up no request id.
    EXPECT_EQ(meaning.last_request_id, panel.prepare_request_id);
}

TEST_F(ReadyMeaning, AQuestionAboutTheStoryGoesToTheWorker)
{
    ask("Where does Mira leave the harbour?", "meaning");
    ASSERT_EQ(panel.exchanges.size(), 1U);
    const auto* pending = std::get_if<PendingMeaning>(&panel.exchanges.back().state);
    ASSERT_NE(pending, nullptr);
    // ask sent on this same thread, so the request is already waiting; with no worker to answer,
    // the exchange stays pending under the same request id.
    std::optional<MeaningQuery> sent = meaning.requests->try_receive();
    ASSERT_TRUE(sent.has_value());
    const auto& question = std::get<MeaningQuestion>(*sent);
    EXPECT_EQ(question.request_id, pending->request_id);
    EXPECT_EQ(question.passages, (std::vector<std::string>{"The storm broke over the lighthouse.",
                                                           "Mira leaves the harbour at dawn."}));
    EXPECT_TRUE(panel.question.empty());
}

}
}
