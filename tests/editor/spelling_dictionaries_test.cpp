/*
 * Checks the dictionary and licence texts that the program holds, by exact size, first line and
 * line ends, so that an altered copy is noticed.
 */
#include "editor/spell_dictionaries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mirefold::editor {
namespace {

std::size_t count_of(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    // The search goes on behind each match, so overlapping ones are not counted. The text looked
    // for must not be empty, or the position would never advance.
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string_view first_line(std::string_view text)
{
    // Without a CR LF the search gives npos, and the whole text is returned.
    return text.substr(0, text.find("\r\n"));
}

TEST(SpellingDictionaries, AreHeldWithTheirSizesFirstLinesAndCrLfLineEnds)
{
    // The sizes count CR LF as two bytes, so a copy with converted line ends fails on its size as
    // well.
    struct Case {
        const char* name;
        std::string_view text;
        std::size_t bytes;
        std::string_view first;
    };
    const Case cases[] = {
        { "en.aff", spelling_affix_text(), 3291, "SET UTF-8" },
        { "en-GB.dic", spelling_word_list("en-GB"), 601708, "49601" },
        { "en-US.dic", spelling_word_list("en-US"), 601331, "49568" },
        { "licence", spelling_dictionaries_licence(), 32554,
            "Mirefold's spell checking uses two Hunspell dictionaries derived from the SCOWL word list (2020.12.07, size 60)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.size(), c.bytes);
        EXPECT_EQ(first_line(c.text), c.first);
        EXPECT_TRUE(c.text.ends_with("\r\n"));
        // Every line feed ends a CR LF pair.
        EXPECT_EQ(count_of(c.text, "\n"), count_of(c.text, "\r\n"));
    }
}

TEST(SpellingDictionaries, AnyLanguageButAmericanGetsTheBritishList)
{
    // Comparing addresses shows that repeated calls give the same stored text and not a copy.
    EXPECT_EQ(spelling_word_list("en-US").data(), spelling_word_list("en-US").data());
    EXPECT_NE(spelling_word_list("en-US").data(), spelling_word_list("en-GB").data());
    for (std::string_view other : { "", "fr", "en-us", "en-AU" })
        EXPECT_EQ(spelling_word_list(other).data(), spelling_word_list("en-GB").data()) << other;
}

TEST(SpellingDictionaries, LicenceNamesBothPackagesAndHoldsEachLicenceFile)
{
    const auto licence = spelling_dictionaries_licence();
    EXPECT_EQ(count_of(licence, "\r\n"), 701u);
    const auto gb = licence.find("\r\n===== dictionary-en-gb@3.0.0: license =====\r\nen_GB-ise Hunspell Dictionary\r\n");
    const auto us = licence.find("\r\n\r\n===== dictionary-en@4.0.0: license =====\r\nen_US Hunspell Dictionary\r\n");
    ASSERT_NE(gb, std::string_view::npos);
    ASSERT_NE(us, std::string_view::npos);
    EXPECT_LT(gb, us);
    // The opening lines come before the first heading: three lines and a blank one.
    EXPECT_EQ(count_of(licence.substr(0, gb + 2), "\r\n"), 4u);
}

}
}
