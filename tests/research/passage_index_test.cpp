/*
 * Checks how text is split into index words and how a snapshot becomes a passage index. The token
 * tests feed strings to index_tokens and compare the result with fixed lists, or with the words
 * that word_pattern finds in the same text. The index tests make a snapshot with the shared
 * fixture, pass it to build_passage_index and check its records, word counts, frequencies and
 * entity names. Each test builds its own input, so they can run in any order.
 */
#include "research/passage_index.hpp"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "pattern/tokens.hpp"
#include "research_fixture.hpp"

namespace mirefold::research {
namespace {

using testing::add_card;
using testing::manuscript_snapshot;

// "It's Tom's." leaves only "tom": the first word is dropped as a stop word and the second loses
// its possessive ending. A hyphen splits a word, a curly apostrophe becomes a straight one, and
// digits count as word characters, so "3rd" stays whole.
TEST(IndexTokens, KeepsResearchWordsWithoutStopWords)
{
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases{
        {"It's Tom's.", {"tom"}},
        {"don’t", {"don't"}},
        {"Anne-Marie and Jones'", {"anne", "marie", "jones"}},
        {"1984 3rd — …", {"1984", "3rd"}},
        {"the of and", {}},
        {"naïve Café", {"naïve", "café"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index_tokens(c.text), c.words) << c.text;
}

// The words as the word pattern finds them, one match at a time: what the hand scanner must equal.
std::vector<std::string> pattern_tokens(std::string_view text)
{
    std::vector<std::string> words;
    for (const pattern::Span& match : word_pattern().find_all(text)) {
        // A match holds start and end offsets, while substr wants a length, hence the subtraction.
        // Normalising comes first because is_index_word has to judge the same form that the index
        // stores.
        std::string word = pattern::normalize_word_token(text.substr(match.start, match.end - match.start));
        if (is_index_word(word))
            words.push_back(std::move(word));
    }
    return words;
}

// No expected words are listed here, because the test only asks that two ways of finding words
// agree. The texts mix both apostrophe forms, letters whose lower case has a different byte
// length, broken UTF-8, and words of 7, 8, 9, 16 and 17 letters.
TEST(IndexTokens, EqualTheWordPatternAcrossScripts)
{
    const std::vector<std::string> texts{
        "Rock'n'roll, O'Brien's 'tis '' x's Tom’S rock’n’roll ’twas a’",
        "“Quoted” — dashed–words… and\u00a0spaced ‘single’",
        "ΣΟΦΙΑ ΟΔΟΣ İstanbul STRASSE ẞ Ǆ naïve",
        "combining e\u0301t\u0301e and ﬁne ligature",
        "数字１２３ and ١٢٣ digits, 日本語の文",
        "mixed café’s na\u0308ive’s x\u2019\u2019y",
        "don't's 9's a's 's",
        "bad \xff\xfe bytes \xc3 cut",
        "emoji 😀 between😀words",
        "abcdefg ABCDEFGH abcdefghi AbCdEfGhIjKlMnOp abcdefghijklmnopq x Y1 z9Z",
        "abcdefgh",
        "abcdefghi's",
        "word—word word”end word…x boys' o'clock Tom's’ it’s’s tail's",
        "Eight8's, NINE9999's; quote'd'",
        "caf\u00e9 \u201cfine\u201d then \xff bad",
        "\u201cquoted\u201d and later \xe2\x80 cut",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(index_tokens(text), pattern_tokens(text)) << text;
}

TEST(PassageIndex, LowerCaseTextFollowsTheUnicodeRules)
{
    // Caseless punctuation keeps the hand-made lower case; anything else goes through the rules.
    const std::vector<std::string> texts{
        "Plain ASCII Text.",
        "\u201cQuoted\u201d \u2014 Dashed\u2026 and\u00a0Spaced \u2018Single\u2019",
        "\u201cThen\u201d \u0130stanbul",
        "\u2014 \u039f\u0394\u039f\u03a3 \u03a3\u039f\u03a6\u0399\u0391",
        "\u201cCut\u201d \xe2\x80 HERE \xff",
        "\u2019\u2019",
        // An overlong form of a dash is not the dash.
        "\u201cA\u201d \xf0\x82\x80\x94 B \xe0\x80\xa0 C",
    };
    const PassageIndex index = build_passage_index(manuscript_snapshot(texts), {});
    // The loop below pairs record i with text i, so a wrong count has to stop the test before it
    // reads past the end.
    ASSERT_EQ(index.passages.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(index.passages[i].lower_text, pattern::unicode_lower(texts[i])) << texts[i];
}

TEST(PassageIndex, RecordsPassagesThenIndexedCardsWithWordStatistics)
{
    // The second passage holds nothing but stop words. It still gets a record, with no tokens, and
    // so still counts in the mean.
    ResearchSnapshot snapshot = manuscript_snapshot({"Lantern lantern lantern lantern lantern.", "the of and"});
    add_card(snapshot, "board", "whiteboard", "Board");
    add_card(snapshot, "n1", "note", "Harbour", "North gate.");
    add_card(snapshot, "n2", "card", "");
    add_card(snapshot, "n3", "prop", "Key");
    const PassageIndex index = build_passage_index(snapshot, {});

    ASSERT_EQ(index.passages.size(), 4u);
    EXPECT_EQ(index.passages[0].ref, "block:b1");
    EXPECT_EQ(index.passages[0].kind, "manuscript");
    EXPECT_EQ(index.passages[0].document_id, "file");
    EXPECT_EQ(index.passages[0].term_counts.count_of("lantern"), 5u);
    EXPECT_EQ(index.passages[1].token_count, 0u);
    EXPECT_TRUE(index.passages[1].term_counts.empty());
    EXPECT_EQ(index.passages[2].ref, "card:n1");
    EXPECT_EQ(index.passages[2].kind, "card");
    // A card is indexed as its title, a newline and its text, which gives the three words harbour,
    // north and gate.
    EXPECT_EQ(index.passages[2].text, "Harbour\nNorth gate.");
    EXPECT_EQ(index.passages[2].card_id, "n1");
    EXPECT_FALSE(index.passages[2].document_id);
    EXPECT_EQ(index.passages[2].token_count, 3u);
    EXPECT_EQ(index.passages[3].text, "");
    // Positions start at zero and run on from the passages into the cards.
    EXPECT_EQ(index.passages[3].position, 3u);
    // Frequency counts the passages that hold a word, not its uses: five lanterns in one passage
    // count once.
    EXPECT_EQ(index.document_frequency.at("lantern"), 1u);
    EXPECT_EQ(index.document_frequency.size(), 4u);
    // The four records hold 5, 0, 3 and 0 words, so the mean is 8 / 4 = 2.
    EXPECT_DOUBLE_EQ(index.average_tokens, 2.0);
    // Boards and card types outside the seven are not entities either.
    ASSERT_EQ(index.entities.size(), 1u);
    EXPECT_EQ(index.entities[0].id, "n1");
}

TEST(PassageIndex, CountsEveryWordOfALargeVocabularyApart)
{
    // Thousands of distinct words grow the word table several times; long words that share their
    // first letters stay separate words.
    std::vector<std::string> passages;
    std::map<std::string, std::uint64_t> expected_frequency;
    for (int p = 0; p < 40; ++p) {
        std::string text;
        for (int w = 0; w < 150; ++w) {
            // For p = 1 and w = 2 this is 97 + 26 = 123, giving "w123". Since 13 and 3000 share no
            // factor, the 150 words within one passage all differ.
            const std::string word = "w" + std::to_string((p * 97 + w * 13) % 3000);
            text += word + " ";
        }
        text += p % 2 == 0 ? "internationalisation internationalisations" : "internationalisation internationa";
        passages.push_back(text);
    }
    const PassageIndex index = build_passage_index(manuscript_snapshot(passages), {});
    ASSERT_EQ(index.passages.size(), passages.size());
    for (std::size_t i = 0; i < passages.size(); ++i) {
        std::map<std::string, std::uint64_t> counts;
        for (const std::string& word : index_tokens(passages[i]))
            ++counts[word];
        const IndexedPassage& record = index.passages[i];
        // 150 numbered words plus the two long ones.
        EXPECT_EQ(record.token_count, 152u) << i;
        ASSERT_EQ(record.term_counts.size(), counts.size()) << i;
        // The two containers are walked side by side, so term_counts has to be in the sorted order
        // of std::map. The size check above keeps entry from running past the end.
        auto entry = record.term_counts.begin();
        for (const auto& [word, count] : counts) {
            EXPECT_EQ(entry->first, word) << i;
            EXPECT_EQ(entry->second, count) << i << " " << word;
            ++entry;
            // The map holds each word once per passage, so this adds one for a passage however
            // often the word occurs there.
            ++expected_frequency[word];
        }
    }
    EXPECT_EQ(index.document_frequency.size(), expected_frequency.size());
    for (const auto& [word, frequency] : expected_frequency)
        EXPECT_EQ(index.document_frequency.at(word), frequency) << word;
    // Even passages carry this word and odd ones carry "internationa", so each is in 20 of the 40.
    EXPECT_EQ(index.document_frequency.at("internationalisations"), 20u);
    EXPECT_EQ(index.document_frequency.at("internationa"), 20u);
}

// With no passages the mean must be exactly zero. A plain 0 / 0 would give NaN, which fails this
// comparison.
TEST(PassageIndex, EmptySnapshotHasNoRecordsAndZeroMean)
{
    const PassageIndex index = build_passage_index(ResearchSnapshot{}, {});
    EXPECT_TRUE(index.passages.empty());
    EXPECT_TRUE(index.document_frequency.empty());
    EXPECT_EQ(index.average_tokens, 0.0);
}

TEST(PassageIndex, ConfirmedAliasOfAMatchingCardBecomesAName)
{
    ResearchSnapshot snapshot = manuscript_snapshot({});
    add_card(snapshot, "c1", "character", "Mira Vale");
    const continuity::SavedAlias fits{"c1", "Mira Vale", "character", "The Heron", "the heron", "confirmed", ""};
    // This copy differs from the card in its title, "Mira" against "Mira Vale", so its name must
    // not reach the entity.
    continuity::SavedAlias stale = fits;
    stale.entity_title = "Mira";
    stale.name = "Gull";
    const PassageIndex index = build_passage_index(snapshot, {fits, stale});
    ASSERT_EQ(index.entities.size(), 1u);
    std::vector<std::string> names;
    // Joining name and source lets one search check both: the alias must be there with the source
    // "author".
    for (const auto& name : index.entities[0].names)
        names.push_back(name.name + "/" + name.source);
    EXPECT_NE(std::ranges::find(names, "The Heron/author"), names.end()) << ::testing::PrintToString(names);
    for (const std::string& name : names)
        EXPECT_EQ(name.find("Gull"), std::string::npos);
}

}
}
