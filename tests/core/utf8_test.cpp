/*
 * Checks character boundaries and the decoding of malformed UTF-8.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

using namespace mirefold::core;

TEST(Utf8, OffsetsNeverSplitACharacter)
{
    std::string text = "a\xF0\x9F\x98\x80" "b\xC3\xA9";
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
    // E2 80 is a cut-off sequence and gives one replacement; C0 and AF give one each.
    EXPECT_EQ(out, (std::u32string { 0xFFFD, 0xFFFD, U'a', 0xFFFD, 0xFFFD }));
}
