/*
 * Follows a review from source to saved copy and back: a snapshot and its index give a list of
 * sources, one source gives an excerpt with a digest, and a saved review is then compared with the
 * current sources. The digest covers the whole text while the excerpt is cut short, so the digest
 * shows edits that the excerpt misses. Each source list is built from a snapshot and the index of
 * that same snapshot.
 */
#include "research/review_excerpts.hpp"

#include <gtest/gtest.h>

#include "platform/sha256.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using testing::add_card;
using testing::manuscript_snapshot;

// The emoji takes two UTF-16 units, so a limit of 1 leaves nothing rather than half a surrogate
// pair.
TEST(TruncateUtf16Units, StopsBeforeACharacterThatWouldPassTheLimit)
{
    EXPECT_EQ(truncate_utf16_units("abc", 2), "ab");
    EXPECT_EQ(truncate_utf16_units("😀", 1), "");
    EXPECT_EQ(truncate_utf16_units("😀", 2), "😀");
    EXPECT_EQ(truncate_utf16_units("abc", 9), "abc");
}

TEST(ReviewExcerpts, LongPassageKeepsTwoThousandUnitsAndDigestsAll)
{
    std::string text(2995, 'a');
    text += " last";
    ResearchSnapshot snapshot = manuscript_snapshot({text});
    const PassageIndex index = build_passage_index(snapshot, {});
    const auto sources = review_board_membership(index, snapshot);
    const auto excerpt = review_source_excerpt(sources, index, "block:b1");
    ASSERT_TRUE(excerpt);
    EXPECT_EQ(excerpt->excerpt, std::string(2000, 'a'));
    EXPECT_EQ(excerpt->source_digest, platform::sha256_hex(text));
    EXPECT_EQ(excerpt->label, "Manuscript / Chapter · Passage 1");
    EXPECT_EQ(excerpt->revision, snapshot.content_modified);

    const Review saved{excerpt->ref, excerpt->source_digest, excerpt->excerpt, excerpt->label, excerpt->revision,
                       "checked", "", ""};
    EXPECT_EQ(build_review_context(saved, sources).state, ReviewSourceState::Unchanged);
    // The edit falls at the end of 3000 characters, beyond the 2000 kept, so both excerpts are
    // alike and only the digest can tell them apart.
    ResearchSnapshot edited = manuscript_snapshot({std::string(2995, 'a') + " next"});
    const PassageIndex edited_index = build_passage_index(edited, {});
    const ReviewContext changed = build_review_context(saved, review_board_membership(edited_index, edited));
    EXPECT_EQ(changed.state, ReviewSourceState::Changed);
    EXPECT_EQ(changed.current_excerpt, std::string(2000, 'a'));
    ASSERT_TRUE(changed.target);
    EXPECT_EQ(changed.target->id, "b1");
}

TEST(ReviewExcerpts, LinkSourcesAndMissingSources)
{
    ResearchSnapshot snapshot = manuscript_snapshot({});
    add_card(snapshot, "anna", "character", "Anna");
    add_card(snapshot, "ben", "character", "Ben");
    snapshot.relations = {
        {"l1", "anna", "ben", "sister of", "board edge"},
        {"membership:board:anna", "board", "anna", "Card belongs to board", "board membership"},
        {"l2", "anna", "ben", "", "project link"},
        {"l3", "anna", "file", "mentions", "project link"},
    };
    const PassageIndex index = build_passage_index(snapshot, {});
    const auto sources = review_board_membership(index, snapshot);
    // Two cards and one link. The board membership, the link without a label and the link with an
    // end that isn't a card give no source.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[2].ref, "link:l1");
    EXPECT_EQ(sources[2].text, "Anna — sister of — Ben");
    EXPECT_EQ(sources[2].origin->ref, "card:anna");

    const Review gone{"block:deleted", std::string(64, '0'), "old", "label", "rev", "checked", "", ""};
    const ReviewContext context = build_review_context(gone, sources);
    EXPECT_EQ(context.state, ReviewSourceState::Missing);
    EXPECT_FALSE(context.current_excerpt);
    EXPECT_FALSE(context.target);
    const auto again = review_source_excerpt(sources, index, gone.ref);
    // error() may be read only when there is no value, so the test has to stop here if an excerpt
    // came back.
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "That source is no longer in this project.");
}

}
}
