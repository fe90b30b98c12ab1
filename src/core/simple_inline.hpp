#pragma once

// A reader for the inline markup that paragraphs mostly carry (emphasis, links, line breaks, note
// anchors and escaped characters), giving piece by piece what the HTML parser would build of it,
// without building a tree. It takes only input whose parse it knows exactly, and stops on anything
// else, so that its caller can hand that input to parse_html_fragment instead.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::core {

struct InlineAttribute {
    std::string_view name;
    std::string_view value;
};

struct InlinePiece {
    enum class Kind : std::uint8_t { Text, Start, End };
    Kind kind = Kind::Text;
    // Text: character data with references decoded; pieces that follow each other belong to one
    // text node. Start and End: the element's name, in lower case.
    std::string_view text;
    // Start only: the attributes in source order (values hold no character reference). Valid until
    // the next call to `next`.
    std::span<const InlineAttribute> attributes;

    // The value of the named attribute of a start tag, if it has one.
    const InlineAttribute* attribute(std::string_view name) const;
};

// Reads a fragment of text, the character references &amp; &lt; &gt; &quot; &apos; &nbsp; and
// numeric ones, and the elements a b i u s em strong code sub sup span del strike (each closed
// by its own end tag, an `a` never inside another, at most 32 deep) and br (which has no End
// piece), whose start tags hold lower-case attribute names with plain values. Characters that the
// parser would replace or rewrite (controls, CR, NUL, U+FFFD, noncharacters, ill-formed UTF-8) are
// outside it, as are comments, upper-case names and anything else.
class SimpleInlineReader {
public:
    explicit SimpleInlineReader(std::string_view html) : html_(html) {}

    // Moves to the next piece. False at the end of the input, or where the input goes beyond what
    // this reader takes: then `failed` is true and the pieces read so far are to be dropped.
    bool next(InlinePiece& piece);
    bool failed() const { return failed_; }

private:
    bool fail();
    bool read_reference(InlinePiece& piece);
    bool read_tag(InlinePiece& piece);
    bool read_attributes(bool void_element);

    std::string_view html_;
    std::size_t pos_ = 0;
    bool failed_ = false;
    char decoded_[4] = {};
    std::vector<InlineAttribute> attributes_;
    std::vector<std::uint8_t> open_;
};

// The plain text html_to_plain_text gives of the pieces a reader takes, built as they are fed in:
// their texts, an element with a note id left out with all it holds, and one line feed between two
// lines that hold text, a line ending at a br (one with a note id ends none) or at `end_line`.
class InlinePlainText {
public:
    explicit InlinePlainText(std::string& out) : out_(out) {}

    void take(const InlinePiece& piece);
    // Ends the line here, as a block element's boundary does.
    void end_line();

private:
    std::string& out_;
    std::size_t skipped_ = 0;
    bool line_has_text_ = false;
    bool line_ended_ = false;
};

// Reads the whole of `html` into `plain`; false when the reader refuses it (what was fed then is
// to be dropped).
bool read_inline_plain_text(std::string_view html, InlinePlainText& plain);

// Calls `item` with the markup inside each item of a list written as "<li>" and "</li>" around
// each item and nothing between them, while it returns true. False when the HTML is empty or not
// such a list, or `item` returned false.
template<class Item>
bool for_each_simple_list_item(std::string_view html, Item&& item)
{
    constexpr std::string_view OPEN = "<li>";
    constexpr std::string_view CLOSE = "</li>";
    if (html.empty())
        return false;
    while (!html.empty()) {
        const std::size_t close = html.find(CLOSE);
        if (!html.starts_with(OPEN) || close == std::string_view::npos)
            return false;
        if (!item(html.substr(OPEN.size(), close - OPEN.size())))
            return false;
        html.remove_prefix(close + CLOSE.size());
    }
    return true;
}

// Whether the parser keeps this character of character data as it is: not a control (other
// than tab and line feed), DEL, a C1 control, U+FFFD, a surrogate or a noncharacter.
constexpr bool is_kept_html_char(char32_t c)
{
    if (c < 0x80)
        return c != 0x7F && (c >= 0x20 || c == '\t' || c == '\n');
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return c >= 0xA0 && c != 0xFFFD && !(c >= 0xD800 && c <= 0xDFFF) && !noncharacter && c <= 0x10FFFF;
}

}
