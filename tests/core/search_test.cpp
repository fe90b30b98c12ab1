/*
 * Checks the text search at three levels: byte ranges found by the matcher, the excerpt cut around
 * a match, and hits across a whole project. The project tests build a project in memory, turn it
 * into a flat list of entries with `collect_search_entries`, and pass that list to
 * `search_project_text`. Entry order matters throughout, since the tests address entries by index
 * and expect hits in the same order. One further test compares the matcher with a plain search
 * over generated texts, and the last checks that the streaming search gives the same results as
 * the two-step one.
 */
#include "core/search.hpp"

#include "core/chars.hpp"
#include "core/derived_text.hpp"

#include "work_growth.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace mirefold::core {
namespace {

// Shortens the calls below: case is ignored and parts of words count unless a test says otherwise.
// The ranges that come back are half-open byte offsets into `text`, not character positions.
std::vector<MatchRange> find(std::string_view text, std::string_view query, bool match_case = false, bool whole = false)
{
    return find_query_matches(text, query, match_case, whole);
}

TEST(FindQueryMatches, LiteralAndNonOverlapping)
{
    // An empty query finds nothing, rather than an empty match at each offset.
    EXPECT_TRUE(find("anything", "").empty());
    // The search resumes at the end of a match, so the "aa" at offset 1 is not reported: after {0,
    // 2} the next candidate starts at 2.
    EXPECT_EQ(find("aaaa", "aa"), (std::vector<MatchRange>{{0, 2}, {2, 4}}));
    // The dot stands for itself. Read as a pattern, it would also match "axb" at offset 4.
    EXPECT_EQ(find("a.b axb", "a.b"), (std::vector<MatchRange>{{0, 3}}));
    EXPECT_EQ(find("A.B", "a.b"), (std::vector<MatchRange>{{0, 3}}));
    EXPECT_TRUE(find("A.B", "a.b", true).empty());
    // The query is eight bytes of pattern syntax and is found as plain text right after the "x",
    // hence 1 to 9.
    EXPECT_EQ(find("x(?i)[a]*y", "(?i)[a]*"), (std::vector<MatchRange>{{1, 9}}));
}

TEST(FindQueryMatches, SimpleCaseFoldingWithByteOffsets)
{
    // Kelvin sign (3 bytes) folds to k, long s (2 bytes) to s; offsets stay those of the text.
    EXPECT_EQ(find("\xE2\x84\xAA" "ing", "king"), (std::vector<MatchRange>{{0, 6}}));
    EXPECT_EQ(find("Mi\xC5\xBF" "s", "MISS"), (std::vector<MatchRange>{{0, 5}}));
    // Each accented letter takes two bytes, so a three-letter word spans five and the second word
    // starts at 6, after the space.
    EXPECT_EQ(find("\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89", "\xC3\xA9t\xC3\xA9"), (std::vector<MatchRange>{{0, 5}, {6, 11}}));
    // Capital, medial and final sigma all fold to the same letter, so a query with medial sigmas
    // finds a word that starts with a capital one and ends with a final one.
    EXPECT_EQ(find("\xCE\xA3\xCE\xB9\xCF\x82", "\xCF\x83\xCE\xB9\xCF\x83"), (std::vector<MatchRange>{{0, 6}}));
    // The two-byte "ï" before the match moves it to 7. Counting characters would give 6.
    EXPECT_EQ(find("na\xC3\xAFve The \xE2\x84\xAA", "the"), (std::vector<MatchRange>{{7, 10}}));
    // Full folding would match ß with "ss"; simple folding does not.
    EXPECT_TRUE(find("stra\xC3\x9F" "e", "strasse").empty());
    EXPECT_TRUE(find("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true).empty());
}

TEST(FindQueryMatches, WholeWords)
{
    // A whole-word match needs a non-word character or the end of the text on both sides. Letters
    // outside ASCII, digits, the underscore and a combining accent all count as part of a word; a
    // hyphen, a parenthesis and a space do not. The accent case matters because its bytes follow a
    // complete "cat" that would otherwise look finished.
    struct Case {
        const char* text;
        std::size_t matches;
    } cases[] = {
        {"the cat sat", 1},
        {"cat-like", 1},
        {"cats", 0},
        {"concat", 0},
        {"cat_1", 0},
        {"cat2", 0},
        {"\xC3\xA9" "cat", 0},
        {"cat\xCC\x81", 0},
        {"(cat)", 1},
        {"Cat CAT", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(find(c.text, "cat", false, true).size(), c.matches);
    }
    // A dropped match is not retried inside: "catcat cat" finds only the last.
    EXPECT_EQ(find("catcat cat", "cat", false, true), (std::vector<MatchRange>{{7, 10}}));
}

TEST(MatchExcerpt, CutsAtCharacterStarts)
{
    // The match sits exactly 45 bytes in and ends the text, so the window covers all 50 bytes and
    // no ellipsis is added at either end.
    std::string text(45, 'a');
    text += "MATCH";
    EXPECT_EQ(match_excerpt(text, {45, 50}), text);
    // One byte more on each side than the window holds: with the match at 46 to 51 it runs from 1
    // to 151, dropping the "b" and the last "c", and each cut is marked with an ellipsis.
    std::string longer = "b" + text + std::string(101, 'c');
    EXPECT_EQ(match_excerpt(longer, {46, 51}), "\u2026" + text + std::string(100, 'c') + "\u2026");

    // "é" is two bytes; start - 45 falls on its second byte, end + 100 inside the last "é".
    std::string wide = "\xC3\xA9" + std::string(44, 'x') + "Q" + std::string(99, 'y') + "\xC3\xA9" + "z";
    // Both cuts move back to the start of the character they fall in. The start goes from 1 to 0,
    // so nothing is cut there and no ellipsis appears; the end goes from 147 to 146, leaving out
    // the whole "é".
    std::string excerpt = match_excerpt(wide, {46, 47});
    EXPECT_EQ(excerpt, wide.substr(0, 146) + "\u2026");
}

// A small project with one item of each kind, plus two references that lead nowhere: a board
// reference to "missing" and a link to the card "gone". Tests rely on the positions of its
// entries, so an item added here shifts the indexes they use.
Project harbour_project()
{
    Project p;
    p.tree.id = "root";
    p.tree.title = "Manuscript";
    File chapter;
    chapter.id = "f1";
    chapter.title = "Chapter 1";
    chapter.blocks = {{"b1", "p", "<p>The harbour at dawn</p>", std::nullopt}, {"b2", "p", "Nothing here", std::nullopt}};
    chapter.notes = std::vector<Note>{{"n1", "footnote", "A harbour note"}};
    p.tree.children.push_back(chapter);
    p.wb_folder_tree.id = "wroot";
    p.wb_folder_tree.title = "Boards";
    p.wb_folder_tree.children.push_back(BoardRef{"r1", "w1"});
    p.wb_folder_tree.children.push_back(BoardRef{"r2", "missing"});
    Whiteboard board;
    board.id = "w1";
    board.title = "Places";
    board.nodes.push_back(Card{"c1", "note", "Harbour", "Fishing boats", 0, 0, 1, 1, {"sea", "town"}});
    p.whiteboards.push_back(board);
    p.links.push_back(Link{"l1", {"block", "b1"}, {"card", "c1"}, "harbour link", std::nullopt});
    p.links.push_back(Link{"l2", {"block", "b1"}, {"card", "gone"}, "dangling", std::nullopt});
    return p;
}

TEST(CollectSearchEntries, ListsEveryItemInOrder)
{
    // The project is a temporary that is gone after this statement, so the entries must not refer
    // back to its strings.
    auto entries = collect_search_entries(harbour_project());
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& e : entries)
        seen.emplace_back(std::string(e.kind), e.title);
    // The manuscript tree comes first, with a file's blocks before its notes, then the boards with
    // their cards, then the links. The reference to the missing board adds no entry, while the
    // link to the missing card stays in the list with "undefined" for that end.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"folder", "Manuscript"},
        {"file", "Manuscript / Chapter 1"},
        {"block", "Manuscript / Chapter 1 \u00b7 Passage 1"},
        {"block", "Manuscript / Chapter 1 \u00b7 Passage 2"},
        {"note", "Manuscript / Chapter 1 \u00b7 footnote"},
        {"wbfolder", "Boards"},
        {"whiteboard", "Boards / Places"},
        {"node", "Boards / Places / Harbour"},
        {"link", "Manuscript / Chapter 1 \u00b7 Passage 1 \u2194 Boards / Places / Harbour"},
        {"link", "Manuscript / Chapter 1 \u00b7 Passage 1 \u2194 undefined"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(entries[2].text, "The harbour at dawn");
    EXPECT_EQ(entries[2].file_id, "f1");
    // A card's searchable text joins its title, body and tags, with line breaks between the three
    // and spaces between the tags.
    EXPECT_EQ(entries[7].text, "Harbour\nFishing boats\nsea town");
    EXPECT_EQ(entries[7].board_id, "w1");
    EXPECT_FALSE(entries[7].file_id);
    EXPECT_EQ(entries[8].endpoints.size(), 2u);
    // Only the end that could be resolved is listed, so a link with a missing target has one
    // endpoint instead of two.
    EXPECT_EQ(entries[9].endpoints,
        (std::vector<std::pair<std::string, std::string>>{{"Manuscript / Chapter 1 \u00b7 Passage 1", "b1"}}));
}

TEST(CollectSearchEntries, ALinkIsTitledByTheTreeAndTheBoardsNotByOtherLinks)
{
    Project p = harbour_project();
    // This link starts from another link. Although "l1" has an entry and a title of its own, that
    // end is treated like a missing one: "undefined" in the title and no endpoint.
    p.links.push_back(Link{"l3", {"link", "l1"}, {"card", "c1"}, "a link to a link", std::nullopt});
    const std::vector<SearchEntry> entries = collect_search_entries(p);
    ASSERT_EQ(entries.back().id, "l3");
    EXPECT_EQ(entries.back().title, "undefined \u2194 Boards / Places / Harbour");
    EXPECT_EQ(entries.back().endpoints, (std::vector<std::pair<std::string, std::string>>{{"Boards / Places / Harbour", "c1"}}));
}

TEST(SearchProjectText, HitsInEntryOrderWithCounts)
{
    // Both the entries and the project are temporaries here, so the hits must own the ids and
    // excerpts read below.
    auto hits = search_project_text(collect_search_entries(harbour_project()), "harbour", false, false);
    std::vector<std::string> ids;
    for (const auto& h : hits)
        ids.push_back(h.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b1", "n1", "c1", "l1"}));
    // Counts come from the entry's text alone. The card's title path also ends in "Harbour", but
    // that does not raise the count to 2.
    EXPECT_EQ(hits[2].match_count, 1u);
    EXPECT_EQ(hits[0].excerpt, "The harbour at dawn");
    EXPECT_TRUE(search_project_text(collect_search_entries(harbour_project()), "", false, false).empty());
}

// Tags after thousands of elements left open each cost the parser a look through all of them.
TEST(CollectSearchEntries, OpenRunsFollowedByMoreTagsAreReadInLinearTime)
{
    for (const auto& shape : mirefold::testing::open_run_shapes()) {
        SCOPED_TRACE(shape.name);
        auto work = [](const std::string& html) {
            Project p;
            p.tree.id = "root";
            File chapter;
            chapter.id = "f1";
            chapter.blocks = {{"b1", "p", html, std::nullopt}};
            p.tree.children.push_back(chapter);
            std::vector<SearchEntry> entries = collect_search_entries(p);
            // Entries 0 and 1 are the root folder and the file, which puts the block at 2.
            // Checking how its text begins makes sure the measured run really read the paragraph.
            ASSERT_GE(entries.size(), 3u);
            EXPECT_TRUE(entries[2].text.starts_with("x"));
        };
        EXPECT_LT(mirefold::testing::sixteenfold_growth_from(mirefold::testing::SMALL_TAG_COUNT, shape.make, work),
            mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

// The parser looks through every element still open at each formatting tag and each text, so a
// paragraph that leaves tens of thousands open took seconds; what lies below the depth the tree
// keeps is no longer parsed.
TEST(CollectSearchEntries, UnclosedInlineElementsAreReadInLinearTime)
{
    for (std::string_view opening : mirefold::testing::UNCLOSED_OPENINGS) {
        SCOPED_TRACE(opening);
        auto make = [&](std::size_t count) { return mirefold::testing::unclosed_inline_html(opening, count); };
        auto work = [](const std::string& html) {
            // A new project each time, so that no text derived by a run before is reused.
            Project p;
            p.tree.id = "root";
            File chapter;
            chapter.id = "f1";
            chapter.blocks = {{"b1", "p", html, std::nullopt}};
            p.tree.children.push_back(chapter);
            std::vector<SearchEntry> entries = collect_search_entries(p);
            ASSERT_GE(entries.size(), 3u);
            EXPECT_TRUE(entries[2].text.starts_with("x"));
        };
        EXPECT_LT(mirefold::testing::sixteenfold_growth(make, work), mirefold::testing::LINEAR_GROWTH_BOUND);
    }
}

}
}

namespace mirefold::core {
namespace {

// A gathering of the entries reads each block's plain text and derives nothing else: the slots stay
// as they were, a kept derivation is read instead of parsing again, and the texts are the same.
TEST(CollectSearchEntries, ReadsPlainTextWithoutKeepingDerivations)
{
    Project p = harbour_project();
    File& chapter = std::get<File>(p.tree.children[0]);
    chapter.blocks.push_back({"b3", "p", "<p>Kept <em>text</em></p>", std::nullopt});
    // Fills the slot of the third block before the gathering, so that the test has one kept
    // derivation to set against two empty slots. The later checks use `kept_derived_text`, which
    // looks at a slot without filling it.
    ASSERT_TRUE(derived_text(chapter.blocks[2]));
    const std::vector<SearchEntry> entries = collect_search_entries(p);
    EXPECT_FALSE(kept_derived_text(chapter.blocks[0])) << "nothing derived for a block the search alone read";
    EXPECT_FALSE(kept_derived_text(chapter.blocks[1]));
    ASSERT_TRUE(kept_derived_text(chapter.blocks[2]));
    EXPECT_EQ(entries[2].text, "The harbour at dawn");
    EXPECT_EQ(entries[3].text, "Nothing here");
    // The added block comes before the note, so it takes index 4, where the note stands in the
    // unchanged project.
    EXPECT_EQ(entries[4].text, "Kept text");
}

// Every length of text and offset of a match, against a plain left-to-right search: the matcher
// tries several starts at once, and a text's last few bytes are looked at one by one. Without case,
// letters match in either case while the signs next to them in the code table ("@", "[", "`", "{")
// and the bytes of other characters stay themselves.
TEST(FindQueryMatches, AgreesWithAPlainSearchAtEveryOffset)
{
    const std::string_view queries[] = {"ab", "aba", "abcabcabcab", "Ab", "b a", "aa", "@b", "a{", "[A", "`", "a"};
    // A fixed seed and unsigned arithmetic, which wraps around, give the same texts on each run,
    // so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // The last two bytes are "A" and "a" with the high bit set. Like "@" and "`", or "[" and "{",
    // they differ only in the bit that separates upper from lower case, so a matcher that ignores
    // that bit without checking for a letter would report false matches.
    const std::string_view alphabet = "abcAB @[`{\xC1\xE1";
    for (std::size_t length = 0; length < 40; ++length)
        for (int round = 0; round < 20; ++round) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i)
                text += alphabet[next() % alphabet.size()];
            for (std::string_view query : queries)
                for (bool match_case : {false, true}) {
                    SCOPED_TRACE(text + " / " + std::string(query) + (match_case ? " case" : ""));
                    // Lowering ASCII letters keeps the length, so offsets found in `hay` are valid
                    // for `text`. This model is enough because no query contains "k" or "s", the
                    // letters that also match characters outside ASCII.
                    const std::string hay = match_case ? text : ascii_lower(text);
                    const std::string needle = match_case ? std::string(query) : ascii_lower(query);
                    std::vector<MatchRange> expected;
                    // Continues after the whole match, the same non-overlapping rule the matcher
                    // follows: "aba" in "ababa" is expected at 0 only.
                    for (std::size_t pos = hay.find(needle); pos != std::string::npos; pos = hay.find(needle, pos + needle.size()))
                        expected.push_back({pos, pos + needle.size()});
                    EXPECT_EQ(find(text, query, match_case), expected);
                }
        }
}

// The expected counts in the test below depend on the exact wording here. The blocks separately
// cover word boundaries, long text, folding across byte lengths, accents, signs that have meaning
// in patterns, and overlapping repeats.
Project varied_project()
{
    Project p;
    p.tree.id = "root";
    p.tree.title = "Manuscript";
    File chapter;
    chapter.id = "f1";
    chapter.title = "The Sea";
    chapter.blocks = {
        {"b1", "p", "<p>The THE the; theme and bathe, <em>then</em> the end.</p>", std::nullopt},
        {"b2", "p", std::string(60, 'x') + " the middle of a longer passage " + std::string(120, 'y'), std::nullopt},
        {"b3", "p", "\xE2\x84\xAA" "ing and king and KING; mi\xC5\xBF" "s and MISS", std::nullopt},
        {"b4", "p", "\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89 cr\xC3\xA8me Cr\xC3\x88me stra\xC3\x9F" "e", std::nullopt},
        {"b5", "p", "1+1=2, 1+1 = 2, a.b a*b (x) 10% 100%", std::nullopt},
        {"b6", "p", "aaaa aaa", std::nullopt},
        {"b7", "p", "<p>na\xC3\xAFve The \xE2\x84\xAA cat_the the2 \xC3\xA9the the\xCC\x81</p>", std::nullopt},
    };
    chapter.notes = std::vector<Note>{{"n1", "footnote", "the note's THE"}};
    p.tree.children.push_back(chapter);
    p.wb_folder_tree.id = "wroot";
    p.wb_folder_tree.title = "Boards";
    p.wb_folder_tree.children.push_back(BoardRef{"r1", "w1"});
    Whiteboard board;
    board.id = "w1";
    board.title = "Theatre";
    board.nodes.push_back(Card{"c1", "note", "The King", "Crème and 1+1", 0, 0, 1, 1, {"the", "sea"}});
    p.whiteboards.push_back(board);
    p.links.push_back(Link{"l1", {"block", "b1"}, {"card", "c1"}, "the link", std::nullopt});
    return p;
}

// The hits as "id:count" in order, and the excerpt of the first hit.
struct Outcome {
    std::vector<std::string> hits;
    std::string first_excerpt;
    bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print the hits and the excerpt in readable form.
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    for (const auto& h : o.hits)
        out << h << ' ';
    return out << "| " << o.first_excerpt;
}

TEST(SearchProjectText, QueriesOverAVariedProject)
{
    struct Case {
        std::string query;
        bool match_case;
        bool whole_words;
        Outcome expected;
    };
    // "middle" starts at byte 65 of its block and ends at 71. The window therefore runs from 20 to
    // 171, which keeps 40 of the 60 "x" and 79 of the 120 "y".
    const std::string long_excerpt = "\u2026" + std::string(40, 'x') + " the middle of a longer passage " + std::string(79, 'y') + "\u2026";
    // As an example of the counts, "the" occurs seven times in "b1" because "theme", "bathe" and
    // "then" contain it. Matching case drops "The" and "THE" and leaves five; whole words drop the
    // three longer words and leave four.
    const Case cases[] = {
        {"the", false, false,
            {{"f1:1", "b1:7", "b2:1", "b7:5", "n1:2", "w1:1", "c1:2", "l1:1"}, "The Sea"}},
        {"the", true, false, {{"b1:5", "b2:1", "b7:4", "n1:1", "c1:1", "l1:1"}, "The THE the; theme and bathe, then the end."}},
        {"the", false, true, {{"f1:1", "b1:4", "b2:1", "b7:1", "n1:2", "c1:2", "l1:1"}, "The Sea"}},
        {"THE", true, true, {{"b1:1", "n1:1"}, "The THE the; theme and bathe, then the end."}},
        {"middle", false, false, {{"b2:1"}, long_excerpt}},
        // The link names a passage the query does not find: it is titled by that passage all the same.
        {"link", false, false, {{"l1:1"}, "the link"}},
        {"king", false, false, {{"b3:3", "c1:1"}, "\xE2\x84\xAA" "ing and king and KING; mi\xC5\xBF" "s and MISS"}},
        {"miss", false, true, {{"b3:2"}, "\xE2\x84\xAA" "ing and king and KING; mi\xC5\xBF" "s and MISS"}},
        {"\xC3\xA9t\xC3\xA9", false, false, {{"b4:2"}, "\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89 cr\xC3\xA8me Cr\xC3\x88me stra\xC3\x9F" "e"}},
        {"cr\xC3\xA8me", false, false, {{"b4:2", "c1:1"}, "\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89 cr\xC3\xA8me Cr\xC3\x88me stra\xC3\x9F" "e"}},
        {"strasse", false, false, {{}, ""}},
        {"1+1", false, false, {{"b5:2", "c1:1"}, "1+1=2, 1+1 = 2, a.b a*b (x) 10% 100%"}},
        {"1+1", false, true, {{"b5:2", "c1:1"}, "1+1=2, 1+1 = 2, a.b a*b (x) 10% 100%"}},
        {"0%", false, true, {{}, ""}},
        {"(x)", true, false, {{"b5:1"}, "1+1=2, 1+1 = 2, a.b a*b (x) 10% 100%"}},
        {"aa", false, false, {{"b6:3"}, "aaaa aaa"}},
        {"aa", false, true, {{}, ""}},
        {" ", false, false,
            {{"f1:1", "b1:8", "b2:7", "b3:7", "b4:4", "b5:8", "b6:1", "b7:6", "n1:2", "c1:4", "l1:1"}, "The Sea"}},
        {"", false, false, {{}, ""}},
    };
    const Project project = varied_project();
    const std::vector<SearchEntry> entries = collect_search_entries(project);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query + (c.match_case ? " case" : "") + (c.whole_words ? " whole" : ""));
        Outcome seen;
        for (const SearchHit& hit : search_project_text(entries, c.query, c.match_case, c.whole_words))
            seen.hits.push_back(hit.id + ":" + std::to_string(hit.match_count));
        // The excerpt stays empty when there are no hits, which is what the rows without matches
        // expect.
        if (const auto hits = search_project_text(entries, c.query, c.match_case, c.whole_words); !hits.empty())
            seen.first_excerpt = hits.front().excerpt;
        EXPECT_EQ(seen, c.expected);
        // The search that gathers each entry only while it reads it, and counts nothing, finds the
        // same entries in the same order with the same excerpts.
        std::vector<std::string> streamed;
        std::string streamed_excerpt;
        for_each_project_search_hit(project, c.query, c.match_case, c.whole_words,
            [&](const SearchEntry& entry, std::string_view excerpt) {
                // Looks up the collected entry by id and kind, then compares it in full, so a
                // streamed entry that differs in any compared field fails even if its id is right.
                const auto kept = std::find_if(entries.begin(), entries.end(),
                    [&](const SearchEntry& e) { return e.id == entry.id && e.kind == entry.kind; });
                EXPECT_TRUE(kept != entries.end() && *kept == entry) << entry.id;
                streamed.push_back(entry.id);
                // Copies the first excerpt into a string, since the view passed to the callback
                // need not outlive the call.
                if (streamed.size() == 1)
                    streamed_excerpt = excerpt;
            });
        std::vector<std::string> expected_ids;
        for (const std::string& counted : c.expected.hits)
            expected_ids.push_back(counted.substr(0, counted.find(':')));
        EXPECT_EQ(streamed, expected_ids);
        EXPECT_EQ(streamed_excerpt, c.expected.first_excerpt);
    }
}

}
}
