/*
 * Checks the operations on a TextUnit, a UTF-8 text with a list of runs whose lengths are byte
 * counts that together cover the text. Small helpers build styles and units, and the tests then
 * normalise, look up, edit, split and join them and compare the resulting runs. Two rules return
 * throughout: neighbours of equal style merge into one run, and a note marker stays a run of its
 * own with its own style.
 */
#include "document/text_unit.hpp"

#include "text_styles.hpp"

#include <gtest/gtest.h>

#include <concepts>

using namespace mirefold::document;
using mirefold::document::test_support::marks;

namespace {

TextStyle note(std::string id)
{
    TextStyle s;
    s.note_id = std::move(id);
    return s;
}

// The title is left unset, which means no title attribute and is not the same as an empty title.
TextStyle link(std::string href)
{
    TextStyle s;
    s.link = InlineLink { std::move(href), std::nullopt };
    return s;
}

// Takes the runs as they are, without normalising, so a test can start from a list that breaks the
// rules.
TextUnit unit(std::string text, std::vector<TextRun> runs)
{
    return TextUnit { std::move(text), std::move(runs) };
}

}

TEST(TextUnit, NormalizeRestoresInvariants)
{
    // Text without runs gets one plain run over all its 3 bytes.
    TextUnit bare { "abc", {} };
    normalize_runs(bare);
    EXPECT_EQ(bare.runs, (std::vector<TextRun> { { TextStyle {}, 3 } }));

    // Empty text ends with no runs at all, so the zero-length bold one goes.
    TextUnit empty { "", { { marks(MARK_BOLD), 0 } } };
    normalize_runs(empty);
    EXPECT_TRUE(empty.runs.empty());

    TextUnit bold = unit("abcd", { { marks(MARK_BOLD), 2 }, { marks(MARK_BOLD), 2 } });
    normalize_runs(bold);
    EXPECT_EQ(bold.runs, (std::vector<TextRun> { { marks(MARK_BOLD), 4 } }));

    // A dagger takes 3 bytes. The two markers carry the same id and still must not merge.
    std::string daggers = "\xE2\x80\xA0\xE2\x80\xA0";
    TextUnit markers = unit(daggers, { { note("a"), 3 }, { note("a"), 3 } });
    normalize_runs(markers);
    EXPECT_EQ(markers.runs.size(), 2u);
}

TEST(TextUnit, FindRunAt)
{
    // The runs cover bytes 0 to 2, 2 to 4 and 4 to 6. At a boundary the style comes from the run
    // before it, except that a link or a note id is not carried past its end; offset 0 has nothing
    // before it and takes the first run.
    TextUnit u = unit("abcdef", { { marks(MARK_ITALIC), 2 }, { link("https://a.example"), 2 }, { TextStyle {}, 2 } });
    EXPECT_EQ(find_run_at(u.runs, 0).marks, MARK_ITALIC);
    // Inside the link the link continues; at its end it does not.
    EXPECT_TRUE(find_run_at(u.runs, 3).link.has_value());
    EXPECT_FALSE(find_run_at(u.runs, 4).link.has_value());
    EXPECT_FALSE(find_run_at(u.runs, 2).link.has_value());
    EXPECT_TRUE(identical_style(find_run_at({}, 0), TextStyle {}));

    // The marker covers bytes 1 to 4, so offset 4 is just behind it, and text typed there must not
    // become part of the note.
    TextUnit marker = unit("a\xE2\x80\xA0" "b", { { TextStyle {}, 1 }, { note("n1"), 3 }, { TextStyle {}, 1 } });
    EXPECT_FALSE(find_run_at(marker.runs, 4).note_id.has_value());
}

TEST(TextUnit, ApplyTextDiff)
{
    TextUnit bold = unit("abcd", { { marks(MARK_BOLD), 4 } });
    // With no style given, new text takes the style around it, so the run grows from 4 to 6.
    EXPECT_EQ(apply_text_diff(bold, "abcdef", std::nullopt), (std::vector<TextRun> { { marks(MARK_BOLD), 6 } }));
    EXPECT_EQ(apply_text_diff(bold, "a", std::nullopt), (std::vector<TextRun> { { marks(MARK_BOLD), 1 } }));
    // A given style applies to the inserted byte alone, which cuts the bold run into 2, 1 and 2.
    EXPECT_EQ(apply_text_diff(bold, "abXcd", marks(MARK_ITALIC)),
        (std::vector<TextRun> { { marks(MARK_BOLD), 2 }, { marks(MARK_ITALIC), 1 }, { marks(MARK_BOLD), 2 } }));

    // "é" (C3 A9) replaced by "ç" (C3 A7): the shared first byte must not split either character.
    TextUnit accented = unit("x\xC3\xA9", { { marks(MARK_ITALIC), 1 }, { TextStyle {}, 2 } });
    // The common start is "x" and not "x" plus C3, so the whole 2-byte character counts as
    // replaced. The new one takes the italic of "x", giving 1 + 2 = 3.
    auto runs = apply_text_diff(accented, "x\xC3\xA7", std::nullopt);
    EXPECT_EQ(runs, (std::vector<TextRun> { { marks(MARK_ITALIC), 3 } }));
}

// A letter typed or deleted beside an equal one could have been at either place: the caret says
// where, and the text there takes the style of that place.
TEST(TextUnit, ApplyTextDiffPlacesAnAmbiguousEditAtTheCaret)
{
    // "ab" plain, then "bc" bold.
    TextUnit u = unit("abbc", { { TextStyle {}, 2 }, { marks(MARK_BOLD), 2 } });
    struct Case {
        const char* name;
        const char* text;
        // The caret is a byte offset in the new text, after the edit. For "abbbc" caret 3 puts the
        // new b at bytes 2 to 3, behind the plain one, and caret 4 at 3 to 4, behind the bold one.
        // Caret 1 would make "a" the typed letter, which leaves "bbbc" and not "abbc", so it is
        // ignored and the common start "abb" decides.
        std::optional<std::size_t> caret;
        std::vector<TextRun> runs;
    } cases[] = {
        { "a b typed after the plain b", "abbbc", 3, { { TextStyle {}, 3 }, { marks(MARK_BOLD), 2 } } },
        { "a b typed after the bold b", "abbbc", 4, { { TextStyle {}, 2 }, { marks(MARK_BOLD), 3 } } },
        { "without a caret the longest common start decides", "abbbc", std::nullopt, { { TextStyle {}, 2 }, { marks(MARK_BOLD), 3 } } },
        { "the plain b deleted", "abc", 1, { { TextStyle {}, 1 }, { marks(MARK_BOLD), 2 } } },
        { "the bold b deleted", "abc", 2, { { TextStyle {}, 2 }, { marks(MARK_BOLD), 1 } } },
        { "a caret that fits no single edit is left aside", "abbbc", 1, { { TextStyle {}, 2 }, { marks(MARK_BOLD), 3 } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(apply_text_diff(u, c.text, std::nullopt, c.caret), c.runs);
    }
}

TEST(TextUnit, MarksAndRanges)
{
    // Subscript and superscript exclude each other, so setting one clears the other.
    TextUnit sub = unit("abc", { { marks(MARK_SUBSCRIPT), 3 } });
    set_mark_in_range(sub, 0, 3, MARK_SUPERSCRIPT, true);
    EXPECT_EQ(sub.runs, (std::vector<TextRun> { { marks(MARK_SUPERSCRIPT), 3 } }));

    // The two bold runs are left unmerged on purpose: normalising would reduce them to one and
    // show that the call did more than nothing.
    TextUnit untouched = unit("abc", { { marks(MARK_BOLD), 1 }, { marks(MARK_BOLD), 2 } });
    set_mark_in_range(untouched, 1, 1, MARK_ITALIC, true);
    EXPECT_EQ(untouched.runs.size(), 2u) << "an empty range neither changes nor normalises";

    TextUnit with_marker = unit("ab\xE2\x80\xA0" "cd", { { marks(MARK_BOLD), 2 }, { note("n"), 3 }, { marks(MARK_BOLD), 2 } });
    // False because the marker's run inside the range is not bold; range_text_has_mark differs
    // exactly here.
    EXPECT_FALSE(range_has_mark(with_marker, 0, 7, MARK_BOLD));
    EXPECT_TRUE(range_has_mark(with_marker, 0, 2, MARK_BOLD));
    set_mark_in_range(with_marker, 0, 7, MARK_ITALIC, true);
    EXPECT_EQ(with_marker.runs[1].style.marks, 0) << "note markers keep their own style";
}

TEST(TextUnit, SplitAndAppend)
{
    TextUnit u = unit("hello", { { marks(MARK_BOLD), 5 } });
    // The unit keeps the part before the offset and the call returns the rest, so a split at 0
    // moves everything and leaves neither text nor runs.
    TextUnit all = split_unit_at(u, 0);
    EXPECT_TRUE(u.runs.empty());
    EXPECT_EQ(u.text, "");
    EXPECT_EQ(all.text, "hello");

    TextUnit v = unit("hello", { { marks(MARK_BOLD), 5 } });
    TextUnit none = split_unit_at(v, 5);
    EXPECT_EQ(none.text, "");
    EXPECT_TRUE(none.runs.empty());

    TextUnit w = unit("ab", { { marks(MARK_BOLD), 2 } });
    // Equal styles merge across the seam, 2 + 2 = 4.
    append_unit(w, unit("cd", { { marks(MARK_BOLD), 2 } }));
    EXPECT_EQ(w.runs, (std::vector<TextRun> { { marks(MARK_BOLD), 4 } }));
}

TEST(TextUnit, LineEndingsAndOffsets)
{
    using V = std::vector<std::string>;
    // With true each line break separates, so blank lines survive; with false a row of breaks
    // counts as one separator. A break at the start or end still yields an empty line, and empty
    // text gives one empty line, not none.
    EXPECT_EQ(normalize_line_endings("a\r\nb\rc", true), (V { "a", "b", "c" }));
    EXPECT_EQ(normalize_line_endings("a\r\nb\rc", false), (V { "a", "b", "c" }));
    EXPECT_EQ(normalize_line_endings("", true), (V { "" }));
    EXPECT_EQ(normalize_line_endings("", false), (V { "" }));
    EXPECT_EQ(normalize_line_endings("a\n\nb", true), (V { "a", "", "b" }));
    EXPECT_EQ(normalize_line_endings("a\n\n\nb", false), (V { "a", "b" }));
    EXPECT_EQ(normalize_line_endings("a\n", true), (V { "a", "" }));
    EXPECT_EQ(normalize_line_endings("\n\na", false), (V { "", "a" }));
    EXPECT_EQ(normalize_line_endings("a\n\n", false), (V { "a", "" }));

    // Characters are code points: "a" is 1 byte and "é" 2, so character 2 starts at byte 3. An
    // index past the end gives the text's size, 4.
    EXPECT_EQ(char_to_byte_offset("a\xC3\xA9" "b", 2), 3u);
    EXPECT_EQ(char_to_byte_offset("a\xC3\xA9" "b", 9), 4u);
    EXPECT_EQ(char_count("a\xF0\x9F\x98\x80"), 2u);
}

// Styles have two comparisons (runs merge by one, copies match by the other); an operator== would
// quietly pick one of them.
static_assert(!std::equality_comparable<TextStyle>);

TEST(TextUnit, StyleComparisons)
{
    TextStyle marker = note("n1");
    EXPECT_FALSE(same_style(marker, marker)) << "a note marker equals nothing, itself included";
    EXPECT_TRUE(identical_style(marker, marker));
    EXPECT_FALSE(identical_style(marker, note("n2")));
    EXPECT_TRUE(same_style(marks(MARK_BOLD), marks(MARK_BOLD)));
    EXPECT_FALSE(same_style(link("https://a.example"), TextStyle {}));
}

TEST(TextUnit, RangeTextHasMarkPassesOverNoteMarkers)
{
    TextUnit with_marker = unit("ab\xE2\x80\xA0" "cd", { { marks(MARK_BOLD), 2 }, { note("n"), 3 }, { marks(MARK_BOLD), 2 } });
    EXPECT_TRUE(range_text_has_mark(with_marker, 0, 7, MARK_BOLD));
    // With no text left to test, the answer is false and not vacuously true.
    EXPECT_FALSE(range_text_has_mark(with_marker, 2, 5, MARK_BOLD)) << "a range of a marker alone";
    EXPECT_FALSE(range_text_has_mark(with_marker, 0, 7, MARK_ITALIC));
    EXPECT_TRUE(holds_note_marker(with_marker));
    EXPECT_FALSE(holds_note_marker(unit("ab", { { marks(MARK_BOLD), 2 } })));
}
