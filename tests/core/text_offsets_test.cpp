/*
 * Pins down the position types and the functions that convert between UTF-8 bytes, UTF-16 units
 * and characters. The static assertions settle at compile time which operations the types allow;
 * the tests then check the conversions, above all around a character beyond U+FFFF, four bytes and
 * two units long. Two shared constants supply offsets to several tests, so a change to either text
 * changes the expected numbers.
 */
#include "core/text_offsets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using namespace mirefold::core;

namespace {

// The requires expression turns an operation that does not compile into false, so the forbidden
// mixes can be asserted instead of breaking the build.
template<class A, class B>
concept Addable = requires(A a, B b) { a + b; };
template<class A, class B>
concept Subtractable = requires(A a, B b) { a - b; };
template<class A, class B>
concept Comparable = requires(A a, B b) { a < b; };

// Kinds of position never mix: none of these may compile.
static_assert(!Addable<ByteOffset, Utf16Index> && !Addable<CharIndex, ByteOffset> && !Addable<ByteOffset, ByteOffset>);
static_assert(!Subtractable<ByteOffset, CharIndex> && !Subtractable<Utf16Index, ByteOffset>);
static_assert(!Comparable<ByteOffset, Utf16Index> && !Comparable<CharIndex, std::size_t>);
static_assert(!std::is_convertible_v<std::size_t, ByteOffset> && !std::is_convertible_v<ByteOffset, std::size_t>);
// What makes sense does: a position moves by a count and two positions are a count apart.
static_assert(std::is_same_v<decltype(ByteOffset{3} + std::size_t{2}), ByteOffset>);
static_assert(std::is_same_v<decltype(Utf16Index{3} - Utf16Index{1}), std::size_t>);
static_assert(Utf16Index{3} - Utf16Index{1} == 2 && ByteOffset{1} < ByteOffset{2});

// Five bytes and three units: the emoji fills bytes 0 to 3, the x is byte 4.
const std::string ASTRAL = "\U0001F600x";
// Characters begin at bytes 0, 1, 5 and 6 and the text ends at 8; in units they begin at 0, 1, 3
// and 4 and the text ends at 5.
const std::string MIXED = "a\U0001F600b\u00e9";

}

TEST(TextOffsets, Utf16LengthCountsAstralCharactersTwice)
{
    struct Case {
        std::string text;
        std::size_t units;
    } cases[] = {
        { "", 0 },
        { "abc", 3 },
        { "caf\xC3\xA9", 4 },
        { "\xE2\x80\x94", 1 },
        { "\xF0\x9F\x98\x80", 2 },
        { "a\xF0\x9F\x98\x80" "b", 4 },
        { "\xFF", 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf16_length(c.text), c.units);
    }
}

TEST(TextOffsets, Utf16IndexOfAByteOffset)
{
    EXPECT_EQ(utf16_index_at(ASTRAL, ByteOffset{4}), Utf16Index{2});
    EXPECT_EQ(utf16_index_at("a\u00e9", ByteOffset{3}), Utf16Index{2});
    EXPECT_EQ(utf16_index_at(MIXED, ByteOffset{8}), Utf16Index{5});
}

// The two rules differ only where the count ends inside a character above U+FFFF.
TEST(TextOffsets, TheTwoStraddlerRulesSideBySide)
{
    struct Case {
        const std::string& text;
        // The start is a byte offset while the count is in units. From 0 by 2 in MIXED, the a
        // takes one unit and the other ends inside the emoji: back to byte 1, or on to byte 5. A
        // count beyond the text stops at its end.
        std::size_t start;
        std::size_t units;
        std::size_t leaving_out;
        std::size_t including;
    } cases[] = {
        { ASTRAL, 0, 1, 0, 4 },
        { ASTRAL, 0, 2, 4, 4 },
        { ASTRAL, 0, 3, 5, 5 },
        { ASTRAL, 0, 99, 5, 5 },
        { MIXED, 0, 1, 1, 1 },
        { MIXED, 0, 2, 1, 5 },
        { MIXED, 0, 3, 5, 5 },
        { MIXED, 1, 3, 6, 6 },
        { MIXED, 5, 1, 6, 6 },
        { MIXED, 6, 0, 6, 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " from " << c.start << " by " << c.units);
        EXPECT_EQ(utf16_advance_leaving_out_straddler(c.text, ByteOffset{c.start}, c.units), ByteOffset{c.leaving_out});
        EXPECT_EQ(utf16_advance_including_straddler(c.text, ByteOffset{c.start}, c.units), ByteOffset{c.including});
    }
    EXPECT_EQ(utf16_slice_including_straddler("h\u00e9llo", ByteOffset{1}, 2), "\u00e9l");
    EXPECT_EQ(utf16_slice_including_straddler(MIXED, ByteOffset{0}, 2), "a\U0001F600");
}

TEST(TextOffsets, StepBackTakesWholeCharacters)
{
    EXPECT_EQ(utf16_step_back_including_straddler(ASTRAL, ByteOffset{0}, 5), ByteOffset{0});
    EXPECT_EQ(utf16_step_back_including_straddler(ASTRAL, ByteOffset{5}, 1), ByteOffset{4});
    EXPECT_EQ(utf16_step_back_including_straddler(ASTRAL, ByteOffset{5}, 2), ByteOffset{0});
    // The b takes one unit and the second falls inside the emoji, so the step goes on to its first
    // byte.
    EXPECT_EQ(utf16_step_back_including_straddler(MIXED, ByteOffset{6}, 2), ByteOffset{1});
}

TEST(TextOffsets, SliceLeavesOutCharactersStraddlingEitherEnd)
{
    // The emoji spans units 1 to 3. The slice 0..2 cuts it at the end and 2..4 at the start, so
    // both drop it; a range past the end is empty.
    const std::string text = "a\U0001F600b";
    struct Case {
        std::size_t from;
        std::size_t to;
        std::string_view slice;
    } cases[] = {
        { 0, 2, "a" },
        { 0, 3, "a\U0001F600" },
        { 2, 4, "b" },
        { 1, 4, "\U0001F600b" },
        { 9, 12, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
        EXPECT_EQ(utf16_slice_leaving_out_straddlers(text, Utf16Index{c.from}, Utf16Index{c.to}), c.slice);
    }
    EXPECT_EQ(utf16_slice_leaving_out_straddlers("", Utf16Index{0}, Utf16Index{5}), "");
}

TEST(TextOffsets, CharactersAndBytes)
{
    EXPECT_EQ(advance_chars("a\u00f1b", ByteOffset{0}, 2), ByteOffset{3});
    EXPECT_EQ(advance_chars("a\u00f1b", ByteOffset{0}, 10), ByteOffset{4});
    EXPECT_EQ(chars_between(MIXED, ByteOffset{1}, ByteOffset{6}), 2u);
    EXPECT_EQ(char_index_at(MIXED, ByteOffset{5}), CharIndex{2});
    EXPECT_EQ(byte_offset_of(MIXED, CharIndex{3}), ByteOffset{6});
    // The end of the text is a position too: byte 8 is character 4 and comes back as 8.
    EXPECT_EQ(byte_offset_of(MIXED, char_index_at(MIXED, ByteOffset{8})), ByteOffset{8});
}
