/*
 * Builds scopes from default_research_scope, changes their text fields and checks the JSON
 * arguments that research_scope_arguments makes of them. The page-count and choice-list tests
 * instead read one hand-written snapshot whose ids and labels reappear in the expected values, so
 * a change to the fixture must be carried into both. No state is shared, since each test builds
 * its own scope or snapshot.
 */
#include "research/research_scope.hpp"

#include <gtest/gtest.h>

namespace mirefold::research {
namespace {

using nlohmann::json;

// The second document starts as a copy of the first, so it keeps the same title, path and folder
// list and differs only in id and page count: one page against three. The root scope lists f1
// twice and bare lists nothing, which gives the page count a duplicate and an empty case.
research::ResearchSnapshot two_part_snapshot()
{
    research::ResearchSnapshot snapshot;
    snapshot.manuscript_id = "root";
    research::SnapshotDocument one{.id = "f1", .title = "One", .path = "Manuscript / One", .folder_ids = {"root"},
                                   .passages = {}, .pages = {{}, {}, {}}};
    research::SnapshotDocument two = one;
    two.id = "f2";
    two.pages = {{}};
    snapshot.documents = {one, two};
    snapshot.scopes = {{"f1", "file", "One", "Manuscript / One", {"f1"}},
                       {"bare", "folder", "Bare", "Manuscript / Bare", {}},
                       {"root", "folder", "Manuscript", "Manuscript", {"f1", "f2", "f1"}}};
    // The card's source has the kind node while the entity itself has the kind character, so the
    // list test shows which of the two a label is built from.
    snapshot.entities = {
        {{{}, "folder", "root", {}, {}, "Manuscript"}, "root", "folder", "Manuscript", {}, {}},
        {{{}, "file", "f1", "f1", {}, "Manuscript / One"}, "f1", "file", "One", {}, {}},
        {{1, "block", "b1", "f1", {}, "Manuscript / One · Passage 1"}, "b1", "block", "Manuscript / One · Passage 1", {}, {}},
        {{{}, "whiteboard", "wb", {}, "wb", "People"}, "wb", "whiteboard", "People", {}, {}},
        {{{}, "node", "c1", {}, "wb", "People / Mira"}, "c1", "character", "Mira", {}, ""},
    };
    return snapshot;
}

TEST(ResearchScope, AFreshScopeSendsElevenKeys)
{
    const json expected{{"scopeId", "root"}, {"mode", "auto"},         {"term", ""},       {"page", ""},
                        {"blockFrom", ""},   {"blockTo", ""},          {"proximity", "25"}, {"caseSensitive", false},
                        {"entityId", ""},    {"depth", 1},             {"includeTags", false}};
    const json arguments = research_scope_arguments(default_research_scope("root"));
    EXPECT_EQ(arguments.size(), 11U);
    EXPECT_EQ(arguments, expected);
    // JSON equality treats a signed 1 and an unsigned 1 as equal, so the comparison above can't
    // tell which was stored.
    EXPECT_TRUE(arguments["depth"].is_number_unsigned());
}

// Depth is free text: digits with an optional plus sign are sent as a number, and the other inputs
// here, including one above the 64-bit maximum, are sent as 1. Zero is a valid number and stays 0.
TEST(ResearchScope, DepthAndKindsConversions)
{
    const struct {
        std::string depth;
        std::uint64_t sent;
    } depths[] = {{"2", 2}, {"+3", 3}, {"0", 0}, {"", 1}, {"x", 1}, {"+", 1}, {"-", 1}, {"-1", 1}, {"2x", 1},
                  {"18446744073709551615", 18446744073709551615ULL}, {"18446744073709551616", 1}};
    for (const auto& c : depths) {
        ResearchScope scope = default_research_scope("root");
        scope.depth = c.depth;
        EXPECT_EQ(research_scope_arguments(scope)["depth"], c.sent) << c.depth;
    }
    // Kinds are split at the comma and an empty piece is kept, so a trailing comma gives a second,
    // empty item.
    const struct {
        std::string kinds;
        json sent;
    } kinds[] = {{"card", {"card"}}, {"manuscript,card", {"manuscript", "card"}}, {"manuscript,", {"manuscript", ""}}};
    for (const auto& c : kinds) {
        ResearchScope scope = default_research_scope("root");
        scope.kinds = c.kinds;
        EXPECT_EQ(research_scope_arguments(scope)["kinds"], c.sent) << c.kinds;
    }
}

TEST(ResearchScope, ChoosingAnotherScopeEmptiesThePageAndRange)
{
    ResearchScope scope = default_research_scope("root");
    scope.page = "2";
    scope.block_from = "1";
    scope.block_to = "3";
    scope.term = "storm";
    // Choosing the scope that is already set counts as no change, so the page survives.
    select_scope(scope, "root");
    EXPECT_EQ(scope.page, "2");
    select_scope(scope, "f1");
    EXPECT_EQ(scope.scope_id, "f1");
    EXPECT_TRUE(scope.page.empty() && scope.block_from.empty() && scope.block_to.empty());
    EXPECT_EQ(scope.term, "storm");
}

TEST(ResearchScope, PageCounts)
{
    const research::ResearchSnapshot snapshot = two_part_snapshot();
    EXPECT_EQ(scope_page_count(snapshot, "f1"), (ScopePages{3, true}));
    // A document listed twice counts once.
    EXPECT_EQ(scope_page_count(snapshot, "root"), (ScopePages{4, false}));
    // An id without a scope falls back to the manuscript's own scope, 3 + 1 = 4 pages. An empty
    // snapshot has nothing to fall back to and gives 0.
    EXPECT_EQ(scope_page_count(snapshot, "gone"), (ScopePages{4, false}));
    EXPECT_EQ(scope_page_count(snapshot, "bare"), (ScopePages{0, false}));
    EXPECT_EQ(scope_page_count(research::ResearchSnapshot{}, "gone"), (ScopePages{0, false}));
}

TEST(ResearchScope, ChoiceLists)
{
    const research::ResearchSnapshot snapshot = two_part_snapshot();
    EXPECT_EQ(scope_choices(snapshot), (std::vector<ScopeChoice>{{"f1", "file: Manuscript / One"},
                                                                 {"bare", "folder: Manuscript / Bare"},
                                                                 {"root", "folder: Manuscript"}}));
    // The block b1 is among the fixture's entities but gets no choice. The first choice has an
    // empty id, which is also what a fresh scope sends as entityId.
    EXPECT_EQ(entity_choices(snapshot), (std::vector<ScopeChoice>{{"", "Find entities in scoped prose"},
                                                                  {"root", "folder: Manuscript"},
                                                                  {"f1", "file: Manuscript / One"},
                                                                  {"wb", "whiteboard: People"},
                                                                  {"c1", "character: People / Mira"}}));
    EXPECT_EQ(analysis_choices(false).size(), 6U);
    const std::vector<ScopeChoice> with_meaning = analysis_choices(true);
    ASSERT_EQ(with_meaning.size(), 7U);
    EXPECT_EQ(with_meaning.back(), (ScopeChoice{"meaning", "Find passages by meaning"}));
    EXPECT_EQ(with_meaning.front(), (ScopeChoice{"auto", "Interpret a supported question"}));
    EXPECT_EQ(search_source_choices().front(), (ScopeChoice{"manuscript,card", "Manuscript and cards"}));
    EXPECT_EQ(search_source_choices().back(), (ScopeChoice{"card", "Cards only"}));
    EXPECT_EQ(depth_choices(), (std::vector<ScopeChoice>{{"1", "1"}, {"2", "2"}, {"3", "3"}}));
}

}
}
