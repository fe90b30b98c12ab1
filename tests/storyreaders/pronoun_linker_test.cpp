#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/pronoun_linker.hpp"

using namespace mirefold::storyreaders;

namespace {

TEST(PronounLinker, GendersFromTitlesAndTheFirstPronounAfterAName)
{
    struct Case {
        std::string text;
        LinkerGenders genders;
    };
    const Case cases[] = {
        // A title alone gives 3 votes, share 1.0.
        {"We saw Mrs Hale at the gate.", {{"Mrs Hale", true}}},
        {"Captain Rourke stood up.", {{"Captain Rourke", false}}},
        // Only the first pronoun of the window counts: He, not the she of the next sentence.
        {"Tom came. He left. Later she sang. Tom came. He left. Tom came. He left.", {{"Tom", false}}},
        // Two male votes and one female (share 0.67) decide nothing.
        {"Tom ran. He fell. Tom ran. He fell. Tom ran and she fell.", {}},
        // Four female votes and one male (share 0.8) make a woman.
        {"Anna ran; she fell. Anna ran; she fell. Anna ran; she fell. Anna ran; she fell. Anna ran; he fell.",
         {{"Anna", true}}},
        // The pronoun after a second sentence end lies outside the window.
        {"Tom came. It rained. He left. Tom came. It rained. He left. Tom came. It rained. He left.", {}},
        // The full name votes under the first name that is also used alone.
        {"Anna Reed sang; she smiled. Anna waved; she left. Anna sat; she slept.", {{"Anna", true}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gather_linker_names(c.text), c.genders) << c.text;
}

TEST(PronounLinker, VoteKeys)
{
    GenderTally tally;
    const std::vector<std::string_view> single{"Anna", "Mr"};
    add_gender_vote(single, tally, "Anna Reed", LinkerGender::female, 1);
    add_gender_vote(single, tally, "Mr Reed", LinkerGender::male, 3);
    add_gender_vote({}, tally, "Lena Reed", LinkerGender::female, 1);
    const GenderTally want{{"Anna", {0, 1}}, {"Mr Reed", {3, 0}}, {"Lena Reed", {0, 1}}};
    EXPECT_EQ(tally, want);
}

TEST(PronounLinker, PrecedingTextKeepsTheLastEightHundredCharacters)
{
    const std::string short_text = "  " + std::string(799, 'a') + "\n";
    EXPECT_EQ(linker_preceding_text(short_text), std::string(799, 'a'));

    std::string words;
    for (int i = 0; i < 399; ++i)
        words += "word ";
    words += "words";
    const std::string cut = linker_preceding_text(words);
    EXPECT_LE(cut.size(), 800u);
    EXPECT_EQ(words.substr(words.size() - cut.size()), cut);
    EXPECT_EQ(words[words.size() - cut.size() - 1], ' ');

    // A sentence end in the last 801 characters starts the cut.
    const std::string with_stop = std::string(1000, 'x') + ". Then " + std::string(700, 'y');
    EXPECT_EQ(linker_preceding_text(with_stop), "Then " + std::string(700, 'y'));

    // Characters, not bytes: 800 two-byte letters come back whole.
    std::string accented;
    for (int i = 0; i < 800; ++i)
        accented += "é";
    EXPECT_EQ(linker_preceding_text(accented), accented);
}

TEST(PronounLinker, JoinSpansMarksMentionsInsideTheStretch)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(linker_join_spans(text, 0, 30, {{12, 20}, {10, 15}}), "0123456789[[abcde]]fghijklmnopqrst");
    EXPECT_EQ(linker_join_spans(text, 0, 30, {{25, 31}, {2, 4}}), "01[[23]]456789abcdefghijklmnopqrst");
    EXPECT_EQ(linker_join_spans(text, 5, 12, {{1, 3}, {6, 8}}), "5[[67]]89ab");
}

TEST(PronounLinker, ContextWindow)
{
    const std::string hundred(100, 'b');
    EXPECT_EQ(linker_context(hundred, "she", hundred), hundred + "«she»" + hundred);
    const std::string long_after(300, 'c');
    EXPECT_EQ(linker_context("", "he", long_after), "«he»" + std::string(150, 'c'));

    std::string before = "first ";
    while (before.size() < 500)
        before += "word ";
    const std::string window = linker_context(before, "her", " went home and then some more words " + std::string(200, 'd'));
    const std::string kept = window.substr(0, window.find("«"));
    EXPECT_LE(kept.size(), 450u);
    EXPECT_EQ(before.substr(before.size() - kept.size()), kept);
    EXPECT_EQ(window.substr(window.find("»") + 2), " went home and then some more words");
}

}
