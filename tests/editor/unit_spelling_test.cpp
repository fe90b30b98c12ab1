#include "editor/unit_spelling.hpp"

#include "spelling_engines.hpp"

#include <gtest/gtest.h>

namespace mirefold::editor {

using document::EditorDocument;
using document::TextUnit;
using document::UnitRef;
using document::new_text_block;
namespace {

using Words = std::vector<std::string>;

Words words_of(const TextUnit& unit, const std::vector<WordSpan>& spans)
{
    Words words;
    for (const auto& span : spans)
        words.push_back(unit.text.substr(span.byte_start, span.byte_end - span.byte_start));
    return words;
}

// "The colr of “teh” speling": the checker's misspelt words of the unit's text, without the one at
// the caret and without the one in inline code, with the byte offsets of a text past ASCII.
TEST(UnitSpelling, MarksTheCheckersWordsButNotTheTypedOneNorCode)
{
    SharedSpellingState shared;
    shared.state = testing::ready_state("en-GB");
    TextUnit unit;
    unit.text = "The colr of \xE2\x80\x9Cteh\xE2\x80\x9D speling";
    unit.runs.resize(3);
    unit.runs[0].len = 15;
    unit.runs[1].len = 3;
    unit.runs[1].style.marks = document::MARK_CODE;
    unit.runs[2].len = unit.text.size() - 18;
    // The caret right after "speling", as while it is being typed; then elsewhere.
    EXPECT_EQ(words_of(unit, unit_spans_to_mark(shared, unit, 25)), (Words { "colr" }));
    EXPECT_EQ(words_of(unit, unit_spans_to_mark(shared, unit, 3)), (Words { "colr", "speling" }));
    unit.runs = { unit.runs[0] };
    unit.runs[0].len = unit.text.size();
    EXPECT_EQ(words_of(unit, unit_spans_to_mark(shared, unit, std::nullopt)), (Words { "colr", "teh", "speling" }));
}

TEST(UnitSpelling, NothingIsMarkedUntilTheCheckerIsReady)
{
    SharedSpellingState shared;
    TextUnit unit { "teh colr", {} };
    EXPECT_TRUE(unit_spans_to_mark(shared, unit, std::nullopt).empty());
}

// Typing goes on while the menu is open: a suggestion may replace only characters that still hold
// the clicked word.
TEST(UnitSpelling, AMenuTargetFitsOnlyWhileItsCharactersStillHoldTheWord)
{
    EditorDocument document;
    document.blocks.push_back(new_text_block("p", document::plain_text_unit("\xE2\x80\x9CSo teh end")));
    SpellingTarget target { "teh", std::nullopt, { 0, 0 }, 4, 7, 0 };
    struct Case {
        const char* name;
        const char* text;
        UnitRef unit;
        bool fits;
    };
    const Case cases[] = {
        { "unchanged", "\xE2\x80\x9CSo teh end", { 0, 0 }, true },
        { "typed before the word", "\xE2\x80\x9CSo, teh end", { 0, 0 }, false },
        { "word corrected by hand", "\xE2\x80\x9CSo the end", { 0, 0 }, false },
        { "text cut short", "\xE2\x80\x9CSo t", { 0, 0 }, false },
        { "unit gone", "\xE2\x80\x9CSo teh end", { 1, 0 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document.blocks[0].units[0].text = c.text;
        target.unit = c.unit;
        EXPECT_EQ(spelling_target_fits(document, target), c.fits);
    }
}


// After an edit only the tokens it touched are checked again; the words, their character and
// byte offsets, must be those a check of the whole new text finds, wherever the edit falls.
TEST(UnitSpelling, AnEditedTextIsSpeltAsAWholeCheckSpellsIt)
{
    const std::string before = "Teh colr of \xE2\x80\x9Cthe\xE2\x80\x9D speling, caf\xC3\xA9 wrold\xC2\xA0recieve "
                               "www.exmaple.org/pth dont\xE2\x80\x99t mispell here\nand thier end";
    struct Case {
        const char* name;
        std::string after;
    };
    auto replace = [&](std::string_view from, std::string_view to) {
        std::string text = before;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const Case cases[] = {
        { "a letter typed at the start", "x" + before },
        { "a letter typed at the end", before + "q" },
        { "a letter typed inside a word", replace("colr", "coulr") },
        { "a word corrected", replace("speling", "spelling") },
        { "a space splits a word", replace("mispell", "mis pell") },
        { "a deleted space joins two words", replace("of \xE2\x80\x9C", "of\xE2\x80\x9C") },
        { "a deletion across words and a line break", replace("here\nand thier", "hthier") },
        { "a no-break space removed", replace("wrold\xC2\xA0recieve", "wroldrecieve") },
        { "inside a character past ASCII", replace("caf\xC3\xA9", "caf\xC3\xA8") },
        { "an address made a plain word", replace("www.exmaple.org/pth", "exmaple") },
        { "a slash makes a word an address", replace("thier", "th/ier") },
        { "an apostrophe typed", replace("dont\xE2\x80\x99t", "dont\xE2\x80\x99t'") },
        { "the text emptied", "" },
        { "everything new", "wrods and mroe wrods" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpellingState state = testing::ready_state("en-GB");
        SpellingState whole = testing::ready_state("en-GB");
        ASSERT_FALSE(check_spelling_words(state, before)->empty());
        SpanList edited = respell_edited_text(state, c.after, before);
        EXPECT_EQ(*edited, *check_spelling_words(whole, c.after));
        // The state holds the new text's words in place of the old text's.
        EXPECT_TRUE(state.span_cache.contains(c.after));
        EXPECT_EQ(state.span_cache.contains(before), c.after == before);
    }
}

// Adding a word to the dictionary empties the state's words, and the next edit is then checked
// whole rather than taken from words the dictionary no longer agrees with.
TEST(UnitSpelling, AnEditAfterADictionaryChangeIsCheckedWhole)
{
    SpellingState state = testing::ready_state("en-GB");
    const std::string before = "the colr and the speling";
    ASSERT_EQ(check_spelling_words(state, before)->size(), 2u);
    ignore_spelling_word(state, "colr");
    SpanList edited = respell_edited_text(state, before + "s", before);
    ASSERT_EQ(edited->size(), 1u);
    EXPECT_EQ((*edited)[0].byte_start, before.find("speling"));
}

}
}
