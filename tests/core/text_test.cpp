/*
 * Checks the plain text drawn from HTML, the counting of words and the change in words between two
 * states of a project. The first tests work on bare strings or parsed nodes. The later ones start
 * from one small project built by a helper, whose six words in three blocks are the base for the
 * expected totals; each change is made to a copy of its own.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

TEST(PlainText, JoinsRunsWithLineFeeds)
{
    // Runs, not tags, are joined, so an empty paragraph or a second br adds no blank line. A note
    // anchor vanishes with its text and does not break the run around it: "Text" and " more" give
    // "Text more".
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"Plain words", "Plain words"},
        {"  lead\r\nand CR", "  lead\r\nand CR"},
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"<p>One</p><p></p><p>Two</p>", "One\nTwo"},
        {"<p>a<br>b</p>", "a\nb"},
        {"<p>a<br><br>b</p>", "a\nb"},
        {"<p>Hel<b>lo</b> world</p>", "Hello world"},
        {"<ul><li>x</li><li>y</li></ul>", "x\ny"},
        {"<table><tr><td>a</td><td>b</td></tr></table>", "a\nb"},
        {"salt &amp; pepper", "salt & pepper"},
        {"a &lt; b", "a < b"},
        {"<p>Text<sup data-note-id=\"note-7\">\xE2\x80\xA0</sup> more</p>", "Text more"},
        {"<span data-note-id=x>gone</span>kept", "kept"},
        {"a<script>s</script><style>t</style><svg><text>u</text></svg><math>v</math>b", "ab"},
        {"a<iframe>w</iframe><object>x</object><template>y</template><!-- z -->b", "ab"},
        {"a<hr>b", "a\nb"},
        {"<p> keep  spaces </p>", " keep  spaces "},
        {"<tr><td>1</td><td>2</td></tr>", "1\n2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(html_to_plain_text(c.html), c.expected);
    }
}

TEST(PlainText, TableContentIsRecognisedByItsFirstTag)
{
    // Case and leading white space do not matter, but the tag name must end where expected: "<tr"
    // followed by x or an underscore is another tag.
    struct Case {
        const char* html;
        bool table;
    } cases[] = {
        {" \n<TR><td>1</td></TR>", true},
        {"<tr>", true},
        {"<thead><tr><td>1</td></tr></thead>", true},
        {"<TBODY class=x><tr><td>1</td></tr></TBODY>", true},
        {"<trx><td>1</td></trx>", false},
        {"<tr_><td>1</td></tr_>", false},
        {"<theadx>", false},
        {"<t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        bool as_table = false;
        // A bare row counts as a table when it comes back inside a tbody, so only the top-level
        // names are looked at.
        for (const auto& node : parse_block_nodes(c.html))
            if (const auto* e = node.element())
                as_table = as_table || e->name == "tbody" || e->name == "thead";
        EXPECT_EQ(as_table, c.table);
    }
}

TEST(PlainText, RunsArePathsToTextNodes)
{
    auto nodes = parse_block_nodes("<p>a<b>b</b></p>c<br>d");
    auto runs = collect_text_runs(nodes);
    // Each path is a chain of child indexes from the top: {0, 1, 0} is the first child of the
    // second child of the first node. The br at index 2 makes no run but keeps its index, so d is
    // 3.
    std::vector<TextRun> expected = {{{0, 0}, {0, 1, 0}}, {{1}}, {{3}}};
    EXPECT_EQ(runs, expected);
}

TEST(WordCount, FollowsTheWordPattern)
{
    // One apostrophe between letters joins a word, two split it, and a hyphen, underscore or full
    // stop splits it too. Combining marks stay with their word, and an unbroken row of ideographs
    // counts once.
    struct Case {
        const char* text;
        std::uint64_t words;
    } cases[] = {
        {"", 0},
        {"don't", 1},
        {"rock\xE2\x80\x99n\xE2\x80\x99roll", 1},
        {"well-known", 2},
        {"snake_case", 2},
        {"dogs' tails", 2},
        {"3.14", 2},
        {"a''b", 2},
        {"\xE2\x80\x94", 0},
        {"\xE6\xBC\xA2\xE5\xAD\x97\xE5\x9C\xB0", 1},
        {"cafe\xCC\x81s and more", 3},
        {"\xCC\x81" "a", 1},
        {"'quoted' words", 2},
        {"end'", 1},
        {"  spaced\tout\nwords  ", 3},
        {"\xFF\xFE" "bad bytes", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count_words(c.text), c.words);
    }
}

Project two_files()
{
    Project p;
    File a;
    a.id = "a";
    a.blocks = {{"1", "p", "one two three", std::nullopt}, {"2", "p", "<p>four <b>five</b></p>", std::nullopt}};
    // These two words would make the total 8 if notes were counted.
    a.notes = std::vector<Note>{{"n", "footnote", "not counted"}};
    File b;
    b.id = "b";
    b.blocks = {{"3", "p", "six", std::nullopt}};
    Folder inner;
    inner.children.push_back(std::move(b));
    p.tree.children.push_back(std::move(a));
    p.tree.children.push_back(std::move(inner));
    return p;
}

// Holds only while the first child is a file; std::get throws otherwise. The reference points into
// the given project.
File& file_a(Project& p) { return std::get<File>(p.tree.children[0]); }

TEST(WordCount, CountsEveryManuscriptBlock)
{
    EXPECT_EQ(manuscript_word_count(two_files()), 6u);
    Project folders_only;
    folders_only.tree.children.push_back(Folder{});
    EXPECT_EQ(manuscript_word_count(folders_only), 0u);
}

TEST(FilePlainText, JoinsBlocks)
{
    Project p = two_files();
    EXPECT_EQ(file_plain_text(file_a(p)), "one two three\nfour five");
    EXPECT_EQ(file_plain_text(File{}), "");
}

TEST(NetWordChange, CountsOnlyChangedBlocks)
{
    Project before = two_files();
    EXPECT_EQ(net_word_change(before, before), 0);

    Project grown = before;
    file_a(grown).blocks[0].html = "one two three four five";
    EXPECT_EQ(net_word_change(before, grown), 2);

    Project shrunk = before;
    file_a(shrunk).blocks.erase(file_a(shrunk).blocks.begin());
    EXPECT_EQ(net_word_change(before, shrunk), -3);

    Project retagged = before;
    file_a(retagged).blocks[0].tag = "h1";
    EXPECT_EQ(net_word_change(before, retagged), 0);

    Project moved = before;
    // Copied before the erase, which would leave a reference on another block. Three words leave
    // one file and arrive in the other: -3 + 3 = 0.
    Block block = file_a(moved).blocks[0];
    file_a(moved).blocks.erase(file_a(moved).blocks.begin());
    std::get<File>(std::get<Folder>(moved.tree.children[1]).children[0]).blocks.push_back(block);
    EXPECT_EQ(net_word_change(before, moved), 0);

    Project dropped = before;
    dropped.tree.children.erase(dropped.tree.children.begin());
    EXPECT_EQ(net_word_change(before, dropped), -5);
    EXPECT_EQ(net_word_change(dropped, before), 5);

    Project renumbered = before;
    // Even taken as one block removed and one added, the change is -2 + 2 = 0.
    file_a(renumbered).blocks[1].id = "9";
    EXPECT_EQ(net_word_change(before, renumbered), 0);

    Project swapped = before;
    std::swap(file_a(swapped).blocks[0], file_a(swapped).blocks[1]);
    EXPECT_EQ(net_word_change(before, swapped), 0);
}

}
}
