/*
 * Checks how resolve_tool_scope turns scopeId, page, blockFrom and blockTo into a list of excerpts
 * and a page count. The tests share a folder scope with one document of three pages and one empty
 * document, which brings out the limits of pages and ranges. Accepted arguments are compared by
 * excerpt text, refused ones by their exact sentence, and two more tests pin labels and page
 * numbers across documents.
 */
#include "research/tool_scope.hpp"

#include <gtest/gtest.h>

#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using nlohmann::json;

// "root" holds "three" (three pages over five passages) and "bare" (no pages and no passages).
ResearchSnapshot paged_snapshot()
{
    // The fixture's own document and scopes are replaced, so the page and passage numbers below
    // depend on nothing but the two documents added here.
    ResearchSnapshot snapshot = testing::manuscript_snapshot({});
    snapshot.documents.clear();
    snapshot.scopes = {{"root", "folder", "Manuscript", "Book / Part One", {}}};
    // Each inner list is one page: page 1 holds passages 1 and 2, page 2 holds passage 3, page 3
    // holds passages 4 and 5.
    testing::add_paged_document(snapshot, "three", {{"one", "two"}, {"three"}, {"four", "five"}});
    testing::add_paged_document(snapshot, "bare", {});
    return snapshot;
}

std::vector<std::string> texts(const ToolScope& scope)
{
    std::vector<std::string> out;
    for (const ScopeExcerpt& excerpt : scope.excerpts)
        out.push_back(excerpt.text);
    return out;
}

TEST(ToolScope, ScopesPagesAndRanges)
{
    const ResearchSnapshot snapshot = paged_snapshot();
    const std::vector<std::string> all{"one", "two", "three", "four", "five"};
    // An empty, zero or null scopeId means the default scope, and a block number of 0 means not
    // given. That is why page 2 with blockFrom 0 is no conflict, and why two zeros pass in a scope
    // of two documents. Passages count from 1 and both ends are included; a missing end falls back
    // to the first or last passage.
    const struct {
        json arguments;
        std::vector<std::string> texts;
    } accepted[] = {
        {json::object(), all},
        {{{"scopeId", ""}}, all},
        {{{"scopeId", 0}}, all},
        {{{"scopeId", nullptr}}, all},
        {{{"page", 3}}, {"four", "five"}},
        {{{"page", 2.0}}, {"three"}},
        {{{"page", 2}, {"blockFrom", 0}}, {"three"}},
        {{{"scopeId", "three"}, {"blockTo", 2}}, {"one", "two"}},
        {{{"scopeId", "three"}, {"blockFrom", 4}}, {"four", "five"}},
        {{{"scopeId", "three"}, {"blockFrom", 2}, {"blockTo", 3}}, {"two", "three"}},
        {{{"blockFrom", 0}, {"blockTo", 0}}, all},
    };
    for (const auto& c : accepted) {
        const auto scope = resolve_tool_scope(snapshot, c.arguments);
        ASSERT_TRUE(scope) << c.arguments.dump() << ": " << scope.error();
        EXPECT_EQ(texts(*scope), c.texts) << c.arguments.dump();
        // Every page of the scope counts, whatever was chosen.
        EXPECT_EQ(scope->page_count, 3U) << c.arguments.dump();
    }
}

TEST(ToolScope, RefusalsInCheckOrder)
{
    const ResearchSnapshot snapshot = paged_snapshot();
    // The page range is checked before the lack of pages, with an upper limit of at least 1: for
    // "bare", page 2 fails the range "between 1 and 1", while page 1 passes it and then gets "This
    // scope has no pages." The lowest last passage is the chosen first one, so a range from 4 to 2
    // names the limits 4 and 5.
    const struct {
        json arguments;
        std::string_view error;
    } refused[] = {
        {{{"scopeId", true}}, "Choose an available manuscript scope."},
        {{{"scopeId", 7}}, "Choose an available manuscript scope."},
        {{{"scopeId", "elsewhere"}}, "Choose an available manuscript scope."},
        {{{"page", 4}}, "Page must be between 1 and 3."},
        {{{"page", "2"}}, "Page must be between 1 and 3."},
        {{{"page", 0}}, "Page must be between 1 and 3."},
        {{{"page", 1.5}}, "Page must be between 1 and 3."},
        {{{"page", 2}, {"blockFrom", 1}}, "Choose a page or a passage range, not both."},
        {{{"scopeId", "bare"}, {"page", 1}}, "This scope has no pages."},
        {{{"scopeId", "bare"}, {"page", 2}}, "Page must be between 1 and 1."},
        {{{"blockFrom", 2}}, "Passage ranges require a single document."},
        {{{"scopeId", "three"}, {"blockFrom", 4}, {"blockTo", 2}}, "Last passage must be between 4 and 5."},
        {{{"scopeId", "three"}, {"blockFrom", "2"}}, "First passage must be between 1 and 5."},
        {{{"scopeId", "three"}, {"blockFrom", true}}, "First passage must be between 1 and 5."},
        {{{"scopeId", "three"}, {"blockFrom", 6}}, "First passage must be between 1 and 5."},
        // Without passages the first passage defaults to 1, so the last one cannot be placed.
        {{{"scopeId", "bare"}, {"blockTo", 1}}, "Last passage must be between 1 and 0."},
        {{{"scopeId", "bare"}, {"blockFrom", 1}}, "First passage must be between 1 and 0."},
    };
    for (const auto& c : refused) {
        const auto scope = resolve_tool_scope(snapshot, c.arguments);
        ASSERT_FALSE(scope) << c.arguments.dump();
        EXPECT_EQ(scope.error(), c.error) << c.arguments.dump();
    }
}

TEST(ToolScope, PageExcerptsNameTheScopePage)
{
    const ResearchSnapshot snapshot = paged_snapshot();
    const auto scope = resolve_tool_scope(snapshot, {{"page", 2}});
    ASSERT_TRUE(scope);
    ASSERT_EQ(scope->excerpts.size(), 1U);
    // With a page chosen, the label joins the scope's path and page with the document's own label
    // and page, since the two page numbers can differ.
    EXPECT_EQ(scope->excerpts[0].location.label,
              "Book / Part One · Scope page 2 · Manuscript / three · Page 2 (A4, approximate)");
    EXPECT_EQ(scope->excerpts[0].document_id, "three");
    EXPECT_EQ(scope->excerpts[0].block_id, "three-b3");
    // Without a page the passage's own location is kept.
    const auto whole = resolve_tool_scope(snapshot, json::object());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->excerpts[2].location, snapshot.documents[0].passages[2].source);
}

TEST(ToolScope, PagesNumberThroughTheScopeDocuments)
{
    ResearchSnapshot snapshot = paged_snapshot();
    // "three" gives scope pages 1 to 3, "bare" gives none and "later" gives 4 and 5, so scope page
    // 5 is the second page of "later".
    testing::add_paged_document(snapshot, "later", {{"six"}, {"seven"}});
    const auto fifth = resolve_tool_scope(snapshot, {{"page", 5}});
    ASSERT_TRUE(fifth) << fifth.error();
    EXPECT_EQ(texts(*fifth), std::vector<std::string>{"seven"});
    EXPECT_EQ(fifth->excerpts[0].document_id, "later");
    EXPECT_EQ(fifth->page_count, 5U);
}

}
}
