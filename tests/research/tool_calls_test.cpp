/*
 * Checks the two ways into the research tools: run_research_tool, which takes a tool id and JSON
 * arguments, and answer_research_question, which picks a mode and its tool calls from a question
 * and a form. The tests share one small manuscript of three passages and one card, with its index
 * and context. The first tests pin the argument checks and their order, the later ones which calls
 * a question leads to and how a refusal by a tool reaches the asker.
 */
#include "research/tool_calls.hpp"

#include <gtest/gtest.h>

#include "research/question_router.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using nlohmann::json;

// The members are initialised in the order they are declared: the index is built from the finished
// snapshot, and the context from both. Moving one up would make it read a member that does not
// exist yet. GoogleTest makes a new object for each test, so no test sees another's changes.
class ToolCalls : public ::testing::Test {
protected:
    // The card is added inside the initialiser so that it is there before the index is built.
    ResearchSnapshot snapshot = [] {
        ResearchSnapshot made = testing::manuscript_snapshot({"Mira lit the lantern.", "The storm came.", "The end."});
        testing::add_card(made, "c1", "character", "Mira", "A keeper of the lantern.");
        return made;
    }();
    PassageIndex index = build_passage_index(snapshot, {});
    ToolContext context{snapshot, index};

    // Success comes back as the word "accepted", which lets one table column hold both accepted
    // and refused arguments.
    std::string error_of(std::string_view tool, const json& arguments)
    {
        const auto result = run_research_tool(context, tool, arguments);
        return result ? std::string("accepted") : result.error();
    }
};

TEST_F(ToolCalls, OnlyTheFourToolIdsRun)
{
    // Ids are compared exactly: another letter case or a leading space is already an unknown tool.
    for (const std::string_view tool : {"find_passages", "Search_Project", " search_project", ""})
        EXPECT_EQ(error_of(tool, {{"query", "Mira"}}), "Unsupported research tool.") << tool;
    const auto search = run_research_tool(context, "search_project", {{"query", "Mira"}});
    ASSERT_TRUE(search);
    EXPECT_TRUE(std::holds_alternative<KeywordSearchResult>(*search));
    // The number is the position of the result type in the variant, so reordering its alternatives
    // fails here. The same loop shows that these three tools run without any arguments.
    for (const auto& [tool, type] : {std::pair{"query_lexical_stats", 1U}, {"query_world_graph", 2U},
                                     {"fetch_scoped_context", 3U}}) {
        const auto result = run_research_tool(context, tool, json::object());
        ASSERT_TRUE(result) << tool << ": " << result.error();
        EXPECT_EQ(result->index(), type) << tool;
    }
}

TEST_F(ToolCalls, ArgumentShapeAndKeysAreCheckedFirst)
{
    // The checks go from shape to keys to values: first the arguments must be an object, then
    // every key must be known to that tool, in exact case, and only then are values read.
    // caseSensitive is known to query_lexical_stats but not to query_world_graph, so the same
    // "yes" gets two different sentences. A null checkbox is refused, not read as absent.
    const struct {
        std::string_view tool;
        json arguments;
        std::string_view error;
    } cases[] = {
        {"search_project", json::array(), "Unsupported research tool arguments."},
        {"query_world_graph", "text", "Unsupported research tool arguments."},
        {"query_lexical_stats", nullptr, "Unsupported research tool arguments."},
        {"fetch_scoped_context", json::array({1}), "Unsupported research tool arguments."},
        {"search_project", {{"query", "Mira"}, {"page", 1}}, "Unsupported research tool arguments."},
        // The unknown key is found before the checkbox test.
        {"query_world_graph", {{"caseSensitive", "yes"}}, "Unsupported research tool arguments."},
        {"query_lexical_stats", {{"caseSensitive", "yes"}}, "Expected a checkbox option."},
        {"query_lexical_stats", {{"caseSensitive", nullptr}}, "Expected a checkbox option."},
        {"query_world_graph", {{"includeTags", 1}}, "Expected a checkbox option."},
        {"fetch_scoped_context", {{"term", "Mira"}}, "Unsupported research tool arguments."},
        {"query_lexical_stats", {{"Term", "Mira"}}, "Unsupported research tool arguments."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(c.tool, c.arguments), c.error) << c.tool << " " << c.arguments.dump();
}

TEST_F(ToolCalls, SearchArguments)
{
    // The limit of 500 counts UTF-16 units: 499 letters and one emoji are 500 characters but 501
    // units, so this query is refused.
    std::string astral_at_end = std::string(499, 'a') + "😀";
    // One sentence covers a missing, blank, mistyped or overlong query. A null limit passes like
    // an absent one and 50.0 passes as a whole number, while a null or empty kinds list is
    // refused. Repeated kinds do no harm.
    const struct {
        json arguments;
        std::string_view outcome;
    } cases[] = {
        {{{"query", "   "}}, "Search for a word, name or phrase of at most 500 characters."},
        {json::object(), "Search for a word, name or phrase of at most 500 characters."},
        {{{"query", 5}}, "Search for a word, name or phrase of at most 500 characters."},
        {{{"query", std::string(500, 'a')}}, "accepted"},
        {{{"query", std::string(501, 'a')}}, "Search for a word, name or phrase of at most 500 characters."},
        {{{"query", astral_at_end}}, "Search for a word, name or phrase of at most 500 characters."},
        {{{"query", "Mira"}, {"kinds", json::array()}}, "Search manuscript passages, cards or both."},
        {{{"query", "Mira"}, {"kinds", nullptr}}, "Search manuscript passages, cards or both."},
        {{{"query", "Mira"}, {"kinds", {"Manuscript"}}}, "Search manuscript passages, cards or both."},
        {{{"query", "Mira"}, {"kinds", {"card", "card"}}}, "accepted"},
        {{{"query", "Mira"}, {"limit", 50.0}}, "accepted"},
        {{{"query", "Mira"}, {"limit", nullptr}}, "accepted"},
        {{{"query", "Mira"}, {"limit", 2.5}}, "Result count must be between 1 and 50."},
        {{{"query", "Mira"}, {"limit", 0}}, "Result count must be between 1 and 50."},
        {{{"query", "Mira"}, {"limit", 51}}, "Result count must be between 1 and 50."},
        {{{"query", "Mira"}, {"limit", "10"}}, "Result count must be between 1 and 50."},
        {{{"query", "Mira"}, {"scopeId", 7}}, "accepted"},
        {{{"query", "Mira"}, {"scopeId", "nowhere"}}, "Choose an available manuscript scope."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of("search_project", c.arguments), c.outcome) << c.arguments.dump();

    // Mira is also in the first passage, so a single hit of kind card shows that the filter works
    // and not just the limit.
    const auto cards = search_project_tool(context, {{"query", "Mira"}, {"kinds", {"card"}}, {"limit", 1}});
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->hits.size(), 1U);
    EXPECT_EQ(cards->hits[0].kind, "card");
    // A scope id that is not a string searches the default scope, as an absent one does.
    const auto number_scope = search_project_tool(context, {{"query", "storm"}, {"scopeId", 7}});
    const auto no_scope = search_project_tool(context, {{"query", "storm"}});
    ASSERT_TRUE(number_scope && no_scope);
    EXPECT_EQ(*number_scope, *no_scope);
    EXPECT_EQ(no_scope->hits.size(), 1U);
}

TEST_F(ToolCalls, NeverProse)
{
    // A request for wording is refused even when the form asks for the search mode. Words such as
    // "story" do not decide it alone: "Where does the story end?" still leads to a search.
    const struct {
        std::string_view question;
        json form;
        std::string_view mode;
        std::vector<std::string> tools;
    } cases[] = {
        {"Rewrite this scene about the storm", {{"mode", "search"}}, "refusal", {}},
        {"Give me a short story about a lighthouse", {{"mode", "search"}}, "refusal", {}},
        {"Can you write a new scene for chapter two?", {{"mode", "search"}}, "refusal", {}},
        {"I’d like a new scene where Mira leaves", {{"mode", "search"}}, "refusal", {}},
        {"What's a better word for said?", {{"mode", "search"}}, "refusal", {}},
        {"Reword this sentence", {{"mode", "search"}}, "refusal", {}},
        {"How should I phrase the reunion?", {{"mode", "search"}}, "refusal", {}},
        {"Rewrite this scene about the storm", {{"mode", "auto"}}, "refusal", {}},
        {"Where does the story end?", {{"mode", "auto"}}, "search", {"search_project"}},
        // "paragraphs" escapes the writing pattern, yet the answer writes nothing.
        {"Write two paragraphs about the storm", {{"mode", "auto"}}, "help", {}},
    };
    for (const auto& c : cases) {
        // A refusal is a successful answer with its own mode and explanation and an empty list of
        // calls. The error side of the result is for refusals by a tool.
        const auto answer = answer_research_question(snapshot, index, c.question, c.form);
        ASSERT_TRUE(answer) << c.question << ": " << answer.error();
        EXPECT_EQ(answer->mode, c.mode) << c.question;
        EXPECT_EQ(answer->explanation, research_explanation(c.mode)) << c.question;
        std::vector<std::string> tools;
        for (const ToolCall& call : answer->calls)
            tools.push_back(call.tool);
        EXPECT_EQ(tools, c.tools) << c.question;
    }
}

TEST_F(ToolCalls, AnswersKeepEachCallWithItsArguments)
{
    const auto thesaurus = answer_research_question(snapshot, index, "synonyms for quiet", {{"mode", "auto"}});
    ASSERT_TRUE(thesaurus) << thesaurus.error();
    EXPECT_EQ(thesaurus->mode, "thesaurus");
    // The bundled alternatives for "quiet" go into the first call as compareTerms, which gives 4
    // comparisons. The second call fetches the manuscript, one chunk for each of the 3 passages.
    ASSERT_EQ(thesaurus->calls.size(), 2U);
    EXPECT_EQ(thesaurus->calls[0].tool, "query_lexical_stats");
    // The outer parentheses are needed because the preprocessor would split the macro's argument
    // at the commas between the braces.
    EXPECT_EQ(thesaurus->calls[0].arguments["compareTerms"], (json{"hushed", "silent", "still", "muted"}));
    // std::get throws when the variant holds another type, so these lines also check which tool's
    // result was stored.
    EXPECT_EQ(std::get<LexicalStatsResult>(thesaurus->calls[0].result).comparisons.size(), 4U);
    EXPECT_EQ(thesaurus->calls[1].tool, "fetch_scoped_context");
    EXPECT_EQ(std::get<ScopedContextResult>(thesaurus->calls[1].result).chunks.size(), 3U);
    EXPECT_EQ(thesaurus->thesaurus_term, "quiet");
    ASSERT_TRUE(thesaurus->thesaurus);

    const auto count = answer_research_question(snapshot, index, "how often is the word “lantern” used?",
                                                {{"mode", "auto"}});
    ASSERT_TRUE(count) << count.error();
    ASSERT_EQ(count->calls.size(), 1U);
    const auto& stats = std::get<LexicalStatsResult>(count->calls[0].result);
    // The curly quotes of the question are not part of the term.
    EXPECT_EQ(stats.term, "lantern");
    // The card's text has the word as well, yet the count is 1: only the passage is counted.
    EXPECT_EQ(stats.term_count, 1U);
    EXPECT_FALSE(count->thesaurus_term);
}

TEST_F(ToolCalls, AToolSentenceEndsTheQuestion)
{
    // When a tool refuses, the question fails with that tool's own sentence and gives no answer.
    // The page number comes from the words of the question, while proximity, blockFrom and depth
    // come from the form.
    const struct {
        std::string_view question;
        json form;
        std::string_view error;
    } cases[] = {
        {"count lantern", {{"mode", "lexical"}, {"proximity", 501}}, "Echo window must be between 1 and 500."},
        {"context on page 9", {{"mode", "context"}}, "Page must be between 1 and 1."},
        {"synonyms for quiet", {{"mode", "thesaurus"}, {"blockFrom", 2}}, "Passage ranges require a single document."},
        {"connections", {{"mode", "graph"}, {"depth", 4}}, "Relationship depth must be between 1 and 3."},
    };
    for (const auto& c : cases) {
        const auto answer = answer_research_question(snapshot, index, c.question, c.form);
        ASSERT_FALSE(answer) << c.question;
        EXPECT_EQ(answer.error(), c.error) << c.question;
    }
}

}
}
