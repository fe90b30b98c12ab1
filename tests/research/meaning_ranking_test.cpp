/*
 * Checks the search that ranks passages by outside scores and blends in word matches. The building
 * blocks come first, with fuse_ranks, rank_passages_by_meaning and piece_excerpt tested on bare
 * numbers and strings. After that search_by_meaning runs on an index built from a small snapshot,
 * with one PassageScore for each passage in scope, in passage order. Its tests fix the order in
 * which bad input is turned down, the final ranking, and the counts reported with it.
 */
#include "research/meaning_ranking.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using testing::manuscript_snapshot;

constexpr float MINUS_INF = -std::numeric_limits<float>::infinity();
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// Gives every passage an empty piece at its start, for tests that look at acceptance or errors and
// not at excerpts.
std::vector<PassageScore> read_scores(const std::vector<float>& values)
{
    std::vector<PassageScore> scores;
    for (const float value : values)
        scores.push_back({value, ByteRange{0, 0}});
    return scores;
}

// Returns a reference into the answer, so the answer must outlive it. An answer without calls,
// such as a refusal, makes at(0) throw, and a result of another type makes std::get throw.
const FindPassagesResult& find_result(const ResearchAnswer& answer)
{
    return std::get<FindPassagesResult>(answer.calls.at(0).result);
}

struct FuseCase {
    const char* name;
    std::vector<std::uint64_t> meaning;
    std::vector<std::uint64_t> keyword;
    std::vector<std::pair<std::uint64_t, double>> expected;
};

TEST(FuseRanks, ReciprocalRanksWithHalfWeightedWords)
{
    std::vector<std::uint64_t> fifty_one;
    for (std::uint64_t i = 0; i < 51; ++i)
        fifty_one.push_back(100 + i);
    // A place r adds 1 / (60 + r) by meaning and half of that by words, with r counted from 1.
    // Repeats differ between the lists: a position met twice by meaning keeps 1/62 from its second
    // place, while one met twice by words adds up both places.
    const std::vector<FuseCase> cases{
        {"first by meaning only", {4}, {}, {{4, 1.0 / 61}}},
        {"first by meaning and words", {4}, {4}, {{4, 1.0 / 61 + 0.5 / 61}}},
        {"a position met twice by meaning keeps the later place", {2, 2}, {}, {{2, 1.0 / 62}}},
        {"a keyword-only passage starts from zero", {}, {7, 7}, {{7, 0.5 / 61 + 0.5 / 62}}},
    };
    for (const FuseCase& c : cases) {
        const auto fused = fuse_ranks(c.meaning, c.keyword, 0.5, 60.0);
        ASSERT_EQ(fused.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < fused.size(); ++i) {
            EXPECT_EQ(fused[i].first, c.expected[i].first) << c.name;
            EXPECT_DOUBLE_EQ(fused[i].second, c.expected[i].second) << c.name;
        }
    }
    // With full word weight, first by meaning and second by words ties with the reverse.
    const auto tied = fuse_ranks({9, 3}, {3, 9}, 1.0, 60.0);
    // Both sums are 1/61 + 1/62, merely added in the opposite order, which gives the same double.
    // The tie goes to 3, although 9 is first by meaning.
    ASSERT_EQ(tied.size(), 2U);
    EXPECT_EQ(tied[0].first, 3U);
    EXPECT_EQ(tied[1].first, 9U);
    EXPECT_EQ(tied[0].second, tied[1].second);

    const auto fused = fuse_ranks({}, fifty_one, 0.5, 60.0);
    ASSERT_EQ(fused.size(), 50U) << "the 51st keyword hit adds nothing";
    // The positions run from 100 to 150, so the 50th and last one counted is 149.
    EXPECT_EQ(fused.back().first, 149U);
}

TEST(RankPassagesByMeaning, MinusInfinityAfterNumbersAndNanLast)
{
    // The two lists run in parallel, so 13 has the score 0.9. Equal scores keep their scope order,
    // as 12 before 14 and 10 before 15 show. NaN needs a rule of its own: it compares false with
    // everything, and a sort on plain comparison would have no valid order.
    const std::vector<std::uint64_t> scope{10, 11, 12, 13, 14, 15};
    const std::vector<float> scores{NOT_A_NUMBER, MINUS_INF, 0.5F, 0.9F, 0.5F, NOT_A_NUMBER};
    EXPECT_EQ(rank_passages_by_meaning(scope, scores), (std::vector<std::uint64_t>{13, 12, 14, 11, 10, 15}));
}

TEST(PieceExcerpt, EllipsesMarkTheTextLeftOut)
{
    const std::string text = "  Before. Mid é part. After.  ";
    // Offsets are in bytes. The one for " After" points at the space, so a piece ending there
    // closes with "part.".
    const std::size_t mid = text.find("Mid");
    const std::size_t after = text.find(" After");
    const std::size_t accent = text.find("é");
    // A usable piece is returned as it stands, with an ellipsis on a side where text was left out.
    // Without a piece, or with one that is reversed, runs past the end or starts inside the two
    // bytes of é, the whole text comes back trimmed.
    const struct {
        std::optional<ByteRange> piece;
        std::string expected;
    } cases[] = {
        {std::nullopt, "Before. Mid é part. After."},
        {ByteRange{0, text.size()}, text},
        {ByteRange{mid, after}, "…Mid é part.…"},
        {ByteRange{0, after}, "  Before. Mid é part.…"},
        {ByteRange{after, mid}, "Before. Mid é part. After."},
        {ByteRange{accent + 1, after}, "Before. Mid é part. After."},
        {ByteRange{mid, text.size() + 1}, "Before. Mid é part. After."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(piece_excerpt(text, c.piece), c.expected);
}

TEST(SearchByMeaning, QuestionLengthAndRefusalComeBeforeScoresAndScope)
{
    const ResearchSnapshot snapshot = manuscript_snapshot({"The storm broke.", "Calm after."});
    const PassageIndex index = build_passage_index(snapshot, {});
    const std::vector<PassageScore> two = read_scores({0.1F, 0.2F});

    const std::string astral = "\U0001F600";
    // 1000 + 999 + 1 characters make exactly 2,000, which is still accepted, and the long run of
    // spaces counts in full.
    EXPECT_TRUE(search_by_meaning(index, snapshot, std::string(1000, 'a') + std::string(999, ' ') + "b", {}, two, 20));
    // These are 2,000 code points, yet the question is refused: the emoji weighs more than one in
    // the length.
    const auto long_astral = search_by_meaning(index, snapshot, std::string(1999, 'a') + astral, {}, two, 20);
    ASSERT_FALSE(long_astral);
    EXPECT_EQ(long_astral.error(), "Keep the question under 2,000 characters.");
    // A blank question that is also too long gets the length message, so length is checked first
    // and before any trimming.
    EXPECT_EQ(search_by_meaning(index, snapshot, std::string(2001, ' '), {}, two, 20).error(),
              "Keep the question under 2,000 characters.");
    EXPECT_EQ(search_by_meaning(index, snapshot, " \t\u3000", {}, two, 20).error(),
              "Type a question to find passages by meaning.");

    // One score for two passages and an unknown scope are errors for the question "storm" further
    // down. Here the request to write a scene is answered with a refusal before either is looked
    // at.
    for (const auto& [scope, scores] : std::vector<std::pair<std::optional<std::string>, std::vector<PassageScore>>>{
             {std::nullopt, read_scores({0.1F})}, {"nowhere", two}}) {
        const auto answer = search_by_meaning(index, snapshot, "Write a scene about the storm", scope, scores, 20);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->mode, "refusal");
        EXPECT_TRUE(answer->calls.empty());
    }

    EXPECT_EQ(search_by_meaning(index, snapshot, "storm", "nowhere", two, 20).error(),
              "Choose an available manuscript scope.");
    EXPECT_EQ(search_by_meaning(index, snapshot, "storm", {}, read_scores({0.1F}), 20).error(),
              "The passage scores do not match the passages in scope.");
    EXPECT_EQ(search_by_meaning(index, snapshot, "storm", {}, read_scores({0.1F, 0.2F, 0.3F}), 20).error(),
              "The passage scores do not match the passages in scope.");
    ResearchSnapshot other = snapshot;
    other.project_id = "other";
    EXPECT_EQ(search_by_meaning(index, other, "storm", {}, two, 20).error(), "This index belongs to a different project.");
}

TEST(SearchByMeaning, FusesMeaningWithWordHitsAndCountsUnreadPassages)
{
    ResearchSnapshot snapshot = manuscript_snapshot(
        {"The harbour was quiet.", "   ", "A storm rolled over the storm wall.", "Nothing read yet here.", "Dawn came late."});
    const PassageIndex index = build_passage_index(snapshot, {});
    const std::string& storm_text = index.passages[2].text;
    // By meaning the order is b2, b5, b3, b1, b4. The pieces are byte ranges into the passage
    // texts; the one for the storm passage starts at 2 to leave out "A ". The passage without a
    // piece, scored minus infinity, is the one counted as unread.
    const std::vector<PassageScore> scores{
        {0.2F, ByteRange{0, 11}},
        {0.99F, ByteRange{0, 3}},
        {0.5F, ByteRange{2, storm_text.size()}},
        {MINUS_INF, std::nullopt},
        {0.9F, ByteRange{0, 15}},
    };
    // Changed after the index was built, so the index still carries the earlier time and the
    // result is marked out of date.
    snapshot.content_modified = "2026-01-01T00:00:01Z";

    const auto answer = search_by_meaning(index, snapshot, "storm", std::nullopt, scores, 20);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->mode, "meaning");
    EXPECT_FALSE(answer->thesaurus_term);
    ASSERT_EQ(answer->calls.size(), 1U);
    EXPECT_EQ(answer->calls[0].tool, "find_passages");
    // The call records the values in effect: no scope was given, and "root" is written down.
    EXPECT_EQ(answer->calls[0].arguments, (nlohmann::json{{"query", "storm"}, {"scopeId", "root"}, {"limit", 20}}));

    const FindPassagesResult& result = find_result(*answer);
    EXPECT_EQ(result.method, "fused-0.5");
    EXPECT_EQ(result.scope_label, "Manuscript");
    EXPECT_EQ(result.scope_passage_count, 5U);
    EXPECT_EQ(result.unread_count, 1U);
    EXPECT_TRUE(result.out_of_date);
    EXPECT_EQ(result.index_modified, "2026-01-01T00:00:00Z");

    std::vector<std::string> refs;
    for (const MeaningHit& hit : result.passages)
        refs.push_back(hit.ref);
    // The blank passage ranks first by meaning yet is never listed; the storm passage, third by
    // meaning and first by words, overtakes the dawn passage.
    EXPECT_EQ(refs, (std::vector<std::string>{"block:b3", "block:b5", "block:b1", "block:b4"}));
    const MeaningHit& storm = result.passages[0];
    EXPECT_TRUE(storm.word_match);
    // The blank passage still holds first place by meaning, so the storm passage is third: 1/63 +
    // 0.5/61 is about 0.0241, against 1/62, about 0.0161, for the dawn passage.
    EXPECT_DOUBLE_EQ(storm.score, 1.0 / 63 + 0.5 / 61);
    EXPECT_EQ(storm.excerpt, "…storm rolled over the storm wall.");
    // Highlights are byte ranges into the excerpt, not the passage. The leading ellipsis takes
    // three bytes in UTF-8, so the first "storm" is at 3 to 8 and the second, 22 bytes on, at 25
    // to 30.
    EXPECT_EQ(storm.highlights, (std::vector<ByteRange>{{3, 8}, {25, 30}}));
    EXPECT_FALSE(result.passages[1].word_match);
    EXPECT_TRUE(result.passages[1].highlights.empty());
    EXPECT_EQ(result.passages[2].excerpt, "The harbour…");
    EXPECT_EQ(result.passages[3].excerpt, "Nothing read yet here.");

    // A limit of 0 empties the list, but the counts still describe the whole scope.
    const auto none = search_by_meaning(index, snapshot, "storm", "file", scores, 0);
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(find_result(*none).passages.empty());
    EXPECT_EQ(find_result(*none).scope_passage_count, 5U);
    EXPECT_EQ(find_result(*none).unread_count, 1U);
    EXPECT_EQ(find_result(*none).scope_label, "Manuscript / Chapter");
}

TEST(SearchByMeaning, ScopeWithoutPassagesAnswersEmpty)
{
    ResearchSnapshot snapshot = manuscript_snapshot({"Only one."});
    // The last field, the scope's passages, is empty, so the empty score list passed below matches
    // it in length and the search answers normally instead of failing.
    snapshot.scopes.push_back({"empty", "folder", "Empty", "Manuscript / Empty", {}});
    const PassageIndex index = build_passage_index(snapshot, {});
    const auto answer = search_by_meaning(index, snapshot, "one", "empty", {}, 20);
    ASSERT_TRUE(answer) << answer.error();
    const FindPassagesResult& result = find_result(*answer);
    EXPECT_TRUE(result.passages.empty());
    EXPECT_EQ(result.scope_passage_count, 0U);
    EXPECT_EQ(result.unread_count, 0U);
    EXPECT_FALSE(result.out_of_date);
}

}
}
