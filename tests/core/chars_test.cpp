#include "core/chars.hpp"

#include <gtest/gtest.h>

using namespace mirefold::core;

TEST(Chars, AsciiClassesLeaveEveryNonAsciiByteOut)
{
    // Lead and continuation bytes of UTF-8 are negative as plain char; none may pass as ASCII.
    for (const char c : std::string_view("\xC3\xA9\xE2\x80\x94\xFF\x80")) {
        EXPECT_FALSE(is_ascii_digit(c));
        EXPECT_FALSE(is_ascii_letter(c));
        EXPECT_FALSE(is_ascii_alnum(c));
        EXPECT_FALSE(is_lower_hex_digit(c));
        EXPECT_EQ(ascii_lower(c), c);
    }
    EXPECT_EQ(ascii_lower("Caf\xC3\x89 ZED-9"), "caf\xC3\x89 zed-9");
    EXPECT_TRUE(is_lower_hex_digit('f'));
    EXPECT_FALSE(is_lower_hex_digit('F'));
    EXPECT_FALSE(is_lower_hex_digit('g'));
}

TEST(Chars, LoweringALongTextChangesOnlyAsciiCapitalsAtEveryPlace)
{
    // Every byte value at each of the places of an eight-byte step and in the tail after it.
    std::string text;
    for (int b = 0; b < 256; ++b)
        text += static_cast<char>(b);
    text += text.substr(0, 13);
    for (std::size_t shift = 0; shift < 9; ++shift) {
        const std::string_view part = std::string_view(text).substr(shift);
        std::string lowered = "left over";
        ascii_lower_into(part, lowered);
        ASSERT_EQ(lowered.size(), part.size());
        for (std::size_t i = 0; i < part.size(); ++i) {
            const auto byte = static_cast<unsigned char>(part[i]);
            const unsigned char expected = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
            ASSERT_EQ(static_cast<unsigned char>(lowered[i]), expected) << "shift " << shift << " byte " << int(byte);
        }
    }
}

TEST(Chars, TrimsTakeWholeCharactersFromBothEnds)
{
    struct Case {
        std::string_view text;
        std::string_view unicode;
        std::string_view ascii;
    } cases[] = {
        { "", "", "" },
        { " \t\n\v\f\r", "", "" },
        { "\xC2\xA0" "a b\xE3\x80\x80", "a b", "\xC2\xA0" "a b\xE3\x80\x80" },
        { "\v x \f", "x", "x" },
        // U+001F is no white space, and "é" ends in a byte that is no trailing space either.
        { "\x1F \xC3\xA9 \xE2\x80\xA8", "\x1F \xC3\xA9", "\x1F \xC3\xA9 \xE2\x80\xA8" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trim_unicode_white(c.text), c.unicode);
        EXPECT_EQ(trim_ascii_white(c.text), c.ascii);
    }
}
