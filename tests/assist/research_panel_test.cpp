/*
 * Asks questions of a research panel while the tests stand in for the meaning-search worker by
 * hand. A question goes through ask_research_question, which records the outcome in
 * panel.exchanges and may queue a request in meaning.requests. Replies pushed into meaning.replies
 * take effect when update_meaning_exchanges runs, which finds the waiting exchange by request id
 * and turns it into an answer or a failure. The panel's keys and the handle's generation decide
 * whether the passages are sent again.
 */
#include "assist/research_panel.hpp"

#include "research/research_scope.hpp"
#include "research/research_snapshot.hpp"
#include "../support/storm_project.hpp"

#include <gtest/gtest.h>

namespace mirefold::assist {
namespace {

using test_support::storm_project;

TEST(ResearchQuestionText, QuotedPhrasesAndManuscriptKinds)
{
    // Straight and curly marks may be mixed, but some text must stand between them, so an empty
    // pair fails. In the sixth row the first pair is empty, yet the text between the second and
    // third marks makes it pass.
    const std::pair<const char*, bool> quoted[] = {
        {"\"word\"", true}, {"\u201Cword\u201D", true}, {"\u201Cword\"", true}, {"a \" b", false},
        {"\"\"", false}, {"\"\" x \"y", true}, {"\u201Dword\u201C", false}, {"'word'", false},
    };
    for (const auto& [text, expected] : quoted)
        EXPECT_EQ(has_quoted_phrase(text), expected) << text;
    // Names are compared whole between commas, so the leading space and the capital M both fail,
    // while the empty entries of the last row do no harm.
    const std::pair<const char*, bool> kinds[] = {
        {"manuscript,card", true}, {"card,manuscript", true}, {"card", false}, {"", false},
        {" manuscript", false}, {"Manuscript", false}, {",manuscript,", true},
    };
    for (const auto& [text, expected] : kinds)
        EXPECT_EQ(kinds_include_manuscript(text), expected) << text;
}

// A panel with an installed index and a worker that has read it, so that every question could
// reach meaning search; the worker never runs and its requests stay in the channel.
struct ReadyMeaning : ::testing::Test {
    research::ResearchPanelState panel;
    assist::MeaningSearchHandle meaning{{{}, std::make_shared<assist::PassageFinderSlot>()}, 5};

    void SetUp() override
    {
        research::ResearchSnapshot snapshot = research::build_research_snapshot(storm_project(), false);
        // The index and the scope are taken from the snapshot before it is moved into panel.index,
        // after which its contents can't be relied on.
        research::PassageIndex index = research::build_passage_index(snapshot, {});
        panel.scope = research::default_research_scope(snapshot.manuscript_id);
        panel.index = research::ResearchIndexResult{std::move(snapshot), std::move(index), {}};
        // Equal keys and a matching generation make the passages count as already sent, so
        // update_meaning_exchanges queues no prepare request of its own.
        panel.installed_key = research::ResearchIndexKey{};
        panel.prepared_key = research::ResearchIndexKey{};
        panel.prepared_generation = meaning.generation;
        // The panel gets an id that the handle really issued. The request itself is taken out at
        // once, or the first try_receive in a test would return it instead of a question.
        panel.prepare_request_id = assist::send_meaning_prepare(meaning, {});
        (void)meaning.requests->try_receive();
        std::lock_guard lock(meaning.status->mutex);
        meaning.status->status = {"", panel.prepare_request_id, 0, 0, true};
    }

    void ask(const std::string& question, const std::string& mode)
    {
        research::ResearchScope scope = panel.scope;
        scope.mode = mode;
        ask_research_question(panel, question, research::research_scope_arguments(scope), &meaning);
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
    // The last id issued is still that of the prepare request, so the fourteen refused asks did
    // not even use one up.
    EXPECT_EQ(meaning.last_request_id, panel.prepare_request_id);
}

TEST_F(ReadyMeaning, AQuestionAboutTheStoryGoesToTheWorker)
{
    ask("Where does Mira leave the harbour?", "meaning");
    ASSERT_EQ(panel.exchanges.size(), 1U);
    const auto* pending = std::get_if<research::PendingMeaning>(&panel.exchanges.back().state);
    ASSERT_NE(pending, nullptr);
    std::optional<assist::MeaningQuery> sent = meaning.requests->try_receive();
    ASSERT_TRUE(sent.has_value());
    const auto& question = std::get<assist::MeaningQuestion>(*sent);
    EXPECT_EQ(question.request_id, pending->request_id);
    EXPECT_EQ(question.passages, (std::vector<std::string>{"The storm broke over the lighthouse.",
                                                           "Mira leaves the harbour at dawn."}));
    EXPECT_TRUE(panel.question.empty());
}

TEST_F(ReadyMeaning, OnlyQuestionsOfAtMostTwoThousandUnitsReachTheWorker)
{
    const std::string stem = "Where is the storm ";
    const std::string emoji = "\U0001F30A";
    struct Case {
        std::string question;
        bool sent;
    };
    // The limit counts UTF-16 units, and the emoji takes two. The stem has 19, so the third row is
    // 19 + 1979 + 2 = 2000 and is sent, though it is 2002 bytes long. The fourth is 19 + 1980 + 2
    // = 2001 and stays back, though it has 2000 characters.
    const Case cases[] = {
        {stem + std::string(2000 - stem.size(), 'a'), true},
        {stem + std::string(2001 - stem.size(), 'a'), false},
        {stem + std::string(1999 - stem.size() - 1, 'a') + emoji, true},
        {stem + std::string(2000 - stem.size() - 1, 'a') + emoji, false},
        {"   ", false},
    };
    const auto waiting = [&] {
        return std::ranges::count_if(panel.exchanges, [](const research::ResearchExchange& e) {
            return std::holds_alternative<research::PendingMeaning>(e.state);
        });
    };
    for (const Case& c : cases) {
        // Exchanges from earlier cases may still be waiting, so the count before the ask is
        // subtracted.
        const auto before = waiting();
        ask(c.question, "meaning");
        EXPECT_EQ(meaning.requests->try_receive().has_value(), c.sent) << c.question.size();
        EXPECT_EQ(waiting() - before, c.sent ? 1 : 0) << c.question.size();
    }
}

TEST_F(ReadyMeaning, AutoModeAsksTheWorkerOnlyOnceItHasReadTheProject)
{
    ask("Where does Mira leave the harbour?", "auto");
    EXPECT_TRUE(meaning.requests->try_receive().has_value());
    ask("Where does \"Mira\" leave?", "auto");
    EXPECT_FALSE(meaning.requests->try_receive().has_value());
    {
        // The inner scope releases the mutex before the next ask, whose outcome depends on this
        // flag: auto mode now avoids the worker, while an explicit meaning mode still sends.
        std::lock_guard lock(meaning.status->mutex);
        meaning.status->status.ready = false;
    }
    ask("Where does Mira leave the harbour?", "auto");
    EXPECT_FALSE(meaning.requests->try_receive().has_value());
    ask("Where does Mira leave the harbour?", "meaning");
    EXPECT_TRUE(meaning.requests->try_receive().has_value());
}

// Zero means the exchange is not waiting. A new handle numbers its requests from 1, so zero
// matches none of them.
std::uint64_t pending_id(const research::ResearchExchange& exchange)
{
    const auto* pending = std::get_if<research::PendingMeaning>(&exchange.state);
    return pending ? pending->request_id : 0;
}

TEST_F(ReadyMeaning, EachReplyCompletesItsOwnExchange)
{
    for (const char* question : {"Where does Mira leave?", "Where is the storm?", "Where is the lighthouse?"})
        ask(question, "meaning");
    ASSERT_EQ(panel.exchanges.size(), 3U);
    const research::PassageScore near{0.9F, research::ByteRange{0, 4}};
    const research::PassageScore far{0.1F, research::ByteRange{0, 4}};
    // The replies arrive out of order, and the first has an id that no exchange holds. Ids are
    // read before the update, because pending_id gives 0 once an exchange has its result.
    meaning.replies->send({999, std::vector<research::PassageScore>{near, far}});
    meaning.replies->send({pending_id(panel.exchanges[1]), std::string(models::FINDER_BAD_SHAPE)});
    // Scores follow the order of the passages sent: 0.1 for the first and 0.9 for the second, so
    // block:b2 leads the answer. The next reply has one score for two passages and fails its
    // exchange.
    meaning.replies->send({pending_id(panel.exchanges[0]), std::vector<research::PassageScore>{far, near}});
    meaning.replies->send({pending_id(panel.exchanges[2]), std::vector<research::PassageScore>{near}});
    update_meaning_exchanges(panel, research::ResearchIndexKey{}, &meaning);

    const auto* answered = std::get_if<research::ResearchAnswer>(&panel.exchanges[0].state);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->mode, "meaning");
    ASSERT_EQ(answered->calls.size(), 1U);
    const auto& found = std::get<research::FindPassagesResult>(answered->calls[0].result);
    ASSERT_EQ(found.passages.size(), 2U);
    EXPECT_EQ(found.passages[0].ref, "block:b2");
    const auto* failed = std::get_if<research::FailedExchange>(&panel.exchanges[1].state);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text, models::FINDER_BAD_SHAPE);
    const auto* mismatched = std::get_if<research::FailedExchange>(&panel.exchanges[2].state);
    ASSERT_NE(mismatched, nullptr);
    EXPECT_EQ(mismatched->text, research::SCORES_DO_NOT_MATCH);
    EXPECT_EQ(panel.exchanges[2].sequence, 3U);
}

TEST_F(ReadyMeaning, TurningMeaningSearchOffFailsTheWaitingQuestions)
{
    ask("Where does Mira leave?", "meaning");
    ask("Where is the storm?", "meaning");
    // ask changes the mode of a copy only, so the panel's own mode is set here to show that a null
    // handle puts it back to auto.
    panel.scope.mode = "meaning";
    update_meaning_exchanges(panel, research::ResearchIndexKey{}, nullptr);
    for (const research::ResearchExchange& exchange : panel.exchanges) {
        const auto* failed = std::get_if<research::FailedExchange>(&exchange.state);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->text, MEANING_TURNED_OFF);
    }
    EXPECT_EQ(panel.scope.mode, "auto");
}

TEST_F(ReadyMeaning, ThePassagesAreSentOncePerContentAndWorker)
{
    panel.prepared_key.reset();
    update_meaning_exchanges(panel, research::ResearchIndexKey{}, &meaning);
    std::optional<assist::MeaningQuery> sent = meaning.requests->try_receive();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(std::get<assist::MeaningPrepare>(*sent).texts.size(), 2U);
    EXPECT_EQ(panel.prepare_request_id, std::get<assist::MeaningPrepare>(*sent).request_id);

    update_meaning_exchanges(panel, research::ResearchIndexKey{}, &meaning);
    // The key differs now but the indexed texts do not, so nothing is sent. The index gets the
    // same key, so that it agrees with the one passed in.
    const research::ResearchIndexKey refreshed{0, 0, 1, false};
    panel.index->key = refreshed;
    update_meaning_exchanges(panel, refreshed, &meaning);
    EXPECT_FALSE(meaning.requests->try_receive().has_value());

    // A new generation means a worker that has not been given the passages. They go out again on
    // the new handle's own channel, numbered from 1.
    assist::MeaningSearchHandle restarted{{{}, meaning.config.finder}, meaning.generation + 1};
    update_meaning_exchanges(panel, refreshed, &restarted);
    sent = restarted.requests->try_receive();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(std::get<assist::MeaningPrepare>(*sent).request_id, 1U);
    EXPECT_EQ(panel.prepared_generation, restarted.generation);
}

}
}
