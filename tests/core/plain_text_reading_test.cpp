/*
 * Compares html_to_plain_text with the conversion that goes through the full parser and demands
 * equal results. One test runs a hand-written table of markup, the other runs fragments collected
 * from the fixture and fuzz directories. No expected text is written down anywhere: the parser's
 * conversion is the reference, so a mistake made by both ways would not show here.
 */
#include "core/plain_text_detail.hpp"
#include "core/text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::core {
namespace {

using namespace std::string_view_literals;

// html_to_plain_text reads simple markup without the parser; whatever it reads so must come out
// exactly as the parser's conversion gives it, and whatever it cannot must go to the parser.
void expect_parser_text(std::string_view html)
{
    // This compares only the text. It cannot tell whether the quick reader or the parser produced
    // it.
    EXPECT_EQ(html_to_plain_text(html), detail::html_to_plain_text_parsed(html));
}

TEST(PlainTextReading, GivesWhatTheParserGives)
{
    // The sv suffix keeps the length of each literal, so the case with a zero byte in it arrives
    // whole; as a plain C string it would end at that byte. The groups go from markup the quick
    // reader should handle to markup it must hand over, such as upper-case tags, carriage returns,
    // broken UTF-8 and wrongly nested elements.
    constexpr std::string_view cases[] = {
        "plain words only"sv,
        "salt &amp; pepper"sv,
        // Each inline element, nested marks and links.
        "<a>a</a> <b>b</b> <i>i</i> <u>u</u> <s>s</s> <em>em</em> <strong>st</strong>"sv,
        "<code>c</code><sub>2</sub><sup>3</sup><span>sp</span><del>d</del><strike>k</strike>"sv,
        "<b><i>deep <u>er</u></i> mark</b>ed"sv,
        "<em><strong><code><span class=\"x\">in</span></code></strong></em>side"sv,
        "<a href=\"https://x.test/?q=1\" title='It is' target=_blank rel>link</a> after"sv,
        "<span class = \"a b\" data-x=1 hidden>attr</span>"sv,
        // Line breaks: a line without text gives nothing.
        "a<br>b"sv,
        "a<br/>b<br />c"sv,
        "<br>lead"sv,
        "trail<br>"sv,
        "a<br><br><br>b"sv,
        "<br><br>"sv,
        "a<b><br></b>b"sv,
        "<b>a<br></b><br><i>b</i>"sv,
        "<i>one</i><br class=x><i>two</i>"sv,
        // Note anchors, left out with what they hold; a br with a note id breaks no line.
        "Text<sup data-note-id=\"note-7\">\xE2\x80\xA0</sup> more"sv,
        "<span data-note-id=\"\">x<b>y</b><br>z</span>w"sv,
        "a<br data-note-id=\"n\">b"sv,
        "a<sup data-note-id=n><br></sup>b"sv,
        "<i>a<sup data-note-id=\"n\">1<sup>2</sup></sup></i><br>b"sv,
        "<sup data-note-id=n>1</sup><br>b"sv,
        "a<br><sup data-note-id=n>1</sup><br>b"sv,
        // Character references.
        "a&nbsp;b&#160;c&#xA0;d&#XA0;"sv,
        "&#65;&#x42;&#X43; &lt;b&gt; &quot;q&quot; &apos;s&apos;"sv,
        "&#128512;&#x1F600; &#x2019;"sv,
        "<b>&amp;</b>&amp;amp;"sv,
        "&copy; &amp &ampx; &#0; &#x80; &#xD800; &#1114112; &#; &#x; &notit;"sv,
        "&#x0000041;&#00000065;&#x00000041;"sv,
        // White space is kept as it stands.
        "  <b> a </b>\n\t b  "sv,
        "\n<b>x</b>\n"sv,
        // What the reader refuses, for the parser to read.
        "a<!-- c -->b"sv,
        "<B>x</B>"sv,
        "<b>x</B>"sv,
        "<b CLASS=x>y</b>"sv,
        "<b class=a class=b>y</b>"sv,
        "<b>a\rb</b>"sv,
        "a\r\nb<br>c"sv,
        "<b>a\0b</b>"sv,
        "<b>\xEF\xBF\xBD</b>"sv,
        "<b>\xC3</b>"sv,
        "<b>\x01</b>"sv,
        "<i>\xEF\xB7\x90</i>"sv,
        "<foo>x</foo>y"sv,
        "<mark>x</mark>"sv,
        "<b>x"sv,
        "<b>x<i>y</b></i>z"sv,
        "a<b"sv,
        "a</b>c"sv,
        "</br>x"sv,
        "<a href=x>one<a href=y>two</a></a>"sv,
        "<p>x</p><p>y</p>"sv,
        "<b title=\"a&amp;b\">x</b>"sv,
        "<img src=x>alt"sv,
        "<svg><text>u</text></svg>v"sv,
        // Lists of items.
        "<li>a</li><li>b</li>"sv,
        "<li></li><li>b</li><li></li>"sv,
        "<li>a<br></li><li><br>b</li>"sv,
        "<li><b>a</b> x</li><li>&amp;</li>"sv,
        "<li><sup data-note-id=n>1</sup></li><li>x</li>"sv,
        "<li>a</li> <li>b</li>"sv,
        "<li>a</li><li>b"sv,
        "<li>a<b></li><li>b</b></li>"sv,
        "<li>a</li>x"sv,
        "<li><ul><li>x</li></ul></li>"sv,
        "<LI>a</LI>"sv,
        // Table content.
        "<tr><td>a</td><td><b>b</b></td></tr>"sv,
    };
    for (const std::string_view html : cases) {
        // PrintToString escapes control bytes, so a failing case can be read in the test log.
        SCOPED_TRACE(::testing::PrintToString(std::string(html)));
        expect_parser_text(html);
    }
}

// Walks objects and arrays to any depth and appends each string stored under the key "html". A
// value under that key which is not a string is searched like any other, and plain values
// elsewhere add nothing.
void collect_html(const nlohmann::json& value, std::vector<std::string>& out)
{
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (key == "html" && child.is_string())
                out.push_back(child.get<std::string>());
            else
                collect_html(child, out);
        }
    } else if (value.is_array()) {
        for (const auto& child : value)
            collect_html(child, out);
    }
}

std::string file_text(const std::filesystem::path& path)
{
    // Binary mode keeps carriage returns, which matter to the comparison. A file that cannot be
    // opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every block HTML the project fixtures and the fuzz seeds hold.
TEST(PlainTextReading, GivesWhatTheParserGivesForEveryFixture)
{
    const std::filesystem::path fixtures = MIREFOLD_FIXTURES_DIR;
    // The corpus directory is found relative to the fixtures, as fuzz/corpus beside them. The
    // directory iterator throws when either root does not exist, which fails the test.
    const std::filesystem::path corpus = fixtures.parent_path() / "fuzz" / "corpus";
    std::vector<std::string> fragments;
    for (const std::filesystem::path& root : {fixtures, corpus}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            const std::string extension = entry.path().extension().string();
            if (extension == ".html") {
                // An HTML file counts as one fragment in full, whereas a JSON file can give many
                // or none.
                fragments.push_back(file_text(entry.path()));
            } else if (extension == ".json") {
                // The last argument turns exceptions off. A seed that is not valid JSON comes back
                // as a discarded value and is passed over.
                const auto json = nlohmann::json::parse(file_text(entry.path()), nullptr, false);
                if (!json.is_discarded())
                    collect_html(json, fragments);
            }
        }
    }
    // Without this check a wrong path or an emptied directory would leave the loop below nothing
    // to compare, and the test would pass.
    ASSERT_GT(fragments.size(), 150u);
    for (const std::string& html : fragments) {
        SCOPED_TRACE(::testing::PrintToString(html));
        expect_parser_text(html);
    }
}

}
}
