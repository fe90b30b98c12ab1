/*
 * Tests how a person's loss of a thing is paired with a later use of it, and how the excerpts and
 * evidence for such a pair are cut from the chapters. object_candidates works on hits and returns
 * pairs of indices into the hit list, loss first. object_pair and object_evidence_text then read
 * the passages through the offsets in the two hits, so those tests set offsets that fit their
 * text, while the pairing tests use made-up ones over filler passages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/object_pairs.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;

namespace {

// Builds a hit whose sentence is ten bytes long, the length of the "Rain fell." filler. Two hits
// in one passage with starts 0 and 10 therefore stand in neighbouring sentences. Tests that read
// real text must overwrite the offsets.
ObjectHit hit(std::string person, std::string thing, std::string_view role, std::size_t chapter, std::size_t passage,
              std::size_t sentence_start = 0)
{
    ObjectHit h;
    h.person = std::move(person);
    h.thing = std::move(thing);
    h.role = role;
    h.kind = role == "gone" ? "act" : "use";
    h.chapter = chapter;
    h.passage = passage;
    h.start = sentence_start;
    h.sentence_start = sentence_start;
    h.sentence_end = sentence_start + 10;
    return h;
}

// Makes one chapter for each number given, with that many passages. The counts matter because
// distance is measured in passages across chapter borders.
std::vector<ReaderChapter> blank_chapters(std::vector<std::size_t> passages)
{
    std::vector<ReaderChapter> out;
    for (std::size_t n : passages)
        out.push_back(ReaderChapter{std::vector<std::string>(n, "Rain fell.")});
    return out;
}

TEST(ObjectCandidates, Pairing)
{
    const auto chapters = blank_chapters({30, 30});
    struct Case {
        const char* name;
        std::vector<ObjectHit> hits;
        std::vector<CandidatePair> pairs;
    };
    // A loss pairs with the first use after it, and of two losses before a use the later one
    // counts. The distance limit is 40 passages, inclusive: passage 15 of the second chapter is 30
    // + 15 = 45 overall, 40 after passage 5, while passage 16 is 41 after it and gives no pair. A
    // use in the same sentence as the loss does not count, but one in the next sentence does.
    const std::vector<Case> cases = {
        {"loss, use, use",
         {hit("Tom", "watch", "gone", 0, 0), hit("Tom", "watch", "use", 0, 1), hit("Tom", "watch", "use", 0, 2)},
         {{0, 1}}},
        {"loss, loss, use",
         {hit("Tom", "watch", "gone", 0, 0), hit("Tom", "watch", "gone", 0, 1), hit("Tom", "watch", "use", 0, 2)},
         {{1, 2}}},
        {"use, loss", {hit("Tom", "watch", "use", 0, 0), hit("Tom", "watch", "gone", 0, 1)}, {}},
        {"41 passages across chapters", {hit("Tom", "watch", "gone", 0, 5), hit("Tom", "watch", "use", 1, 16)}, {}},
        {"40 passages across chapters", {hit("Tom", "watch", "gone", 0, 5), hit("Tom", "watch", "use", 1, 15)}, {{0, 1}}},
        {"same sentence", {hit("Tom", "watch", "gone", 0, 3, 0), hit("Tom", "watch", "use", 0, 3, 0)}, {}},
        {"next sentence", {hit("Tom", "watch", "gone", 0, 3, 0), hit("Tom", "watch", "use", 0, 3, 10)}, {{0, 1}}},
        {"other person and other thing",
         {hit("Tom", "watch", "gone", 0, 0), hit("Jack", "watch", "use", 0, 1), hit("Tom", "ring", "use", 0, 2)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(object_candidates(chapters, c.hits, OBJECT_PAIR_CAP), c.pairs);
    }
}

TEST(ObjectCandidates, CapKeepsTheEarliestUsesPerPerson)
{
    const auto chapters = blank_chapters({30});
    std::vector<ObjectHit> hits;
    const char* things[] = {"watch", "ring", "sword", "cane", "fan"};
    // Tom's things in reverse order of use, so that the sort by use decides; one pair of Jack's too.
    for (std::size_t i = 0; i < 5; ++i) {
        hits.push_back(hit("Tom", things[i], "gone", 0, 0));
        hits.push_back(hit("Tom", things[i], "use", 0, 10 - i));
    }
    hits.push_back(hit("Jack", "whip", "gone", 0, 0));
    hits.push_back(hit("Jack", "whip", "use", 0, 20));
    // Tom has five pairs, with uses at passages 10, 9, 8, 7 and 6 in list order. A cap of 3 keeps
    // those at 6, 7 and 8, which are the fan, the cane and the sword. Jack's use at passage 20 is
    // later than all of them and still survives, since the cap is counted for each person.
    const auto pairs = object_candidates(chapters, hits, 3);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(hits[pairs[0].second].thing, "fan");
    EXPECT_EQ(hits[pairs[1].second].thing, "cane");
    EXPECT_EQ(hits[pairs[2].second].thing, "sword");
    EXPECT_EQ(hits[pairs[3].second].person, "Jack");
}

TEST(ObjectPairs, MentionOffsets)
{
    struct Case {
        const char* sentence;
        std::vector<std::size_t> offsets;
    };
    // Offsets are in bytes: the curly apostrophe in "Tom’s" takes three, which puts the watch at
    // 19. The plural counts as a mention, but the first half of "watch-chain" does not. Two
    // mentions joined by "and" give just the second, while a full stop between them gives both.
    const Case cases[] = {
        {"He fingered his watch-chain.", {}},
        {"He kept his watches.", {12}},
        {"Tom’s old silver watch ticked.", {19}},
        {"A watch and the watch.", {16}},
        {"A watch. The watch.", {2, 13}},
        {"Watch out.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(thing_mention_offsets(c.sentence, "watch"), c.offsets);
    }
    EXPECT_TRUE(thing_mention_offsets("his hat", "hat").empty());
    // Covers the irregular ending, the added "es", a word that is already plural and the plain
    // "s".
    EXPECT_EQ(object_plural("knife"), "knives");
    EXPECT_EQ(object_plural("compass"), "compasses");
    EXPECT_EQ(object_plural("spectacles"), "spectacles");
    EXPECT_EQ(object_plural("fan"), "fans");
}

TEST(ObjectPairs, MentionSentencesOver200CharactersAreCut)
{
    const std::string head = "Rain fell on the roofs and on the fields ";
    // Pads with one long run of x and adds the full stop last, so the result has exactly the
    // length asked for, provided that is more than the 61 characters of the fixed opening.
    auto sentence_of = [&](std::size_t chars) {
        std::string s = "The watch lay there" + std::string(" ") + head;
        while (s.size() < chars - 1)
            s += 'x';
        return s + ".";
    };
    const std::string whole = sentence_of(200), cut = sentence_of(201);
    ASSERT_EQ(whole.size(), 200u);
    EXPECT_EQ(thing_mention_excerpts({ObjectSentence{0, 0, 0, whole}}, "watch"),
              (std::vector<std::string_view>{whole}));
    const auto excerpts = thing_mention_excerpts({ObjectSentence{0, 0, 0, cut}}, "watch");
    ASSERT_EQ(excerpts.size(), 1u);
    // The cut goes back to a word border: the run of x would cross the limit, so it is dropped
    // whole, together with the space before it.
    EXPECT_EQ(excerpts[0], "The watch lay there Rain fell on the roofs and on the fields");
}

TEST(ObjectPairs, PairAndEvidence)
{
    const std::vector<ReaderChapter> chapters = {
        ReaderChapter{{"Tom lost his watch. He looked for the watch everywhere.", "Days went by.",
                       "Nobody spoke of it. Tom wound his watch. Then he slept."}}};
    ObjectHit loss = hit("Tom", "watch", "gone", 0, 0, 0);
    loss.start = 13;
    // Sentence ends include the space that follows the full stop: "Tom lost his watch." has 19
    // characters, so the next sentence starts at 20.
    loss.sentence_end = 20;
    ObjectHit use = hit("Tom", "watch", "use", 0, 2, 20);
    use.start = 33;
    use.sentence_end = 41;
    const ScorerPair pair = object_pair(chapters, loss, use);
    EXPECT_EQ(pair.subject, "Tom");
    EXPECT_EQ(pair.kind, "watch");
    // The first excerpt is the whole passage of the loss. The second starts after the loss
    // sentence and runs to the end of the passage with the use, with passages joined by a space.
    EXPECT_EQ(pair.excerpt_a, "Tom lost his watch. He looked for the watch everywhere.");
    // Everything between fits the window, so no mention stands before it.
    EXPECT_EQ(pair.excerpt_b,
              "He looked for the watch everywhere. Days went by. Nobody spoke of it. Tom wound his watch. Then he slept.");
    // Evidence holds the sentences after the loss that mention the thing, then the use sentence
    // with its trailing space. "Days went by." and "Nobody spoke of it." are left out.
    EXPECT_EQ(object_evidence_text(chapters, loss, use), "He looked for the watch everywhere. Tom wound his watch. ");
    EXPECT_TRUE(has_recovery_word(object_evidence_text(chapters, loss, use)) == false);
}

TEST(ObjectPairs, LongUseSentenceStandsAloneAfterTheMentions)
{
    std::string long_use = "Tom wound his watch";
    // The loop stops at exactly 470 characters (19 + 41 × 11), and the full stop makes 471.
    while (long_use.size() < 470)
        long_use += " and waited";
    long_use += ".";
    const std::vector<ReaderChapter> chapters = {
        ReaderChapter{{"Tom lost his watch. The watch was gone.", "Rain fell.", "Rain fell.", "Rain fell.",
                       long_use}}};
    ObjectHit loss = hit("Tom", "watch", "gone", 0, 0, 0);
    loss.sentence_end = 20;
    ObjectHit use = hit("Tom", "watch", "use", 0, 4, 0);
    use.sentence_end = long_use.size();
    // The mention after the loss comes first, and " ... " marks the jump over the three filler
    // passages.
    EXPECT_EQ(object_pair(chapters, loss, use).excerpt_b, "The watch was gone. ... " + long_use);
}

TEST(ObjectPairs, RecoveryWords)
{
    // Matching ignores case, takes the dotless ı for an i and needs whole words, so "foundation"
    // is not "found". A lapse of time such as "years later" counts too.
    const std::pair<const char*, bool> cases[] = {
        {"He FOUND it.", true}, {"He fınd it.", true}, {"The foundation held.", false}, {"", false},
        {"years later", true},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(has_recovery_word(text), expected);
    }
}

}
