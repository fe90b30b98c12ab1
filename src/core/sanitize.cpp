/*
 * Rebuilds HTML from parsed nodes so that only listed elements, with the few attributes accepted
 * for their kind, reach the output. A block is parsed, filtered recursively into a fresh node list
 * and serialized, and the result goes round again until it stops changing. Paragraph and heading
 * styles travel through a Typography value and back, so the stored style text has one fixed shape.
 * The project-wide call applies the same block routine to card contents and reports whether
 * anything changed.
 */
#include "core/sanitize.hpp"

#include "core/block_html.hpp"
#include "core/chars.hpp"
#include "core/ids.hpp"
#include "core/text.hpp"
#include "core/url_authority.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <map>

namespace mirefold::core {

namespace {

// Elements kept as elements. Names are lower-cased before the lookup, so entries must be lower
// case. A name in neither this list nor the next loses its tag but keeps its children.
constexpr std::array<std::string_view, 33> RETAINED = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "sup", "td",
    "th", "ol", "li", "a", "ul", "blockquote", "pre", "div", "hr", "br", "table", "thead", "tbody", "tr", "b",
    "strong", "i", "em", "u", "s", "strike", "sub", "code", "span"};

// Elements dropped together with everything inside them, text included.
constexpr std::array<std::string_view, 21> REMOVED = {"style", "script", "iframe", "object", "embed", "button",
    "template", "math", "form", "svg", "input", "textarea", "select", "option", "link", "meta", "base", "img",
    "video", "audio", "source"};

// Accepts one or two digits that are not all zeros: "7", "07" and "12" pass, while "0", "00" and
// "100" do not.
bool valid_span(std::string_view v)
{
    if (v.empty() || v.size() > 2 || !is_ascii_digit(v[0]) || (v.size() == 2 && !is_ascii_digit(v[1])))
        return false;
    return v.find_first_not_of('0') != std::string_view::npos;
}

// Accepts an optional minus and one to six digits: "-12" passes, but "+3" fails, and so does a
// lone "-", which is empty once the sign is taken off.
bool valid_list_number(std::string_view v)
{
    if (v.starts_with('-'))
        v.remove_prefix(1);
    if (v.empty() || v.size() > 6)
        return false;
    for (char c : v)
        if (!is_ascii_digit(c))
            return false;
    return true;
}

void copy_attribute_if(const HtmlElement& source, HtmlElement& target, std::string_view name, bool (*accept)(std::string_view))
{
    auto value = find_attribute_value(source, name);
    if (value && accept(*value))
        set_attribute_value(target, name, *value);
}

// The target starts without attributes, so whatever is not named here is lost. The branch is
// chosen by the target's name, which must already be set and in lower case.
void add_allowed_attributes(const HtmlElement& source, HtmlElement& target)
{
    const std::string& name = target.name;
    if (name == "p" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
        // The style is never copied: it is parsed and written anew, so unknown properties
        // disappear. An element without a style attribute gets none.
        if (auto style = find_attribute_value(source, "style"))
            set_attribute_value(target, "style", format_block_style(parse_style_declarations(*style)));
    } else if (name == "sup") {
        copy_attribute_if(source, target, "data-note-id", is_valid_id);
    } else if (name == "td" || name == "th") {
        copy_attribute_if(source, target, "colspan", valid_span);
        copy_attribute_if(source, target, "rowspan", valid_span);
    } else if (name == "ol") {
        copy_attribute_if(source, target, "start", valid_list_number);
    } else if (name == "li") {
        copy_attribute_if(source, target, "value", valid_list_number);
    } else if (name == "a") {
        copy_attribute_if(source, target, "href", [](std::string_view v) { return safe_link_href(v).has_value(); });
        copy_attribute_if(source, target, "title", [](std::string_view v) { return !v.empty(); });
    }
}

// Joins text to a preceding text node, because unwrapping or dropping an element can bring two
// texts side by side: "a", an unwrapped "b" and "c" become the single node "abc".
void append_text(HtmlNodes& out, const std::string& text)
{
    if (!out.empty())
        if (auto* last = out.back().text()) {
            last->text += text;
            return;
        }
    out.push_back(HtmlText{text});
}

bool needs_parsing(std::string_view html)
{
    for (std::size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '<' || c == '>' || c == '&' || c == '\0' || c == '\r')
            return true;
        // C2 A0 is the no-break space in UTF-8. C2 also begins other characters, so the second
        // byte decides.
        if (c == '\xC2' && i + 1 < html.size() && html[i + 1] == '\xA0')
            return true;
    }
    return false;
}

std::string sanitize_once(std::string_view html)
{
    HtmlNodes clean;
    sanitize_html_nodes(parse_html_fragment(html), clean, 0);
    return serialize_html_nodes(clean);
}

// The parser repairs some structures that unwrapping creates (a div left inside a p once a
// marquee between them is unwrapped, a caption's text left directly in a table), so one pass can
// give markup that parses differently. Passes repeat until the text stands still; markup that
// keeps moving is reduced to its escaped plain text, which always does.
constexpr int MAX_SANITIZE_PASSES = 4;

std::string format_number(double value)
{
    // Also turns negative zero into "0", which would otherwise be written as "-0".
    if (value == 0)
        return "0";
    std::array<char, 400> buf{};
    // Without a precision, to_chars writes the shortest digits that read back as the same double
    // (1.6 gives "1.6", 12 gives "12"), whatever the locale. Fixed notation avoids exponents, and
    // the largest double needs 309 digits, which the buffer holds.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    if (ec != std::errc{})
        return "0";
    return std::string(buf.data(), end);
}

}

void sanitize_html_nodes(const HtmlNodes& input, HtmlNodes& output, std::size_t depth)
{
    // Callers start at 0 and each enclosing element adds one, unwrapped ones included. Nodes at
    // depth 100 are still kept; those at 101 go with their whole subtree, which also bounds the
    // recursion.
    if (depth > MAX_SANITIZE_DEPTH)
        return;
    for (const HtmlNode& node : input) {
        if (const auto* text = node.text()) {
            append_text(output, text->text);
            continue;
        }
        const auto* source = node.element();
        if (!source)
            continue;
        std::string name = ascii_lower(source->name);
        // An element outside the HTML namespace is dropped with its content even when its name is
        // on the retained list.
        if (!source->html_namespace || is_one_of(name, REMOVED))
            continue;
        if (!is_one_of(name, RETAINED)) {
            // The children go straight into the parent's output, taking the place of the unwrapped
            // element.
            sanitize_html_nodes(source->children, output, depth + 1);
            continue;
        }
        HtmlElement rebuilt;
        rebuilt.name = std::move(name);
        add_allowed_attributes(*source, rebuilt);
        sanitize_html_nodes(source->children, rebuilt.children, depth + 1);
        output.push_back(std::move(rebuilt));
    }
}

std::string sanitize_block_html(std::string_view html)
{
    if (!needs_parsing(html))
        return std::string(html);
    std::string current = sanitize_once(html);
    // Counting starts at 1 because one pass is already done, so the markup is parsed at most four
    // times here. Text with nothing left to parse can return early, since another call would hand
    // it back untouched.
    for (int pass = 1; pass < MAX_SANITIZE_PASSES; ++pass) {
        if (!needs_parsing(current))
            return current;
        std::string next = sanitize_once(current);
        if (next == current)
            return current;
        current = std::move(next);
    }
    std::string flat;
    escape_html_text(html_to_plain_text(current), flat);
    return flat;
}

bool sanitize_project_html(Project& project)
{
    bool changed = false;
    sanitize_tree_html(project.tree, changed);
    for (auto& board : project.whiteboards)
        for (auto& card : board.nodes) {
            std::string clean = sanitize_block_html(card.content);
            if (clean != card.content) {
                card.content = std::move(clean);
                changed = true;
            }
        }
    return changed;
}

std::optional<std::string> safe_link_href(std::string_view href)
{
    if (href.empty())
        return std::nullopt;
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and be refused as control characters.
    for (char c : href)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return std::nullopt;
    // The lower-cased copy serves only to recognise the scheme; the caller gets the href in its
    // original spelling.
    std::string lower = ascii_lower(href);
    std::string_view view = lower;
    if (view.starts_with("mailto:"))
        return std::string(href);
    std::string_view rest;
    if (view.starts_with("http:"))
        rest = view.substr(5);
    else if (view.starts_with("https:"))
        rest = view.substr(6);
    else
        return std::nullopt;
    // Only "//" begins an authority for every reader. Browsers take a backslash for a slash and
    // skip any run of either before the host, while the URI grammar sees no host at all after
    // "http:", after a backslash or after a third slash.
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    // Browsers end the authority at a backslash as at a slash, the URI grammar only at "/", "?"
    // or "#": in "http://a.example\@b.example/" one reads the host a.example, the other
    // b.example. So no backslash may stand where either reader still sees the authority.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('\\') != std::string_view::npos)
        return std::nullopt;
    // A reader that cannot take the authority for a host may read the text as another kind of
    // address altogether, so only a real host is accepted.
    if (!is_host_authority(authority))
        return std::nullopt;
    return std::string(href);
}

Typography parse_style_declarations(std::string_view style)
{
    std::map<std::string, std::string, std::less<>> seen;
    std::size_t start = 0;
    // A trailing semicolon leaves start equal to the size, giving one last empty piece that is
    // skipped for want of a colon. The end is marked by size + 1, which the condition must catch
    // before substr would throw.
    while (start <= style.size()) {
        std::size_t semi = style.find(';', start);
        std::string_view piece = style.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
        start = semi == std::string_view::npos ? style.size() + 1 : semi + 1;
        std::size_t colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name = ascii_lower(trim_unicode_white(piece.substr(0, colon)));
        if (name.empty())
            continue;
        std::string_view value = trim_unicode_white(piece.substr(colon + 1));
        while (value.ends_with("!important"))
            value.remove_suffix(10);
        // A later declaration overwrites an earlier one of the same name:
        // "margin-top:6pt;margin-top:9pt" leaves "9pt". Trimming again removes the space that
        // stood before "!important".
        seen[name] = ascii_lower(trim_unicode_white(value));
    }
    // The views point into the map's strings, so the map must stay unchanged while they are in
    // use.
    auto get = [&](std::string_view key) -> std::string_view {
        auto it = seen.find(key);
        return it == seen.end() ? std::string_view{} : std::string_view(it->second);
    };
    Typography t;
    std::string_view align = get("text-align");
    t.align = align == "left" || align == "right" || align == "center" || align == "justify" ? std::string(align) : "left";
    t.line = std::max(1.0, parse_pt_length(get("line-height"), 3, 1.6));
    t.before = parse_pt_length(get("margin-top"), 72, 0);
    t.after = parse_pt_length(get("margin-bottom"), 72, 12);
    t.indent = parse_pt_length(get("text-indent"), 72, 0);
    return t;
}

// Writes all five properties in a fixed order, so equal values give equal text. Left, 1.6, 0, 12
// and 0 become
// "text-align:left;line-height:1.6;margin-top:0pt;margin-bottom:12pt;text-indent:0pt".
std::string format_block_style(const Typography& t)
{
    std::string out = "text-align:" + t.align;
    out += ";line-height:" + format_number(t.line);
    out += ";margin-top:" + format_number(t.before) + "pt";
    out += ";margin-bottom:" + format_number(t.after) + "pt";
    out += ";text-indent:" + format_number(t.indent) + "pt";
    return out;
}

}
