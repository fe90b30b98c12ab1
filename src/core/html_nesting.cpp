/*
 * Scans an HTML fragment once from left to right and leaves out the tags that would hold more than
 * MAX_OPEN_ELEMENTS elements open. Each tag found is fed to an estimated stack of open elements: a
 * start tag first closes what it implies and is then pushed, and an end tag pops the element it
 * closes with all above it. Tags that go are noted as byte ranges, and the output is stitched from
 * the text between them, so the content of a dropped element stays. Names are lower-cased when
 * read, since the name lists are compared byte for byte. Positions in the stack count from 0 at
 * the bottom.
 */
#include "core/html_nesting.hpp"

#include "core/chars.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirefold::core::detail {

namespace {

template<std::size_t N>
bool named(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The parser's special elements, after which an end tag that closes by name stops looking.
constexpr std::array<std::string_view, 81> SPECIAL = {"address", "applet", "area", "article", "aside", "base",
    "basefont", "bgsound", "blockquote", "body", "br", "button", "caption", "center", "col", "colgroup", "dd",
    "details", "dir", "div", "dl", "dt", "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame",
    "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img",
    "input", "keygen", "li", "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes",
    "noscript", "object", "ol", "p", "param", "plaintext", "pre", "search", "section", "select", "source",
    "style", "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
    "track", "ul", "wbr"};

// Elements that end "in scope" searches.
constexpr std::array<std::string_view, 9> SCOPE = {"applet", "caption", "html", "table", "td", "th", "marquee",
    "object", "template"};

// In HTML content these are not pushed, though they may still close something first, as hr closes
// an open p. Inside svg or math the list is not consulted, and such a tag stays open like the
// rest.
constexpr std::array<std::string_view, 20> VOID = {"area", "base", "basefont", "bgsound", "br", "col", "embed",
    "frame", "hr", "img", "image", "input", "keygen", "link", "meta", "param", "source", "track", "wbr", "menuitem"};

// Start tags that first close an open p in button scope.
constexpr std::array<std::string_view, 38> CLOSES_P = {"address", "article", "aside", "blockquote", "center",
    "details", "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
    "main", "menu", "nav", "ol", "p", "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6",
    "pre", "listing", "form", "table", "hr", "xmp", "plaintext"};

// End tags that close the element of their name when it is in scope, whatever lies above it.
constexpr std::array<std::string_view, 33> CLOSED_IN_SCOPE = {"address", "article", "aside", "blockquote",
    "button", "center", "details", "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer",
    "header", "hgroup", "listing", "main", "menu", "nav", "ol", "pre", "search", "section", "summary", "ul",
    "applet", "marquee", "object", "form", "dd", "dt"};

// Heading levels are interchangeable when closing: </h2> closes an open h1.
constexpr std::array<std::string_view, 6> HEADINGS = {"h1", "h2", "h3", "h4", "h5", "h6"};
constexpr std::array<std::string_view, 7> TABLE_PARTS = {"tbody", "thead", "tfoot", "tr", "td", "th", "caption"};

// Elements whose text the tokenizer reads without markup, in HTML content.
constexpr std::array<std::string_view, 8> RAW_TEXT = {"script", "style", "xmp", "iframe", "noembed", "noframes",
    "textarea", "title"};

bool is_tag_space(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `lower` must already be lower-case, as only the text is folded. The test of `pos` comes first
// because the unsigned subtraction after it would wrap for a position past the end.
bool starts_with_ci(std::string_view text, std::size_t pos, std::string_view lower)
{
    if (pos > text.size() || text.size() - pos < lower.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (ascii_lower(text[pos + i]) != lower[i])
            return false;
    return true;
}

// The lower-cased tag name from `pos`, up to white space, "/" or ">", and where it ends.
std::pair<std::string, std::size_t> tag_name(std::string_view html, std::size_t pos)
{
    std::string name;
    while (pos < html.size() && !is_tag_space(html[pos]) && html[pos] != '/' && html[pos] != '>')
        name += ascii_lower(html[pos++]);
    return {std::move(name), pos};
}

// Where a comment that starts at `pos` ("<!--") ends, or npos when it runs to the end.
std::size_t comment_end(std::string_view html, std::size_t pos)
{
    // The caller has matched "<!--", so the body starts four bytes on. Two short forms end at
    // once: "<!-->" gives 5 and "<!--->" gives 6 for a comment at 0.
    std::size_t body = pos + 4;
    if (body < html.size() && html[body] == '>')
        return body + 1;
    if (html.substr(std::min(body, html.size()), 2) == "->")
        return body + 2;
    std::size_t plain = html.find("-->", body);
    std::size_t bang = html.find("--!>", body);
    if (plain == std::string_view::npos && bang == std::string_view::npos)
        return std::string_view::npos;
    // npos is the largest value, so when just one of the two ends is found the comparison picks
    // that one: with no "-->" and "--!>" at 10 the result is 14.
    return plain < bang ? plain + 3 : bang + 4;
}

// Where the raw text of an element named `name` ends: at its end tag, or at the end of the input.
std::size_t raw_text_end(std::string_view html, std::size_t from, std::string_view name)
{
    for (std::size_t pos = html.find("</", from); pos != std::string_view::npos; pos = html.find("</", pos + 2)) {
        // The name must be followed by white space, "/" or ">", so "</titles>" does not end a
        // title. The position returned is that of the "<", which lets the main loop read the end
        // tag itself and pop the element.
        std::size_t after = pos + 2 + name.size();
        if (starts_with_ci(html, pos + 2, name) && after < html.size()
            && (is_tag_space(html[after]) || html[after] == '/' || html[after] == '>'))
            return pos;
    }
    return html.size();
}

// Has the same value as npos and is greater than any real position, so it must be tested for
// before two positions are compared.
constexpr std::size_t NONE = static_cast<std::size_t>(-1);

// The higher of two stack positions, where NONE means absent: 3 and 5 give 5, NONE and 5 give 5.
std::size_t later(std::size_t a, std::size_t b)
{
    if (a == NONE)
        return b;
    if (b == NONE)
        return a;
    return std::max(a, b);
}

// The estimated stack of open elements, with the positions of each name and of the special and
// scoping elements kept beside it, so that every question a tag asks of it costs constant time.
class OpenElements {
public:
    std::size_t size() const { return stack_.size(); }
    // True while an svg or math element is open at any depth, not just on top.
    bool foreign() const { return foreign_ > 0; }

    bool top_is(std::string_view name) const { return !stack_.empty() && stack_.back().name == name; }

    std::size_t topmost(const std::string& name) const
    {
        // Positions of a name are stored in ascending order, so the last is the topmost. A name
        // whose elements were all popped keeps an empty list, hence the second test.
        auto it = by_name_.find(name);
        return it == by_name_.end() || it->second.empty() ? NONE : it->second.back();
    }

    template<std::size_t N>
    std::size_t topmost_of(const std::array<std::string_view, N>& names) const
    {
        std::size_t best = NONE;
        for (auto name : names)
            best = later(best, topmost(std::string(name)));
        return best;
    }

    std::size_t topmost_special() const { return specials_.empty() ? NONE : specials_.back(); }
    // Special elements other than address, div and p, which stop the closing of an open li.
    std::size_t topmost_list_stop() const { return list_stops_.empty() ? NONE : list_stops_.back(); }
    std::size_t topmost_scope() const { return scopes_.empty() ? NONE : scopes_.back(); }

    void push(std::string name)
    {
        // The element's position is the stack size before the push. The flags below are worked out
        // before `foreign_` changes, so they depend on what encloses the element. Inside svg or
        // math nothing is marked special or scoping, and so nothing there acts as a boundary.
        const std::size_t at = stack_.size();
        Entry entry;
        entry.special = !foreign() && named(name, SPECIAL);
        entry.list_stop = entry.special && name != "address" && name != "div" && name != "p";
        entry.scope = !foreign() && named(name, SCOPE);
        entry.foreign_root = name == "svg" || name == "math";
        if (entry.special)
            specials_.push_back(at);
        if (entry.list_stop)
            list_stops_.push_back(at);
        if (entry.scope)
            scopes_.push_back(at);
        if (entry.foreign_root)
            ++foreign_;
        // Must come before the name is moved into the entry.
        by_name_[name].push_back(at);
        entry.name = std::move(name);
        stack_.push_back(std::move(entry));
    }

    // Pops every element from `at` up; nothing when `at` is NONE.
    void pop_to(std::size_t at)
    {
        if (at == NONE)
            return;
        // Pops from the top down, so the last item of each side list is the one that belongs to
        // the element going away. The flags come from the entry, not from a new lookup, because
        // the foreign state may differ from that at the push. Every pop is paid for by an earlier
        // push, which keeps the cost per tag constant on average.
        while (stack_.size() > at) {
            const Entry& e = stack_.back();
            by_name_[e.name].pop_back();
            if (e.special)
                specials_.pop_back();
            if (e.list_stop)
                list_stops_.pop_back();
            if (e.scope)
                scopes_.pop_back();
            if (e.foreign_root)
                --foreign_;
            // Goes last, since `e` refers into the stack.
            stack_.pop_back();
        }
    }

private:
    struct Entry {
        std::string name;
        bool special = false;
        bool list_stop = false;
        bool scope = false;
        bool foreign_root = false;
    };
    // The lists below mirror this stack and hold ascending positions in it; push and pop_to are
    // the places that change them, and they change them together.
    std::vector<Entry> stack_;
    std::unordered_map<std::string, std::vector<std::size_t>> by_name_;
    std::vector<std::size_t> specials_;
    std::vector<std::size_t> list_stops_;
    std::vector<std::size_t> scopes_;
    int foreign_ = 0;
};

// Whether `element` is open with no boundary above it. Equality counts, because an element can be
// its own boundary: an li is also a list stop.
bool at_or_above(std::size_t element, std::size_t boundary)
{
    return element != NONE && (boundary == NONE || element >= boundary);
}

// What a start tag closes before it opens anything, as the parser's body rules have it.
void close_for_start_tag(OpenElements& open, const std::string& name)
{
    if (open.foreign())
        return;
    // With ul 0, li 1, b 2 open, the li and the topmost list stop are both 1, so a new li pops
    // from 1. With ul 0, li 1, ul 2 the stop is 2, and the outer li stays open.
    if (name == "li")
        open.pop_to(at_or_above(open.topmost("li"), open.topmost_list_stop()) ? open.topmost("li") : NONE);
    if (name == "dd" || name == "dt") {
        std::size_t item = later(open.topmost("dd"), open.topmost("dt"));
        open.pop_to(at_or_above(item, open.topmost_list_stop()) ? item : NONE);
    }
    // An open button shields a p below it, as the scoping elements do: with p 0, button 1 open, a
    // div leaves the p alone.
    if (name == "li" || name == "dd" || name == "dt" || named(name, CLOSES_P)) {
        std::size_t p = open.topmost("p");
        std::size_t boundary = later(open.topmost_scope(), open.topmost("button"));
        open.pop_to(at_or_above(p, boundary) ? p : NONE);
    }
    // A heading closes another only when that one is on top of the stack: h1 then h2 closes the
    // h1, but h1, b, h2 nests.
    if (named(name, HEADINGS)) {
        std::size_t heading = open.topmost_of(HEADINGS);
        if (heading != NONE && heading + 1 == open.size())
            open.pop_to(heading);
    }
    if (name == "option" || name == "optgroup") {
        if (open.top_is("option"))
            open.pop_to(open.size() - 1);
    }
    // The nearest of these limits how far a table part reaches back. With table 0, tr 1, td 2,
    // table 3 open, a new td finds cell 2 below table 3 and leaves it open.
    std::size_t table = open.topmost_of(std::array<std::string_view, 3>{"table", "template", "html"});
    if (name == "td" || name == "th") {
        std::size_t cell = later(open.topmost("td"), open.topmost("th"));
        open.pop_to(cell != NONE && (table == NONE || cell > table) ? cell : NONE);
    }
    if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
        std::size_t row = open.topmost("tr");
        if (name != "tr")
            row = later(row, open.topmost_of(std::array<std::string_view, 3>{"tbody", "thead", "tfoot"}));
        open.pop_to(row != NONE && (table == NONE || row > table) ? row : NONE);
    }
    // A second a closes the first unless a special element lies between: a 0, b 1 pops from 0,
    // while a 0, div 1 keeps both.
    if (name == "a" || name == "nobr") {
        std::size_t same = open.topmost(name);
        open.pop_to(at_or_above(same, open.topmost_special()) ? same : NONE);
    }
    if (name == "button") {
        std::size_t same = open.topmost(name);
        open.pop_to(at_or_above(same, open.topmost_scope()) ? same : NONE);
    }
}

// The element an end tag closes in the estimate (with all above it), or NONE when it closes none.
std::size_t closed_by_end_tag(const OpenElements& open, const std::string& name)
{
    // The topmost heading of any level is the candidate, but a scoping element above it, such as a
    // td, keeps it open.
    if (named(name, HEADINGS)) {
        std::size_t heading = open.topmost_of(HEADINGS);
        return at_or_above(heading, open.topmost_scope()) ? heading : NONE;
    }
    std::size_t same = open.topmost(name);
    if (same == NONE)
        return NONE;
    if (name == "p")
        return at_or_above(same, later(open.topmost_scope(), open.topmost("button"))) ? same : NONE;
    if (name == "li") {
        // An ol or ul between keeps an end tag in an inner list from closing an li of the outer
        // one.
        std::size_t boundary = later(open.topmost_scope(), open.topmost_of(std::array<std::string_view, 2>{"ol", "ul"}));
        return at_or_above(same, boundary) ? same : NONE;
    }
    if (named(name, CLOSED_IN_SCOPE))
        return at_or_above(same, open.topmost_scope()) ? same : NONE;
    // These close whatever lies above them, with no boundary.
    if (name == "template" || name == "select")
        return same;
    if (name == "table")
        return at_or_above(same, open.topmost_of(std::array<std::string_view, 2>{"template", "html"})) ? same : NONE;
    if (named(name, TABLE_PARTS) || name == "colgroup")
        return at_or_above(same, open.topmost_of(std::array<std::string_view, 3>{"table", "template", "html"})) ? same
                                                                                                              : NONE;
    // Names without a rule of their own, such as b or span, stop at the first special element:
    // with b 0, div 1 open, </b> closes nothing here and the b goes on being counted.
    return at_or_above(same, open.topmost_special()) ? same : NONE;
}

// Start tags that neither open an element nor close one (in a fragment the parser merges html and
// body into what is there and ignores head and frameset).
bool opens_nothing(const std::string& name)
{
    return name == "html" || name == "body" || name == "head" || name == "frameset";
}

}

std::size_t tag_end(std::string_view html, std::size_t i)
{
    while (i < html.size()) {
        char c = html[i];
        if (is_tag_space(c) || c == '/') {
            ++i;
            continue;
        }
        if (c == '>')
            return i + 1;
        // The first character is taken whatever it is, so a leading "=" becomes part of the
        // attribute name and each round moves forward.
        ++i;
        while (i < html.size() && !is_tag_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=')
            ++i;
        while (i < html.size() && is_tag_space(html[i]))
            ++i;
        // An attribute without a value; the outer loop then reads the next attribute or the ">".
        if (i >= html.size() || html[i] != '=')
            continue;
        ++i;
        while (i < html.size() && is_tag_space(html[i]))
            ++i;
        if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
            // Everything up to the matching quote is value, so <a title="x>y"> ends at the second
            // ">". Without a closing quote the tag takes in the rest of the input.
            std::size_t close = html.find(html[i], i + 1);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            i = close + 1;
        } else {
            while (i < html.size() && !is_tag_space(html[i]) && html[i] != '>')
                ++i;
        }
    }
    return std::string_view::npos;
}

std::optional<std::string> flatten_deep_nesting(std::string_view html)
{
    OpenElements open;
    // Half-open byte ranges of the tags to leave out, ascending and without overlap because the
    // scan only moves forward.
    std::vector<std::pair<std::size_t, std::size_t>> dropped;
    std::size_t pos = html.find('<');
    while (pos != std::string_view::npos && pos + 1 < html.size()) {
        const char next = html[pos + 1];
        // Holds for a "<" that starts no markup, as in "a < b": the search goes on at the next
        // byte.
        std::size_t resume = pos + 1;
        if (next == '!' || next == '?') {
            std::size_t end = NONE;
            if (next == '!' && html.substr(pos, 4) == "<!--")
                end = comment_end(html, pos);
            else if (next == '!' && open.foreign() && html.substr(pos, 9) == "<![CDATA[") {
                // CDATA is a section of its own only in svg or math; elsewhere the branch below
                // ends it at the first ">".
                end = html.find("]]>", pos + 9);
                end = end == std::string_view::npos ? NONE : end + 3;
            } else {
                end = html.find('>', pos + 2);
                end = end == std::string_view::npos ? NONE : end + 1;
            }
            // An unended construct takes in the rest of the input, so no tag can follow. The tag
            // branches stop for the same reason.
            if (end == NONE)
                break;
            resume = end;
        } else if (next == '/' && pos + 2 < html.size() && is_ascii_letter(html[pos + 2])) {
            auto [name, name_end] = tag_name(html, pos + 2);
            std::size_t end = tag_end(html, name_end);
            if (end == std::string_view::npos)
                break;
            // These end tags pop nothing from the estimate and always stay in the text.
            if (name != "br" && name != "html" && name != "body") {
                std::size_t same = named(name, HEADINGS) ? open.topmost_of(HEADINGS) : open.topmost(name);
                // A start tag pushed at position 1024 or higher was dropped, so its end tag must
                // go too, or the parser would use it to close some kept element of that name. NONE
                // is tested first because it would pass the comparison.
                if (same != NONE && same >= MAX_OPEN_ELEMENTS) {
                    // It would close an element the parser never sees.
                    dropped.emplace_back(pos, end);
                    open.pop_to(same);
                } else {
                    open.pop_to(closed_by_end_tag(open, name));
                }
            }
            resume = end;
        } else if (next == '/') {
            // "</" without a letter after it, as in "</>" or "</3>", is read as a comment up to
            // the next ">".
            std::size_t end = html.find('>', pos + 2);
            if (end == std::string_view::npos)
                break;
            resume = end + 1;
        } else if (is_ascii_letter(next)) {
            auto [name, name_end] = tag_name(html, pos + 1);
            std::size_t end = tag_end(html, name_end);
            if (end == std::string_view::npos)
                break;
            resume = end;
            const bool self_closing = html[end - 2] == '/';
            if (!opens_nothing(name) && !(open.foreign() && self_closing)) {
                // Runs before the limit is tested, as it may free room: with 1024 open and an li
                // on top, another li brings the count to 1023 and is kept.
                close_for_start_tag(open, name);
                if (open.foreign() || !named(name, VOID)) {
                    // Both facts are read before the push, which changes the size and, for svg and
                    // math, the foreign state.
                    const bool kept = open.size() < MAX_OPEN_ELEMENTS;
                    const bool html_content = !open.foreign();
                    if (!kept)
                        dropped.emplace_back(pos, end);
                    // A dropped element is pushed as well, so that its end tag can be recognized
                    // and dropped later.
                    open.push(name);
                    // All that follows is plain text to the parser. This and the raw text rule
                    // below need `kept`: when the start tag is dropped, the parser reads what
                    // follows as ordinary markup, and the scan must do the same.
                    if (kept && html_content && name == "plaintext")
                        break;
                    if (kept && html_content && named(name, RAW_TEXT))
                        resume = raw_text_end(html, end, name);
                }
            }
        }
        pos = html.find('<', resume);
    }
    if (dropped.empty())
        return std::nullopt;
    std::string out;
    out.reserve(html.size());
    std::size_t copied = 0;
    for (auto [from, to] : dropped) {
        // Copies the gap before each dropped range. Ranges 5 to 8 and 12 to 16 keep bytes 0 to 5,
        // 8 to 12 and all from 16 on.
        out.append(html, copied, from - copied);
        copied = to;
    }
    // `copied` is a start position here, not a count; the rest of the input follows.
    out.append(html, copied);
    return out;
}

}
