#include "core/html.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <setjmp.h>
#include <signal.h>

namespace mirefold::core {

namespace {

// Bump allocator for one parse. The tree is dropped with the arena instead of through gumbo's own
// destructor, which recurses once per nesting level and overflows the stack on deep input.
class ParseArena {
public:
    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    void* allocate(std::size_t size)
    {
        size = (size + 15) & ~std::size_t{15};
        if (size > MAX_BLOCK_SIZE / 4) {
            blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[size]));
            return blocks_.back().get();
        }
        if (!head_ || used_ + size > block_size_) {
            // Blocks grow with the input, so a short fragment costs one small allocation.
            if (head_)
                block_size_ = std::min(block_size_ * 2, MAX_BLOCK_SIZE);
            while (block_size_ < size)
                block_size_ *= 2;
            blocks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[block_size_]));
            head_ = blocks_.back().get();
            used_ = 0;
        }
        void* p = head_ + used_;
        used_ += size;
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
    static constexpr std::size_t MIN_BLOCK_SIZE = 4 * 1024;
    static constexpr std::size_t MAX_BLOCK_SIZE = 1024 * 1024;
    std::size_t block_size_ = MIN_BLOCK_SIZE;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* head_ = nullptr;
    std::size_t used_ = 0;
};

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

// Text as character data that parses back to what a raw-text element would hold: markup and
// character references lose their meaning, and NUL becomes U+FFFD as the raw-text state makes it.
void append_raw_text_escaped(std::string_view raw, std::string& out)
{
    for (char c : raw) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '\0')
            out += "\xEF\xBF\xBD";
        else
            out += c;
    }
}

// gumbo asserts on some foreign-content input (for example
// "<math><head><mi><table></table></i></math>"), and its assertions are compiled in. A failed
// assertion raises SIGABRT; while this thread is inside gumbo the handler jumps back out of the
// parse, whose memory all lives in the arena. Elsewhere the previous disposition applies.
thread_local sigjmp_buf* t_parse_escape = nullptr;
struct sigaction g_previous_abort {};

void on_abort(int signal)
{
    if (t_parse_escape)
        siglongjmp(*t_parse_escape, 1);
    sigaction(SIGABRT, &g_previous_abort, nullptr);
    std::raise(signal);
}

void install_abort_guard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = on_abort;
        sigemptyset(&action.sa_mask);
        sigaction(SIGABRT, &action, &g_previous_abort);
    });
}

// Nothing with a destructor lives in this frame, so jumping back into it is sound.
GumboOutput* guarded_gumbo_parse(const GumboOptions* options, std::string_view html)
{
    install_abort_guard();
    sigjmp_buf escape;
    if (sigsetjmp(escape, 1) != 0) {
        t_parse_escape = nullptr;
        return nullptr;
    }
    t_parse_escape = &escape;
    GumboOutput* output = gumbo_parse_with_options(options, html.data(), html.size());
    t_parse_escape = nullptr;
    return output;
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
    parsed.output = guarded_gumbo_parse(&parsed.options, html);
}

// The first HTML `noscript` element whose start tag begins at or after `from`, in source order.
const GumboNode* first_noscript_from(const GumboNode& root, std::size_t from)
{
    const GumboNode* best = nullptr;
    std::vector<const GumboNode*> stack{&root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        const GumboElement& e = node->v.element;
        if (e.tag == GUMBO_TAG_NOSCRIPT && e.tag_namespace == GUMBO_NAMESPACE_HTML
            && e.original_tag.length > 0 && e.start_pos.offset >= from
            && (!best || e.start_pos.offset < best->v.element.start_pos.offset))
            best = node;
        for (unsigned i = 0; i < e.children.length; ++i)
            stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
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

bool contains_noscript(std::string_view html)
{
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos; pos = html.find('<', pos + 1))
        if (starts_with_ci(html, pos + 1, "noscript"))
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
    if (!parsed.output || !contains_noscript(html))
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

HtmlNodes parse_with_context(GumboTag context, std::string_view html)
{
    if (html.empty())
        return {};
    Parsed parsed;
    std::string storage;
    parse_into(parsed, context, html, storage);
    HtmlNodes out;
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else
            out += c;
    }
}

void escape_html_attribute(std::string_view text, std::string& out)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else
            out += c;
    }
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
