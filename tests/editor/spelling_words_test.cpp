/*
 * Checks the text side of spelling, with no dictionary involved: cutting a text into the words
 * worth checking, reading a user's word list, and tidying a list of suggestions. Apostrophes run
 * through all three, since a word may be written with the plain or the typographic one and the two
 * have to be matched up.
 */
#include "editor/spell_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirefold::editor {
namespace {

// Cuts each word out by its byte range, so a wrong byte offset shows up as a wrong word. Character
// offsets are not looked at here.
std::vector<std::string> candidate_words(std::string_view text)
{
    std::vector<std::string> words;
    for (const auto& span : spelling_candidates(text))
        words.emplace_back(text.substr(span.byte_start, span.byte_end - span.byte_start));
    return words;
}

TEST(SpellingCandidates, SplitsWordsAndSkipsWhatIsNotProse)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        { "don't stop", { "don't", "stop" } },
        { "rock'n'roll", { "rock'n'roll" } },
        { "don\u2019t", { "don\u2019t" } },
        { "'tis the students' hall", { "tis", "the", "students", "hall" } },
        { "it''s", { "it" } },
        // Addresses, paths and code names as whole tokens.
        { "see a://b now", { "see", "now" } },
        { "mail a@b.org today", { "mail", "today" } },
        { "C:\\path and snake_case or a/b", { "and", "or" } },
        { "www.example.com wwwx", { "wwwx" } },
        { "WWW.Exampel.com", { "Exampel", "com" } },
        // Digits and other numerals, one-letter words, capitals.
        { "3rd mp3 x\u00b2 a I be", { "be" } },
        { "NASA I'M Nasa's", { "Nasa's" } },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(candidate_words(c.text), c.words);
    }
}

TEST(SpellingCandidates, CountsCharactersAndBytesSeparately)
{
    // "é" and "’" are two and three bytes, one character each.
    const std::string text = "caf\u00e9 isn\u2019t";
    const auto spans = spelling_candidates(text);
    ASSERT_EQ(spans.size(), 2u);
    // The order is character start and end, then byte start and end. "café" has 4 characters in 5
    // bytes, so after the space the next word starts at character 5 but byte 6; its 5 characters
    // take 7 bytes and end at 10 and 13.
    EXPECT_EQ(spans[0], (WordSpan { 0, 4, 0, 5 }));
    EXPECT_EQ(spans[1], (WordSpan { 5, 10, 6, 13 }));
}

TEST(SpellingCandidates, WhiteSpaceBeyondAsciiSeparatesTokens)
{
    // A no-break space ends the address token, so the word after it is checked.
    EXPECT_EQ(candidate_words("a@b\u00a0word"), (std::vector<std::string> { "word" }));
}

TEST(UserWords, ReadsLinesTrimmedOnceEachInByteOrder)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> words;
    };
    // Byte order puts capitals before small letters and "é" after "z", because its first byte is
    // above ASCII. The typographic apostrophe is stored as the plain one, and a last line without
    // a line break is still read.
    const Case cases[] = {
        { "empty", "", {} },
        { "blank lines", "\n  \r\n\t\n", {} },
        { "trim, CR and apostrophe", "colour  \r\n\nGreyhound\u2019s", { "Greyhound's", "colour" } },
        { "case kept", "Paris\nparis\nParis\n", { "Paris", "paris" } },
        { "inner space kept", "New York\n", { "New York" } },
        { "unicode white space", "\u3000Word\u2003\n  Word  \n", { "Word" } },
        { "byte order", "zebra\nApple\n\u00e9t\u00e9\n", { "Apple", "zebra", "\u00e9t\u00e9" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto words = read_user_words(c.text);
        // Copying into a vector compares the order of the words as well as which words there are.
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), c.words);
    }
}

TEST(NormalizedSuggestions, FollowTheWordsApostropheKeepFirstOccurrencesAndStopAtTheLimit)
{
    struct Case {
        const char* name;
        std::vector<std::string> suggestions;
        bool typographic;
        std::vector<std::string> expected;
    };
    // With the typographic flag, apostrophes are changed before repeats are dropped, so two
    // spellings of "don't" become one. Without it both stay as given. A dropped repeat does not
    // use up a place: with "1" given twice, the sixth kept word is still "6".
    const Case cases[] = {
        { "typographic", { "dont", "don't" }, true, { "dont", "don\u2019t" } },
        { "typographic merges", { "don't", "don\u2019t" }, true, { "don\u2019t" } },
        { "plain keeps both", { "don't", "don\u2019t" }, false, { "don't", "don\u2019t" } },
        { "repeats", { "a", "b", "a" }, false, { "a", "b" } },
        { "limit", { "1", "2", "3", "4", "5", "6", "7", "8" }, false, { "1", "2", "3", "4", "5", "6" } },
        { "limit counts kept ones", { "1", "1", "2", "3", "4", "5", "6", "7" }, false, { "1", "2", "3", "4", "5", "6" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collect_normalized_words(c.suggestions, c.typographic, 6), c.expected);
    }
}

}
}
