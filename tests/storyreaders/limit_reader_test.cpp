/*
 * Checks how a stated inability, such as not being able to read or swim, is found in prose and
 * matched with a later act that contradicts it. One table covers the statements and one the acts,
 * with the exact slice of text that a hit must record. The pairing tests run both readers over the
 * same chapters and pass the two lists on together with those chapters, because the text between
 * limit and act may show that the person learned the skill. The last test turns a candidate into
 * excerpts and spans.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/limit_reader.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

// Two women make "She" unclear when both have just been named, which one of the rows needs.
const PeopleIndex LIMIT_PEOPLE = {{"Anna", Gender::female}, {"Mary", Gender::female}, {"Tom", Gender::male}};

// The statement is the exact slice expected in the text, and it is also used to work out the
// expected offsets. With a null kind the other fields are not read.
struct LimitCase {
    const char* text;
    const char* kind;  // nullptr: no limit
    const char* person;
    std::vector<std::string_view> skills;
    const char* statement;
};

TEST(LimitReader, StatedLimits)
{
    // A limit has to be general. "Of Greek", "well" and "for her eyes were bad" narrow or explain
    // it and are refused, while "a word", "at all" and "poor thing" leave it whole. The slice
    // keeps "at all" but stops before a comma or dash. "Illiterate" stands for both read and
    // write. A pronoun needs one clear person from the narration: a name inside quoted speech does
    // not serve, nor does "Anna kissed Anna's child."
    const LimitCase cases[] = {
        {"Anna could neither read nor write.", "neither", "Anna", {"read", "write"}, "Anna could neither read nor write"},
        {"Mr Tom Hale, who could not swim, stayed ashore.", nullptr, nullptr, {}, nullptr},
        {"Tom, who could not swim, stayed ashore.", "who", "Tom", {"swim"}, "Tom, who could not swim"},
        {"Anna could not read a word of Greek.", nullptr, nullptr, {}, nullptr},
        {"Anna could not read a word.", "named", "Anna", {"read"}, "Anna could not read a word"},
        {"Tom could not swim at all.", "named", "Tom", {"swim"}, "Tom could not swim at all"},
        {"Anna could not read -- not a word.", "named", "Anna", {"read"}, "Anna could not read"},
        {"Anna could not read, for her eyes were bad.", nullptr, nullptr, {}, nullptr},
        {"Anna could not read, poor thing.", "named", "Anna", {"read"}, "Anna could not read"},
        {"Anna could not read or write.", "named", "Anna", {"read", "write"}, "Anna could not read or write"},
        {"Anna could not read and even write.", "named", "Anna", {"read", "write"}, "Anna could not read and even write"},
        {"Tom could not swim well.", nullptr, nullptr, {}, nullptr},
        {"They thought Anna could not read.", nullptr, nullptr, {}, nullptr},
        {"When Anna could not read, she wept.", nullptr, nullptr, {}, nullptr},
        {"“Anna cannot read,” said Tom.", nullptr, nullptr, {}, nullptr},
        {"Anna and Mary came in. She could not read.", nullptr, nullptr, {}, nullptr},
        {"Anna came in. She could not swim.", "pron", "Anna", {"swim"}, "She could not swim"},
        {"Anna kissed Anna's child. She could not swim.", nullptr, nullptr, {}, nullptr},
        {"Tom came in. He was illiterate.", "pron", "Tom", {"read", "write"}, "He was illiterate"},
        {"Tom was quite unlettered.", "illiterate", "Tom", {"read", "write"}, "Tom was quite unlettered"},
        {"“Tom!” He could not swim.", nullptr, nullptr, {}, nullptr},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hits = read_stated_limits(passage(c.text), LIMIT_PEOPLE);
        if (!c.kind) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, c.kind);
        EXPECT_EQ(hits[0].person, c.person);
        EXPECT_EQ(hits[0].skills, c.skills);
        EXPECT_EQ(hits[0].text, c.statement);
        // The offsets count from the start of the passage, not of the sentence: "She could not
        // swim" after "Anna came in. " starts at 14 and ends at 32.
        EXPECT_EQ(hits[0].start, std::string(c.text).find(c.statement));
        EXPECT_EQ(hits[0].end, hits[0].start + std::string(c.statement).size());
    }
}

struct ActCase {
    const char* text;
    const char* kind;  // nullptr: no act
    const char* skill;
    const char* verb;
};

TEST(LimitReader, SkillActs)
{
    // Only literal acts that took place count. Reading a face or between the lines and swimming
    // into a room are figures of speech; "would read" and "tried and read" leave it open whether
    // it happened. "It" needs something readable named before, so "A letter came." turns the
    // refused "Tom read it." into a hit. A second verb joined by "and" counts after "smiled", but
    // not after "wanted to learn".
    const ActCase cases[] = {
        {"Tom read her face.", nullptr, nullptr, nullptr},
        {"Tom read between the lines.", nullptr, nullptr, nullptr},
        {"Tom read the letter.", "named", "read", "read"},
        {"Tom read.", "named", "read", "read"},
        {"Tom read it.", nullptr, nullptr, nullptr},
        {"A letter came. Tom read it.", "named", "read", "read"},
        {"Tom swam into the room.", nullptr, nullptr, nullptr},
        {"Tom swam across the bay.", "named", "swim", "swam"},
        {"Tom smiled and read the note.", "and", "read", "read"},
        {"Tom wanted to learn and read", nullptr, nullptr, nullptr},
        {"Tom and she talked and read", nullptr, nullptr, nullptr},
        {"Tom tried and read the note.", nullptr, nullptr, nullptr},
        {"If Tom read the letter, all was well.", nullptr, nullptr, nullptr},
        {"Tom would read.", nullptr, nullptr, nullptr},
        {"Tom quietly had been writing all day.", "named", "write", "had been writing"},
        {"Anna came in. She swam.", "pron", "swim", "swam"},
    };
    for (const ActCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hits = read_skill_acts(passage(c.text), LIMIT_PEOPLE);
        if (!c.kind) {
            EXPECT_TRUE(hits.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].kind, c.kind);
        EXPECT_EQ(hits[0].skill, c.skill);
        const std::string text = c.text;
        // The slice is the verb group with its auxiliaries: "had been writing" without the
        // "quietly" before it.
        EXPECT_EQ(text.substr(hits[0].start, hits[0].end - hits[0].start), c.verb);
    }
}

// Both readers get the same chapters that go into the pairing, so the positions in the hits refer
// to the text that is searched for signs of learning.
std::vector<LimitCandidate> candidates_of(const std::vector<ReaderChapter>& chapters, std::size_t cap = 2)
{
    return limit_candidates(chapters, read_stated_limits(chapters, LIMIT_PEOPLE), read_skill_acts(chapters, LIMIT_PEOPLE), cap);
}

TEST(LimitCandidates, Pairing)
{
    struct Case {
        const char* name;
        std::vector<std::string> passages;
        std::size_t candidates;
    };
    // Order is by position, so an act later in the same passage counts and one before the limit
    // does not. Learning in between cancels the pair only if it is stated as fact about the same
    // person: denied, quoted or someone else's learning leaves it standing. "Lessons" must stand
    // close to "reading" to count as learning. The cap of 2 is per person and skill: three acts of
    // reading give 2 and the swim adds 1, so 3.
    const std::vector<Case> cases = {
        {"act after the limit", {"Anna could not read.", "Anna read the letter."}, 1},
        {"act before the limit", {"Anna read the letter.", "Anna could not read."}, 0},
        {"same passage, act after", {"Anna could not swim. Anna swam across the bay."}, 1},
        {"other skill", {"Anna could not read.", "Anna swam across the bay."}, 0},
        {"learned in between", {"Anna could not read.", "Anna learned to read at last.", "Anna read the letter."}, 0},
        {"never learned", {"Anna could not read.", "Anna never learned to read.", "Anna read the letter."}, 1},
        {"learning quoted", {"Anna could not read.", "“Anna learned to read at last.”", "Anna read the letter."}, 1},
        {"learning of someone else", {"Anna could not read.", "Mary learned to read at last.", "Anna read the letter."}, 1},
        {"lessons close to reading", {"Anna could not read.", "Anna took lessons in reading at last.", "Anna read the note."}, 0},
        {"lessons far from reading",
         {"Anna could not read.", "Anna took lessons with the old parson in the village hall, and in reading too.",
          "Anna read the note."},
         1},
        {"cap per person and skill",
         {"Anna could not read. Anna could not swim.", "Anna read the letter.", "Anna read the note.", "Anna read the book.",
          "Anna swam across the bay."},
         3},
        {"second limit never paired", {"Anna could not read.", "Anna read the letter.", "Anna could not read.", "Anna read the note."}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(candidates_of({ReaderChapter{c.passages}}).size(), c.candidates);
    }
}

TEST(LimitCandidates, LearningAcrossChapters)
{
    // The three statements are all passage 0 of their chapters, so the search for learning has to
    // go by chapter first; comparing passage numbers alone would miss the middle one.
    const std::vector<ReaderChapter> chapters = {ReaderChapter{{"Anna could not read."}},
                                                 ReaderChapter{{"Anna learned to read at last."}},
                                                 ReaderChapter{{"Anna read the letter."}}};
    EXPECT_TRUE(candidates_of(chapters).empty());
}

TEST(LimitPair, PairAndSpan)
{
    const std::vector<ReaderChapter> chapters = {ReaderChapter{{"Tom could not swim. It was cold.", "Tom swam across the bay."}}};
    const auto limits = read_stated_limits(chapters, LIMIT_PEOPLE);
    const auto acts = read_skill_acts(chapters, LIMIT_PEOPLE);
    const auto candidates = limit_candidates(chapters, limits, acts, 2);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].skill, "swim");
    const ScorerPair pair = limit_pair(chapters, limits[0], acts[0]);
    // The first excerpt holds both sentences of the passage, not just the limit, and the label
    // puts "can't" before the skill.
    EXPECT_EQ(pair, (ScorerPair{"Tom", "can't swim", "Tom could not swim. It was cold.", "Tom swam across the bay."}));
    // The sentence has 19 bytes and the span also takes the space after it, hence 20. An offset of
    // 500 lies past the end of the passage and gives the whole of it, 32 bytes, instead of
    // failing.
    EXPECT_EQ(limit_hit_span(chapters, 0, 0, 0), (Span{0, 20}));
    EXPECT_EQ(limit_hit_span(chapters, 0, 0, 500), (Span{0, 32}));
}

}
