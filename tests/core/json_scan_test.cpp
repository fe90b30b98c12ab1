/*
 * Reads the same text twice, with scan_json and with the JSON library's strict SAX parse, and
 * compares what came out. Both readings report to a Recorder, so the event lists are spelled alike
 * and can be compared as strings. The scan may refuse some texts that the library reads, but it
 * must not read a text that the library refuses, or give other events for it. One test goes
 * through a table of chosen texts, one through cuts and changed bytes of a single text, and the
 * last stops a scan from its handler.
 */
#include "core/json_parse.hpp"
#include "core/json_scan.hpp"
#include "core/json_write.hpp"
#include "generated_input.hpp"
#include "json_events.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mirefold::core {
namespace {

using test_support::Recorder;

// The outcome of one reading of one text.
struct Reading {
    bool read;
    // After a refused text this still holds the events sent before the fault, so the lists are
    // compared only where the scan has read the text to its end.
    std::vector<std::string> events;
    // Set from the library's reading alone; scan_reading leaves it false.
    bool tiny_float = false;
};

// The library's strict parse, the one the scan must agree with.
Reading library_reading(std::string_view text)
{
    Recorder recorder;
    // The parse has to run before the return line moves the events out of the recorder.
    const bool read = test_support::library_parse(text, recorder);
    return { read, std::move(recorder.events), recorder.tiny_float };
}

// Uses the same kind of recorder as the library's reading, so a difference between the lists is a
// difference between the readings.
Reading scan_reading(std::string_view text)
{
    Recorder recorder;
    const bool read = scan_json(text, recorder);
    return { read, std::move(recorder.events) };
}

// Where the scan reads a text, the library reads it too, to the same events; where the library
// reads it, so does the scan, but for a NUL byte or a float that underflows.
void expect_agreement(std::string_view text)
{
    // This permits a refusal and does not demand one: if the scan reads such a text after all, its
    // events must still match. 1e-400 counts as tiny because it becomes zero from the digit 1,
    // while 0e0 does not, since its digits are zeros.
    const bool may_step_aside = text.find('\0') != std::string_view::npos || library_reading(text).tiny_float;
    const Reading library = library_reading(text);
    const Reading scan = scan_reading(text);
    if (scan.read) {
        // A text read by the scan alone would be a fault in any case, so this check has no
        // exception.
        EXPECT_TRUE(library.read);
        EXPECT_EQ(scan.events, library.events);
    } else if (!may_step_aside) {
        EXPECT_FALSE(library.read);
    }
}

// The expected pair of verdicts. There is no value for a text that the scan alone reads, because
// that must not happen.
enum class Reads : std::uint8_t {
    // Both read it, and their events must be equal too.
    Both,
    Neither,
    // The library reads it; the scan leaves it to the library.
    LibraryOnly,
};

using namespace std::string_literals;

// Neighbouring cases mark the two sides of a rule. 18446744073709551615 is an unsigned event, and
// one more no longer fits 64 bits and becomes a float event. 1e400 is refused because it
// overflows, while 1e-400 is left to the library. One byte-order mark at the very start is
// skipped, but half a mark, a second one or one after white space is refused.
TEST(ScanJson, GivesTheLibrarysEventsOrNothing)
{
    // The one long, realistic text in the table, used in its compact form and again with
    // indentation.
    const std::string sample = to_compact_json(project_to_json(testing::sample_project()));
    // In the word boundary case seven digits fill bytes 0 to 6 of the string's content, so the two
    // bytes of the next character are bytes 7 and 8, on either side of an eight-byte step. The
    // runs of 20, 37 and 41 letters likewise put the byte that matters well inside a long plain
    // stretch.
    struct Case {
        const char* name;
        // A std::string, since some texts hold a NUL. Those are written with the s suffix, which
        // keeps the full length of the literal.
        std::string text;
        Reads reads;
    } const cases[] = {
        // Escapes.
        { "every short escape", R"("\" \\ \/ \b \f \n \r \t")", Reads::Both },
        { "\\u escapes", R"("\u0041\u00e9\u20AC\uFFFF\u07ff")", Reads::Both },
        { "\\u0000", R"(["a\u0000b"])", Reads::Both },
        { "surrogate pair", R"("\ud83d\ude00 \uD83D\uDE00 \udbff\udfff")", Reads::Both },
        { "escape inside a long run", "\"" + std::string(37, 'a') + "\\n" + std::string(41, 'b') + "\\\"\"", Reads::Both },
        { "escaped string, then plain ones", R"(["a\nb","plain",{"k\tey":"c\u00e9d","plain key":"x"}])", Reads::Both },
        { "lone high surrogate", R"("\ud800")", Reads::Neither },
        { "lone low surrogate", R"("\udc00")", Reads::Neither },
        { "high surrogate then a letter", R"("\ud800\u0041")", Reads::Neither },
        { "two high surrogates", R"("\ud800\ud800")", Reads::Neither },
        { "high surrogate then text", R"("\ud800x")", Reads::Neither },
        { "high surrogate at the end", R"("\ud800)", Reads::Neither },
        { "unknown escape", R"("\x41")", Reads::Neither },
        { "escaped quote as apostrophe", R"("\'")", Reads::Neither },
        { "short \\u", R"("\u12")", Reads::Neither },
        { "\\u with a non-hex digit", R"("\u12g4")", Reads::Neither },
        { "backslash at the end", "\"\\", Reads::Neither },
        // UTF-8.
        { "characters of every length", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F\"", Reads::Both },
        { "edges of the ranges", "\"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\"", Reads::Both },
        { "character across a word boundary", "\"1234567\xC3\xA9" "89abcdef\xF0\x9F\x98\x80xyz\"", Reads::Both },
        { "overlong two bytes", "\"\xC0\x80\"", Reads::Neither },
        { "overlong two bytes, C1", "\"\xC1\xBF\"", Reads::Neither },
        { "overlong three bytes", "\"\xE0\x9F\xBF\"", Reads::Neither },
        { "overlong four bytes", "\"\xF0\x8F\xBF\xBF\"", Reads::Neither },
        { "encoded high surrogate", "\"\xED\xA0\x80\"", Reads::Neither },
        { "encoded low surrogate", "\"\xED\xBF\xBF\"", Reads::Neither },
        { "past U+10FFFF", "\"\xF4\x90\x80\x80\"", Reads::Neither },
        { "lead byte F5", "\"\xF5\x80\x80\x80\"", Reads::Neither },
        { "lone continuation byte", "\"abcdefgh\x80\"", Reads::Neither },
        { "byte FF", "\"\xFF\"", Reads::Neither },
        { "truncated two bytes", "\"\xC3\"", Reads::Neither },
        { "truncated three bytes", "\"\xE2\x82\"", Reads::Neither },
        { "truncated four bytes", "\"\xF0\x9F\x98\"", Reads::Neither },
        { "truncated at the end of the text", "\"\xF0\x9F", Reads::Neither },
        { "continuation replaced by ASCII", "\"\xE2\x82z\"", Reads::Neither },
        // Control characters.
        { "control character", "\"a\x01" "b\"", Reads::Neither },
        { "unit separator", "\"\x1F\"", Reads::Neither },
        { "raw tab", "\"a\tb\"", Reads::Neither },
        { "raw line feed in a long run", "\"" + std::string(20, 'a') + "\n\"", Reads::Neither },
        { "raw NUL", "\"a\0b\""s, Reads::Neither },
        { "unterminated", "\"abcdefghijklmnop", Reads::Neither },
        // Numbers.
        { "zero", "0", Reads::Both },
        { "minus zero", "-0", Reads::Both },
        { "zero point zero", "[0.0,-0.0]", Reads::Both },
        { "largest unsigned", "18446744073709551615", Reads::Both },
        { "past the largest unsigned", "18446744073709551616", Reads::Both },
        { "past int64, below uint64", "9223372036854775808", Reads::Both },
        { "most negative", "-9223372036854775808", Reads::Both },
        { "past the most negative", "-9223372036854775809", Reads::Both },
        { "very long whole number", "[123456789012345678901234567890,-123456789012345678901234567890]", Reads::Both },
        { "exponents", "[1E5,1e+5,1e-5,1.5e-3,1.5E+10,0e0,-0.0e-0]", Reads::Both },
        { "long fraction", "0.1000000000000000055511151231257827021181583404541015625", Reads::Both },
        { "largest double", "1.7976931348623157e308", Reads::Both },
        { "numbers before every closer", R"([0,-0,{"a":1e2},[-1],{"b":2.5}])", Reads::Both },
        { "overflow", "1e400", Reads::Neither },
        { "negative overflow", "-1e400", Reads::Neither },
        { "rounds up to infinity", "1.7976931348623159e308", Reads::Neither },
        { "underflow to zero", "1e-400", Reads::LibraryOnly },
        { "smallest subnormal", "4.9e-324", Reads::Both },
        { "subnormal", "[2.2250738585072009e-308,-1e-310]", Reads::Both },
        { "smallest normal", "2.2250738585072014e-308", Reads::Both },
        { "leading zero", "01", Reads::Neither },
        { "negative leading zero", "-01", Reads::Neither },
        { "double zero", "00", Reads::Neither },
        { "leading zero in an array", "[01]", Reads::Neither },
        { "no fraction digits", "1.", Reads::Neither },
        { "no whole digits", ".5", Reads::Neither },
        { "minus alone", "-", Reads::Neither },
        { "minus dot", "-.5", Reads::Neither },
        { "plus", "+1", Reads::Neither },
        { "no exponent digits", "1e", Reads::Neither },
        { "exponent sign alone", "1e+", Reads::Neither },
        { "dot before exponent", "1.e5", Reads::Neither },
        { "hex", "0x10", Reads::Neither },
        { "NaN", "NaN", Reads::Neither },
        { "Infinity", "[-Infinity]", Reads::Neither },
        // Literals.
        { "literals", "[true,false,null]", Reads::Both },
        { "short literal", "[tru]", Reads::Neither },
        { "literal at the end of the text", "nul", Reads::Neither },
        { "literal with more letters", "truex", Reads::Neither },
        { "capital literal", "True", Reads::Neither },
        // Structure and white space.
        { "empty containers", R"([{},[],{"a":{}}])", Reads::Both },
        { "white space everywhere", " \t\n\r[ 1 , { \"a\" : [ ] ,\"b\":null} ]\r\n\t ", Reads::Both },
        { "repeated key", R"({"a":1,"a":2})", Reads::Both },
        { "non-ASCII key", R"({"é\n":null})", Reads::Both },
        { "byte-order mark", "\xEF\xBB\xBF []", Reads::Both },
        { "deep nesting", std::string(5000, '[') + std::string(5000, ']'), Reads::Both },
        { "deep objects", testing::repeated("{\"a\":", 3000, "") + "1" + std::string(3000, '}'), Reads::Both },
        { "the sample project", sample, Reads::Both },
        { "the sample indented", Json::parse(sample).dump(2), Reads::Both },
        { "trailing comma in an array", "[1,]", Reads::Neither },
        { "trailing comma in an object", R"({"a":1,})", Reads::Neither },
        { "missing comma", "[1 2]", Reads::Neither },
        { "missing colon", R"({"a" 1})", Reads::Neither },
        { "number key", "{1:2}", Reads::Neither },
        { "key without value", R"({"a"})", Reads::Neither },
        { "key then comma", R"({"a":1,2})", Reads::Neither },
        { "wrong closer", "[1}", Reads::Neither },
        { "wrong closer of an object", R"({"a":1])", Reads::Neither },
        { "unclosed", "[[1]", Reads::Neither },
        { "closer alone", "]", Reads::Neither },
        { "empty", "", Reads::Neither },
        { "only white space", " \n ", Reads::Neither },
        { "two values", "1 2", Reads::Neither },
        { "trailing text", "[] x", Reads::Neither },
        { "comment before", "/*c*/1", Reads::Neither },
        { "comment after", "1 //c", Reads::Neither },
        { "form feed is no white space", "[]\f", Reads::Neither },
        { "half a byte-order mark", "\xEF\xBB[]", Reads::Neither },
        { "two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[]", Reads::Neither },
        { "byte-order mark after white space", " \xEF\xBB\xBF[]", Reads::Neither },
        { "NUL alone", "\0"s, Reads::Neither },
        { "NUL after the value", "[1]\0"s, Reads::LibraryOnly },
        { "text after a NUL", "{}\0trailing"s, Reads::LibraryOnly },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading library = library_reading(c.text);
        const Reading scan = scan_reading(c.text);
        // The library's verdict is checked as well, so a wrong expectation in the table shows up
        // even when the scan agrees with it.
        EXPECT_EQ(library.read, c.reads != Reads::Neither);
        // For LibraryOnly the scan must refuse. This is stricter than expect_agreement, which
        // would accept either verdict there.
        EXPECT_EQ(scan.read, c.reads == Reads::Both);
        if (scan.read) {
            EXPECT_EQ(scan.events, library.events);
        }
    }
}

// Every prefix of a text that holds each kind of token, and the text with each byte in turn
// replaced by one that changes what a scanner must see there.
TEST(ScanJson, AgreesOnEveryCutAndEveryChangedByte)
{
    // The numbers cover the integer, unsigned and float events, and the strings hold escapes, a
    // surrogate pair and characters of two, three and four bytes, so that cuts fall inside each of
    // them.
    const std::string text = " {\"k\\u00e9y\":[\"plain text long enough for words\",\"a\\n\\ud83d\\ude00\xC3\xA9\xE2\x82\xAC\","
                             "-0,0.5,1e3,-12.5E-2,18446744073709551616,-9223372036854775808,true,false,null,{},[]],"
                             "\"k\":{\"x\":[[1],{\"y\":\"\xF0\x9F\x98\x80z\"}]}}";
    // Runs from the empty text to the whole one, hence <=. The whole text is the one cut that
    // should be read.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        expect_agreement(std::string_view(text).substr(0, cut));
    }
    // Structural characters, letters and digits that matter in numbers and escapes, the control
    // character 1F, and bytes from the UTF-8 ranges. E0, ED, F0 and F4 are there because they
    // restrict the byte that may follow them.
    const char replacements[] = { '"', '\\', ',', ':', ']', '}', '[', '{', ' ', 'e', '.', '-', '0', '9', 'u', '\x1F', '\x7F',
        '\x80', '\xBF', '\xC3', '\xE0', '\xED', '\xF0', '\xF4', '\xFF' };
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A change can join two tokens. Putting 9 for the comma after -12.5E-2 makes one number
        // with the exponent -2918446744073709551616, which underflows to zero; this is where the
        // exception for tiny floats is needed.
        for (const char byte : replacements) {
            // A new copy each time, so the text differs from the original in one byte at most.
            std::string changed = text;
            changed[at] = byte;
            SCOPED_TRACE(changed);
            expect_agreement(changed);
        }
    }
}

// A handler that declines an event ends the scan there, with no later event.
TEST(ScanJson, StopsAtTheFirstDeclinedEvent)
{
    // Accepts a given number of nulls and declines the next. Its null() hides the one in Recorder,
    // which is not virtual, so it takes effect because the scan is handed the Declining type
    // itself.
    struct Declining : Recorder {
        // How many more nulls to accept.
        std::size_t left;
        explicit Declining(std::size_t n)
            : left(n)
        {
        }
        // With left at 1 the first null passes and is recorded. The second finds 0, and the &&
        // keeps it from being recorded. The unsigned counter then wraps to its largest value, so a
        // further null would be recorded and would show in the list.
        bool null() { return left-- > 0 && Recorder::null(); }
    };
    // Accepts one null, so the scan must end at the second and never reach the 1.
    Declining handler(1);
    EXPECT_FALSE(scan_json("[null,null,1]", handler));
    // The number after the bracket is the largest std::size_t, given as the size of an array whose
    // length is not yet known. No closing bracket and no number follow, which shows that the scan
    // ended at the declined event.
    EXPECT_EQ(handler.events, (std::vector<std::string> { "[18446744073709551615", "null" }));
}

}
}
