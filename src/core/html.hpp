#pragma once

// The HTML that blocks are stored in, parsed into nodes and written back, with its escapes.

#include <array>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirefold::core {

struct HtmlNode;

struct HtmlAttribute {
    std::string name;
    std::string value;
    bool operator==(const HtmlAttribute&) const = default;
};

// Character data with character references already decoded.
struct HtmlText {
    std::string text;
    bool operator==(const HtmlText&) const = default;
};

struct HtmlComment {
    std::string text;
    bool operator==(const HtmlComment&) const = default;
};

struct HtmlElement {
    // Local name: lower case in the HTML namespace, the adjusted names (such as "foreignObject")
    // inside svg.
    std::string name;
    // Source order; prefixed foreign attributes are named "prefix:local" (such as "xlink:href").
    std::vector<HtmlAttribute> attributes;
    std::vector<HtmlNode> children;
    // False for SVG and MathML elements.
    bool html_namespace = true;
    bool operator==(const HtmlElement&) const;
};

struct HtmlNode : std::variant<HtmlText, HtmlComment, HtmlElement> {
    using variant::variant;
    bool operator==(const HtmlNode& other) const
    {
        return static_cast<const variant&>(*this) == static_cast<const variant&>(other);
    }

    const HtmlElement* element() const { return std::get_if<HtmlElement>(this); }
    HtmlElement* element() { return std::get_if<HtmlElement>(this); }
    const HtmlText* text() const { return std::get_if<HtmlText>(this); }
    HtmlText* text() { return std::get_if<HtmlText>(this); }
};

inline bool HtmlElement::operator==(const HtmlElement& other) const
{
    return name == other.name && attributes == other.attributes && children == other.children
        && html_namespace == other.html_namespace;
}

using HtmlNodes = std::vector<HtmlNode>;

// Elements nested deeper than this inside a fragment are dropped, with everything below them.
inline constexpr std::size_t MAX_PARSE_DEPTH = 512;

// Parses block HTML as the content of a `template` element (so rows and cells at the top stay
// as written). Any text is accepted.
HtmlNodes parse_html_fragment(std::string_view html);

// Parses with an HTML-namespace context element of the given name (the export passes a block tag).
HtmlNodes parse_html_fragment_in_context(std::string_view context, std::string_view html);

// Parses the rows of a table block: the children of the `table` element that "<table>{html}</table>"
// parses to, or nothing when the parse does not begin with that element.
HtmlNodes parse_table_fragment(std::string_view html);

// Appends the HTML text of a top-level node list to `out`.
void serialize_html_nodes(const HtmlNodes& nodes, std::string& out);
std::string serialize_html_nodes(const HtmlNodes& nodes);

// Appends text escaped for element content: & < > and U+00A0.
void escape_html_text(std::string_view text, std::string& out);

// Appends text escaped for a double-quoted attribute value: & " and U+00A0.
void escape_html_attribute(std::string_view text, std::string& out);

// Whether escape_html_specials also turns the quote marks into references.
enum class HtmlQuotes : bool { Kept, Escaped };

// The text with & < > as &amp; &lt; &gt; and, with HtmlQuotes::Escaped, " ' as &quot; &#39;; every
// other byte is unchanged (U+00A0 stays a character, bytes that are not UTF-8 pass through).
std::string escape_html_specials(std::string_view text, HtmlQuotes quotes);

// Whether a name is one of a fixed list of element or attribute names.
template<std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names)
{
    for (auto n : names)
        if (n == name)
            return true;
    return false;
}

}
