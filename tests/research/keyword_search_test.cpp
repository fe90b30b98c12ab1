/*
 * Builds small manuscripts with cards, indexes them and checks what a keyword search finds, in
 * which order and with which scores. A snapshot goes through build_passage_index, and the index is
 * then searched together with a snapshot, which may have changed since and is used to detect a
 * wrong project or an index that is out of date. Names in the query are matched against the
 * index's entities and can add search terms. The last tests check the snippet cutting and score
 * rounding on their own.
 */
#include "research/keyword_search.hpp"

#include <gtest/gtest.h>

#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using testing::add_card;
using testing::manuscript_snapshot;

const std::vector<std::string> BOTH_KINDS{"manuscript", "card"};

// Searches the whole project with both kinds. An error is recorded as a test failure and an empty
// result returned, so callers that index into hits should compare the ranking or the size first.
KeywordSearchResult search(const PassageIndex& index, const ResearchSnapshot& snapshot, std::string_view query,
                           std::size_t limit = 20)
{
    auto result = search_passage_index(index, snapshot, query, std::nullopt, BOTH_KINDS, limit);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(KeywordSearchResult{});
}

// Scores are compared exactly with three-decimal literals, which works because the hits carry
// scores already rounded that way.
std::vector<std::pair<std::string, double>> ranking(const KeywordSearchResult& result)
{
    std::vector<std::pair<std::string, double>> out;
    for (const PassageHit& hit : result.hits)
        out.emplace_back(hit.ref, hit.score);
    return out;
}

class LanternSearch : public ::testing::Test {
protected:
    // Must stay above index, which is built from it: members are initialised in the order they are
    // declared. The texts become block:b1, block:b2 and block:b3 in this order.
    ResearchSnapshot snapshot =
        manuscript_snapshot({"The lantern, the lantern and the harbour.", "Harbour lights.", "A lantern."});
    PassageIndex index = build_passage_index(snapshot, {});
};

// b1 holds the word twice but b3 is much shorter, and length weighs more here. b2 lacks the word,
// so three passages are searched and two match.
TEST_F(LanternSearch, ShortRecordOutranksRepeatedWord)
{
    const KeywordSearchResult result = search(index, snapshot, "lantern");
    using Ranked = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(ranking(result), (Ranked{{"block:b3", 0.591}, {"block:b1", 0.567}}));
    EXPECT_EQ(result.searched_count, 3u);
    EXPECT_EQ(result.match_count, 2u);
    EXPECT_EQ(result.indexed_count, 3u);
    EXPECT_TRUE(result.whole_project);
    EXPECT_EQ(result.scope_label, "Manuscript");
    EXPECT_FALSE(result.out_of_date);
    EXPECT_EQ(result.hits[0].terms, std::vector<std::string>{"lantern"});
}

// b3 has "lantern" but not the phrase, so it drops out altogether. Of b1's 2.957, 0.567 is the
// score "lantern" alone gives it and 2 comes from the phrase, which leaves 0.390 for "harbour".
// Curly quotes and capitals must give the same result.
TEST_F(LanternSearch, QuotedPhraseIsRequiredAndAddsTwo)
{
    for (const std::string_view query : {"\"the harbour\" lantern", "“The Harbour” lantern"}) {
        const KeywordSearchResult result = search(index, snapshot, query);
        using Ranked = std::vector<std::pair<std::string, double>>;
        EXPECT_EQ(ranking(result), (Ranked{{"block:b1", 2.957}})) << query;
        EXPECT_EQ(result.hits[0].terms, (std::vector<std::string>{"lantern", "harbour"}));
    }
}

TEST_F(LanternSearch, LimitsAndQueriesWithoutTerms)
{
    // A limit of 0 still returns one hit. The match count is taken before the limit: all three
    // passages hold one of the two words.
    EXPECT_EQ(search(index, snapshot, "lantern harbour", 0).hits.size(), 1u);
    EXPECT_EQ(search(index, snapshot, "lantern harbour", 0).match_count, 3u);
    // A query made up of stop words is no error; it leaves no terms and so finds nothing.
    const KeywordSearchResult stop_words = search(index, snapshot, "the and of");
    EXPECT_EQ(stop_words.match_count, 0u);
    EXPECT_TRUE(stop_words.hits.empty());
}

TEST_F(LanternSearch, FailuresAndStaleIndex)
{
    ResearchSnapshot other = snapshot;
    other.project_id = "other";
    // Both the project and the scope are wrong here, and the project's message must win, so that
    // check comes first.
    auto wrong_project = search_passage_index(index, other, "lantern", std::string("nowhere"), BOTH_KINDS, 5);
    ASSERT_FALSE(wrong_project);
    EXPECT_EQ(wrong_project.error(), "This index belongs to a different project.");
    auto wrong_scope = search_passage_index(index, snapshot, "lantern", std::string("nowhere"), BOTH_KINDS, 5);
    ASSERT_FALSE(wrong_scope);
    EXPECT_EQ(wrong_scope.error(), "Choose an available manuscript scope.");

    // A different modification time marks the result as out of date but does not stop the search:
    // the old index still gives its two hits, along with its own time.
    ResearchSnapshot edited = snapshot;
    edited.content_modified = "2026-02-02T00:00:00Z";
    const KeywordSearchResult stale = search(index, edited, "lantern");
    EXPECT_TRUE(stale.out_of_date);
    EXPECT_EQ(stale.index_modified, "2026-01-01T00:00:00Z");
    EXPECT_EQ(stale.hits.size(), 2u);
}

TEST(KeywordSearch, ScopeKeepsItsDocumentsAndEveryCard)
{
    ResearchSnapshot snapshot = manuscript_snapshot({"A storm came."});
    // The scope lists no documents, so b1 is left out although it contains "storm". Cards belong
    // to no scope and stay in, which leaves one passage searched.
    snapshot.scopes.push_back({"empty", "folder", "Notes", "Manuscript / Notes", {}});
    add_card(snapshot, "n1", "lore", "Storm lore");
    const PassageIndex index = build_passage_index(snapshot, {});
    auto scoped = search_passage_index(index, snapshot, "storm", std::string("empty"), BOTH_KINDS, 5);
    ASSERT_TRUE(scoped);
    EXPECT_EQ(scoped->searched_count, 1u);
    ASSERT_EQ(scoped->hits.size(), 1u);
    EXPECT_EQ(scoped->hits[0].ref, "card:n1");
    EXPECT_FALSE(scoped->whole_project);
    auto manuscript_only = search_passage_index(index, snapshot, "storm", std::nullopt, {"manuscript"}, 5);
    ASSERT_TRUE(manuscript_only);
    // No scope was chosen, yet leaving out the cards is enough for the search not to count as the
    // whole project.
    EXPECT_FALSE(manuscript_only->whole_project);
    EXPECT_EQ(ranking(*manuscript_only).front().first, "block:b1");
}

// Three identical texts score the same, so the order of the index decides: manuscript blocks
// first, then cards.
TEST(KeywordSearch, EqualScoresKeepIndexOrder)
{
    ResearchSnapshot snapshot = manuscript_snapshot({"Mill road.", "Mill road."});
    add_card(snapshot, "n1", "note", "Mill road.");
    const PassageIndex index = build_passage_index(snapshot, {});
    const KeywordSearchResult result = search(index, snapshot, "mill");
    ASSERT_EQ(result.hits.size(), 3u);
    EXPECT_EQ(result.hits[0].ref, "block:b1");
    EXPECT_EQ(result.hits[1].ref, "block:b2");
    EXPECT_EQ(result.hits[2].ref, "card:n1");
}

// "Tom" is derived from the title "Tom Hale" and belongs to one card, so the search also looks for
// "Hale" and reaches b1, which never says "Tom".
TEST(KeywordSearch, UnambiguousMentionExpandsToEveryNameOfItsEntity)
{
    ResearchSnapshot snapshot = manuscript_snapshot({"Hale walked.", "Nobody here."});
    add_card(snapshot, "c1", "character", "Tom Hale");
    const PassageIndex index = build_passage_index(snapshot, {});
    const KeywordSearchResult result = search(index, snapshot, "Who is Tom?");
    ASSERT_EQ(result.resolved_mentions.size(), 1u);
    EXPECT_EQ(result.resolved_mentions[0].text, "Tom");
    EXPECT_EQ(result.resolved_mentions[0].entity_id, "c1");
    EXPECT_EQ(result.resolved_mentions[0].name_source, "derived");
    std::vector<std::string> refs;
    for (const PassageHit& hit : result.hits)
        refs.push_back(hit.ref);
    // The passage holds only the surname; the card holds the whole title.
    EXPECT_EQ(refs, (std::vector<std::string>{"card:c1", "block:b1"}));
}

TEST(KeywordSearch, SharedNameIsAmbiguousAndAddsNoTerms)
{
    ResearchSnapshot snapshot = manuscript_snapshot({"Rowan came."});
    add_card(snapshot, "c1", "character", "Ann");
    add_card(snapshot, "c2", "location", "Ann");
    const PassageIndex index = build_passage_index(snapshot, {});
    const KeywordSearchResult result = search(index, snapshot, "Where is Ann?");
    ASSERT_EQ(result.ambiguous_mentions.size(), 1u);
    EXPECT_EQ(result.ambiguous_mentions[0].candidates.size(), 2u);
    // "Where is " takes up nine characters, so the name starts at offset 9.
    EXPECT_EQ(result.ambiguous_mentions[0].offset, 9u);
    EXPECT_TRUE(result.resolved_mentions.empty());
}

// A name counts only where it is not part of a longer capitalised name: "Tom Brown" is someone
// else, while the possessive in "Tom's Brown" ends the name. The longest name wins, so "Tom
// Hale's" is one mention, with its ending kept in the text, and "Tom" is not reported beside it.
TEST(ScoreIndexMatches, NameBoundaries)
{
    ResearchSnapshot snapshot = manuscript_snapshot({});
    add_card(snapshot, "c1", "character", "Tom");
    add_card(snapshot, "c2", "character", "Tom Hale");
    add_card(snapshot, "c3", "character", "Watson");
    const PassageIndex index = build_passage_index(snapshot, {});
    struct Case {
        std::string query;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases{
        {"Tom Hale's sister", {"Tom Hale's"}},
        {"Tom Brown", {}},
        {"Tom's Brown", {"Tom's"}},
        // "Dr." joins the next word into one longer capitalised name; without the blank it does not.
        {"ask Dr. Watson", {}},
        {"Dr.Watson", {"Watson"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const EntityMention& mention : score_index_matches(index.entities, c.query))
            found.push_back(mention.text);
        EXPECT_EQ(found, c.mentions) << c.query;
    }
}

TEST(PassageSnippet, CutsAroundTheFirstMatch)
{
    std::string text;
    while (text.size() < 2000)
        text += "word ";
    text.resize(2000);
    // Position 500 is the start of a word, since each "word " takes five characters.
    text.replace(500, 6, "beacon");
    const std::string snippet = passage_snippet(text, {"BEACON"});
    // The window opens 100 characters before the match and is 240 long, from 400 to 640, and both
    // ends are then moved to word edges. The space at 399 puts the start at 400 and the next space
    // after 640 puts the end at 644.
    const std::size_t start = text.rfind(' ', 400) + 1;
    const std::size_t end = text.find(' ', 640);
    EXPECT_EQ(snippet, "…" + text.substr(start, end - start) + "…");

    const std::string short_text(100, 'a');
    // A text that fits is returned whole, without ellipses.
    EXPECT_EQ(passage_snippet(short_text, {"a"}), short_text);
    const std::string long_text(300, 'b');
    // Without a match the snippet starts at the beginning, so an ellipsis stands only at the end.
    // With no blank to cut at, it is exactly 240 characters long.
    EXPECT_EQ(passage_snippet(long_text, {"zzz"}), std::string(240, 'b') + "…");
}

// Lengths count UTF-16 units, in which the emoji takes two, at 239 and 240. A cut after 240 units
// keeps just its first half, which cannot be written as UTF-8 and becomes U+FFFD, the bytes EF BF
// BD.
TEST(PassageSnippet, CutThroughASurrogatePairGivesReplacement)
{
    std::string text(239, 'x');
    text += "😀";
    text += std::string(20, 'y');
    EXPECT_EQ(passage_snippet(text, {}), std::string(239, 'x') + "\xEF\xBF\xBD…");
}

TEST(RoundScore, ThreeDecimalsHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(round_score(1.23456), 1.235);
    // 0.0005 is half a thousandth; rounding halves to even would give 0 instead of 0.001.
    EXPECT_DOUBLE_EQ(round_score(0.0005), 0.001);
}

}
}
