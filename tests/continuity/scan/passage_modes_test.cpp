/*
 * Checks how scan sources become passages: which of their fields set the flashback and unreliable
 * marks, and how those marks reach the sentences. The table cases call passage_marks on one source
 * at a time, while the later tests run mark_passage_modes over a list and inspect the resulting
 * set. Reuse works across calls: the passages of a first run are indexed by ref, and a later run
 * compares its sources with that map to decide what to share and what to make again.
 */
#include <gtest/gtest.h>

#include "continuity/scan/passage_modes.hpp"
#include "continuity/text/sentences.hpp"
#include "../scan_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

// Leaves meta unset, so a mark found in a card case must come from the path or the tags given
// here.
ScanSource card_source(std::string path, std::vector<std::string> tags)
{
    ScanSource s;
    s.ref = "card:c";
    s.text = "A card.";
    s.group = "card";
    s.path = std::move(path);
    s.tags = std::move(tags);
    s.location = {"node", "c", std::nullopt, "w"};
    s.card_id = "c";
    return s;
}

TEST(PassageModes, MarksFromPathMetaTagsAndNarrators)
{
    struct Case {
        const char* name;
        ScanSource source;
        bool flashback;
        bool unreliable;
    };
    // The four meta values go by position: pov is first, status third and notes fourth.
    auto with_meta = [](core::Meta meta, std::vector<std::string> tags = {}) {
        ScanSource s = manuscript_source("block:b", "Text.");
        s.meta = std::move(meta);
        s.tags = std::move(tags);
        return s;
    };
    // The near misses matter as much as the hits. "flashback chapter" as a status sets nothing
    // while "in a flashback" does, and a flashback tag counts on a document but not on a card,
    // whereas an unreliable tag counts on both.
    const Case cases[] = {
        {"path ends in a marker", manuscript_source("block:b", "x", "Manuscript / Years earlier"), true, false},
        {"status reads in a flashback", with_meta({"", "", "in a flashback", ""}), true, false},
        {"status flashback chapter", with_meta({"", "", "flashback chapter", ""}), false, false},
        {"notes with a marker", with_meta({"", "", "", "Long ago, in Leeds."}), true, false},
        {"document tag", with_meta({}, {"Flashbacks"}), true, false},
        {"card titled with a marker", card_source("Board / Years earlier", {}), true, false},
        {"card tag alone", card_source("Board / Ada", {"flashback"}), false, false},
        {"document tag unreliable-narrator", with_meta({}, {"unreliable-narrator"}), false, true},
        {"card tag unreliable", card_source("Board / Ada", {"Unreliable"}), false, true},
        {"pov of a narrator", with_meta({"  Mara ", "", "", ""}), false, true},
        {"pov by the pattern", with_meta({"unreliable narrator: Jo", "", "", ""}), false, true},
        {"status hallucinating", with_meta({"", "", "hallucinating", ""}), false, true},
        {"empty pov", with_meta({"", "", "", ""}), false, false},
        {"other pov", with_meta({"Tom", "", "", ""}), false, false},
    };
    // The set holds the name in lower case; the pov "  Mara " still matches it, so outer white
    // space and case make no difference.
    const NarratorNames narrators{"mara"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PassageMarks marks = passage_marks(c.source, narrators);
        EXPECT_EQ(marks.flashback, c.flashback);
        EXPECT_EQ(marks.unreliable, c.unreliable);
    }
    // With no narrator names the same pov sets no mark: a plain name counts through the set,
    // unlike the "unreliable narrator:" pattern.
    EXPECT_FALSE(passage_marks(with_meta({"Mara", "", "", ""}), {}).unreliable);
}

TEST(PassageModes, MarkedPassagesGiveTheirSentenceModes)
{
    // The mark comes from the path, so it covers the whole passage: even the sentence opening with
    // "Now," stays in the flashback.
    ScanSource flashback = manuscript_source("block:1", "<p>She ran home. Now, she rests.</p>", "Manuscript / Long ago");
    ScanSource unreliable = manuscript_source("block:2", "She saw the ghost.");
    unreliable.meta->pov = "Edith";
    const PassageSet set = mark_passage_modes({flashback, unreliable}, nullptr, {"edith"});
    ASSERT_EQ(set.passages.size(), 2u);
    const Passage& first = set.passages[0];
    EXPECT_TRUE(first.flashback);
    EXPECT_EQ(*first.plain_text, "She ran home. Now, she rests.");
    ASSERT_EQ(first.sentences->size(), 2u);
    EXPECT_TRUE((*first.sentences)[0].flashback);
    EXPECT_TRUE((*first.sentences)[1].flashback);
    const Passage& second = set.passages[1];
    EXPECT_TRUE(second.unreliable);
    ASSERT_EQ(second.sentences->size(), 1u);
    EXPECT_EQ((*second.sentences)[0].mode, NarrativeMode::unreliable_narration);
    EXPECT_TRUE((*second.sentences)[0].unreliable);
    // The ordinal is the place in the input counted from zero, so the second source has 1.
    EXPECT_EQ(second.ordinal, 1u);
    // SHA-256 of "She saw the ghost." (sha256sum).
    EXPECT_EQ(second.source_digest, "57798542a28557180ce0a4cb7cb333e692f1b018ce48ee6d8f183e49fc536e41");
    EXPECT_EQ(second.text_key, utf16_text_key("She saw the ghost."));
}

TEST(PassageModes, FlashbackStateStartsAgainInEveryPassage)
{
    // "Years earlier" opens a flashback inside the text, and it carries on to "She laughed." in
    // the same passage. The next passage must not inherit it.
    const PassageSet set = mark_passage_modes(
        {manuscript_source("block:1", "Years earlier, she sang. She laughed."), manuscript_source("block:2", "She slept.")},
        nullptr, {});
    EXPECT_TRUE((*set.passages[0].sentences)[1].flashback);
    EXPECT_FALSE((*set.passages[1].sentences)[0].flashback);
}

TEST(PassageModes, ReuseOfUnchangedPassages)
{
    std::vector<ScanSource> sources = {manuscript_source("block:1", "One."), manuscript_source("block:2", "Two."),
                                       manuscript_source("block:3", "Three.")};
    const PassageSet first = mark_passage_modes(sources, nullptr, {});
    EXPECT_EQ(first.recomputed, 3u);
    PassageReuseMap reuse;
    index_passages_by_ref(first.passages, reuse);

    const PassageSet again = mark_passage_modes(sources, &reuse, {});
    EXPECT_EQ(again.reused, 3u);
    EXPECT_EQ(again.recomputed, 0u);
    EXPECT_EQ(again.removed, 0u);
    EXPECT_EQ(again.passages[0].plain_text.get(), first.passages[0].plain_text.get()) << "shared, not copied";
    EXPECT_EQ(again.passages[0].sentences.get(), first.passages[0].sentences.get());

    // Edit before erasing, since the erase shifts the indexes. What remains is block:2 with new
    // text and block:3 with a new tag; block:1 is in the map but no longer in the input, hence one
    // removed.
    sources[1].text = "Two, edited.";
    sources[2].tags = {"flashback"};
    sources.erase(sources.begin());
    const PassageSet edited = mark_passage_modes(sources, &reuse, {});
    EXPECT_EQ(edited.reused, 0u);
    EXPECT_EQ(edited.recomputed, 2u) << "a changed text and a flipped mark are both made afresh";
    EXPECT_EQ(edited.removed, 1u);
    // Index 1 is now block:3. Its text is as before, so the digest is equal, yet its sentences had
    // to be made again because they carry the new flashback mark.
    EXPECT_EQ(edited.passages[1].source_digest, first.passages[2].source_digest);
    EXPECT_TRUE((*edited.passages[1].sentences)[0].flashback);

    PassageReuseMap broken = reuse;
    // Ref and text still agree here; a stored digest that does not match the text is enough to
    // refuse reuse.
    broken["block:1"].source_digest = "short";
    EXPECT_EQ(mark_passage_modes({manuscript_source("block:1", "One.")}, &broken, {}).recomputed, 1u);
}

TEST(PassageModes, DuplicateRefsPointAtTheLater)
{
    // Both passages stay in the list, but a lookup by ref yields the later one. An unknown ref
    // yields null, so callers must test the pointer.
    const PassageSet set =
        mark_passage_modes({manuscript_source("block:1", "A."), manuscript_source("block:1", "B.")}, nullptr, {});
    ASSERT_EQ(set.passages.size(), 2u);
    ASSERT_NE(find_passage_by_ref(set, "block:1"), nullptr);
    EXPECT_EQ(*find_passage_by_ref(set, "block:1")->plain_text, "B.");
    EXPECT_EQ(find_passage_by_ref(set, "block:9"), nullptr);
}

}
