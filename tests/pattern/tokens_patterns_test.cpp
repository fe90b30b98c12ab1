/*
 * Checks the built-in patterns and word lists, then the word key and the edit distance used to
 * compare words. Patterns are compiled from their sources or fetched ready-made and tried on short
 * sentences. The word functions are held to tables of exact results, including non-ASCII text.
 */
#include <gtest/gtest.h>

#include <string>

#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

using namespace mirefold::pattern;

namespace {

TEST(ScanPatterns, EveryBuiltInPatternCompiles)
{
    for (const auto& p : scan_pattern_sources()) {
        SCOPED_TRACE(std::string(p.name));
        auto re = compile_reader_regex(p.source);
        EXPECT_TRUE(re.has_value()) << p.source << ": " << (re ? "" : re.error());
    }
    EXPECT_FALSE(kin_words_pattern().compile_error().has_value());
    // The sizes are pinned, so adding or removing a word means updating the number here.
    EXPECT_EQ(never_a_name_words().size(), 55u);
    EXPECT_EQ(question_words().size(), 32u);
    ASSERT_EQ(learning_patterns().size(), 3u);
    EXPECT_EQ(learning_patterns()[0].first, "read");
    EXPECT_EQ(learning_pattern("fly"), nullptr);
}

TEST(ScanPatterns, LearningAndKinWords)
{
    const std::string taught = "She taught him his letters by the fire.";
    // "Letters" counts for both reading and writing. An unknown name gives a null pointer, so only
    // known names may be dereferenced like this.
    EXPECT_TRUE(learning_pattern("read")->is_match(taught));
    EXPECT_TRUE(learning_pattern("write")->is_match(taught));
    EXPECT_FALSE(learning_pattern("swim")->is_match(taught));
    EXPECT_TRUE(learning_pattern("swim")->is_match("She learned to swim in the lake."));
    EXPECT_FALSE(learning_pattern("read")->is_match("He learned nothing. Reading bored him."));
    EXPECT_TRUE(js_is_match(kin_words_pattern(), "with her Brother at dusk"));
    EXPECT_FALSE(js_is_match(kin_words_pattern(), "the brotherhood met"));
    EXPECT_TRUE(leading_article_pattern().is_match("The  mill"));
    EXPECT_FALSE(trailing_punctuation_pattern().is_match("end.\n"));
}

struct TokenCase {
    const char* text;
    const char* key;
};

TEST(WordTokens, Table)
{
    // Only one possessive ending is dropped: "Corin’s’s" keeps its first, with the curly
    // apostrophe made straight. A capital sigma becomes ς at the end of a word and σ elsewhere.
    const TokenCase cases[] = {
        {"", ""},
        {" .,;!? ", ""},
        {"  The   Old Mill!  ", "the old mill"},
        {"Mary-Anne", "mary-anne"},
        {"1850s", "1850s"},
        {"-Anna", "anna"},
        {"’Tis", "tis"},
        {"Corin’s", "corin"},
        {"Corin's", "corin"},
        {"CORIN’S", "corin"},
        {"Corin’s’s", "corin's"},
        {"O’Neill-Hart", "o'neill-hart"},
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(word_tokens(c.text), c.key);
    }
    EXPECT_EQ(normalize_word_token("'s"), "");
    // İ lowercases to i plus a two-byte combining dot, so the key has 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(word_tokens("İlse").size(), 6u);
}

TEST(BoundedEditDistance, Table)
{
    // Case is ignored, and a distance above the limit is reported as limit + 1: "Ann" to "Annabel"
    // is 4 but gives 2. The emoji counts as two UTF-16 units, so turning it into "b" costs 2.
    EXPECT_EQ(bounded_edit_distance("Katherine", "katherine", 1), 0u);
    EXPECT_EQ(bounded_edit_distance("Katherine", "Catherine", 1), 1u);
    EXPECT_EQ(bounded_edit_distance("Ann", "Annabel", 1), 2u);
    EXPECT_EQ(bounded_edit_distance("kitten", "sitting", 5), 3u);
    EXPECT_EQ(bounded_edit_distance("abcdef", "uvwxyz", 1), 2u);
    EXPECT_EQ(bounded_edit_distance("a\U0001F600", "ab", 5), 2u);
}

}
