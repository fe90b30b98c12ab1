/*
 * Checks that run_fetch_scoped_context cuts a manuscript into batches by a budget of UTF-16 units,
 * tells where the next batch starts, and marks card titles inside each chunk. A test builds a
 * snapshot from passage texts, sends JSON arguments through fetch and compares chunk lengths, the
 * position to resume at, or highlights. The refusal table calls the function directly, because
 * fetch counts an error as a test failure.
 */
#include "research/scoped_context.hpp"

#include <gtest/gtest.h>

#include "core/text_offsets.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using nlohmann::json;

const std::string REPLACEMENT = "\xEF\xBF\xBD";

// A refusal is recorded as a failure without ending the test, and the caller goes on with an empty
// result.
ScopedContextResult fetch(const ResearchSnapshot& snapshot, const json& arguments)
{
    auto result = run_fetch_scoped_context(snapshot, arguments);
    EXPECT_TRUE(result) << arguments.dump() << ": " << (result ? "" : result.error());
    return result.value_or(ScopedContextResult{});
}

// Lengths are in UTF-16 units, the measure of maxCharacters and characterOffset, so an emoji
// counts 2 here and not its 4 bytes.
std::vector<std::size_t> chunk_units(const ScopedContextResult& result)
{
    std::vector<std::size_t> units;
    for (const ContextChunk& chunk : result.chunks)
        units.push_back(core::utf16_length(chunk.text));
    return units;
}

TEST(ScopedContext, BatchesContinueWhereTheyStopped)
{
    const ResearchSnapshot snapshot =
        testing::manuscript_snapshot({std::string(5000, 'a'), std::string(8000, 'b'), std::string(3000, 'c')});
    const ScopedContextResult first = fetch(snapshot, json::object());
    // With no budget given, 12000 units are taken: all 5000 of the first excerpt and 7000 of the
    // 8000 in the second, so the batch stops at chunk 1, offset 7000.
    EXPECT_EQ(chunk_units(first), (std::vector<std::size_t>{5000, 7000}));
    EXPECT_FALSE(first.chunks[0].continues);
    EXPECT_TRUE(first.chunks[1].continues);
    EXPECT_EQ(first.next_chunk, 1U);
    EXPECT_EQ(first.next_character_offset, 7000U);
    EXPECT_TRUE(first.has_more);
    EXPECT_EQ(first.scope_label, "Manuscript");

    // Giving the returned position back yields the 1000 units left of the second excerpt, then the
    // third excerpt whole.
    const ScopedContextResult second = fetch(snapshot, {{"startChunk", 1}, {"characterOffset", 7000}});
    EXPECT_EQ(chunk_units(second), (std::vector<std::size_t>{1000, 3000}));
    EXPECT_EQ(second.chunks[0].location.id, "b2");
    EXPECT_FALSE(second.has_more);
    EXPECT_FALSE(second.next_chunk);
    EXPECT_EQ(second.next_character_offset, 0U);

    // A budget used up exactly at the end of an excerpt starts the next batch at the following one.
    const ScopedContextResult exact = fetch(snapshot, {{"maxCharacters", 5000}});
    EXPECT_EQ(chunk_units(exact), std::vector<std::size_t>{5000});
    EXPECT_EQ(exact.next_chunk, 1U);
    EXPECT_EQ(exact.next_character_offset, 0U);
    EXPECT_TRUE(exact.has_more);

    const ScopedContextResult end = fetch(snapshot, {{"startChunk", 3}, {"maxCharacters", nullptr}});
    EXPECT_TRUE(end.chunks.empty());
    EXPECT_FALSE(end.has_more);
}

TEST(ScopedContext, EmptyExcerptsCostNoBudget)
{
    const ResearchSnapshot snapshot = testing::manuscript_snapshot({"abc", "", "de"});
    const ScopedContextResult result = fetch(snapshot, {{"maxCharacters", 5}});
    EXPECT_EQ(chunk_units(result), (std::vector<std::size_t>{3, 0, 2}));
    EXPECT_FALSE(result.has_more);
}

TEST(ScopedContext, PositionRefusals)
{
    const ResearchSnapshot snapshot = testing::manuscript_snapshot({std::string(480, 'a'), "b"});
    // The upper bounds are inclusive and come from the data: 2 excerpts allow a start of 2, and
    // the offset may reach the length of the excerpt it starts in, 480 for the first and 0 past
    // the last.
    const struct {
        json arguments;
        std::string_view error;
    } cases[] = {
        {{{"maxCharacters", 0}}, "Context length must be between 1 and 20000."},
        {{{"maxCharacters", 20001}}, "Context length must be between 1 and 20000."},
        {{{"startChunk", 3}}, "Context offset must be between 0 and 2."},
        {{{"startChunk", 0}, {"characterOffset", 481}}, "Character offset must be between 0 and 480."},
        {{{"startChunk", 2}, {"characterOffset", 1}}, "Character offset must be between 0 and 0."},
        // The scope is read before the budget.
        {{{"scopeId", "gone"}, {"maxCharacters", 0}}, "Choose an available manuscript scope."},
    };
    for (const auto& c : cases) {
        const auto result = run_fetch_scoped_context(snapshot, c.arguments);
        ASSERT_FALSE(result) << c.arguments.dump();
        EXPECT_EQ(result.error(), c.error) << c.arguments.dump();
    }
    EXPECT_EQ(chunk_units(fetch(snapshot, {{"maxCharacters", 20000}, {"characterOffset", 480}})),
              (std::vector<std::size_t>{0, 1}));
}

TEST(ScopedContext, CutsInsideSurrogatePairsBecomeReplacementCharacters)
{
    // In units, x is 0, the first emoji 1 and 2, y 3, the second emoji 4 and 5, z 6. Offset 2
    // starts on the second half of a pair, and a budget of 5 ends after unit 4, the first half of
    // the other.
    const ResearchSnapshot snapshot = testing::manuscript_snapshot({"x😀y😀z"});
    EXPECT_EQ(fetch(snapshot, {{"characterOffset", 2}}).chunks.at(0).text, REPLACEMENT + "y😀z");
    const ScopedContextResult cut = fetch(snapshot, {{"maxCharacters", 5}});
    EXPECT_EQ(cut.chunks.at(0).text, "x😀y" + REPLACEMENT);
    EXPECT_EQ(cut.next_character_offset, 5U);
}

TEST(ScopedContext, CardTitlesAreHighlightedWordForWord)
{
    // The emoji takes units 0 and 1, so Mira starts at 3 and MIRA at 12. Miranda and Mira's count
    // as other words.
    ResearchSnapshot snapshot = testing::manuscript_snapshot({"😀 Mira met MIRA, Miranda and Mira's dog."});
    testing::add_card(snapshot, "c1", "character", "Mira");
    testing::add_card(snapshot, "c2", "character", "   ");
    testing::add_card(snapshot, "dog", "note", "dog");
    // With this source kind the card gets no highlight, although its title stands in the text.
    snapshot.entities.back().source.kind = "whiteboard";
    const ScopedContextResult result = fetch(snapshot, json::object());
    const std::vector<EntityHighlight>& highlights = result.chunks.at(0).highlights;
    ASSERT_EQ(highlights.size(), 2U);
    EXPECT_EQ(highlights[0].start, 3U);
    EXPECT_EQ(highlights[0].end, 7U);
    EXPECT_EQ(highlights[1].start, 12U);
    EXPECT_EQ(highlights[1].entity_id, "c1");
    EXPECT_EQ(highlights[1].kind_word, "character");
    EXPECT_EQ(highlights[1].title, "Mira");
}

TEST(ScopedContext, AChunkKeepsTheFirstTwoHundredHighlights)
{
    // Each title occurs 150 times. Highlights go card by card in snapshot order, not by position:
    // 150 for Bo, then the first 50 for Ann, starting again at offset 0.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "Ann Bo ";
    ResearchSnapshot snapshot = testing::manuscript_snapshot({text});
    testing::add_card(snapshot, "bo", "character", "Bo");
    testing::add_card(snapshot, "ann", "character", "Ann");
    const ScopedContextResult result = fetch(snapshot, json::object());
    const std::vector<EntityHighlight>& highlights = result.chunks.at(0).highlights;
    ASSERT_EQ(highlights.size(), 200U);
    EXPECT_EQ(highlights[149].entity_id, "bo");
    EXPECT_EQ(highlights[150].entity_id, "ann");
    EXPECT_EQ(highlights[150].start, 0U);
}

}
}
