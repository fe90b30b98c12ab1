/*
 * Checks how placeholders in running headers and footers are filled in, in two forms: finished
 * text for a known page number, and a CSS content value where the page number is left to
 * counter(page). Both forms draw on the same three sources, which Fixture bundles: the export
 * document for the title, the exported document for the section and the layout for the author. The
 * pattern rules of replace_placeholder and the escapes of css_string are checked on their own.
 */
#include "export/running_text.hpp"

#include "build_helpers.hpp"

#include <gtest/gtest.h>

namespace mirefold::exporter {
namespace {

using namespace testing;

struct Fixture {
    ExportDocument document;
    ExportedDocument exported;
    core::PublicationLayout layout;
};

// Gives each source a different value, so a placeholder filled from the wrong one shows up in the
// result.
Fixture tides()
{
    Fixture s;
    s.document.title = "Tides";
    s.exported = exported("Chapter", {});
    s.exported.section = "Part One";
    s.layout.author = "Ann";
    return s;
}

TEST(RunningText, ReplacementPatterns)
{
    // The values go into "[{author}]", where $& stands for the match, $` for the text before it
    // and $' for the text after it. So "$`|$'" puts "[" and "]" around the bar and yields "[[|]]".
    // A dollar that starts no pattern stays as it is.
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        { "Ann $& Bo", "[Ann {author} Bo]" },
        { "Cost $5", "[Cost $5]" },
        { "$$", "[$]" },
        { "end$", "[end$]" },
        { "$`|$'", "[[|]]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(replace_placeholder("[{author}]", "{author}", c.value), c.expected);
    }
    // An empty placeholder matches at each boundary, both ends included, so "ab" takes three
    // dashes.
    EXPECT_EQ(replace_placeholder("ab", "", "-"), "-a-b-");
    EXPECT_EQ(replace_placeholder("{a}{a}", "{a}", "x"), "xx");
}

TEST(RunningText, VirtualPageText)
{
    Fixture s = tides();
    EXPECT_EQ(expand_page_text(std::string("{project} \u2014 {section}"), s.document, s.exported, s.layout, 1),
        "Tides \u2014 Part One");
    EXPECT_EQ(expand_page_text(std::string("Page {page}"), s.document, s.exported, s.layout, 3), "Page 3");
    // Names match exactly: a capital or inner blanks leave the braces in the text.
    EXPECT_EQ(expand_page_text(std::string("{Page} { page } {author}"), s.document, s.exported, s.layout, 3),
        "{Page} { page } Ann");
    EXPECT_EQ(expand_page_text(std::nullopt, s.document, s.exported, s.layout, 3), "");
    EXPECT_EQ(expand_page_text(std::string("{author}"), s.document, s.exported, std::nullopt, 3), "");
    // {project} is replaced before {section}, so a placeholder inside the title is itself
    // expanded.
    s.document.title = "{section}!";
    EXPECT_EQ(expand_page_text(std::string("{project}"), s.document, s.exported, s.layout, 1), "Part One!");
}

TEST(RunningText, CssContentValue)
{
    Fixture s = tides();
    // The page number splits the string in two, and the part after it is written even when empty.
    EXPECT_EQ(expand_page_placeholders("Page {page}", s.document, s.exported, s.layout), "\"Page \" counter(page) \"\"");
    EXPECT_EQ(expand_page_placeholders("{page}", s.document, s.exported, s.layout), "\"\" counter(page) \"\"");
    EXPECT_EQ(expand_page_placeholders("", s.document, s.exported, s.layout), "\"\"");
    EXPECT_EQ(expand_page_placeholders("{project}", s.document, s.exported, s.layout), "\"Tides\"");
}

// A hex escape ends in a space, which CSS takes as part of the escape; without it a following hex
// digit would be read into the number.
TEST(RunningText, CssStringsUseCssEscapes)
{
    struct Case {
        // A std::string with an explicit length carries the NUL case, because a plain literal
        // would end at the NUL. It comes out as \fffd.
        std::string text;
        std::string css;
    } cases[] = {
        { "a\"b\\c", "\"a\\\"b\\\\c\"" },
        { "one\ntwo", "\"one\\a two\"" },
        { "tab\there", "\"tab\\9 here\"" },
        { "a<b>", "\"a\\3c b\\3e \"" },
        { "</style><script>", "\"\\3c /style\\3e \\3c script\\3e \"" },
        { std::string("nul\0x", 5), "\"nul\\fffd x\"" },
        { "caf\u00e9 \u2014", "\"caf\u00e9 \u2014\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(css_string(c.text), c.css);
    }
}

}
}
