/*
 * Checks two readers of relations between people, one for statements that two have not met before
 * and one for signs that they know each other, and then the step that sets the two against each
 * other. Both readers return the same kind of hit, so one helper compares them. The pairing tests
 * show that the acquaintance has to come from an earlier chapter than the first meeting, and that
 * who acted on whom does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/knowledge_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

// Pip's gender is unknown, and a statement that names Pip gives no hit although the name is in the
// index.
const PeopleIndex KNOWLEDGE_PEOPLE = {{"Anna", Gender::female}, {"Pip", Gender::unknown}, {"Tom", Gender::male}};

// x and y do not follow the order in the text: "Tom was a stranger to Anna." gives Anna as x and
// Tom as y, the same as "Anna had never seen Tom."
struct MeetingCase {
    const char* text;
    const char* kind;  // nullptr: no hit
    const char* x;
    const char* y;
};

void check(const std::vector<MeetingHit>& hits, const MeetingCase& c)
{
    if (!c.kind) {
        EXPECT_TRUE(hits.empty());
        return;
    }
    // A fatal check in a helper returns from the helper only, so it protects the reads of the
    // first hit while the caller's loop goes on with the next row.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].kind, c.kind);
    EXPECT_EQ(hits[0].x, c.x);
    EXPECT_EQ(hits[0].y, c.y);
}

TEST(KnowledgeReader, FirstMeetings)
{
    // What follows the second name decides. "Before" at the end keeps the meaning, but "before the
    // war", "again", "since the war" and "in years" imply an earlier meeting. "Know Tom by sight"
    // is about the person, "know Tom was there" about a fact. Possessives and "The sister of Anna"
    // speak of someone else, and a person cannot meet themselves.
    const MeetingCase cases[] = {
        {"Anna had never seen Tom.", "never", "Anna", "Tom"},
        {"Anna had never seen Tom before.", "never", "Anna", "Tom"},
        {"Anna had never seen Tom before the war.", nullptr, nullptr, nullptr},
        {"Anna had never seen Tom again.", nullptr, nullptr, nullptr},
        {"Anna met Tom for the first time at the ball.", "first_time", "Anna", "Tom"},
        {"Anna met Tom for the first time since the war.", nullptr, nullptr, nullptr},
        {"Anna met Tom for the first time in years.", nullptr, nullptr, nullptr},
        {"Anna did not know Tom by sight.", "not_know", "Anna", "Tom"},
        {"Anna did not know Tom was there.", nullptr, nullptr, nullptr},
        {"Tom was a stranger to Anna.", "stranger", "Anna", "Tom"},
        {"Anna had never seen Tom?", nullptr, nullptr, nullptr},
        {"Anna had never seen Tom's brother.", nullptr, nullptr, nullptr},
        {"If Anna had never seen Tom, all was well.", nullptr, nullptr, nullptr},
        {"The sister of Anna had never seen Tom.", nullptr, nullptr, nullptr},
        {"Anna had never seen Anna.", nullptr, nullptr, nullptr},
        {"“Anna had never seen Tom,” she said.", nullptr, nullptr, nullptr},
        {"Anna had never seen Pip.", nullptr, nullptr, nullptr},
    };
    for (const MeetingCase& c : cases) {
        SCOPED_TRACE(c.text);
        check(read_first_meetings(passage(c.text), KNOWLEDGE_PEOPLE), c);
    }
    // Both people must be in the index; with Tom unknown the sentence that opens the table gives
    // nothing.
    EXPECT_TRUE(read_first_meetings(passage("Anna had never seen Tom."), {{"Anna", Gender::female}}).empty());
}

TEST(KnowledgeReader, Acquaintance)
{
    // Questions pass here, unlike in the table of first meetings. "Knew" needs "well" to count, as
    // "Anna knew Tom." alone is refused.
    const MeetingCase cases[] = {
        {"Anna talked to Tom.", "to", "Anna", "Tom"},
        {"Anna had often talked to Tom.", "to", "Anna", "Tom"},
        {"Anna talked to Tom?", "to", "Anna", "Tom"},
        {"Anna visited Tom.", "obj", "Anna", "Tom"},
        {"Anna and Tom walked together.", "pair", "Anna", "Tom"},
        {"Anna's old friend, Tom, came.", "friend", "Anna", "Tom"},
        {"Tom, Anna's friend, came.", "friend_appos", "Anna", "Tom"},
        {"Anna knew Tom well.", "knew", "Anna", "Tom"},
        {"Anna knew Tom.", nullptr, nullptr, nullptr},
    };
    for (const MeetingCase& c : cases) {
        SCOPED_TRACE(c.text);
        check(read_acquaintance(passage(c.text), KNOWLEDGE_PEOPLE), c);
    }
}

TEST(KnowledgeCandidates, EarlierChapterAcquaintanceOfTheSamePair)
{
    const std::vector<ReaderChapter> chapters = {
        {{"Tom talked to Anna.", "Anna visited Tom."}},
        {{"Anna had never seen Tom."}},
        {{"Anna had never seen Tom.", "Tom was a stranger to Anna.", "Anna had never seen Tom."}},
    };
    const auto meetings = read_first_meetings(chapters, KNOWLEDGE_PEOPLE);
    const auto known = read_acquaintance(chapters, KNOWLEDGE_PEOPLE);
    ASSERT_EQ(meetings.size(), 4u);
    ASSERT_EQ(known.size(), 2u);
    // Both acquaintances stand in the first chapter and the four meetings in later ones, so eight
    // combinations would fit; the cap of 2 keeps two.
    const std::vector<KnowledgeCandidate> expected = {{0, 0}, {0, 1}};
    EXPECT_EQ(knowledge_candidates(meetings, known, 2), expected);
    // The acquaintance gives the first excerpt and the meeting the second. The names are joined as
    // "Anna and Tom" although the first excerpt starts with Tom.
    EXPECT_EQ(knowledge_pair(chapters, known[0], meetings[0]),
              (ScorerPair{"Anna and Tom", "first meeting", "Tom talked to Anna.", "Anna had never seen Tom."}));
    EXPECT_EQ(knowledge_hit_span(chapters, meetings[1]), "Anna had never seen Tom.");

    // The acquaintance comes first in the text, but within the same chapter that is not enough for
    // a candidate.
    const std::vector<ReaderChapter> same = {{{"Anna talked to Tom.", "Anna had never seen Tom."}}};
    EXPECT_TRUE(
        knowledge_candidates(read_first_meetings(same, KNOWLEDGE_PEOPLE), read_acquaintance(same, KNOWLEDGE_PEOPLE), 2).empty());
}

}
