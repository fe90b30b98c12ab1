/*
 * Drives the editor with short text scripts and compares the resulting blocks, written as one line
 * of text, and the final caret. Most tests hand a table of cases to a shared checker; a case holds
 * a name, the input blocks, the script, the expected blocks and the expected caret, then
 * optionally note ids and expected messages. Script positions are block.unit followed by a
 * character offset, counted from 0. The expected caret reads block id/unit/offset, where b0 is the
 * first input block and a star stands for a block that the input did not have.
 */
#include "edit_run.hpp"

#include "document/convert.hpp"
#include "editor/block_format.hpp"
#include "editor/marks.hpp"
#include "editor/tables.hpp"

using namespace mirefold;
using namespace mirefold::editor::testing;

namespace {

// Differs from the typography Tab creates from nothing, {left,1.6,0,12,36}, so a result shows
// whether these values were carried over, dropped or replaced.
const core::Typography CENTRED_HEADING { "center", 1.5, 0, 12, 0 };
// Takes up one character position in its unit, however long its HTML is. Cases that use it also
// list "n1" among their notes.
const std::string MARKER = "<sup data-note-id=\"n1\">\xE2\x80\xA0</sup>";
// The cells a, b, c and d are units 0 to 3, row by row. Since cells are already written with inner
// paragraphs and a tbody, an edited table and an untouched one have the same form, and expected
// results can reuse this string.
const std::string TWO_BY_TWO = "<tbody><tr><td><p>a</p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p>d</p></td></tr></tbody>";

}

TEST(ScriptedEdits, NoScriptGivesTheStoredBlocks)
{
    // The double space, the typography and the div all have to come back exactly as stored. The
    // div also shows that a block type the editor does not edit passes through unharmed.
    auto project = one_document_project({ block("p", "<em>a</em>  b"), block("div", "<p>kept</p>"), block("h2", "T", CENTRED_HEADING) });
    EditResult result = run_edit(project, "", false);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.blocks, "p:<em>a</em>  b | div:<p>kept</p> | h2:T{center,1.5,0,12,0}");
    // The empty script places no caret, so there is no position to report.
    EXPECT_EQ(result.caret, "none");
}

// Typed text takes the style of the run before the caret, or of the first run at offset 0, but a
// link is not extended at its end. Offsets count characters, not bytes, UTF-16 units or HTML:
// after "a" and a four-byte character the caret is at 2, and the typed surrogate pair moves it to
// 3. "<&>" likewise moves it by 3 although it is stored as three entities. The C++ literals are
// split before "b" because b is a hex digit and would be read as part of the escape.
TEST(ScriptedEdits, Typing)
{
    check_edit_cases({
        { "inside bold text continues bold", { block("p", "ab<strong>cd</strong>") }, "caret 0.0 3\ntype \"x\"",
            "p:ab<strong>cxd</strong>", "b0/0/4" },
        { "at the very start takes the first run's style", { block("p", "<em>word</em>") }, "caret 0.0 0\ntype \"A\"",
            "p:<em>Aword</em>", "b0/0/1" },
        { "at the very end takes the last run's style", { block("p", "plain<strong>bold</strong>") }, "caret 0.0 9\ntype \"!\"",
            "p:plain<strong>bold!</strong>", "b0/0/10" },
        { "after a character above U+FFFF", { block("p", "a\xF0\x9F\x98\x80" "b") }, "caret 0.0 2\ntype \"\\ud83c\\udf89\"",
            "p:a\xF0\x9F\x98\x80\xF0\x9F\x8E\x89" "b", "b0/0/3" },
        { "a combining mark counts as a character", { block("p", "cafe") }, "caret 0.0 4\ntype \"\\u0301\"", "p:cafe\xCC\x81",
            "b0/0/5" },
        { "over a selection", { block("p", "hello world") }, "select 0.0 6 11\ntype \"there\"", "p:hello there", "b0/0/11" },
        { "at a link's end does not extend it", { block("p", "<a href=\"https://h.example\">ab</a>") }, "caret 0.0 2\ntype \"c\"",
            "p:<a href=\"https://h.example\">ab</a>c", "b0/0/3" },
        { "text that needs escaping", { block("p", "") }, "caret 0.0 0\ntype \"<&>\"", "p:&lt;&amp;&gt;", "b0/0/3" },
        { "a line break inside a paragraph", { block("p", "ab") }, "caret 0.0 1\nshift-enter", "p:a<br>b", "b0/0/2" },
    });
}

// What Enter makes depends on the block and the place. The end of a heading gives a plain
// paragraph without typography, the middle gives a second heading with it, and the end of a
// paragraph copies it. A list item splits inside its own block, so "ab" at 1 becomes units 0 and 1
// of b0, while an empty item is taken out and the list is closed or cut around it. A paragraph
// added to a table cell becomes the next unit, which moves the units of later cells up by one.
TEST(ScriptedEdits, Enter)
{
    check_edit_cases({
        { "middle of a heading gives two headings", { block("h2", "Title", CENTRED_HEADING) }, "caret 0.0 2\nenter",
            "h2:Ti{center,1.5,0,12,0} | h2:tle{center,1.5,0,12,0}", "*/0/0" },
        { "end of a heading gives a plain paragraph", { block("h2", "Title", CENTRED_HEADING) }, "caret 0.0 5\nenter",
            "h2:Title{center,1.5,0,12,0} | p:", "*/0/0" },
        { "start of a heading leaves an empty heading above", { block("h1", "T") }, "caret 0.0 0\nenter", "h1: | h1:T", "*/0/0" },
        { "end of a paragraph copies its typography", { block("p", "x", CENTRED_HEADING) }, "caret 0.0 1\nenter",
            "p:x{center,1.5,0,12,0} | p:{center,1.5,0,12,0}", "*/0/0" },
        { "between two characters above U+FFFF", { block("p", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81") }, "caret 0.0 1\nenter",
            "p:\xF0\x9F\x98\x80 | p:\xF0\x9F\x98\x81", "*/0/0" },
        { "in a list item starts a new item", { block("ul", "<li>ab</li>") }, "caret 0.0 1\nenter", "ul:<li><p>a</p></li><li><p>b</p></li>",
            "b0/1/0" },
        { "on the empty last item leaves the list", { block("ul", "<li>a</li><li>b</li><li></li>") }, "caret 0.2 0\nenter",
            "ul:<li><p>a</p></li><li><p>b</p></li> | p:", "*/0/0" },
        { "on an empty middle item cuts the list in two", { block("ol", "<li>a</li><li></li><li value=\"7\">c</li>") },
            "caret 0.1 0\nenter", "ol:<li><p>a</p></li> | p: | ol:<li value=\"7\"><p>c</p></li>", "*/0/0" },
        { "on a list's only, empty item replaces the list", { block("ul", "<li></li>") }, "caret 0.0 0\nenter", "p:", "*/0/0" },
        { "in a table cell adds a paragraph to the cell", { block("table", TWO_BY_TWO) }, "caret 0.0 1\nenter",
            "table:<tbody><tr><td><p>a</p><p></p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p>d</p></td></tr></tbody> | p:",
            "b0/1/0" },
        { "in a code block inserts a line break", { block("pre", "<code>ab</code>") }, "caret 0.0 1\nenter", "pre:<code>a\nb</code>",
            "b0/0/2" },
        // As in the unit's widget: the split goes at the selection's start and the selected text stays.
        { "over a selection keeps the text", { block("p", "abcd") }, "select 0.0 1 3\nenter", "p:a | p:bcd", "*/0/0" },
        { "over a backwards selection splits at its start", { block("p", "abcd") }, "select 0.0 3 1\nenter", "p:a | p:bcd",
            "*/0/0" },
    });
}

// At offset 0 the result depends on what lies before the unit. Text is joined and the caret lands
// at the seam: "ab" and "cd" give "abcd" with the caret at 2. The first list item leaves its list
// and takes over the list's id, so the caret stays in b0. A rule is removed without any join, and
// tables, kept blocks and cell borders stop the key. A join into a code block drops the bold,
// since only text is kept there.
TEST(ScriptedEdits, Backspace)
{
    check_edit_cases({
        { "deletes the character above U+FFFF before the caret", { block("p", "a\xF0\x9F\x98\x80") }, "caret 0.0 2\nbackspace", "p:a",
            "b0/0/1" },
        { "deletes a combining mark alone", { block("p", "cafe\xCC\x81") }, "caret 0.0 5\nbackspace", "p:cafe", "b0/0/4" },
        { "at the start of the first block does nothing", { block("p", "ab") }, "caret 0.0 0\nbackspace", "p:ab", "b0/0/0" },
        { "joins a paragraph with its runs", { block("p", "a"), block("p", "<em>b</em>") }, "caret 1.0 0\nbackspace", "p:a<em>b</em>",
            "b0/0/1" },
        { "joins the second list item to the first", { block("ul", "<li>ab</li><li>cd</li>") }, "caret 0.1 0\nbackspace",
            "ul:<li><p>abcd</p></li>", "b0/0/2" },
        { "turns the first list item into a paragraph", { block("ul", "<li>ab</li><li>cd</li>") }, "caret 0.0 0\nbackspace",
            "p:ab | ul:<li><p>cd</p></li>", "b0/0/0" },
        { "removes a rule before the paragraph", { block("hr", ""), block("p", "x") }, "caret 1.0 0\nbackspace", "p:x", "b1/0/0" },
        { "does nothing after a table", { block("table", TWO_BY_TWO), block("p", "x") }, "caret 1.0 0\nbackspace",
            "table:" + TWO_BY_TWO + " | p:x", "b1/0/0" },
        { "does nothing after a kept block", { block("div", "k"), block("p", "x") }, "caret 1.0 0\nbackspace", "div:k | p:x", "b1/0/0" },
        { "joins into a code block as plain text", { block("pre", "<code>a</code>"), block("p", "<strong>b</strong>") },
            "caret 1.0 0\nbackspace", "pre:<code>ab</code>", "b0/0/1" },
        { "never joins two table cells", { block("table", TWO_BY_TWO) }, "caret 0.1 0\nbackspace", "table:" + TWO_BY_TWO + " | p:",
            "b0/1/0" },
    });
}

// The caret stays where the script put it in each of these cases, because what is removed or
// pulled in lies after it. Pulling the only item out of a list must remove the list too, so that
// no list without items is left behind.
TEST(ScriptedEdits, Delete)
{
    check_edit_cases({
        { "at the end pulls the first list item in", { block("p", "x"), block("ul", "<li>a</li><li>b</li>") }, "caret 0.0 1\ndelete",
            "p:xa | ul:<li><p>b</p></li>", "b0/0/1" },
        { "a one-item list disappears", { block("p", "x"), block("ul", "<li>a</li>") }, "caret 0.0 1\ndelete", "p:xa", "b0/0/1" },
        { "removes a following rule", { block("p", "x"), block("hr", ""), block("p", "y") }, "caret 0.0 1\ndelete", "p:x | p:y",
            "b0/0/1" },
        { "deletes the character above U+FFFF after the caret", { block("p", "\xF0\x9F\x98\x80" "b") }, "caret 0.0 0\ndelete", "p:b",
            "b0/0/0" },
        { "never joins two table cells", { block("table", TWO_BY_TWO) }, "caret 0.0 1\ndelete", "table:" + TWO_BY_TWO + " | p:",
            "b0/0/1" },
        { "at the end of the last block does nothing", { block("p", "x") }, "caret 0.0 1\ndelete", "p:x", "b0/0/1" },
    });
}

// A code block keeps only its text, so a note marker joined or converted into it would leave its
// note without an anchor: such edits are not made.
TEST(ScriptedEdits, NoteMarkersNeverGoIntoCodeBlocks)
{
    // The ids of the notes that the markers belong to, passed with each case below.
    std::vector<std::string> notes { "n1" };
    // The two joins are dropped without an expected message, while the two format commands must
    // answer with a sentence. The list keeps its stored form "<li>a</li>" instead of the edited
    // form with inner paragraphs, which shows that the refusal left the block untouched. The quote
    // case shows that the marker blocks only the change to code.
    check_edit_cases({
        { "Backspace after a code block", { block("pre", "<code>a</code>"), block("p", "x" + MARKER) }, "caret 1.0 0\nbackspace",
            "pre:<code>a</code> | p:x" + MARKER, "b1/0/0", notes },
        { "Delete at the end of a code block", { block("pre", "<code>a</code>"), block("p", MARKER + "x") }, "caret 0.0 1\ndelete",
            "pre:<code>a</code> | p:" + MARKER + "x", "b0/0/1", notes },
        { "a paragraph made a code block", { block("p", "x" + MARKER) }, "caret 0.0 0\nformat code", "p:x" + MARKER, "b0/0/0", notes,
            { std::string(editor::NOTE_IN_CODE_BLOCK) } },
        { "a list item made a code block", { block("ul", "<li>a</li><li>b" + MARKER + "</li>") }, "caret 0.1 0\nformat code",
            "ul:<li>a</li><li>b" + MARKER + "</li>", "b0/1/0", notes, { std::string(editor::NOTE_IN_CODE_BLOCK) } },
        { "other formats keep the marker", { block("p", "x" + MARKER) }, "caret 0.0 0\nformat quote", "blockquote:<p>x" + MARKER + "</p>",
            "b0/0/0", notes },
    });
}

// A mark is switched off only if all the selected text has it; otherwise it is set on all of it.
// With only "b" of "abc" bold, the result is one bold run, not three. At a bare caret the mark
// waits for typing and lasts over several type commands, so X and Y share one run. Superscript and
// subscript exclude each other. When a selection crosses units, the caret reported afterwards is
// the point in the first unit, here b0/0/1.
TEST(ScriptedEdits, Marks)
{
    check_edit_cases({
        { "bold over plain text", { block("p", "abcd") }, "select 0.0 1 3\nmark bold", "p:a<strong>bc</strong>d", "b0/0/3" },
        { "over a partly bold selection makes all bold", { block("p", "a<strong>b</strong>c") }, "select 0.0 0 3\nmark bold",
            "p:<strong>abc</strong>", "b0/0/3" },
        { "over bold text throughout removes bold", { block("p", "<strong>abc</strong>") }, "select 0.0 3 0\nmark bold", "p:abc",
            "b0/0/0" },
        { "at a collapsed caret, then typing", { block("p", "abcd") }, "caret 0.0 2\nmark bold\ntype \"X\"\ntype \"Y\"",
            "p:ab<strong>XY</strong>cd", "b0/0/4" },
        { "superscript over subscript", { block("p", "<sub>ab</sub>") }, "select 0.0 0 2\nmark superscript", "p:<sup>ab</sup>",
            "b0/0/2" },
        { "a cross selection leaves a code block alone", { block("p", "ab"), block("pre", "<code>cd</code>") },
            "select 0.0 1 1.0 2\nmark italic", "p:a<em>b</em> | pre:<code>cd</code>", "b0/0/1" },
        { "in a code block nothing changes", { block("pre", "<code>cd</code>") }, "select 0.0 0 2\nmark bold", "pre:<code>cd</code>",
            "b0/0/2" },
    });
}

// A note marker never takes a mark, so bold everywhere else in the selection reads as bold and the
// toggle switches it off.
TEST(ScriptedEdits, MarkOverNoteMarkerSwitchesOff)
{
    // The selection 0 to 5 covers two letters, the marker and two letters. If the marker counted
    // as text that is not bold, the first two cases would set bold again and change nothing. With
    // the marker alone there is no text to decide by, and its HTML stays the same.
    check_edit_cases({
        { "bold with a plain marker inside", { block("p", "<strong>ab</strong>" + MARKER + "<strong>cd</strong>") },
            "select 0.0 0 5\nmark bold", "p:ab" + MARKER + "cd", "b0/0/5", { "n1" } },
        { "across units", { block("p", "<strong>a</strong>" + MARKER), block("p", "<strong>b</strong>") },
            "select 0.0 0 1.0 1\nmark bold", "p:a" + MARKER + " | p:b", "b0/0/0", { "n1" } },
        { "a marker alone still switches on", { block("p", "a" + MARKER) }, "select 0.0 1 2\nmark bold", "p:a" + MARKER, "b0/0/2",
            { "n1" } },
    });
}

TEST(ScriptedEdits, Links)
{
    const std::string enter_link(editor::ENTER_A_LINK);
    const std::string select_first(editor::SELECT_WORDS_TO_LINK);
    const std::string not_here(editor::NO_LINKS_HERE);
    check_edit_cases({
        { "an https address", { block("p", "a word") }, "select 0.0 2 6\nlink \"https://h.example\"",
            "p:a <a href=\"https://h.example\">word</a>", "b0/0/6" },
        { "mailto with nothing after it", { block("p", "ab") }, "select 0.0 0 2\nlink \"mailto:\"", "p:<a href=\"mailto:\">ab</a>",
            "b0/0/2" },
        { "a bare host", { block("p", "ab") }, "select 0.0 0 2\nlink \"h.example\"", "p:ab", "b0/0/2", {}, { enter_link } },
        { "another scheme", { block("p", "ab") }, "select 0.0 0 2\nlink \"ftp://h.example\"", "p:ab", "b0/0/2", {}, { enter_link } },
        { "scheme and slashes only", { block("p", "ab") }, "select 0.0 0 2\nlink \"https://\"", "p:ab", "b0/0/2", {}, { enter_link } },
        { "a space", { block("p", "ab") }, "select 0.0 0 2\nlink \"https://h.example/a b\"", "p:ab", "b0/0/2", {}, { enter_link } },
        { "a caret adds nothing", { block("p", "ab") }, "caret 0.0 1\nlink \"https://h.example\"", "p:ab", "b0/0/1", {}, { select_first } },
        { "a caret removes nothing", { block("p", "<a href=\"https://h.example\">ab</a>") }, "caret 0.0 1\nunlink",
            "p:<a href=\"https://h.example\">ab</a>", "b0/0/1", {}, { select_first } },
        { "removal over part of a link", { block("p", "<a href=\"https://h.example\">abc</a>") }, "select 0.0 1 2\nunlink",
            "p:<a href=\"https://h.example\">a</a>b<a href=\"https://h.example\">c</a>", "b0/0/2" },
        { "in a code block", { block("pre", "<code>ab</code>") }, "select 0.0 0 2\nlink \"https://h.example\"", "pre:<code>ab</code>",
            "b0/0/2", {}, { not_here } },
    });
}

// Typography survives a change from heading to paragraph but not one from paragraph to heading or
// list, and asking for the level a heading already has must not clear it. A new list item merges
// with neighbouring lists of the same kind: "x" between two bulleted lists becomes unit 1 of the
// first, hence b0/1/1. An item that changes its kind leaves its list first, so "b" ends up in
// front of "c" in the numbered list. When the first item leaves, it takes the list's id and the
// remaining items keep their value attributes.
TEST(ScriptedEdits, BlockFormats)
{
    check_edit_cases({
        { "a paragraph becomes a one-item list", { block("p", "x", CENTRED_HEADING) }, "caret 0.0 1\nformat bulleted", "ul:<li><p>x</p></li>",
            "b0/0/1" },
        { "between two lists it joins both", { block("ul", "<li>a</li>"), block("p", "x"), block("ul", "<li>b</li>") },
            "select 1.0 0 1\nformat bulleted", "ul:<li><p>a</p></li><li><p>x</p></li><li><p>b</p></li>", "b0/1/1" },
        { "a heading becomes a paragraph with its typography", { block("h2", "T", CENTRED_HEADING) }, "caret 0.0 0\nformat paragraph",
            "p:T{center,1.5,0,12,0}", "b0/0/0" },
        { "a paragraph becomes a heading without typography", { block("p", "T", CENTRED_HEADING) }, "caret 0.0 0\nformat h1", "h1:T", "b0/0/0" },
        { "the same heading level changes nothing", { block("h2", "T", CENTRED_HEADING) }, "caret 0.0 0\nformat h2", "h2:T{center,1.5,0,12,0}",
            "b0/0/0" },
        { "the middle item of five made a quote", { block("ol", "<li>1</li><li>2</li><li>3</li><li>4</li><li>5</li>") },
            "caret 0.2 1\nformat quote",
            "ol:<li><p>1</p></li><li><p>2</p></li> | blockquote:<p>3</p> | ol:<li><p>4</p></li><li><p>5</p></li>", "*/0/1" },
        { "the first item takes the list's id", { block("ul", "<li value=\"3\">a</li><li value=\"4\">b</li>") },
            "caret 0.0 0\nformat paragraph", "p:a | ul:<li value=\"4\"><p>b</p></li>", "b0/0/0" },
        { "a bold word made code loses the bold", { block("p", "<strong>x</strong>y") }, "caret 0.0 0\nformat code", "pre:<code>xy</code>",
            "b0/0/0" },
        { "a numbered item in a bulleted list", { block("ul", "<li>a</li><li>b</li>"), block("ol", "<li>c</li>") },
            "caret 0.1 0\nformat numbered", "ul:<li><p>a</p></li> | ol:<li><p>b</p></li><li><p>c</p></li>", "*/0/0" },
        { "a table ignores every format", { block("table", TWO_BY_TWO) }, "caret 0.0 0\nformat h1", "table:" + TWO_BY_TWO + " | p:",
            "b0/0/0" },
    });
}

// The ends are put in document order first, so a backwards pair gives the same result as a forward
// one. What remains of the first and last units is joined: "abc" from 1 and "ghi" up to 2 leave
// "a" and "i" around the typed "x". Enter does delete the selected text here, unlike within a
// single unit. Table cells are emptied but never removed. In the code block line ends become plain
// newlines, so x, a, two newlines and b put the caret at 5.
TEST(ScriptedEdits, CrossSelections)
{
    check_edit_cases({
        { "typing over three paragraphs", { block("p", "abc"), block("p", "def"), block("p", "ghi") }, "select 0.0 1 2.0 2\ntype \"x\"",
            "p:axi", "b0/0/2" },
        { "Backspace from a paragraph into a table's second cell", { block("p", "abc"), block("table", TWO_BY_TWO) },
            "select 0.0 1 1.1 0\nbackspace",
            "p:a | table:<tbody><tr><td><p></p></td><td><p>b</p></td></tr><tr><td><p>c</p></td><td><p>d</p></td></tr></tbody> | p:",
            "b0/0/1" },
        { "paste of two paragraphs", { block("p", "xy"), block("p", "zw") }, "select 0.0 1 1.0 1\npaste \"a\\n\\nb\"",
            "p:xa | p:bw", "*/0/1" },
        { "plain paste keeps the empty line", { block("p", "xy"), block("p", "zw") }, "select 0.0 1 1.0 1\npaste-plain \"a\\n\\nb\"",
            "p:xa | p: | p:bw", "*/0/1" },
        { "paste into a code block stays one text", { block("pre", "<code>xy</code>"), block("p", "zw") },
            "select 0.0 1 1.0 1\npaste \"a\\r\\n\\r\\nb\"", "pre:<code>xa\n\nbw</code>", "b0/0/5" },
        { "select all and type", { block("p", "ab"), block("p", "cd") }, "caret 0.0 1\nselect-all\ntype \"z\"", "p:z", "b0/0/1" },
        { "Enter splits at the start point", { block("p", "ab"), block("p", "cd") }, "select 0.0 1 1.0 1\nenter", "p:a | p:d", "*/0/0" },
        { "typing over a backwards pair", { block("p", "abc"), block("p", "def") }, "select 1.0 2 0.0 1\ntype \"x\"", "p:axf",
            "b0/0/2" },
        { "Enter over a backwards pair", { block("p", "ab"), block("p", "cd") }, "select 1.0 1 0.0 1\nenter", "p:a | p:d",
            "*/0/0" },
        { "Tab indents every paragraph", { block("p", "a"), block("h2", "b") }, "select 0.0 0 1.0 1\ntab",
            "p:a{left,1.6,0,12,36} | h2:b{left,1.6,0,12,36}", "b0/0/0" },
    });
}

// The first pasted line joins the text before the selection and the last one the text after it, so
// "1", "2" and "3" over XY give ab1, 2 and 3cd with the caret after the 3. In a list the lines
// become items of the same block. One style, the waiting mark or else that of the text before the
// caret, goes onto all pasted lines. The replace command names its own range and needs no caret
// set first.
TEST(ScriptedEdits, PasteAndReplace)
{
    check_edit_cases({
        { "three lines over a selection", { block("p", "abXYcd") }, "select 0.0 2 4\npaste \"1\\n2\\n3\"", "p:ab1 | p:2 | p:3cd", "*/0/1" },
        { "a paste the store could not keep is refused", { block("p", "ab") }, "caret 0.0 1\npaste \"" + std::string(1000000, 'w') + "\"",
            "p:ab", "b0/0/1", {}, { std::string(document::PASTE_TOO_LONG) } },
        { "three lines into a list item", { block("ul", "<li>abXYcd</li>") }, "select 0.0 2 4\npaste \"1\\n2\\n3\"",
            "ul:<li><p>ab1</p></li><li><p>2</p></li><li><p>3cd</p></li>", "b0/2/1" },
        { "after a pending bold", { block("p", "ab") }, "caret 0.0 1\nmark bold\npaste \"x\\ny\"", "p:a<strong>x</strong> | p:<strong>y</strong>b",
            "*/0/1" },
        { "elsewhere the style before the caret", { block("p", "<em>a</em>b") }, "caret 0.0 1\npaste \"x\\ny\"", "p:<em>ax</em> | p:<em>y</em>b",
            "*/0/1" },
        { "a suggestion keeps a bold word bold", { block("p", "a <strong>wrod</strong>") }, "replace 0.0 2 6 \"word\"",
            "p:a <strong>word</strong>", "b0/0/6" },
    });
}

// The last typography number is the indent, which moves between steps of 36 and stops at 72. From
// 50, Shift+Tab goes to the step below, 36, and does not subtract 36 to get 14. A divider in a
// list goes after the whole list. An empty paragraph is added after the rule when no text follows
// it, at the document's end or before a table, so that the caret has a place to go.
TEST(ScriptedEdits, IndentAndDivider)
{
    check_edit_cases({
        { "Tab in a heading without typography", { block("h2", "T") }, "caret 0.0 0\ntab", "h2:T{left,1.6,0,12,36}", "b0/0/0" },
        { "a third Tab keeps 72", { block("p", "T") }, "caret 0.0 0\ntab\ntab\ntab", "p:T{left,1.6,0,12,72}", "b0/0/0" },
        { "Shift+Tab on 50 gives 36", { block("p", "T", core::Typography { "left", 1.6, 0, 12, 50 }) }, "caret 0.0 0\nshift-tab",
            "p:T{left,1.6,0,12,36}", "b0/0/0" },
        { "divider at the start of a paragraph", { block("p", "x") }, "caret 0.0 0\ndivider", "hr: | p:x", "b0/0/0" },
        { "divider at the end of the last paragraph", { block("p", "x") }, "caret 0.0 1\ndivider", "p:x | hr: | p:", "*/0/0" },
        { "divider in the middle", { block("p", "ab") }, "caret 0.0 1\ndivider", "p:a | hr: | p:b", "*/0/0" },
        { "divider in a list before a table", { block("ul", "<li>a</li>"), block("table", TWO_BY_TWO) }, "caret 0.0 0\ndivider",
            "ul:<li>a</li> | hr: | p: | table:" + TWO_BY_TWO + " | p:", "*/0/0" },
    });
}

TEST(ScriptedEdits, Tables)
{
    // A newly inserted table has two rows of two empty cells.
    const std::string empty_cells = "<tbody><tr><td><p></p></td><td><p></p></td></tr><tr><td><p></p></td><td><p></p></td></tr></tbody>";
    // Has th cells in the first row only, so the row and column cases can tell which row a new
    // cell took its kind from.
    const std::string header_row = "<tbody><tr><th><p>h</p></th><th><p>i</p></th></tr><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody>";
    const std::string no_table(editor::TABLE_NEEDS_CARET);
    // A table at the end of the document is followed by an empty paragraph, hence the closing "p:"
    // in many results. A row added below the header takes td cells from the row after it, and an
    // added column takes th or td from each row. The caret follows its cell: in unit 2, "a"
    // becomes unit 3 once the header row has a third cell. After a deletion it moves to the
    // neighbour that is left, from d to b or to c. The last remaining row cannot be deleted.
    check_edit_cases({
        { "insert into an empty paragraph", { block("p", "") }, "caret 0.0 0\ntable insert", "table:" + empty_cells + " | p:", "*/0/0" },
        { "insert at the start of a paragraph", { block("p", "abcde") }, "caret 0.0 0\ntable insert", "table:" + empty_cells + " | p:abcde",
            "*/0/0" },
        { "insert after the second character", { block("p", "abcde") }, "caret 0.0 2\ntable insert",
            "p:ab | table:" + empty_cells + " | p:cde", "*/0/0" },
        { "insert inside a list goes after it", { block("ul", "<li>a</li><li>b</li>"), block("p", "x") }, "caret 0.0 0\ntable insert",
            "ul:<li>a</li><li>b</li> | table:" + empty_cells + " | p:x", "*/0/0" },
        { "add row below a header row copies the next row", { block("table", header_row) }, "caret 0.0 0\ntable add-row",
            "table:<tbody><tr><th><p>h</p></th><th><p>i</p></th></tr><tr><td><p></p></td><td><p></p></td></tr><tr><td><p>a</p></td>"
            "<td><p>b</p></td></tr></tbody> | p:",
            "b0/0/0" },
        { "add column in a header row table", { block("table", header_row) }, "caret 0.2 0\ntable add-column",
            "table:<tbody><tr><th><p>h</p></th><th><p></p></th><th><p>i</p></th></tr><tr><td><p>a</p></td><td><p></p></td><td><p>b</p></td>"
            "</tr></tbody> | p:",
            "b0/3/0" },
        { "delete the last row", { block("table", TWO_BY_TWO) }, "caret 0.3 0\ntable delete-row",
            "table:<tbody><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody> | p:", "b0/1/0" },
        { "delete the last column", { block("table", TWO_BY_TWO) }, "caret 0.3 0\ntable delete-column",
            "table:<tbody><tr><td><p>a</p></td></tr><tr><td><p>c</p></td></tr></tbody> | p:", "b0/1/0" },
        { "no row deleted from a one-row table", { block("table", "<tr><td>a</td><td>b</td></tr>") }, "caret 0.0 0\ntable delete-row",
            "table:<tr><td>a</td><td>b</td></tr> | p:", "b0/0/0", {}, { no_table } },
        { "delete the only table", { block("table", TWO_BY_TWO) }, "caret 0.0 0\ntable delete", "p:", "*/0/0" },
        { "Tab selects the next cell's first paragraph, caret at its end", { block("table", TWO_BY_TWO) }, "caret 0.0 0\ntab",
            "table:" + TWO_BY_TWO + " | p:", "b0/1/1" },
        { "Tab in the last cell does nothing", { block("table", TWO_BY_TWO) }, "caret 0.3 0\ntab", "table:" + TWO_BY_TWO + " | p:", "b0/3/0" },
        { "outside a table", { block("p", "x") }, "caret 0.0 0\ntable add-row", "p:x", "b0/0/0", {}, { no_table } },
    });
}

TEST(ScriptedEdits, ScriptErrorsNameTheLine)
{
    EditResult result = run_edit(one_document_project({ block("p", "x") }), "caret 0.0 0\nfrobnicate\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("script line 2: unknown command: frobnicate"), std::string::npos) << result.out;
}

// As in the window, an edit that would take a paragraph past what the store keeps is refused with
// its sentence and leaves the paragraphs as they were.
TEST(ScriptedEdits, EditsPastTheParagraphLimitAreRefused)
{
    // Exactly as long as a stored paragraph may be, so a single further character is too much.
    const std::string full(1000000, 'w');
    const std::string refused(document::EDIT_TOO_LONG);
    // Bold adds no text, yet it is refused because its tags lengthen the stored HTML, so the limit
    // is not a count of visible characters. The refused join has to leave both paragraphs in place
    // and the caret in the second one.
    check_edit_cases({
        { "typing a letter", { block("p", full) }, "caret 0.0 1000000\ntype \"x\"", "p:" + full, "b0/0/1000000", {}, { refused } },
        { "a Backspace join", { block("p", full), block("p", "ab") }, "caret 1.0 0\nbackspace", "p:" + full + " | p:ab", "b1/0/0", {},
            { refused } },
        { "bold over part of it", { block("p", full) }, "select 0.0 2 4\nmark bold", "p:" + full, "b0/0/4", {}, { refused } },
    });
}
