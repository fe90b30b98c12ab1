#include "core/utf8.hpp"

#include <gtest/gtest.h>

using namespace mirefold::core;

TEST(Utf8, Utf16LengthCountsAstralCharactersTwice)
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

TEST(Utf8, OffsetsNeverSplitACharacter)
{
    std::string text = "a\xF0\x9F\x98\x80" "b\xC3\xA9";
    EXPECT_EQ(byte_offset_for_utf16(text, 1), 1u);
    EXPECT_EQ(byte_offset_for_utf16(text, 2), 1u);
    EXPECT_EQ(byte_offset_for_utf16(text, 3), 5u);
    EXPECT_EQ(byte_offset_for_utf16(text, 99), text.size());
    EXPECT_EQ(floor_char_boundary(text, 3), 1u);
    EXPECT_EQ(ceil_char_boundary(text, 3), 5u);
}

TEST(Utf8, MalformedInputAlwaysAdvances)
{
    std::string text = "\xE2\x80" "a\xC0\xAF";
    std::size_t pos = 0;
    std::u32string out;
    while (pos < text.size())
        out.push_back(decode_utf8(text, pos));
    EXPECT_EQ(out, (std::u32string { 0xFFFD, 0xFFFD, U'a', 0xFFFD, 0xFFFD }));
}
