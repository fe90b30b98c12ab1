/*
 * Tests how the people of a text are found and given a gender. collect_people_names picks names by
 * counting capitalised words inside sentences, attribute_speakers keeps those with enough speaker
 * tags and reads gender from pronouns, and people_in_passages gives the final index with
 * thresholds that depend on the word count passed in. The first and last tests run the whole path,
 * and the others call one stage directly with a low minimum, so that a single rule decides the
 * outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/people_index.hpp"

using namespace mirefold::storyreaders;

namespace {

std::vector<ReaderChapter> one_chapter(std::vector<std::string> passages)
{
    return {ReaderChapter{std::move(passages)}};
}

// Passages followed by filler words up to exactly `words` words in all.
std::vector<ReaderChapter> padded(std::vector<std::string> passages, std::size_t words)
{
    auto chapters = one_chapter(std::move(passages));
    // Counts with the function under test's own word count, so the total meets the thresholds
    // exactly. The text must be shorter than the target, as nothing is ever removed. The filler is
    // lower case and adds no names.
    const std::size_t have = chapter_word_count(chapters);
    std::string filler;
    for (std::size_t i = have; i < words; ++i)
        filler += i + 1 < words ? "on " : "on";
    chapters[0].passages.push_back(filler);
    return chapters;
}

TEST(PeopleIndex, ThresholdsFlipAtTwentyThousandWords)
{
    // Anna: two counted mentions, one tag. Bert: eight mentions, three tags.
    std::vector<std::string> text = {"They met Anna. Then said Anna to me."};
    text.push_back("They saw Bert. They saw Bert. They saw Bert. They saw Bert. They saw Bert.");
    text.push_back("Later said Bert. Later said Bert. Later said Bert.");
    // The two inputs differ by one filler word, so nothing but the total can explain a different
    // result.
    const auto small = padded(text, 19'999);
    const auto large = padded(text, 20'000);
    ASSERT_EQ(chapter_word_count(small), 19'999u);
    ASSERT_EQ(chapter_word_count(large), 20'000u);

    const PeopleIndex below = people_in_passages(small, chapter_word_count(small));
    EXPECT_TRUE(below.contains("Anna"));
    EXPECT_TRUE(below.contains("Bert"));
    // At 20,000 words Anna's two mentions and one tag no longer suffice, while Bert's eight and
    // three still do.
    const PeopleIndex above = people_in_passages(large, chapter_word_count(large));
    EXPECT_FALSE(above.contains("Anna"));
    EXPECT_TRUE(above.contains("Bert"));
}

TEST(PeopleIndex, CountedMentions)
{
    struct Case {
        const char* text;
        std::size_t minimum;
        bool is_name;
    };
    // Each Rose follows "with", so all 40 stand inside a sentence and count. Against these, two
    // lower-case uses are tolerated and a third rejects the name.
    const std::string rose40 = [] {
        std::string t;
        for (int i = 0; i < 40; ++i)
            t += "with Rose ";
        return t;
    }();
    const std::vector<std::pair<std::string, bool>> roses = {{rose40 + "a rose, a rose.", true},
                                                             {rose40 + "a rose, a rose, a rose.", false}};
    for (const auto& [text, expected] : roses)
        EXPECT_EQ(collect_people_names(one_chapter({text}), 2).contains("Rose"), expected) << text;

    // A minimum of 1 means that one counted mention would be enough, so a false there shows that
    // none was counted. The dot in "Mr." makes the Grey after it look like a sentence start, while
    // "Mr Grey" counts.
    const Case cases[] = {
        {"Anna smiled. Anna left.", 1, false},        // only at sentence starts
        {"\nAnna smiled.", 1, false},                 // after the line feed that opens the passage
        {"He saw “Anna there.", 1, false},            // after an opening quote
        {"He met Mr. Grey and Mr. Grey left.", 1, false},
        {"He met Mr Grey.", 1, true},
        {"He met Jo and Jo and Jo.", 1, false},       // two letters
        {"He met ANNA and ANNA.", 1, false},          // all capitals
        {"He met Zoë and Zoë.", 1, false},            // letters outside A to Z
        {"He met Friday and Friday.", 1, false},      // a people stop word
        {"He met Colonel and Colonel.", 1, false},    // a people title
        {"He met Anna once.", 2, false},
        {"He met Anna and Anna.", 2, true},
    };
    for (const Case& c : cases) {
        const auto names = collect_people_names(one_chapter({c.text}), c.minimum);
        // One check serves all cases by looking for any name they use. A case with a new name
        // needs that name added here, or it will read as not found.
        const bool found = names.contains("Anna") || names.contains("Grey") || names.contains("Jo") ||
                           names.contains("ANNA") || names.contains("Friday") || names.contains("Colonel") ||
                           names.contains("Zoë");
        EXPECT_EQ(found, c.is_name) << c.text;
    }
}

TEST(PeopleIndex, SpeakerTags)
{
    const NameSet grey = {"Grey"};
    struct Case {
        const char* text;
        bool tagged;
    };
    // A title without a dot tags the name by itself, but "Mr." does not. The speech verb may stand
    // before or after the name, with a comma or one word between them: "Grey's sister said" still
    // tags Grey, while the two words in "Grey quietly then said" break the link.
    const Case cases[] = {
        {"It was Mr Grey at the door", true},  {"It was Mr. Grey at the door", false},
        {"Grey said nothing", true},           {"Then said, Grey", true},
        {"Grey's sister said no", true},       {"Grey quietly then said no", false},
        {"Grey walked away", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attribute_speakers(one_chapter({c.text}), grey, 1).contains("Grey"), c.tagged) << c.text;
}

TEST(PeopleIndex, GenderFromPronounsAfterTheOnlyNameOfASentence)
{
    const NameSet names = {"Anna", "Tom"};
    auto gender = [&](std::vector<std::string> passages) {
        // Gives both names a speaker tag. Without it they would be missing from the index, and
        // at() would throw. The vector is a copy, so the caller's list is unchanged.
        passages.push_back("Anna said. Tom said.");
        const PeopleIndex index = attribute_speakers(one_chapter(passages), names, 1);
        return std::pair(index.at("Anna"), index.at("Tom"));
    };
    struct Case {
        int he;
        int she;
        Gender expected;
    };
    // One pronoun is too few and two are enough, but the lead must also be clear: 3 against 2
    // stays unknown, while 4 against 2 decides.
    const Case cases[] = {{1, 0, Gender::unknown}, {2, 0, Gender::male}, {3, 2, Gender::unknown}, {2, 4, Gender::female}};
    for (const Case& c : cases) {
        std::vector<std::string> passages;
        for (int i = 0; i < c.he; ++i)
            passages.push_back("Anna laughed and he left.");
        for (int i = 0; i < c.she; ++i)
            passages.push_back("Anna laughed and she left.");
        EXPECT_EQ(gender(passages).first, c.expected) << c.he << " " << c.she;
    }
    // Two names present: nobody gets the pronoun.
    EXPECT_EQ(gender({"Anna and Tom argued; he left.", "Anna and Tom argued; he left."}).second, Gender::unknown);
}

TEST(PeopleIndex, NoTagNoNameAndEmptyInput)
{
    // Five mentions make Anna a name, but nobody speaks, so she does not become a person. The 10
    // passed below is the word count of this text.
    const auto five = one_chapter({"with Anna, with Anna, with Anna, with Anna, with Anna."});
    EXPECT_TRUE(collect_people_names(five, 2).contains("Anna"));
    EXPECT_TRUE(people_in_passages(five, 10).empty());
    // No chapters at all, and a chapter of empty passages, must both give an empty index at a word
    // count of zero.
    EXPECT_TRUE(people_in_passages({}, 0).empty());
    EXPECT_TRUE(people_in_passages(one_chapter({"", ""}), 0).empty());
}

}
