#include "core/replace.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

TEST(ReplaceInBlockHtml, ChangesTextRunsOnly)
{
    struct Case {
        const char* html;
        const char* query;
        const char* replacement;
        bool match_case;
        bool whole_words;
        const char* expected;
        std::uint64_t count;
    } cases[] = {
        {"<p>Hel<b>lo</b> world</p>", "Hello", "Bye", false, false, "<p>Bye<b></b> world</p>", 1},
        {"<p><b>Hel</b>lo world</p>", "Hello", "Bye", false, false, "<p><b>Bye</b> world</p>", 1},
        {"<p>one</p><p>two</p>", "onetwo", "x", false, false, "<p>one</p><p>two</p>", 0},
        {"<p>one<br>two</p>", "onetwo", "x", false, false, "<p>one<br>two</p>", 0},
        {"<ul><li>one</li><li>two</li></ul>", "onetwo", "x", false, false, "<ul><li>one</li><li>two</li></ul>", 0},
        {"the cat sat, cats concat Cat", "cat", "dog", false, true, "the dog sat, cats concat dog", 2},
        {"the Cat", "cat", "dog", true, false, "the Cat", 0},
        {"aaaa", "aa", "a", false, false, "aa", 2},
        {"x", "x", "<b>&", false, false, "&lt;b&gt;&amp;", 1},
        {"ab<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>cd", "bc", "X", false, false,
            "aX<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>d", 1},
        {"a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>", "\xE2\x80\xA0", "X", false, false,
            "a<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>", 0},
        {"<a href=\"https://cat.example/cat\">cat</a>", "cat", "dog", false, false,
            "<a href=\"https://cat.example/cat\">dog</a>", 1},
        {"<p title='cat'>no match here</p>", "cat", "dog", false, false, "<p title='cat'>no match here</p>", 0},
        {"a cat b", "", "x", false, false, "a cat b", 0},
        {"a cat b", "cat ", "", false, false, "a b", 1},
        {"<p>x<i>y</i>z</p>", "xyz", "Q", false, false, "<p>Q<i></i></p>", 1},
        {"<tr><td>cat</td></tr>", "cat", "dog", false, false, "<tbody><tr><td>dog</td></tr></tbody>", 1},
        {"ca\xC3\xA9 caf\xC3\x89", "caf\xC3\xA9", "tea", false, false, "ca\xC3\xA9 tea", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        auto result = replace_in_block_html(c.html, c.query, c.replacement, c.match_case, c.whole_words);
        EXPECT_EQ(result.html, c.expected);
        EXPECT_EQ(result.count, c.count);
    }
}

Project cat_project()
{
    Project p;
    File a;
    a.id = "a";
    a.title = "A";
    a.blocks = {{"1", "p", "<p>first  cat</p>", std::nullopt}, {"2", "h1", "<i>cat</i> &amp; cat", Typography{"left", 1, 2, 3, 4}},
        {"3", "p", "<p  class=x>no match</p>", std::nullopt}};
    File b;
    b.id = "b";
    b.title = "B";
    b.blocks = {{"4", "p", "dog", std::nullopt}};
    File c;
    c.id = "c";
    c.title = "C";
    c.blocks = {{"5", "p", "cat", std::nullopt}};
    Folder inner;
    inner.children = {b, c};
    p.tree.children.push_back(a);
    p.tree.children.push_back(inner);
    return p;
}

TEST(PlanScopeReplacement, ListsChangedFilesWithReview)
{
    Project p = cat_project();
    auto plan = plan_scope_replacement(p, "cat", "dog", {});
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.total, 4u);
    const FileReplacement& a = plan.files[0];
    EXPECT_EQ(a.file_id, "a");
    EXPECT_EQ(a.title, "A");
    EXPECT_EQ(a.count, 3u);
    EXPECT_EQ(a.before_text, "first  cat\ncat & cat\nno match");
    EXPECT_EQ(a.after_text, "first  dog\ndog & dog\nno match");
    ASSERT_EQ(a.blocks.size(), 3u);
    EXPECT_EQ(a.blocks[1], (Block{"2", "h1", "<i>dog</i> &amp; dog", Typography{"left", 1, 2, 3, 4}}));
    // An unchanged block keeps its text byte for byte.
    EXPECT_EQ(a.blocks[2].html, "<p  class=x>no match</p>");
    EXPECT_EQ(plan.files[1].file_id, "c");
    EXPECT_EQ(p, cat_project());
}

TEST(PlanScopeReplacement, Scope)
{
    Project p = cat_project();
    ReplaceOptions only_c{"c", false, false};
    auto plan = plan_scope_replacement(p, "cat", "dog", only_c);
    ASSERT_EQ(plan.files.size(), 1u);
    EXPECT_EQ(plan.files[0].file_id, "c");
    ReplaceOptions nowhere{"nope", false, false};
    EXPECT_EQ(plan_scope_replacement(p, "cat", "dog", nowhere).total, 0u);
    EXPECT_TRUE(plan_scope_replacement(p, "zebra", "dog", {}).files.empty());
}

TEST(CollectRemovedBlockIds, KeepsOnlyGoneIds)
{
    std::unordered_set<std::string> removed{"earlier"};
    collect_removed_block_ids({{"1", "p", "", {}}, {"2", "p", "", {}}}, {"2", "3"}, removed);
    EXPECT_EQ(removed, (std::unordered_set<std::string>{"earlier", "1"}));
}

}
}
