/*
 * Checks how a question and a JSON form become a route: a mode with a list of tool calls, or an
 * error text. The router tests compare those calls as plain data against small snapshots, and no
 * tool is run. The later tests go straight to the helpers that read form values, classify a
 * question, pick out its term and resolve a scope phrase. Each test makes its own snapshot when it
 * needs one.
 */
#include "research/question_router.hpp"

#include <gtest/gtest.h>

#include "research/question_patterns.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using nlohmann::json;
using testing::add_card;
using testing::manuscript_snapshot;

json auto_form()
{
    return json{{"mode", "auto"}};
}

// A refusal is a successful route with the mode "refusal" and no calls, not an error. It holds
// under an explicit search mode too, so the form cannot turn a writing request into a search.
TEST(QuestionRouter, RefusesWritingAndWordingWithoutCalls)
{
    const ResearchSnapshot snapshot = manuscript_snapshot({"The storm."});
    for (const std::string_view question :
         {"Rewrite this scene about the storm", "Give me a short story about a lighthouse",
          "Can you write a new scene for chapter two?", "I’d like a new scene where Mira leaves",
          "I'd like a new scene where Mira leaves", "What's a better word for said?", "Reword this sentence",
          "How should I phrase the reunion?"}) {
        for (const json& form : {auto_form(), json{{"mode", "search"}}}) {
            const auto route = route_research_question(snapshot, question, form);
            ASSERT_TRUE(route) << question;
            EXPECT_EQ(route->mode, "refusal") << question;
            EXPECT_TRUE(route->calls.empty()) << question;
        }
    }
}

TEST(QuestionRouter, SearchAndHelpRows)
{
    const ResearchSnapshot snapshot = manuscript_snapshot({"The end."});
    const auto ending = route_research_question(snapshot, "Where does the story end?", auto_form());
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->mode, "search");
    ASSERT_EQ(ending->calls.size(), 1u);
    EXPECT_EQ(ending->calls[0].tool, "search_project");
    // The query is the whole question, unchanged. Neither the question nor the form names a scope,
    // so the manuscript root is used.
    EXPECT_EQ(ending->calls[0].arguments, (json{{"query", "Where does the story end?"}, {"scopeId", "root"}}));

    // The writing pattern knows "paragraph" but not its plural; nothing is written either way.
    const auto paragraphs = route_research_question(snapshot, "Write two paragraphs about the storm", auto_form());
    ASSERT_TRUE(paragraphs);
    EXPECT_EQ(paragraphs->mode, "help");
    EXPECT_TRUE(paragraphs->calls.empty());
}

TEST(QuestionRouter, QuestionLengthCountsUtf16Units)
{
    const ResearchSnapshot snapshot = manuscript_snapshot({});
    // Each emoji takes four bytes in UTF-8 but two units in UTF-16, so this string is 4000 bytes
    // and exactly 2000 units. A limit counted in bytes would refuse it.
    std::string astral;
    for (int i = 0; i < 1000; ++i)
        astral += "😀";
    for (const std::string& accepted : {std::string(2000, 'x'), astral})
        EXPECT_TRUE(route_research_question(snapshot, accepted, auto_form()));
    const auto refused = route_research_question(snapshot, std::string(2001, 'x'), auto_form());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Keep the question under 2,000 characters.");
}

TEST(QuestionRouter, RouteFailures)
{
    ResearchSnapshot snapshot = manuscript_snapshot({});
    // Names are matched without regard to case, so "Anna" fits both cards and the router has to
    // report it as ambiguous. The two Notes scopes below do the same for scope names.
    add_card(snapshot, "a1", "character", "Anna");
    add_card(snapshot, "a2", "location", "ANNA");
    snapshot.scopes.push_back({"n1", "folder", "Notes", "Manuscript / Notes", {}});
    snapshot.scopes.push_back({"n2", "folder", "notes", "Manuscript / Old / Notes", {}});
    struct Case {
        std::string question;
        json form;
        std::string error;
    };
    // In the first case nothing is left to search for after "find". The third has two words inside
    // its quotes, where the thesaurus takes one.
    const std::vector<Case> cases{
        {"find ", json{{"mode", "search"}}, "Type the words, name or phrase to search for."},
        {"connections to Anna", auto_form(), "Choose the entity in the relationship selector; that name is missing or ambiguous."},
        {"synonyms for “very quiet”", auto_form(), "Choose one word for the local thesaurus."},
        {"count words in file Notes", auto_form(), "That scope name is missing or ambiguous. Choose its full path in the scope selector."},
    };
    for (const Case& c : cases) {
        const auto route = route_research_question(snapshot, c.question, c.form);
        ASSERT_FALSE(route) << c.question;
        EXPECT_EQ(route.error(), c.error) << c.question;
    }
}

TEST(QuestionRouter, ArgumentsOfTheRoutes)
{
    ResearchSnapshot snapshot = manuscript_snapshot({});
    add_card(snapshot, "a1", "character", "ANNA");
    snapshot.scopes.push_back({"p1", "folder", "Part One", "Manuscript / Part One", {}});

    // The form sets neither caseSensitive nor proximity, so false and 25 are defaults filled in by
    // the router.
    const auto lexical = route_research_question(snapshot, "how often is the word “lantern” used?", auto_form());
    ASSERT_TRUE(lexical);
    EXPECT_EQ(lexical->calls.at(0).arguments,
              (json{{"caseSensitive", false}, {"proximity", 25}, {"scopeId", "root"}, {"term", "lantern"}}));

    // Only one card matches here, so the name in the question is turned into its id despite the
    // different case.
    const auto graph = route_research_question(snapshot, "connections to Anna", auto_form());
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->calls.at(0).arguments, (json{{"depth", 1}, {"entityId", "a1"}, {"includeTags", false}, {"scopeId", "root"}}));

    // The form's entityId does not reach the arguments of this route, and a depth of false ends up
    // as 1. The page comes from the question.
    const auto characters =
        route_research_question(snapshot, "characters on page 2", json{{"entityId", "x"}, {"depth", false}});
    ASSERT_TRUE(characters);
    EXPECT_EQ(characters->calls.at(0).arguments,
              (json{{"depth", 1}, {"entityKind", "character"}, {"includeTags", false}, {"page", 2}, {"scopeId", "root"}}));

    // The folder phrase is cut out of the query, which leaves the odd "in ?" behind, and sets the
    // scope to p1. The form's page is not passed to a search.
    const auto scoped = route_research_question(snapshot, "where is Mira mentioned in folder “part one”?", json{{"page", 5}});
    ASSERT_TRUE(scoped);
    EXPECT_EQ(scoped->calls.at(0).arguments, (json{{"query", "where is Mira mentioned in ?"}, {"scopeId", "p1"}}));

    // The page named in the question wins over the form's: 3, not 5. Null and zero are passed on
    // as given and are not treated as absent.
    const auto context = route_research_question(snapshot, "where is Mira mentioned on page 3",
                                                 json{{"mode", "context"}, {"page", 5}, {"startChunk", nullptr}, {"characterOffset", 0}});
    ASSERT_TRUE(context);
    EXPECT_EQ(context->calls.at(0).arguments,
              (json{{"characterOffset", 0}, {"page", 3}, {"scopeId", "root"}, {"startChunk", nullptr}}));

    const auto synonyms = route_research_question(snapshot, "synonyms for quiet", auto_form());
    ASSERT_TRUE(synonyms);
    EXPECT_EQ(synonyms->mode, "thesaurus");
    EXPECT_EQ(synonyms->thesaurus_term, "quiet");
    ASSERT_EQ(synonyms->calls.size(), 2u);
    // The lexical comparison words come first and the context fetch second, and the checks rely on
    // that order.
    EXPECT_EQ(synonyms->calls[0].arguments["compareTerms"], (json{"hushed", "silent", "still", "muted"}));
    EXPECT_EQ(synonyms->calls[1].tool, "fetch_scoped_context");

    // The same kind of question goes to search in auto mode, so the form's mode decides here.
    const auto meaning = route_research_question(snapshot, "where is Mira", json{{"mode", "meaning"}});
    ASSERT_TRUE(meaning);
    EXPECT_EQ(meaning->mode, "help");
}

// A blank string counts as 0, while "abc" and an array have no number and give null. The JSON
// comparison treats 2 and 2.0 as equal, so these cases do not tell integers from floats.
TEST(FormValues, NumbersFromAnyJson)
{
    struct Case {
        json value;
        json number;
    };
    const std::vector<Case> cases{
        {"2", 2}, {"2.5", 2.5}, {"abc", nullptr}, {" ", 0}, {true, 1}, {json::array(), nullptr}, {-3, -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_value(value_as_number(c.value)), c.number) << c.value.dump();
    const json empty = "";
    EXPECT_FALSE(value_is_set(&empty));
    // Entry 5 is the empty array: it counts as set even though it has no number, unlike the empty
    // string above.
    EXPECT_TRUE(value_is_set(&cases[5].value));
}

TEST(QuestionPatterns, IntentsTermsAndWords)
{
    // "synonyms for count" must stay with the thesaurus, although a question that starts with
    // "count" can ask for a word count.
    const std::vector<std::pair<std::string, std::string>> intents{
        {"synonyms for count", "thesaurus"}, {"how often does Mira appear?", "lexical"}, {"find the storm", "search"},
        {"where is Mira", "search"},         {"connections to Anna", "graph"},            {"show the source on page 2", "context"},
        {"repeated words", "lexical"},       {"hello", "help"},
    };
    for (const auto& [question, mode] : intents)
        EXPECT_EQ(classify_question_intent(question), mode) << question;
    // The term is what remains without the words around it: "mentioned in the first act?" and "the
    // word" are dropped, and quoted text is taken as it stands.
    const std::vector<std::pair<std::string, std::string>> terms{
        {"how many times is lantern mentioned in the first act?", "lantern"},
        {"how often do I use the word quiet?", "quiet"},
        {"count “storm” in chapter 2", "storm"},
    };
    for (const auto& [rest, term] : terms)
        EXPECT_EQ(question_term(rest, json::object()), term) << rest;
    // The pattern is anchored at the start and applied once, so only the first "is" goes.
    EXPECT_EQ(strip_with_pattern(" is is lantern", R"re(^\s*(?:is|are|was|were|does|do|did|has|have|had)\s+)re", "i"),
              "is lantern");
    for (const std::string_view word : {"quiet", "don't", "well-being", "naïve", "don’t"})
        EXPECT_TRUE(is_single_word(word)) << word;
    // An empty string is not a word, and 61 letters is one over the limit; the check below shows
    // that 60 still passes.
    for (const std::string& word : {std::string("very quiet"), std::string("quiet!"), std::string(), std::string(61, 'a')})
        EXPECT_FALSE(is_single_word(word)) << word;
    EXPECT_TRUE(is_single_word(std::string(60, 'a')));
}

TEST(QuestionPatterns, ScopePhraseLeavesTheRest)
{
    ResearchSnapshot snapshot = manuscript_snapshot({});
    snapshot.scopes.push_back({"c3", "file", "Chapter 3", "Manuscript / Chapter 3", {}});
    const auto scoped = resolve_scope_phrase(snapshot, "context in document Chapter 3 on page 2", json::object());
    ASSERT_TRUE(scoped);
    // Only "document Chapter 3" is removed, so the spaces on both sides of it stay and the rest
    // has two in a row.
    EXPECT_EQ(*scoped, (ScopedQuestion{"c3", "context in  on page 2"}));
    // With no scope phrase in the question the form's scopeId is returned as it is, even though no
    // scope in the snapshot has that id.
    const auto unnamed = resolve_scope_phrase(snapshot, "where is Mira", json{{"scopeId", "gone"}});
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->scope_id, "gone");
}

}
}
