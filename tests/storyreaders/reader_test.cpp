/*
 * Checks the text helpers under the readers: splitting passages into sentences, cutting excerpts
 * within a budget, and preparing text for regex matching. Positions are byte offsets while excerpt
 * budgets count characters, so many rows use curly quotes or accented letters to keep the two
 * apart. Several helpers return views into the text they were given, which therefore has to
 * outlive the result. The sentence splitter is held to a slow reference version for its answers
 * and to a processor time bound for its speed.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "core/chars.hpp"
#include "corpus_paragraphs.hpp"

using namespace mirefold::storyreaders;

namespace {

TEST(ReaderPatterns, EveryBuiltInPatternCompiles)
{
    const auto sources = reader_pattern_sources();
    // Guards the loop against passing on an empty or badly shortened list of patterns.
    ASSERT_GT(sources.size(), 50u);
    for (const auto& p : sources) {
        SCOPED_TRACE(std::string(p.name));
        auto re = mirefold::pattern::compile_reader_regex(p.source);
        EXPECT_TRUE(re.has_value()) << p.source << ": " << (re ? "" : re.error());
    }
    // Both sizes are exact, so adding or removing a word in either set fails here until the number
    // is changed too.
    EXPECT_EQ(name_stop_words().size(), 139u);
    EXPECT_EQ(mirefold::models::possession_nouns().size(), 28u);
}

// length has to be at least 2: the subtraction is unsigned and would wrap round to a huge size. A
// length of 100 gives 98 letters, the stop and the space.
std::string sentence_of(std::size_t length, char fill)
{
    // `length` characters including the full stop and one trailing space.
    return std::string(length - 2, fill) + ". ";
}

TEST(CutExcerpt, WidensByWholeSentencesWithinTheBudget)
{
    std::string text;
    for (char c = 'a'; c < 'a' + 9; ++c)
        text += sentence_of(100, c);
    // Ten bytes into the fifth sentence, the one made of the letter e, which covers 400 to 499.
    const std::size_t fifth = 4 * 100 + 10;
    const std::string_view excerpt = cut_excerpt(text, fifth, 450, reader_sentence_pattern());
    // Sentences c to f make 400 characters, less the trimmed last space. A fifth sentence would
    // bring it to 499, over the budget of 450.
    EXPECT_EQ(excerpt.size(), 399u);
    EXPECT_EQ(excerpt.front(), 'c');
    EXPECT_EQ(excerpt.back(), '.');
    EXPECT_EQ(excerpt, std::string_view(text).substr(200, 399));
}

struct ExcerptCase {
    const char* name;
    std::string text;
    std::size_t position;
    std::size_t budget;
    std::string expected;
};

TEST(CutExcerpt, Table)
{
    const std::string long_sentence = std::string(599, 'x') + ".";
    const std::string two_byte = std::string("A ") + [] {
        std::string s;
        for (int i = 0; i < 447; ++i)
            s += "é";
        return s;
    }() + ".";
    // A sentence of 600 characters comes back whole despite the budget of 450, so the budget
    // limits widening and not the sentence at the position. "Mr." counts as a sentence of its own
    // here: "Brown died." uses up all 11 characters of its budget, and a larger one lets "Mr."
    // back in.
    const ExcerptCase cases[] = {
        {"long own sentence", "Short one. " + long_sentence + " Short two.", 20, 450, long_sentence},
        {"only punctuation", " ... ", 1, 450, "..."},
        {"position in no sentence", "!!! First one. Second one.", 1, 12, "First one."},
        {"abbreviation splits", "Mr. Brown died.", 4, 11, "Brown died."},
        {"abbreviation fits", "Mr. Brown died.", 4, 450, "Mr. Brown died."},
        {"separator trimmed", "He died.\x1e", 0, 450, "He died."},
        {"stops at text start", "One. Two. Three. Four.", 0, 450, "One. Two. Three. Four."},
        {"counts characters not bytes", two_byte, 3, 450, two_byte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cut_excerpt(c.text, c.position, c.budget, reader_sentence_pattern()), c.expected);
    }
    // The judge's excerpt keeps the trailing separator that cut_excerpt removes. U+001C to U+001F
    // are not Unicode white space, so reader_trim strips them and the general trim leaves them.
    EXPECT_EQ(judge_excerpt("He died.\x1e", 0, 450), "He died.\x1e");
    EXPECT_EQ(reader_trim("\x1f a \x1c"), "a");
    EXPECT_EQ(mirefold::core::trim_unicode_white("\x1f a \x1c"), "\x1f a \x1c");
}

struct SpanCase {
    const char* text;
    std::vector<SentenceSpan> spans;
};

TEST(SentenceSpans, Table)
{
    // Starts are bytes: "Then left." begins at 18 because each curly quote takes three. Spans keep
    // their trailing space, and leading dots belong to no span, so "...Hello" starts at 3. "Mr.",
    // "Mrs.", "St.", "Dr." and "Mme." join what follows, whereas "Ms." and "Miss." end a sentence.
    const SpanCase cases[] = {
        {"Mr. Smith left. He waved.", {{0, "Mr. Smith left. "}, {16, "He waved."}}},
        {"St. Ives is far.", {{0, "St. Ives is far."}}},
        {"Mrs. Grey sat.", {{0, "Mrs. Grey sat."}}},
        {"Ms. Grey sat.", {{0, "Ms. "}, {4, "Grey sat."}}},
        {"Miss. Grey sat.", {{0, "Miss. "}, {6, "Grey sat."}}},
        {"Wait... what?", {{0, "Wait... "}, {8, "what?"}}},
        {"...Hello", {{3, "Hello"}}},
        {"", {}},
        {"He said “Go.” Then left.", {{0, "He said “Go.” "}, {18, "Then left."}}},
        {"Dr. Mme. Lune came.\x1d Next.", {{0, "Dr. Mme. Lune came.\x1d "}, {21, "Next."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sentence_spans(c.text), c.spans);
    }
}

// The split as it was first written, testing the whole sentence so far for an abbreviation at its
// end: too slow for long runs of abbreviations, but the answer the split must keep giving.
std::vector<SentenceSpan> sentence_spans_testing_whole_sentences(std::string_view text)
{
    std::vector<SentenceSpan> spans;
    for (const Span& m : reader_sentence_pattern().find_all(text)) {
        // The empty check has to come first, as back() on an empty vector is undefined. For "Mr.
        // Smith left. He waved." the first match is "Mr. ", so the second is merged into it; the
        // merged text ends in "left. ", so "He waved." starts a new span.
        if (!spans.empty() && abbreviation_end_pattern().is_match(spans.back().text)) {
            // Extends from the old start to the end of this match, so the span stays one unbroken
            // view of the text.
            spans.back().text = text.substr(spans.back().start, m.end - spans.back().start);
            continue;
        }
        spans.push_back(SentenceSpan{m.start, text.substr(m.start, m.end - m.start)});
    }
    return spans;
}

TEST(SentenceSpans, AreThoseOfTestingWholeSentencesOnTheCorpusAndOnRunsOfAbbreviations)
{
    // Beside real abbreviations the runs hold near misses such as "HMr. ", "mr. " and "Ab. ", and
    // unusual endings such as a no-break space, a closing quote or a separator.
    const auto texts = mirefold::storyreaders::testing::corpus_and_runs_of(
        {"Mr. ", "Dr. St. ", "Mrs.\u00a0", "Messrs. Mme. Mlle. ", "Mr.\u201d ", "Mr.. ", "Ab. ", "Mr.\x1d", "HMr. ",
         "mr. ", "Mr.\n\n", "Mr. \u201cSt. ", "Mr.?! Dr. "});
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        ASSERT_EQ(sentence_spans(text), sentence_spans_testing_whole_sentences(text));
    }
}

// A reading means nothing alone; subtract two taken on the same thread, since the clock counts the
// processor time of the calling thread.
double reader_thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// 48 KB of abbreviations make one sentence; testing the whole of it at every match took 1.7 s of
// processor time in a debug build, the last match alone a hundredth of that. Processor time, so that
// a busy machine does not fail the bound, which leaves room for a sanitizer build.
TEST(SentenceSpans, ARunOfAbbreviationsIsSplitInLinearTime)
{
    for (const char* run : {"Mr. ", "Dr. St. "}) {
        SCOPED_TRACE(run);
        // Built before the clock is read, so that making the text is not charged to the split.
        const std::string text = mirefold::storyreaders::testing::repeated_to(run, 48 * 1024);
        const double start = reader_thread_cpu_seconds();
        const std::vector<SentenceSpan> spans = sentence_spans(text);
        EXPECT_LT(reader_thread_cpu_seconds() - start, 0.25);
        // A fast answer must also be the right one: the whole run is still a single span of full
        // length.
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].text.size(), text.size());
    }
}

TEST(HitSpans, SentenceHoldingTheOffsetOrTheWholePassage)
{
    const std::vector<ReaderChapter> chapters = {{{"!!! Mr. Brown died. He rose."}}};
    // Offset 8 is the B of "Brown". The sentence begins at 3, right after the exclamation marks,
    // hence the leading space in the result.
    EXPECT_EQ(hit_sentence_text(chapters, 0, 0, 8), " Mr. Brown died. ");
    EXPECT_EQ(hit_sentence_range(chapters, 0, 0, 21), (Span{20, 28}));
    // Offset 1 lies among the exclamation marks, in no sentence, so the range falls back to the
    // whole passage.
    EXPECT_EQ(hit_sentence_range(chapters, 0, 0, 1), (Span{0, 28}));
    EXPECT_EQ(pair_excerpt(chapters, 0, 0, 8), "Mr. Brown died. He rose.");
    // The separator U+001E, the no-break space and the ideographic space all divide words: three
    // in the first passage, none in the blank one and two in the next chapter.
    const std::vector<ReaderChapter> two = {{{"One two\x1ethree", "  "}}, {{"\u00a0four\u3000five. "}}};
    EXPECT_EQ(chapter_word_count(two), 5u);
}

TEST(AlignWordChars, KeepsOffsetsAndMakesWordBoundariesFollowLettersAndNumbers)
{
    const std::string ascii = "plain text";
    EXPECT_TRUE(align_word_chars(ascii).borrowed());
    EXPECT_EQ(align_word_chars(ascii).view().data(), ascii.data());
    for (const std::string text : {"x² and ½", "e\u0301clat", "a\u200db", "naïve"}) {
        SCOPED_TRACE(text);
        const CowText aligned = align_word_chars(text);
        // Equal byte length is what lets a match found in the aligned copy be used as a position
        // in the original text.
        EXPECT_EQ(aligned.view().size(), text.size());
    }
    auto bounded_x = mirefold::pattern::compile_reader_regex("\\bx\\b");
    ASSERT_TRUE(bounded_x);
    // The superscript two counts as a number and so as part of the word, which leaves no boundary
    // after x.
    EXPECT_FALSE((*bounded_x)->is_match(align_word_chars("x²").view()));
    auto bounded_e = mirefold::pattern::compile_reader_regex("\\be\\b");
    ASSERT_TRUE(bounded_e);
    // The combining accent does not count as a word character once aligned, so e stands alone
    // before it.
    EXPECT_TRUE((*bounded_e)->is_match(align_word_chars("e\u0301clat").view()));
}

// A memo changes no answer: sentences are views into the text asked about even when the same
// content was split before at another address, and an aligned text is the same copy.
TEST(ReaderTextMemo, AnswersAsWithoutOne)
{
    const std::vector<std::string> texts = {
        "Mr. Brown came. He sat down! Did he? ",
        "“Come here,” she said. It’s late.",
        "x² and ½ are here. e\u0301clat.",
        "",
        "no end",
    };
    // Collected before a memo exists, as the answers to compare with. The spans view into texts,
    // which must stay unchanged, while the aligned texts are copied because their CowText ends
    // with the statement.
    std::vector<std::vector<SentenceSpan>> spans_without;
    std::vector<std::string> aligned_without;
    for (const std::string& text : texts) {
        spans_without.push_back(sentence_spans(text));
        aligned_without.emplace_back(align_word_chars(text).view());
    }
    // No call takes the memo as an argument; it can take effect only by being alive in this scope.
    const ReaderTextMemo memo;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i]);
            // A fresh string in both rounds: the second asks about known content when the first
            // round's buffer is already gone.
            const std::string copy = texts[i];
            const std::vector<SentenceSpan> spans = sentence_spans(copy);
            ASSERT_EQ(spans.size(), spans_without[i].size());
            for (std::size_t s = 0; s < spans.size(); ++s) {
                EXPECT_EQ(spans[s].start, spans_without[i][s].start);
                EXPECT_EQ(spans[s].text, spans_without[i][s].text);
                // Comparing addresses catches a remembered view into an earlier buffer, which
                // could still compare equal by content.
                EXPECT_EQ(spans[s].text.data(), copy.data() + spans[s].start);
            }
            const CowText aligned = align_word_chars(copy);
            EXPECT_EQ(aligned.view(), aligned_without[i]);
            if (aligned.borrowed()) {
                EXPECT_EQ(aligned.view().data(), copy.data());
            }
        }
    }
    {
        // The end of a nested memo must not disturb the outer one, so the question after this
        // block is asked with the outer memo still alive.
        const ReaderTextMemo inner;
        EXPECT_EQ(sentence_spans(texts[0]).size(), spans_without[0].size());
    }
    EXPECT_EQ(sentence_spans(texts[1]).size(), spans_without[1].size());
}

TEST(ReaderText, AlternationQuotationAndFolding)
{
    // Longer names go first because regex alternation commonly takes the first branch that fits,
    // and "Mary" would then win over "Mary Ann".
    EXPECT_EQ(escaped_alternation({"Mary", "Mary Ann", "Al"}), "Mary Ann|Mary|Al");
    EXPECT_EQ(escaped_alternation({"a.b"}), "a\\.b");
    EXPECT_EQ(escaped_alternation({}), "");
    // Longest first, then alphabetical among equal lengths; duplicates are kept.
    EXPECT_EQ(word_alternation({"bb", "a", "cc", "bb"}), "bb|bb|cc|a");

    // A straight apostrophe counts as a quotation mark when no letter stands before it, so "'Tis"
    // does and "don't" does not.
    EXPECT_TRUE(contains_quotation_mark("'Tis late"));
    EXPECT_TRUE(contains_quotation_mark("rock 'n' roll"));
    EXPECT_FALSE(contains_quotation_mark("don't"));
    EXPECT_FALSE(contains_quotation_mark("it’s"));

    // A mark in the sentence itself is enough, whatever the text before it. Otherwise the text up
    // to the offset decides: three straight quotes leave a quotation open, two leave it closed.
    EXPECT_TRUE(inside_quotation("x", 0, "He said \"no\"."));
    EXPECT_TRUE(inside_quotation("“Come here. Now.", 12, "Now."));
    EXPECT_TRUE(inside_quotation("\"a\" \"b", 6, "Next."));
    EXPECT_FALSE(inside_quotation("\"a\" b ", 6, "Next."));
    EXPECT_FALSE(inside_quotation("I don’t know. ", 14, "Next."));
    EXPECT_TRUE(inside_quotation("‘Wait. ", 7, "Next."));
    EXPECT_FALSE(inside_quotation("‘Wait.’ ", 12, "Next."));
    // A closing single quote at the very end of the prefix, one followed by a letter (an elision),
    // and quotation marks cut short by the prefix's end or broken by a stray byte before them.
    EXPECT_FALSE(inside_quotation("‘Wait’", 10, "Next."));
    // Byte 9 falls inside the three-byte closing quote, which therefore does not count, and the
    // quotation stays open.
    EXPECT_TRUE(inside_quotation("‘Wait’", 9, "Next."));
    EXPECT_FALSE(inside_quotation("‘Wait’s", 10, "Next."));
    // One byte more brings in the s, which turns the mark into an apostrophe; at offset 10 it
    // still closed the quotation.
    EXPECT_TRUE(inside_quotation("‘Wait’s", 11, "Next."));
    EXPECT_FALSE(inside_quotation("“Wait", 2, "Next."));
    EXPECT_TRUE(inside_quotation("\xE2\x80“", 5, "Next."));
    EXPECT_FALSE(inside_quotation("\xE2\x80”“", 8, "Next."));
    EXPECT_TRUE(contains_quotation_mark("('Tis"));
    EXPECT_TRUE(contains_quotation_mark("—'Tis"));
    EXPECT_FALSE(contains_quotation_mark("é'Tis"));

    // Both Turkish letters take two bytes and become a one-byte i, so offsets in the folded text
    // do not fit the original. Other capitals stay as they are.
    EXPECT_EQ(fold_dotted_i("İSTANBUL ılık"), "iSTANBUL ilik");
    EXPECT_EQ(fold_dotted_i_cow("İstanbul").view(), "istanbul");
    const std::string plain = "plain";
    EXPECT_EQ(fold_dotted_i_cow(plain).view().data(), plain.data());

    const PeopleIndex people = {{"Anna", Gender::female}};
    EXPECT_EQ(known_names_in_text("Anna met Bob and Anna", people), (std::vector<std::string_view>{"Anna", "Anna"}));

    ReasonCounts counts;
    bump_reason_count(&counts, "fits");
    bump_reason_count(&counts, "fits");
    // A null pointer is accepted and counts nothing, so the total below stays at 2.
    bump_reason_count(nullptr, "fits");
    EXPECT_EQ(counts.at("fits"), 2u);
}

TEST(ReaderHelpers, WordsChecksumsAndStats)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one.
    // The two word collectors differ on U+001E: the first splits there, the second keeps it inside
    // a name.
    const std::string text = "a\x1e" "b  c";
    EXPECT_EQ(mirefold::models::collect_whitespace_words(text), (std::vector<std::string_view>{"a", "b", "c"}));
    EXPECT_EQ(mirefold::models::collect_name_words(text), (std::vector<std::string_view>{"a\x1e" "b", "c"}));

    // Two spaces divide checksum from name, so a name may contain single spaces. The carriage
    // return is dropped and the blank line skipped; one space alone, as in the next check, yields
    // no entry.
    EXPECT_EQ(checksum_entries("abc  one.onnx\r\n\ndef  two words.txt"),
              (std::vector<ChecksumEntry>{{"one.onnx", "abc"}, {"two words.txt", "def"}}));
    EXPECT_TRUE(checksum_entries("abc one.onnx\n").empty());

    const CountMap candidates = {{"Ann", 1}, {"Bob", 1}, {"Cy", 1}, {"Dee", 1}, {"Eve", 1}};
    const CountMap qualifying = {{"Ann", 5}, {"Bob", 5}, {"Cy", 5}, {"Dee", 5}, {"Eve", 1}};
    const CountMap he = {{"Ann", 2}, {"Bob", 3}, {"Cy", 1}};
    const CountMap she = {{"Bob", 2}, {"Dee", 4}};
    // Eve is dropped, her qualifying count of 1 being under the 2 passed here. Ann with two male
    // votes gets a gender; Cy with one, and Bob with three against two, stay unknown.
    const auto stats = name_stats(candidates, qualifying, he, she, 2);
    const std::vector<std::pair<std::string, Gender>> expected = {
        {"Ann", Gender::male}, {"Bob", Gender::unknown}, {"Cy", Gender::unknown}, {"Dee", Gender::female}};
    EXPECT_EQ(stats, expected);

    const std::string ranged = "  word\x1f  ";
    // The second range holds nothing but spaces and disappears instead of returning as an empty
    // span.
    EXPECT_EQ(trimmed_ranges(ranged, {{0, ranged.size()}, {0, 2}}), (std::vector<Span>{{2, 6}}));

    const PeopleIndex people = {{"Al", Gender::male}, {"Anna Lee", Gender::female}, {"B", Gender::male},
                                {"Bea", Gender::female}, {"eve", Gender::female}};
    // Left out are the name of two words, the single letter and the name in lower case.
    EXPECT_EQ(collect_name_keys_for_ages(people), (std::vector<std::string_view>{"Al", "Bea"}));

    EXPECT_TRUE(abbreviation_end_pattern().is_match("said Mr. "));
    EXPECT_TRUE(abbreviation_end_pattern().is_match("Mme."));
    EXPECT_FALSE(abbreviation_end_pattern().is_match("said Mrs"));
    // A match includes the space after the stop, so the ends are 4 and 9, where the next sentence
    // begins.
    EXPECT_EQ(collect_match_ends(linker_sentence_end_pattern(), "Go. Now! x"), (std::vector<std::size_t>{4, 9}));

    std::map<std::string, int> map = {{"a", 1}, {"b", 2}};
    // Entries are moved out in the order of the keys given, which leaves the map empty once all
    // its keys are named.
    const auto moved = entries_in_key_order(map, {"b", "a"});
    EXPECT_EQ(moved, (std::vector<std::pair<std::string, int>>{{"b", 2}, {"a", 1}}));
    EXPECT_TRUE(map.empty());
}

// A type local to this test, so the function has to work on any type with these fields.
struct YearsStatement {
    std::size_t chapter, passage, start, sentence_start;
};

TEST(ReaderHelpers, HitsBetweenPositions)
{
    const std::vector<YearsStatement> statements = {
        {0, 0, 5, 0},   // before the earlier age
        {0, 0, 20, 15}, // between
        {0, 1, 40, 30}, // in the later age's sentence, after the age
        {0, 1, 60, 55}, // in the sentence after
    };
    // Statement 2 starts at 40, past the upper limit of 30, but still counts because its sentence
    // starts at 30. Statement 3, whose sentence starts at 55, does not. The results are indexes
    // into statements.
    EXPECT_EQ(hits_between_positions(statements, {0, 0, 10}, {0, 1, 30}), (std::vector<std::size_t>{1, 2}));
}

}
