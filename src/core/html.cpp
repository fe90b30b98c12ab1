#include "core/html.hpp"

#include "core/chars.hpp"
#include "core/html_detail.hpp"
#include "core/html_nesting.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace mirefold::core {

namespace {

// What a test has new arena blocks filled with before they are handed out.
std::atomic<bool> arena_filled{false};
std::atomic<std::uint32_t> arena_fill{0};

// Bump allocator for one parse. The tree is dropped with the arena instead of through gumbo's own
// destructor, which recurses once per nesting level and overflows the stack on deep input.
//
// Every allocation comes back zeroed, as from calloc: gumbo leaves some fields unset and reads
// them (the fragment's quirks mode among them, which decides whether a table closes an open p), and
// it grows its vectors and buffers by allocating anew and copying, so the new part is zeroed too.
class ParseArena {
public:
    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    void* allocate(std::size_t size)
    {
        size = (size + 15) & ~std::size_t{15};
        void* p = nullptr;
        if (size > MAX_BLOCK_SIZE / 4) {
            p = new_block(size);
        } else {
            if (!head_ || used_ + size > block_size_) {
                // Blocks grow with the input, so a short fragment costs one small allocation.
                if (head_)
                    block_size_ = std::min(block_size_ * 2, MAX_BLOCK_SIZE);
                while (block_size_ < size)
                    block_size_ *= 2;
                head_ = new_block(block_size_);
                used_ = 0;
            }
            p = head_ + used_;
            used_ += size;
        }
        std::memset(p, 0, size);
        return p;
    }

    void reset()
    {
        blocks_.clear();
        block_size_ = MIN_BLOCK_SIZE;
        head_ = nullptr;
        used_ = 0;
    }

    static void* gumbo_allocate(void* self, std::size_t size)
    {
        return static_cast<ParseArena*>(self)->allocate(size);
    }
    static void gumbo_deallocate(void*, void*) {}

private:
    std::byte* new_block(std::size_t size)
    {
        blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
        std::byte* block = blocks_.back().get();
        if (arena_filled.load(std::memory_order_relaxed)) {
            const std::uint32_t word = arena_fill.load(std::memory_order_relaxed);
            for (std::size_t at = 0; at + sizeof word <= size; at += sizeof word)
                std::memcpy(block + at, &word, sizeof word);
        }
        return block;
    }

    static constexpr std::size_t MIN_BLOCK_SIZE = 4 * 1024;
    static constexpr std::size_t MAX_BLOCK_SIZE = 1024 * 1024;
    std::size_t block_size_ = MIN_BLOCK_SIZE;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* head_ = nullptr;
    std::size_t used_ = 0;
};

bool starts_with_ci(std::string_view text, std::size_t pos, std::string_view lower)
{
    if (text.size() - pos < lower.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (ascii_lower(text[pos + i]) != lower[i])
            return false;
    return true;
}

// Name of an element whose tag gumbo does not know, from the source text of its start tag. The
// tokenizer lower-cases ASCII letters and turns NUL into U+FFFD.
std::string name_from_original(const GumboElement& e)
{
    GumboStringPiece piece = e.original_tag;
    if (piece.length == 0)
        return {};
    gumbo_tag_from_original_text(&piece);
    std::string name;
    for (std::size_t i = 0; i < piece.length; ++i) {
        char c = piece.data[i];
        if (c == '\0')
            name += "\xEF\xBF\xBD";
        else
            name += ascii_lower(c);
    }
    return name;
}

std::string element_name(const GumboElement& e)
{
    std::string name = e.tag == GUMBO_TAG_UNKNOWN ? name_from_original(e) : gumbo_normalized_tagname(e.tag);
    if (e.tag_namespace == GUMBO_NAMESPACE_SVG) {
        GumboStringPiece piece{name.data(), name.size()};
        if (const char* adjusted = gumbo_normalize_svg_tagname(&piece))
            name = adjusted;
    }
    return name;
}

std::vector<HtmlAttribute> attributes_to_string_pairs(const GumboVector& attributes)
{
    std::vector<HtmlAttribute> out;
    out.reserve(attributes.length);
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
        std::string name;
        switch (a->attr_namespace) {
        case GUMBO_ATTR_NAMESPACE_XLINK: name = "xlink:"; break;
        case GUMBO_ATTR_NAMESPACE_XML: name = "xml:"; break;
        case GUMBO_ATTR_NAMESPACE_XMLNS:
            if (std::strcmp(a->name, "xmlns") != 0)
                name = "xmlns:";
            break;
        default: break;
        }
        name += a->name;
        out.push_back({std::move(name), a->value});
    }
    return out;
}

void append_text(HtmlNodes& out, const char* text)
{
    if (!out.empty())
        if (auto* last = out.back().text()) {
            last->text += text;
            return;
        }
    out.push_back(HtmlText{text});
}

void convert_dom_children(const GumboNode& parent, HtmlNodes& out, std::size_t depth)
{
    if (depth > MAX_PARSE_DEPTH)
        return;
    const GumboVector& children = parent.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto& child = *static_cast<const GumboNode*>(children.data[i]);
        switch (child.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            append_text(out, child.v.text.text);
            break;
        case GUMBO_NODE_COMMENT:
            out.push_back(HtmlComment{child.v.text.text});
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            // gumbo keeps a template's contents as its children.
            const GumboElement& e = child.v.element;
            HtmlElement element;
            element.name = element_name(e);
            element.attributes = attributes_to_string_pairs(e.attributes);
            element.html_namespace = e.tag_namespace == GUMBO_NAMESPACE_HTML;
            convert_dom_children(child, element.children, depth + 1);
            out.push_back(std::move(element));
            break;
        }
        default:
            break;
        }
    }
}

GumboTag context_tag(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = ascii_lower(c);
    return gumbo_tagn_enum(lower.data(), static_cast<unsigned>(lower.size()));
}

// Whether the escapes below turn U+00A0 into "&nbsp;".
enum class NoBreakSpace : bool { Kept, Escaped };

// The one loop of every escape rule here: each byte is replaced by what `replacement` gives for it
// (nothing: the byte stays), and with NoBreakSpace::Escaped the two bytes of U+00A0 by "&nbsp;".
template<class Replacement>
void append_html_escaped(std::string_view text, std::string& out, NoBreakSpace nbsp, Replacement replacement)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (nbsp == NoBreakSpace::Escaped && c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else if (const std::string_view with = replacement(c); !with.empty())
            out += with;
        else
            out += c;
    }
}

// Text as character data that parses back to what a raw-text element would hold: markup and
// character references lose their meaning, and NUL becomes U+FFFD as the raw-text state makes it.
void append_raw_text_escaped(std::string_view raw, std::string& out)
{
    append_html_escaped(raw, out, NoBreakSpace::Kept, [](char c) -> std::string_view {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '\0': return "\xEF\xBF\xBD";
        default: return {};
        }
    });
}

// Lower-cased name of a start tag whose "<" is at `pos`, as the tokenizer reads it (up to white
// space, "/" or ">"); empty when no start tag begins there. Names longer than `longest` come back
// cut to `longest` + 1 characters, which is enough to tell them from the names looked for and keeps
// a scan over many "<" linear.
std::string start_tag_name(std::string_view html, std::size_t pos, std::size_t longest)
{
    std::string name;
    char first = pos + 1 < html.size() ? ascii_lower(html[pos + 1]) : '\0';
    if (first < 'a' || first > 'z')
        return name;
    for (std::size_t i = pos + 1; i < html.size() && name.size() <= longest; ++i) {
        if (html[i] != '\0' && std::strchr("\t\n\f\r />", html[i]))
            break;
        name += ascii_lower(html[i]);
    }
    return name;
}

// gumbo keeps its assertions, and two shapes of foreign content reach them; a fragment that may
// hold either is not handed to the parser. The checks read start tags in source order, whatever
// lies between them (markup or not), so they can only err towards refusing.
//
// Resetting the insertion mode (after closing a table, select or template) reads the open
// elements by tag alone, so an element inside svg or math that is named like one that decides the
// mode (a `head` inside `math`, say) passes for the HTML element; the parser then runs in a mode
// that does not fit its stack, pops its root element and asserts. The reset only reaches such an
// element when the closed one was opened after it: svg or math, then one of those names, then
// table, select or template.
//
// In a table mode, character data straight after a CDATA section at an integration point inside
// svg or math (a `foreignObject`, say) finds the text of the section still pending and asserts.
// CDATA sections only exist inside svg or math, and the table mode comes from the context or from
// a table element opened before them: a table tag, then svg or math, then "<![CDATA[".
constexpr std::array<std::string_view, 2> FOREIGN_ROOTS = {"svg", "math"};
constexpr std::array<std::string_view, 15> MODE_NAMES = {"head", "body", "html", "frameset", "select", "td",
    "th", "tr", "tbody", "thead", "tfoot", "caption", "colgroup", "table", "template"};
constexpr std::array<std::string_view, 3> RESETTING = {"table", "select", "template"};
constexpr std::array<std::string_view, 10> TABLE_PARTS = {"table", "caption", "colgroup", "col", "tbody", "thead",
    "tfoot", "tr", "td", "th"};

bool is_table_part(GumboTag tag)
{
    static constexpr std::array<GumboTag, 10> TAGS = {GUMBO_TAG_TABLE, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP,
        GUMBO_TAG_COL, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH};
    return std::find(TAGS.begin(), TAGS.end(), tag) != TAGS.end();
}

bool may_trip_parser(GumboTag context, std::string_view html)
{
    int reset_steps = 0;
    int cdata_steps = is_table_part(context) ? 1 : 0;
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1)) {
        if (starts_with_ci(html, pos + 1, "![cdata[")) {
            if (cdata_steps == 2)
                return true;
            continue;
        }
        std::string name = start_tag_name(html, pos, 8);
        if (name.empty())
            continue;
        if (reset_steps == 0 && is_one_of(name, FOREIGN_ROOTS))
            reset_steps = 1;
        else if (reset_steps == 1 && is_one_of(name, MODE_NAMES))
            reset_steps = 2;
        else if (reset_steps == 2 && is_one_of(name, RESETTING))
            return true;
        if (cdata_steps == 0 && is_one_of(name, TABLE_PARTS))
            cdata_steps = 1;
        else if (cdata_steps == 1 && is_one_of(name, FOREIGN_ROOTS))
            cdata_steps = 2;
    }
    return false;
}

struct Parsed {
    ParseArena arena;
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;
};

void run_gumbo(Parsed& parsed, GumboTag context, std::string_view html)
{
    parsed.options.allocator = &ParseArena::gumbo_allocate;
    parsed.options.deallocator = &ParseArena::gumbo_deallocate;
    parsed.options.userdata = &parsed.arena;
    parsed.options.max_errors = 0;
    parsed.options.fragment_context = context;
    parsed.options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    bool refused = may_trip_parser(context, html);
    parsed.output = refused ? nullptr : gumbo_parse_with_options(&parsed.options, html.data(), html.size());
}

// Calls `visit` with every element node of the tree, without recursing (trees can be deep).
template<typename Visit>
void for_each_element(const GumboNode& root, Visit visit)
{
    std::vector<const GumboNode*> stack{&root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        visit(*node);
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
}

// The first HTML `noscript` element whose start tag begins at or after `from`, in source order.
const GumboNode* first_noscript_from(const GumboNode& root, std::size_t from)
{
    const GumboNode* best = nullptr;
    for_each_element(root, [&](const GumboNode& node) {
        const GumboElement& e = node.v.element;
        if (e.tag == GUMBO_TAG_NOSCRIPT && e.tag_namespace == GUMBO_NAMESPACE_HTML
            && e.original_tag.length > 0 && e.start_pos.offset >= from
            && (!best || e.start_pos.offset < best->v.element.start_pos.offset))
            best = &node;
    });
    return best;
}

// End of a noscript element's raw text: the next "</noscript" followed by white space, "/" or ">".
std::size_t raw_text_end(std::string_view html, std::size_t from)
{
    for (std::size_t pos = html.find("</", from); pos != std::string_view::npos; pos = html.find("</", pos + 1)) {
        if (!starts_with_ci(html, pos + 2, "noscript"))
            continue;
        std::size_t after = pos + 10;
        if (after < html.size() && std::strchr("\t\n\f\r />", html[after]) && html[after] != '\0')
            return pos;
    }
    return html.size();
}

// Whether "<" and the name (in any case) appear anywhere, markup or not.
bool contains_tag_start(std::string_view html, std::string_view lower_name)
{
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1))
        if (starts_with_ci(html, pos + 1, lower_name))
            return true;
    return false;
}

// gumbo parses as if scripting were disabled, building markup inside `noscript`. With scripting
// enabled (what block HTML is read with) its content is raw text, so each noscript's content is
// rewritten as escaped text and the fragment parsed again, one element at a time in source order.
// Past the cap the rest stays parsed as markup, which every caller still treats safely.
constexpr int MAX_NOSCRIPT_REWRITES = 64;

void parse_into(Parsed& parsed, GumboTag context, std::string_view html, std::string& storage)
{
    if (context == GUMBO_TAG_NOSCRIPT) {
        storage.clear();
        append_raw_text_escaped(html, storage);
        run_gumbo(parsed, context, storage);
        return;
    }
    run_gumbo(parsed, context, html);
    if (!parsed.output || !contains_tag_start(html, "noscript"))
        return;
    std::string current(html);
    std::size_t from = 0;
    for (int round = 0; round < MAX_NOSCRIPT_REWRITES; ++round) {
        const GumboNode* noscript = first_noscript_from(*parsed.output->root, from);
        if (!noscript)
            break;
        const GumboElement& e = noscript->v.element;
        std::size_t content = e.start_pos.offset + e.original_tag.length;
        std::size_t end = raw_text_end(current, content);
        std::string next(current, 0, content);
        append_raw_text_escaped(std::string_view(current).substr(content, end - content), next);
        std::size_t resume = next.size();
        next.append(current, end);
        storage = std::move(next);
        current = storage;
        from = resume;
        parsed.arena.reset();
        run_gumbo(parsed, context, storage);
        if (!parsed.output)
            return;
    }
}

// What the input stream would deliver as characters: CR LF and CR become LF, NUL becomes U+FFFD.
std::string text_of_unparsable(std::string_view html)
{
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < html.size() && html[i + 1] == '\n')
                ++i;
        } else if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
    return out;
}

// Block elements whose start tags, written one straight after another, each open inside the one
// before (none of them closes another), and whose end tags close exactly the element they name.
constexpr std::array<std::string_view, 10> NESTING_BLOCKS = {"div", "blockquote", "section", "article", "aside",
    "nav", "header", "footer", "ul", "ol"};

struct PlainTag {
    std::size_t end = 0;
    std::size_t name = 0;
    bool closing = false;
};

// "<name>" or "</name>" at `pos` for a name of NESTING_BLOCKS, in any case and without attributes.
std::optional<PlainTag> plain_block_tag_at(std::string_view html, std::size_t pos)
{
    if (pos >= html.size() || html[pos] != '<')
        return std::nullopt;
    PlainTag tag;
    std::size_t start = pos + 1;
    if (start < html.size() && html[start] == '/') {
        tag.closing = true;
        ++start;
    }
    // The longest name is ten letters, so the ">" is near or this is no plain tag.
    std::size_t close = html.substr(0, std::min(html.size(), start + 11)).find('>', start);
    if (close == std::string_view::npos)
        return std::nullopt;
    for (std::size_t i = 0; i < NESTING_BLOCKS.size(); ++i) {
        std::string_view name = NESTING_BLOCKS[i];
        if (name.size() == close - start && starts_with_ci(html, start, name)) {
            tag.end = close + 1;
            tag.name = i;
            return tag;
        }
    }
    return std::nullopt;
}

// Only the elements of a nesting run within this many of its innermost kept start tag are
// checked after the parse; it must exceed MAX_PARSE_DEPTH so that the innermost kept element has
// more enclosing elements than conversion keeps.
constexpr std::size_t KEPT_NESTING = 2 * MAX_PARSE_DEPTH;

// A fragment with the parts removed that would only nest below the depth limit. Each run of more
// than KEPT_NESTING plain block start tags loses its innermost start tags together with the text
// that follows them and the end tags that close exactly those elements (or everything to the end
// when nothing else follows). While those tags build a chain of nested elements, what they held
// sits below the innermost kept one, deeper than conversion keeps, and after their end tags the
// parser stands where it stood before them; so the kept parts parse to the same nodes as the whole.
// That rests on the kept start tags really nesting, which `nesting_holds` checks on the parse.
struct DepthCut {
    std::string html;
    // Per shortened run, the positions in `html` of its innermost KEPT_NESTING start tags, outermost
    // first.
    std::vector<std::vector<std::size_t>> chains;
};

// A run of plain block start tags from `pos`: the positions of its tags and where it ends.
std::vector<PlainTag> nesting_run(std::string_view html, std::size_t pos, std::vector<std::size_t>& starts)
{
    std::vector<PlainTag> run;
    starts.clear();
    while (auto tag = plain_block_tag_at(html, pos)) {
        if (tag->closing)
            break;
        run.push_back(*tag);
        starts.push_back(pos);
        pos = tag->end;
    }
    return run;
}

std::optional<DepthCut> cut_unreachable_depth(std::string_view html)
{
    // The raw-text rewrite of noscript works on source positions that a cut would move, and the
    // frameset flag is the one piece of parser state that removed text could change.
    if (contains_tag_start(html, "noscript") || contains_tag_start(html, "frameset"))
        return std::nullopt;
    DepthCut cut;
    std::size_t copied = 0;
    std::vector<std::size_t> starts;
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos)) {
        std::vector<PlainTag> run = nesting_run(html, pos, starts);
        if (run.size() <= KEPT_NESTING) {
            pos = run.empty() ? pos + 1 : run.back().end;
            continue;
        }
        std::size_t text_end = std::min(html.find('<', run.back().end), html.size());
        // End tags closing the run's elements, innermost first.
        std::vector<std::size_t> closer_ends;
        std::size_t after = text_end;
        while (closer_ends.size() < run.size()) {
            auto tag = plain_block_tag_at(html, after);
            if (!tag || !tag->closing || tag->name != run[run.size() - 1 - closer_ends.size()].name)
                break;
            after = tag->end;
            closer_ends.push_back(after);
        }
        std::size_t removed = run.size() - KEPT_NESTING;
        std::size_t removed_end = html.size();
        if (after != html.size()) {
            removed = std::min(removed, closer_ends.size());
            if (removed == 0) {
                pos = text_end;
                continue;
            }
            removed_end = closer_ends[removed - 1];
        }
        std::size_t kept = run.size() - removed;
        cut.html.append(html, copied, starts[kept] - copied);
        std::size_t shift = starts[kept] - cut.html.size();
        std::vector<std::size_t> chain;
        for (std::size_t i = kept - KEPT_NESTING; i < kept; ++i)
            chain.push_back(starts[i] - shift);
        cut.chains.push_back(std::move(chain));
        copied = removed_end;
        pos = removed_end;
    }
    if (cut.chains.empty())
        return std::nullopt;
    cut.html.append(html, copied);
    return cut;
}

// Whether each checked run of a cut parsed as a chain of elements, each the parent of the next.
bool nesting_holds(const GumboNode& root, const DepthCut& cut)
{
    std::vector<std::size_t> wanted;
    for (const auto& chain : cut.chains)
        wanted.insert(wanted.end(), chain.begin(), chain.end());
    std::vector<const GumboNode*> found(wanted.size(), nullptr);
    for_each_element(root, [&](const GumboNode& node) {
        const GumboElement& e = node.v.element;
        if (e.original_tag.length == 0)
            return;
        auto at = std::lower_bound(wanted.begin(), wanted.end(), e.start_pos.offset);
        if (at != wanted.end() && *at == e.start_pos.offset)
            found[at - wanted.begin()] = &node;
    });
    std::size_t index = 0;
    for (const auto& chain : cut.chains) {
        for (std::size_t i = 0; i < chain.size(); ++i, ++index)
            if (!found[index] || found[index]->v.element.tag_namespace != GUMBO_NAMESPACE_HTML
                || (i > 0 && found[index]->parent != found[index - 1]))
                return false;
    }
    return true;
}

// Inline elements whose start tags, met in running text, each open inside the current element and
// close nothing: none of them ends an element, runs the adoption steps or changes how the text
// after it is read. Formatting elements among them are also reopened after a block closes, which
// makes the parser look through its whole stack of open elements at every such tag and every text
// between; a long run of them left open is therefore quadratic to parse.
constexpr std::array<std::string_view, 26> NESTING_INLINE = {"b", "big", "code", "em", "i", "s", "small", "strike",
    "strong", "tt", "u", "span", "sub", "sup", "abbr", "cite", "dfn", "kbd", "mark", "q", "samp", "var", "ins", "del",
    "bdi", "bdo"};

bool is_tag_space(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// End (one past the ">") of the start tag whose name begins at `pos + 1`, read with the
// tokenizer's attribute rules, so that a ">" inside a quoted value does not end it; npos when the
// input ends inside the tag, which the tokenizer then drops.
std::size_t start_tag_end(std::string_view html, std::size_t pos)
{
    std::size_t i = pos + 1;
    while (i < html.size() && !is_tag_space(html[i]) && html[i] != '/' && html[i] != '>')
        ++i;
    return detail::tag_end(html, i);
}

// The first KEPT_NESTING start tags of a run of NESTING_INLINE start tags and text that goes on to
// the end of the fragment, and where the next tag of the run begins: the fragment is cut there.
// When the kept tags nest (checked on the parse), what the cut removes could only have opened
// below the innermost of them, deeper than conversion keeps, and nothing follows it that would
// be read otherwise, so the rest of the fragment parses to the same nodes without it.
struct InlineCut {
    std::size_t at = 0;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
};

std::optional<InlineCut> cut_open_inline_run(std::string_view html)
{
    InlineCut run;
    auto restart = [&] {
        run.starts.clear();
        run.ends.clear();
    };
    std::size_t pos = html.find('<');
    while (pos != std::string_view::npos) {
        char next = pos + 1 < html.size() ? html[pos + 1] : '\0';
        bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        if (!letter) {
            // "<" before anything but a letter, "/", "!" or "?" is text.
            if (next == '/' || next == '!' || next == '?')
                restart();
            pos = html.find('<', pos + 1);
            continue;
        }
        if (!is_one_of(start_tag_name(html, pos, 6), NESTING_INLINE)) {
            restart();
            pos = html.find('<', pos + 1);
            continue;
        }
        std::size_t end = start_tag_end(html, pos);
        if (end == std::string_view::npos)
            break;
        if (run.starts.size() == KEPT_NESTING) {
            run.at = pos;
            // The rest of the fragment must be more of the run for the cut to hold.
            for (pos = html.find('<', end); pos != std::string_view::npos; pos = html.find('<', end)) {
                next = pos + 1 < html.size() ? html[pos + 1] : '\0';
                letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
                if (!letter) {
                    if (next == '/' || next == '!' || next == '?')
                        return std::nullopt;
                    end = pos + 1;
                    continue;
                }
                if (!is_one_of(start_tag_name(html, pos, 6), NESTING_INLINE))
                    return std::nullopt;
                end = start_tag_end(html, pos);
                if (end == std::string_view::npos)
                    break;
            }
            return run;
        }
        run.starts.push_back(pos);
        run.ends.push_back(end);
        pos = html.find('<', end);
    }
    return std::nullopt;
}

// Whether the kept tags of an inline cut parsed as a chain of HTML elements, each the parent of the
// next, each read from exactly the source of its start tag.
bool inline_nesting_holds(const GumboNode& root, const InlineCut& cut)
{
    std::vector<const GumboNode*> found(cut.starts.size(), nullptr);
    for_each_element(root, [&](const GumboNode& node) {
        const GumboElement& e = node.v.element;
        if (e.original_tag.length == 0)
            return;
        auto at = std::lower_bound(cut.starts.begin(), cut.starts.end(), e.start_pos.offset);
        if (at != cut.starts.end() && *at == e.start_pos.offset)
            found[at - cut.starts.begin()] = &node;
    });
    for (std::size_t i = 0; i < found.size(); ++i) {
        const GumboNode* node = found[i];
        if (!node || node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML
            || node->v.element.start_pos.offset + node->v.element.original_tag.length != cut.ends[i]
            || (i > 0 && node->parent != found[i - 1]))
            return false;
    }
    return true;
}

// Contexts whose content the tokenizer reads as text, where no tag opens anything.
bool reads_markup(GumboTag context)
{
    static constexpr std::array<GumboTag, 10> TEXT_ONLY = {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP,
        GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_TEXTAREA,
        GUMBO_TAG_TITLE, GUMBO_TAG_PLAINTEXT};
    return std::find(TEXT_ONLY.begin(), TEXT_ONLY.end(), context) == TEXT_ONLY.end();
}

HtmlNodes parse_with_context(GumboTag context, std::string_view html)
{
    if (html.empty())
        return {};
    // Past a thousand open elements the parser's work per tag grows with what is open; what it
    // would build below them is deeper than conversion keeps.
    std::optional<std::string> flat = reads_markup(context) ? detail::flatten_deep_nesting(html) : std::nullopt;
    if (flat)
        html = *flat;
    HtmlNodes out;
    if (context != GUMBO_TAG_NOSCRIPT) {
        std::optional<DepthCut> cut = cut_unreachable_depth(html);
        std::string_view kept = cut ? std::string_view(cut->html) : html;
        // Only a fragment that the block cut may also take, so that positions stay those of the source.
        std::optional<InlineCut> inline_cut = contains_tag_start(kept, "noscript") || contains_tag_start(kept, "frameset")
            ? std::nullopt
            : cut_open_inline_run(kept);
        if (cut || inline_cut) {
            Parsed parsed;
            run_gumbo(parsed, context, inline_cut ? kept.substr(0, inline_cut->at) : kept);
            if (parsed.output && (!cut || nesting_holds(*parsed.output->root, *cut))
                && (!inline_cut || inline_nesting_holds(*parsed.output->root, *inline_cut))) {
                convert_dom_children(*parsed.output->root, out, 0);
                return out;
            }
        }
    }
    Parsed parsed;
    std::string storage;
    parse_into(parsed, context, html, storage);
    if (!parsed.output) {
        // Input the parser cannot take is kept as text, so nothing in it can act as markup.
        out.push_back(HtmlText{text_of_unparsable(html)});
        return out;
    }
    convert_dom_children(*parsed.output->root, out, 0);
    return out;
}

bool is_void_element(std::string_view name)
{
    static constexpr std::array<std::string_view, 18> VOID = {"area", "base", "basefont", "bgsound", "br",
        "col", "embed", "frame", "hr", "img", "input", "keygen", "link", "meta", "param", "source", "track",
        "wbr"};
    for (auto v : VOID)
        if (v == name)
            return true;
    return false;
}

bool is_raw_text_parent(std::string_view name)
{
    static constexpr std::array<std::string_view, 7> RAW = {"style", "script", "xmp", "iframe", "noembed",
        "noframes", "plaintext"};
    for (auto r : RAW)
        if (r == name)
            return true;
    return false;
}

void write_start_tag(const HtmlElement& e, std::string& out)
{
    out += '<';
    out += e.name;
    for (const auto& a : e.attributes) {
        out += ' ';
        out += a.name;
        out += "=\"";
        escape_html_attribute(a.value, out);
        out += '"';
    }
    out += '>';
}

}

void detail::fill_new_parse_arena_blocks(std::optional<std::uint32_t> word)
{
    arena_fill.store(word.value_or(0), std::memory_order_relaxed);
    arena_filled.store(word.has_value(), std::memory_order_relaxed);
}

HtmlNodes parse_html_fragment(std::string_view html)
{
    return parse_with_context(GUMBO_TAG_TEMPLATE, html);
}

HtmlNodes parse_html_fragment_in_context(std::string_view context, std::string_view html)
{
    return parse_with_context(context_tag(context), html);
}

HtmlNodes parse_table_fragment(std::string_view html)
{
    std::string wrapped;
    wrapped.reserve(html.size() + 15);
    wrapped += "<table>";
    wrapped += html;
    wrapped += "</table>";
    HtmlNodes nodes = parse_html_fragment(wrapped);
    if (nodes.empty())
        return {};
    HtmlElement* table = nodes.front().element();
    if (!table || table->name != "table")
        return {};
    return std::move(table->children);
}

void escape_html_text(std::string_view text, std::string& out)
{
    out.reserve(out.size() + text.size());
    append_html_escaped(text, out, NoBreakSpace::Escaped, [](char c) -> std::string_view {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return {};
        }
    });
}

void escape_html_attribute(std::string_view text, std::string& out)
{
    append_html_escaped(text, out, NoBreakSpace::Escaped, [](char c) -> std::string_view {
        switch (c) {
        case '&': return "&amp;";
        case '"': return "&quot;";
        default: return {};
        }
    });
}

std::string escape_html_specials(std::string_view text, HtmlQuotes quotes)
{
    const bool with_quotes = quotes == HtmlQuotes::Escaped;
    std::string out;
    out.reserve(text.size());
    append_html_escaped(text, out, NoBreakSpace::Kept, [with_quotes](char c) -> std::string_view {
        switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return with_quotes ? "&quot;" : "";
        case '\'': return with_quotes ? "&#39;" : "";
        default: return {};
        }
    });
    return out;
}

void serialize_html_nodes(const HtmlNodes& nodes, std::string& out)
{
    // An explicit stack, so hand-built trees of any depth serialise without recursion.
    struct Frame {
        const HtmlNodes* nodes;
        std::size_t next;
        const HtmlElement* parent;
    };
    std::vector<Frame> stack{{&nodes, 0, nullptr}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.nodes->size()) {
            if (frame.parent) {
                out += "</";
                out += frame.parent->name;
                out += '>';
            }
            stack.pop_back();
            continue;
        }
        const HtmlNode& node = (*frame.nodes)[frame.next++];
        if (const auto* text = node.text()) {
            if (frame.parent && is_raw_text_parent(frame.parent->name))
                out += text->text;
            else
                escape_html_text(text->text, out);
        } else if (const auto* comment = std::get_if<HtmlComment>(&node)) {
            out += "<!--";
            out += comment->text;
            out += "-->";
        } else if (const auto* e = node.element()) {
            write_start_tag(*e, out);
            if (e->html_namespace && is_void_element(e->name))
                continue;
            stack.push_back({&e->children, 0, e});
        }
    }
}

std::string serialize_html_nodes(const HtmlNodes& nodes)
{
    std::string out;
    serialize_html_nodes(nodes, out);
    return out;
}

}
