/*
 * Feeds short invented stories to the place reader and checks what comes out at three stages:
 * sentences turn into hits, hits into index pairs, and two hits into the excerpts a scorer gets.
 * Later stages are given the same chapters the hits were read from, because hits carry positions
 * in those passages. Sizes are asserted before hits[0] or hits[1] is read, so a missed reading
 * fails as a wrong count and not as a bad access.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/place_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

// Two men and one woman, so that "He" can be ambiguous: after "Robert and Tom" it stays unclear,
// after "Robert and Anna" it can mean Robert alone.
const PeopleIndex PLACE_PEOPLE = {{"Anna", Gender::female}, {"Robert", Gender::male}, {"Tom", Gender::male}};

// A row with a kind must also set person and place, since the loop builds a std::string from place
// and a null pointer there is undefined. In a row without a kind both are ignored.
struct PlaceCase {
    const char* text;
    const char* kind;  // nullptr: no hit
    const char* person;
    const char* place;
    const char* reason;  // the reason counted when there is no hit
};

TEST(PlaceReader, Statements)
{
    // Several rows differ in one detail that flips the result: "a long while" may stand between
    // verb and place but "for news" may not, and "When" makes the statement subordinate while
    // "Once more" does not. Quoted speech between Robert and "He" also cuts the link to the name.
    const PlaceCase cases[] = {
        {"Mr Robert was at Oakford.", "copula", "Robert", "Oakford", nullptr},
        {"Anna was in London.", nullptr, nullptr, nullptr, "broad"},
        {"Anna sat in Hyde Park.", nullptr, nullptr, nullptr, "local"},
        {"Anna was at Christmas.", nullptr, nullptr, nullptr, "not_a_place"},
        {"Anna was at Tom.", nullptr, nullptr, nullptr, "person"},
        {"Anna stayed at Oakford May.", "stay", "Anna", "Oakford", nullptr},
        {"Anna stayed at Lyme Regis.", "stay", "Anna", "Lyme Regis", nullptr},
        {"Anna was at Oakford's gate.", nullptr, nullptr, nullptr, "possessive"},
        {"Anna was at Oakford-house.", nullptr, nullptr, nullptr, "possessive"},
        {"Anna stayed for news at Oakford.", nullptr, nullptr, nullptr, "gap"},
        {"Anna waited a long while at Oakford.", "stay", "Anna", "Oakford", nullptr},
        {"When Anna was at Oakford, it rained.", nullptr, nullptr, nullptr, "subordinate"},
        {"Once more Anna was at Oakford.", "copula", "Anna", "Oakford", nullptr},
        {"Anna, who was in Millbrook, wrote.", "who", "Anna", "Millbrook", nullptr},
        {"Anna was at the Oakford Arms.", nullptr, nullptr, nullptr, "local"},
        {"Anna was at the Crown.", "copula", "Anna", "Crown", nullptr},
        {"Anna was still, indeed, at Oakford.", "copula", "Anna", "Oakford", nullptr},
        {"Anna was still at Oakford.", "copula", "Anna", "Oakford", nullptr},
        {"He was at Oakford.", nullptr, nullptr, nullptr, "pron_unclear"},
        {"Robert came in. He was at Oakford.", "pron", "Robert", "Oakford", nullptr},
        {"Robert and Tom came in. He was at Oakford.", nullptr, nullptr, nullptr, "pron_unclear"},
        {"Robert and Anna came in. He was at Oakford.", "pron", "Robert", "Oakford", nullptr},
        {"Robert came in. “Hello.” He was at Oakford.", nullptr, nullptr, nullptr, "pron_unclear"},
        {"“Anna was at Oakford,” said Tom.", nullptr, nullptr, nullptr, nullptr},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.text);
        ReasonCounts reasons;
        const auto hits = read_places(passage(c.text), PLACE_PEOPLE, &reasons);
        if (!c.kind) {
            EXPECT_TRUE(hits.empty());
            // The row of quoted speech has neither kind nor reason: it requires that no hit comes
            // back and leaves open what was counted.
            if (c.reason) {
                EXPECT_EQ(reasons[c.reason], 1u);
            }
            continue;
        }
        // ASSERT leaves the whole test on failure, so hits[0] is never read from an empty result,
        // but the rows after a failing one do not run.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, c.kind);
        EXPECT_EQ(hits[0].person, c.person);
        EXPECT_EQ(hits[0].place, c.place);
        const std::string text = c.text;
        // Offsets are bytes into the passage, with the end exclusive. In "Anna stayed at Oakford
        // May." the place starts at 15 and ends at 22, which proves that "May" was left out and
        // not merely trimmed from the name.
        EXPECT_EQ(hits[0].place_start, text.rfind(c.place));
        EXPECT_EQ(hits[0].place_end, hits[0].place_start + std::string(c.place).size());
    }
}

TEST(PlaceReader, PronounNeedsEveryEarlierNameGendered)
{
    // Robert is the one known man, yet Anna's unknown gender means "He" could be her. With Anna
    // marked female, the same text gives a hit in the table above.
    const PeopleIndex people = {{"Anna", Gender::unknown}, {"Robert", Gender::male}};
    EXPECT_TRUE(read_places(passage("Robert and Anna came in. He was at Oakford."), people).empty());
    EXPECT_TRUE(read_places(passage("He was at Oakford."), {}).empty());
}

TEST(PlaceReader, SentenceBoundsAndOrder)
{
    // The bounds take in the space after the full stop: "Rain fell. " fills bytes 0 to 10, and
    // "Tom dined at Brackley. " is 23 bytes long, so the sentence runs from 11 to 34.
    const auto hits = read_places({ReaderChapter{{"Rain fell. Tom dined at Brackley. Anna was at Oakford."}}}, PLACE_PEOPLE);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].person, "Tom");
    EXPECT_EQ(hits[0].sentence_start, 11u);
    EXPECT_EQ(hits[0].sentence_end, 34u);
    EXPECT_EQ(hits[1].person, "Anna");
}

// Chapter 0 passages, each a whereabouts of Anna unless given.
std::vector<ReaderChapter> chapter_of(std::vector<std::string> passages)
{
    return {ReaderChapter{std::move(passages)}};
}

TEST(PlaceCandidates, Pairing)
{
    const std::string filler = "Rain fell.";
    struct Case {
        const char* name;
        std::vector<std::string> passages;
        std::size_t pairs;
    };
    // The first two rows fix the reach: hits in passages 3 and 5 pair up, hits in 3 and 6 do not.
    // The scene break row has its hits two passages apart as well, so the break alone prevents the
    // pair.
    const std::vector<Case> cases = {
        {"three passages apart", {filler, filler, filler, "Anna was at Oakford.", filler, filler, "Anna was at Millbrook."}, 0},
        {"two passages apart", {filler, filler, filler, "Anna was at Oakford.", filler, "Anna was at Millbrook."}, 1},
        {"scene break", {"Anna was at Oakford.", "*  *  *", "Anna was at Millbrook."}, 0},
        {"same first word", {"Anna was at Lyme.", "Anna was at Lyme Regis."}, 0},
        {"named together elsewhere",
         {"The road ran from Oakford to Millbrook.", "Anna was at Oakford.", "Anna was at Millbrook."}, 0},
        {"named together in a hit's own sentence", {"Anna was at Oakford.", "Anna was at Millbrook, near Oakford."}, 1},
        {"other chapter", {"Anna was at Oakford."}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chapters = chapter_of(c.passages);
        // This row's own passages hold a single hit; the second comes from the added chapter.
        // Without it the count of two below would fail.
        if (std::string(c.name) == "other chapter")
            chapters.push_back(ReaderChapter{{"Anna was at Millbrook."}});
        const auto hits = read_places(chapters, PLACE_PEOPLE);
        // Both statements must have been read, otherwise an expected count of zero pairs would
        // also pass when the reader had missed one.
        ASSERT_EQ(hits.size(), 2u);
        const auto pairs = place_candidates(chapters, hits, PLACE_PAIR_CAP, capitalised_word_counts(chapters));
        EXPECT_EQ(pairs.size(), c.pairs);
    }
}

TEST(PlaceCandidates, CapKeepsTheFirstPairsPerPerson)
{
    // Anna has further hits within reach, such as Denton and Exton in neighbouring passages, so
    // her list is cut by the cap of 3 and not by a lack of pairs.
    const std::vector<ReaderChapter> chapters = chapter_of(
        {"Anna was at Ashby.", "Tom was at Oakford.", "Anna was at Barton.", "Tom was at Millbrook.",
         "Anna was at Crewe.", "Anna was at Denton.", "Anna was at Exton.", "Anna was at Fenby."});
    const auto hits = read_places(chapters, PLACE_PEOPLE);
    const auto pairs = place_candidates(chapters, hits, 3, capitalised_word_counts(chapters));
    // Three pairs for Anna and one for Tom: the total exceeds 3 because the cap counts per person.
    ASSERT_EQ(pairs.size(), 4u);
    std::vector<std::string> seen;
    for (const CandidatePair& p : pairs)
        seen.push_back(hits[p.first].place + ">" + hits[p.second].place);
    // Sorted by the later hit: Tom's pair (passage 3) comes between Anna's first two.
    EXPECT_EQ(seen, (std::vector<std::string>{"Ashby>Barton", "Oakford>Millbrook", "Barton>Crewe", "Crewe>Denton"}));
}

TEST(PlacePair, Excerpts)
{
    const std::vector<ReaderChapter> chapters =
        chapter_of({"Anna was at Oakford. It rained.", "The day passed. Anna was at Millbrook. Night came."});
    const auto hits = read_places(chapters, PLACE_PEOPLE);
    ASSERT_EQ(hits.size(), 2u);
    // The second excerpt reaches back over the passage boundary to "It rained." but stops short of
    // the sentence of the first hit, so the earlier statement is not repeated in it.
    const ScorerPair pair = place_pair(chapters, hits[0], hits[1]);
    EXPECT_EQ(pair.subject, "Anna");
    EXPECT_EQ(pair.kind, "place");
    EXPECT_EQ(pair.excerpt_a, "Anna was at Oakford. It rained.");
    EXPECT_EQ(pair.excerpt_b, "It rained. The day passed. Anna was at Millbrook. Night came.");

    // With both hits in one sentence nothing can be left out, and the second excerpt is that whole
    // sentence, first place included.
    const auto same = read_places(passage("Anna was at Oakford and Anna was at Millbrook."), PLACE_PEOPLE);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(place_pair(passage("Anna was at Oakford and Anna was at Millbrook."), same[0], same[1]).excerpt_b,
              "Anna was at Oakford and Anna was at Millbrook.");
}

TEST(PlaceHelpers, SamePlaceAndPronoun)
{
    // One name may extend the other by whole words, and case is ignored; a shared beginning inside
    // a word, as in Oakford and Oakham, is not enough.
    EXPECT_TRUE(same_place("Lyme", "Lyme Regis"));
    EXPECT_TRUE(same_place("Oakford", "oakford"));
    EXPECT_FALSE(same_place("Oakford", "Oakham"));
    const PeopleIndex people = {{"Anna", Gender::female}, {"Pip", Gender::unknown}, {"Tom", Gender::male}};
    // Repeated mentions of Tom count as one person and Anna is ruled out by gender. In the next
    // call Pip, of unknown gender, is enough to leave the pronoun unresolved.
    EXPECT_EQ(resolve_pronoun({"Tom", "Tom", "Anna"}, Gender::male, people), "Tom");
    EXPECT_EQ(resolve_pronoun({"Tom", "Pip"}, Gender::male, people), std::nullopt);
    EXPECT_EQ(resolve_pronoun({"Anna"}, Gender::male, people), std::nullopt);
    EXPECT_EQ(resolve_pronoun({}, Gender::male, people), std::nullopt);
}

}
