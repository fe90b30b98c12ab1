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

}
}
