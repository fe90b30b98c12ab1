/*
 * Pins how a passage is cut into sentences and quotations and how each piece becomes a classified
 * record. The sentence split is held in two ways: by small tables, and by a slow regex version
 * kept here that must give the same spans on a corpus and on long runs of titles. Spans are byte
 * offsets into the UTF-8 text with an exclusive end, so the tests cut them out again with substr
 * and compare texts. Records mostly go through expect_records; the later tests look directly at
 * the fields it leaves out, such as attribution, lie and unreliable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/corpus_paragraphs.hpp"
#include "continuity/text/sentences.hpp"
#include "core/chars.hpp"

using namespace mirefold::continuity;

namespace {

// Cuts each span out as its own string, so that a failing case prints sentences instead of
// offsets.
std::vector<std::string> sentence_texts(std::string_view text)
{
    std::vector<std::string> out;
    for (const Span& s : passage_sentence_spans(text))
        out.emplace_back(text.substr(s.start, s.end - s.start));
    return out;
}

TEST(PassageSentences, TextKeys)
{
    // ExpectedSentence keys from a short Python script over the UTF-16 units of each text.
    struct Case {
        const char* text;
        const char* key;
    };
    // The number before the first colon is the length in UTF-16 units, in hexadecimal. The emoji
    // counts as two units, so the third text has length 4, and the last text has 19 units, written
    // 13.
    const Case cases[] = {
        {"", "0:811c9dc5:5ad1e806"},
        {"abc", "3:1a47e90b:f5f791bc"},
        {"a\U0001F600b", "4:8fca8501:b106e333"},
        {"Dr. Hale said \u201Chi\u201D.", "13:81cfeee6:bf5a471f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf16_text_key(c.text), c.key);
    }
}

TEST(PassageSentences, SentenceSpans)
{
    struct Case {
        const char* text;
        std::vector<std::string> sentences;
    };
    // Every sentence starts where the one before it ended, so " She left." keeps its leading space
    // and the line breaks stay with "One". A stop after a title ends nothing, even where a new
    // sentence follows, as in "Elm St. Then". Text of white space alone gives no span.
    const Case cases[] = {
        {"He met Dr. Hale. She left.", {"He met Dr. Hale.", " She left."}},
        {"He met dr. Hale. She left.", {"He met dr. Hale.", " She left."}},
        {"He lived on Elm St. Then he moved.", {"He lived on Elm St. Then he moved."}},
        {"\u201CStop!\u201D she said.", {"\u201CStop!\u201D", " she said."}},
        {"Pi is 3.14 exactly.", {"Pi is 3.14 exactly."}},
        {"Wait?! No", {"Wait?!", " No"}},
        {"One\n\nTwo", {"One\n\n", "Two"}},
        {"  \n ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sentence_texts(c.text), c.sentences);
    }
}

// The sentence split as it was first written: the last word before each full stop is read from the
// whole sentence so far and the closing marks from the whole rest of the text. Too slow for long
// runs of titles, but the answer the split must keep giving.
std::vector<Span> sentence_spans_reading_everything(std::string_view text)
{
    using mirefold::pattern::cached_js_regex;
    // End marks count only if white space or the end of the text follows, with closing marks
    // allowed between, so the stop in "3.14" is passed over. The lookahead leaves those closing
    // marks out of the match, and they are added further down. A run of line breaks is an end by
    // itself.
    const auto ends = cached_js_regex(R"re([.!?]+(?=(?:["”'’)\]]+)?(?:\s|$))|\n+)re", "u");
    // The boundary \b knows only ASCII word characters. In "x3Mr" there is none between 3 and M,
    // so no word is found and the stop ends a sentence; in "éLady" there is one after é, so "Lady"
    // is found and counts as a title.
    const auto last_word = cached_js_regex(R"re(\b(\p{L}+)$)re", "u");
    // Anchored at both ends, so the whole last word must be a title. Case is ignored, which lets
    // "dr." through as well.
    const auto title =
        cached_js_regex(R"re(^(?:Mr|Mrs|Ms|Miss|Dr|St|Capt|Prof|Gen|Col|Lt|Sgt|Jr|Sr|Lady|Lord|Sir)$)re", "i");
    const auto closing = cached_js_regex(R"re(^(?:["”'’)\]]+))re", "u");
    std::vector<Span> spans;
    std::size_t start = 0;
    // A blank piece gives no span, but start still moves past it, so its white space does not
    // become the beginning of the next sentence.
    const auto record = [&](std::size_t end) {
        if (!mirefold::core::trim_unicode_white(text.substr(start, end - start)).empty())
            spans.push_back({start, end});
        start = end;
    };
    for (const Span& m : ends->find_all(text)) {
        // The offsets are unsigned: a match lying before start would make m.start - start wrap
        // around.
        if (m.start < start)
            continue;
        // Only the first mark of the run is looked at, so "Dr..." is skipped as a whole while
        // "Dr?" ends a sentence. A skipped match leaves start alone, and the sentence grows to the
        // next end: "He met Dr. Hale." stays in one piece.
        if (text[m.start] == '.') {
            const std::string_view before = text.substr(start, m.start - start);
            const auto caps = mirefold::pattern::js_captures(*last_word, before);
            const std::string_view word = caps ? mirefold::pattern::js_capture_text(*caps, before, 1) : "";
            if (mirefold::pattern::js_is_match(*title, word))
                continue;
        }
        std::size_t end = m.end;
        // Closing marks belong to the sentence they close, so “Stop!” keeps its last mark. After a
        // line break the same step takes a straight mark that opens the next line: "He
        // waited.\n\"Come in" is cut into "He waited.", the break with the mark, and "Come in".
        if (const auto marks = closing->find_at(text.substr(end)))
            end += marks->end;
        record(end);
    }
    // Text after the last end is a sentence too, as " No" in "Wait?! No".
    if (start < text.size())
        record(text.size());
    return spans;
}

TEST(PassageSentences, SpansAreThoseOfReadingTheWholeSentenceOnTheCorpusAndOnRunsOfTitles)
{
    // The runs put titles next to what can change the answer: closing marks, a no-break space,
    // digits, an underscore, accented letters and the long s.
    const auto texts = mirefold::storyreaders::testing::corpus_and_runs_of(
        {"Mr. ", "Dr. St. ", "Mrs.\u00a0", "mr. ", "Capt. Lady. Sir. ", "Mr.\u201d ", "Ab. ", "Dr.) ",
         "\u00e9Lady. 3Capt. ", "Miss. \u00c9mile. ", "M\u017ft. ", "\u017ft. Lt. ", "x3Mr. _Dr. ", "Mr.\n"});
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        ASSERT_EQ(passage_sentence_spans(text), sentence_spans_reading_everything(text));
    }
}

TEST(PassageSentences, QuotedSpans)
{
    struct Case {
        const char* text;
        std::vector<std::string> quotes;
    };
    // An apostrophe inside a word opens nothing, nor does a curly closing mark alone. An unclosed
    // straight double mark runs to the end of the text, while a single mark whose partner lies
    // beyond a line break gives no quotation.
    const Case cases[] = {
        {"Don't go", {}},
        {"'Tis late, 'she said'", {"'Tis late, 'she said'"}},
        {"He said \"go now", {"\"go now"}},
        {"\u201CA\u201D and \u201CB\u201D", {"\u201CA\u201D", "\u201CB\u201D"}},
        {"a \u201D b \u2019c", {}},
        {"(\u2018yes\u2019) it", {"\u2018yes\u2019"}},
        {"'open\nline' x", {}},
        {"it is 'done'", {"'done'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> got;
        const std::string_view text = c.text;
        for (const Span& s : split_quoted_spans(text))
            got.emplace_back(text.substr(s.start, s.end - s.start));
        EXPECT_EQ(got, c.quotes);
    }
}

// Rows are brace lists, so the order of these fields matters. The defaults let a row stop after
// its last unusual value.
struct ExpectedSentence {
    std::string text;
    NarrativeMode mode;
    bool quoted = false;
    bool hypothetical = false;
    bool flashback = false;
    std::uint64_t index = 0;
};

void expect_records(const std::vector<SentenceRecord>& got, const std::vector<ExpectedSentence>& want)
{
    // A mismatch must stop here, since the loop indexes both lists by the size of got. ASSERT
    // leaves only this helper; the calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].text, want[i].text);
        EXPECT_EQ(narrative_mode_label(got[i].mode), narrative_mode_label(want[i].mode));
        EXPECT_EQ(got[i].quoted, want[i].quoted);
        EXPECT_EQ(got[i].hypothetical, want[i].hypothetical);
        EXPECT_EQ(got[i].flashback, want[i].flashback);
        EXPECT_EQ(got[i].index, want[i].index);
    }
}

TEST(PassageSentences, ClassificationCases)
{
    using M = NarrativeMode;
    struct Case {
        const char* text;
        std::vector<ExpectedSentence> records;
    };
    const Case cases[] = {
        {"\u201CI lied,\u201D he admitted.", {{"I lied,", M::character_lie, true}}},
        {"\u201CWhere is she?\u201D Tom asked.",
         {{"Where is she?", M::hypothetical, true, true, false, 0}, {"Tom asked.", M::narration, false, false, false, 1}}},
        {"She thought he was guilty.", {{"She thought he was guilty.", M::reported_thought}}},
        {"If he came, she would leave.", {{"If he came, she would leave.", M::hypothetical, false, true}}},
        {"Years earlier, she had lived in Leeds. She was young. Now, she lives in York.",
         {{"Years earlier, she had lived in Leeds.", M::narration, false, false, true, 0},
          {"She was young.", M::narration, false, false, true, 1},
          {"Now, she lives in York.", M::narration, false, false, false, 2}}},
        {"\u201CGo,\u201D and the old dog ran across the field.",
         {{"Go,", M::dialogue, true}, {"and the old dog ran across the field", M::narration}}},
        {"\u201CGo,\u201D she said, and the old dog ran.", {{"Go,", M::dialogue, true}}},
        {"Tom said \u201Cmaybe\u201D.", {{"maybe", M::hypothetical, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The last two arguments are the passage's own flashback and unreliable marks, in that
        // order.
        expect_records(classify_passage_sentences(c.text, "manuscript", false, false), c.records);
    }
}

TEST(PassageSentences, QuotationRecordCarriesItsAttributionAndSpan)
{
    const std::string text = "\u201CI lied,\u201D he admitted.";
    const auto records = classify_passage_sentences(text, "manuscript", false, false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].attribution, "he admitted.");
    EXPECT_EQ(records[0].sentence, text);
    EXPECT_TRUE(records[0].lie);
    // The span includes the quotation marks, although the record's text leaves them out.
    EXPECT_EQ(text.substr(records[0].start, records[0].end - records[0].start), "\u201CI lied,\u201D");
}

TEST(PassageSentences, PassageMarksGiveTheirModes)
{
    using M = NarrativeMode;
    const char* text = "She crossed the river. Now, the town slept.";
    expect_records(classify_passage_sentences(text, "manuscript", false, true),
                   {{"She crossed the river.", M::unreliable_narration, false, false, false, 0},
                    {"Now, the town slept.", M::unreliable_narration, false, false, false, 1}});
    const auto flashback = classify_passage_sentences(text, "manuscript", true, false);
    ASSERT_EQ(flashback.size(), 2u);
    EXPECT_TRUE(flashback[0].flashback);
    EXPECT_TRUE(flashback[1].flashback) << "the present-time marker returns to the passage's own mark";
    EXPECT_FALSE(flashback[0].unreliable);
}

TEST(PassageSentences, CardsGiveOnlyAuthorRecords)
{
    // The condition, the lie, the quotation and both passage marks are there to tempt the
    // classifier; on a card none of them may leave a trace, and the quotation does not split its
    // sentence into two records.
    const std::string text = "If he lied, \u201Cmaybe\u201D she said. Born 1850.";
    const auto records = classify_passage_sentences(text, "card", true, true);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.mode, NarrativeMode::author_record);
        EXPECT_TRUE(r.sentence.empty());
        EXPECT_FALSE(r.attribution);
        EXPECT_FALSE(r.quoted || r.lie || r.hypothetical || r.flashback || r.unreliable);
    }
    EXPECT_EQ(records[1].text, "Born 1850.");
    EXPECT_EQ(records[1].index, 1u);
    // The span keeps the space that was trimmed from the record's text.
    EXPECT_EQ(text.substr(records[1].start, records[1].end - records[1].start), " Born 1850.");
}

TEST(PassageSentences, OpeningMarkAfterALineBreakGivesAnEmptyPiece)
{
    const auto records = classify_passage_sentences("He waited.\n\"Come in,\" she said.", "manuscript", false, false);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "He waited.");
    EXPECT_EQ(records[1].text, "Come in,");
    EXPECT_EQ(records[1].index, 2u) << "the line break's sentence holds only the opening mark and gives no record";
}

}
