/*
 * Checks how colour words are sorted into classes and how a list of evidence items becomes one
 * pair of conflicting excerpts. The class table tests single words; the other test hands items to
 * the pair reader, which takes the first as its anchor and looks for a later one with a different
 * key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/colour_details.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;

namespace {

TEST(ColourDetails, ColourClasses)
{
    struct Case {
        const char* word;
        const char* colour;
        const char* cls;  // nullptr: none
    };
    // The colour is matched without regard to case, but the body part is not, so "Eyes" gives
    // nothing. Classes hang on the part, as "blue" does not count for hair, and a compound such as
    // "light brown" is not reduced to one of its words.
    const Case cases[] = {
        {"eyes", "Hazel", "dark"},  {"eyes", "GRAY", "grey"},       {"hair", "Blonde", "light"},
        {"hair", "strawberry blonde", nullptr}, {"eyes", "light brown", nullptr}, {"hair", "blue", nullptr},
        {"Eyes", "blue", nullptr},
    };
    for (const Case& c : cases) {
        const auto cls = normalize_colour_word(c.word, c.colour);
        if (c.cls) {
            EXPECT_EQ(cls, c.cls) << c.word << " " << c.colour;
        } else {
            EXPECT_FALSE(cls) << c.word << " " << c.colour;
        }
    }
}

// The text serves both as the colour in the sentence and as the matched word, so the word can be
// found in its own sentence unless a test changes it afterwards.
ColourEvidenceItem item(std::string text, std::string key, bool context = false)
{
    return ColourEvidenceItem{"Her eyes were " + text + ".", text, std::move(key), context};
}

TEST(ColourDetails, PairTakesTheFirstItemAndTheFirstLaterOtherValue)
{
    const auto pair = read_colour_details("Anna", "eye colour", {item("blue", "blue"), item("blue", "blue"),
                                                                  item("green", "green")});
    EXPECT_EQ(pair, (ScorerPair{"Anna", "eyes", "Her eyes were blue.", "Her eyes were green."}));
    // The context item "dark" already differs from "red", yet it is passed over and "fair" becomes
    // the second excerpt.
    const auto skip_context = read_colour_details(
        "Anna", "hair colour", {item("red", "red"), item("dark", "dark", true), item("fair", "fair")});
    ASSERT_TRUE(skip_context);
    EXPECT_EQ(skip_context->excerpt_b, "Her eyes were fair.");
    EXPECT_FALSE(read_colour_details("Anna", "eye colour", {item("blue", "blue"), item("blue", "blue")}));
    // The attribute name is compared as spelled: "eye color" yields no pair although the values
    // differ.
    EXPECT_FALSE(read_colour_details("Anna", "eye color", {item("blue", "blue"), item("green", "green")}));
    ColourEvidenceItem gone = item("blue", "blue");
    // The matched word no longer occurs in the sentence, so the first item has no excerpt. The
    // reader then gives up and does not fall back on green against grey.
    gone.matched = "violet";
    EXPECT_FALSE(read_colour_details("Anna", "eye colour", {gone, item("green", "green"), item("grey", "grey")}));
    const std::string long_sentence = "Her eyes were blue" + std::string(500, 'e') + ". Then.";
    const auto long_pair = read_colour_details(
        "Anna", "eye colour", {ColourEvidenceItem{long_sentence, "blue", "blue", false}, item("green", "green")});
    ASSERT_TRUE(long_pair);
    // The excerpt is the full first sentence of 519 bytes; the 6 bytes taken off are " Then.", so
    // a long sentence is not shortened.
    EXPECT_EQ(long_pair->excerpt_a, long_sentence.substr(0, long_sentence.size() - 6));
}

}
