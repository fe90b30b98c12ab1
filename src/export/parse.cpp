/*
 * Reads stored blocks into the export document tree. Each block becomes one HTML element, and a
 * single parser walks them all with a stack of open nodes and an insertion point, current_. A rule
 * per element decides whether it adds a mark, opens a node or leaves no trace of its own; the
 * content model then says which open node can take the new kind and through which wrappers. Moving
 * the insertion point closes nothing by itself: deeper nodes are closed when the next node is
 * placed or opened, or at the end, which keeps the output in document order.
 */
#include "export/parse.hpp"

#include "core/chars.hpp"
#include "core/sanitize.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace mirefold::exporter {

namespace {

// Dropped together with everything inside them, whereas an unknown element loses its tag but keeps
// its children.
constexpr std::array<std::string_view, 6> IGNORED_NAMES { "head", "noscript", "object", "script", "style", "title" };

// Consulted for elements without a rule, such as div or section. They create no node, but their
// content must not run on in the paragraph before them.
constexpr std::array<std::string_view, 33> BLOCK_TAG_NAMES { "address", "article", "aside", "blockquote", "body",
    "canvas", "dd", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
    "h6", "header", "hgroup", "hr", "li", "noscript", "ol", "output", "p", "pre", "section", "table", "tfoot",
    "ul" };

// Tags a stored block may keep as its element name; block_to_element turns any other tag into p.
constexpr std::array<std::string_view, 14> BLOCK_TAGS { "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "hr",
    "pre", "div", "table", "blockquote" };

// In these kinds a blank run counts as content, and a line break that cannot be placed as a node
// falls back to text.
bool is_text_context(NodeKind kind)
{
    return kind == NodeKind::Paragraph || kind == NodeKind::Heading || kind == NodeKind::CodeBlock;
}

// Unlike the ASCII test in read_text, this also accepts blanks such as U+00A0, so a lone no-break
// space is not thrown away there but is placed cautiously.
bool is_whitespace_only(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_ecma_space(core::decode_utf8(text, pos)))
            return false;
    }
    return true;
}

std::string replace_line_breaks(std::string_view text, std::string_view with)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += with;
            // CR followed by LF is one break, so the LF is skipped; otherwise a Windows line end
            // would yield two replacements.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += with;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What an element means to the parser. The type decides which fields count: mark for Mark, kind
// and attributes for Node, and none of them for None.
struct Rule {
    enum class Type { None, Mark, Node } type = Type::None;
    Mark mark;
    NodeKind kind = NodeKind::Doc;
    NodeAttributes attributes;
};

// A missing or empty span means 1, but text that is not a number goes through parse_int_attribute
// and gives 0.
std::int64_t span_attribute(const core::HtmlNode& element, std::string_view name)
{
    auto value = html::attribute(element, name);
    if (!value || value->empty())
        return 1;
    return parse_int_attribute(*value);
}

// The mark and node helpers return a copy of the rule, so attributes have to be filled in before
// they are called. A tag that matches nothing falls through with type None.
Rule rule_for(const core::HtmlNode& element)
{
    const std::string& name = html::name_of(element);
    Rule rule;
    auto mark = [&](MarkKind kind) {
        rule.type = Rule::Type::Mark;
        rule.mark.kind = kind;
        return rule;
    };
    auto node = [&](NodeKind kind) {
        rule.type = Rule::Type::Node;
        rule.kind = kind;
        return rule;
    };
    // Called for paragraphs and headings only, so a style on another element is not carried into
    // the tree.
    auto style = [&] {
        if (auto text = html::attribute(element, "style"))
            rule.attributes.style = core::parse_style_declarations(*text);
    };
    if (name == "p") {
        style();
        return node(NodeKind::Paragraph);
    }
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        rule.attributes.level = static_cast<std::uint8_t>(name[1] - '0');
        style();
        return node(NodeKind::Heading);
    }
    if (name == "blockquote")
        return node(NodeKind::Blockquote);
    if (name == "pre")
        return node(NodeKind::CodeBlock);
    if (name == "hr")
        return node(NodeKind::HorizontalRule);
    if (name == "br")
        return node(NodeKind::HardBreak);
    if (name == "sup") {
        if (auto id = html::attribute(element, "data-note-id")) {
            rule.attributes.note_id = *id;
            return node(NodeKind::NoteRef);
        }
        return mark(MarkKind::Sup);
    }
    if (name == "ol") {
        if (auto start = html::attribute(element, "start"))
            rule.attributes.start = parse_int_attribute(*start);
        return node(NodeKind::OrderedList);
    }
    if (name == "ul")
        return node(NodeKind::BulletList);
    if (name == "li") {
        if (auto value = html::attribute(element, "value"))
            rule.attributes.value = parse_int_attribute(*value);
        return node(NodeKind::ListItem);
    }
    if (name == "table")
        return node(NodeKind::Table);
    if (name == "tr")
        return node(NodeKind::TableRow);
    if (name == "td" || name == "th") {
        rule.attributes.colspan = span_attribute(element, "colspan");
        rule.attributes.rowspan = span_attribute(element, "rowspan");
        return node(name == "td" ? NodeKind::TableCell : NodeKind::TableHeader);
    }
    if (name == "a") {
        auto href = html::attribute(element, "href");
        // A target that could run code keeps its text but loses the link in every format.
        if (!href || !is_safe_link_target(*href))
            return rule;
        rule.mark.href = *href;
        rule.mark.title = html::attribute(element, "title");
        return mark(MarkKind::Link);
    }
    if (name == "b" || name == "strong")
        return mark(MarkKind::Strong);
    if (name == "i" || name == "em")
        return mark(MarkKind::Em);
    if (name == "code")
        return mark(MarkKind::Code);
    if (name == "u")
        return mark(MarkKind::Underline);
    if (name == "s")
        return mark(MarkKind::Strike);
    if (name == "sub")
        return mark(MarkKind::Sub);
    return rule;
}

// Moves a list that stands directly inside a list into the item before it, so li, ul becomes one
// li that ends with the ul. Text between the two does not break the link, but any other element
// does, and a nested list with no preceding item stays where it is.
std::vector<core::HtmlNode> normalise_list(std::vector<core::HtmlNode> children)
{
    std::vector<core::HtmlNode> out;
    constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
    // An index rather than a pointer, because out may reallocate as it grows. It is taken before
    // the push, when out.size() is the position the item is about to get.
    std::size_t last_li = NONE;
    for (core::HtmlNode& child : children) {
        if (html::is_element(child)) {
            const std::string& name = html::name_of(child);
            if (name == "li") {
                last_li = out.size();
            } else if ((name == "ol" || name == "ul") && last_li != NONE) {
                html::children_of(out[last_li]).push_back(std::move(child));
                continue;
            } else {
                last_li = NONE;
            }
        }
        out.push_back(std::move(child));
    }
    return out;
}

// A node still being filled. Its children collect in content and it becomes an ExportNode when
// close_node takes it.
struct OpenNode {
    NodeKind kind = NodeKind::Doc;
    NodeAttributes attributes;
    std::vector<Mark> marks;
    std::vector<ExportNode> content;
    // How far the content model has been matched by the children so far; it must advance with each
    // child added, or later placement decisions rest on the wrong state.
    ContentState match;
    // True for the root and for nodes opened by an element, false for wrappers added to make
    // content fit. Leaving an input node costs extra in place_for_kind.
    bool from_input = false;
    bool keep_whitespace = false;
    // Identifies the node for return_to. A stack index would not do, since a closed node's
    // position can be reused by another one.
    std::uint64_t open_id = 0;
};

class ExportParser {
public:
    ExportParser()
    {
        OpenNode doc;
        doc.kind = NodeKind::Doc;
        doc.match = initial_content_state(NodeKind::Doc);
        doc.from_input = true;
        doc.open_id = next_id_++;
        stack_.push_back(std::move(doc));
    }

    // Closes everything down to the root and moves the root out, so the parser cannot be used
    // afterwards.
    ExportNode finish()
    {
        current_ = 0;
        close_above_current();
        return close_node(std::move(stack_.front()));
    }

    void read_nodes(const std::vector<core::HtmlNode>& nodes, const std::vector<Mark>& marks)
    {
        for (const core::HtmlNode& node : nodes) {
            if (html::is_element(node))
                read_element(node, marks);
            else if (html::is_text(node))
                read_text(html::text_of(node), marks);
        }
    }

private:
    std::vector<OpenNode> stack_;
    // Index of the node that receives content. Entries above it are still open but finished, and
    // wait for close_above_current.
    std::size_t current_ = 0;
    std::uint64_t next_id_ = 1;

    void read_element(const core::HtmlNode& element, const std::vector<Mark>& marks)
    {
        const std::string& name = html::name_of(element);
        std::vector<core::HtmlNode> normalised;
        const std::vector<core::HtmlNode>* children = &html::children_of(element);
        // Normalising works on a copy, so the input tree stays as it was.
        if (name == "ol" || name == "ul") {
            normalised = normalise_list(*children);
            children = &normalised;
        }
        if (core::is_one_of(name, IGNORED_NAMES))
            return;
        Rule rule = rule_for(element);
        if (rule.type == Rule::Type::Mark) {
            std::vector<Mark> inner = marks;
            inner.push_back(rule.mark);
            read_nodes(*children, inner);
            return;
        }
        if (rule.type == Rule::Type::Node && is_leaf_kind(rule.kind)) {
            ExportNode leaf = make_node(rule.kind, rule.attributes);
            bool is_break = rule.kind == NodeKind::HardBreak;
            // A break that fits nowhere nearby becomes a newline in the text. read_text then keeps
            // it in a code block and turns it into a space elsewhere.
            if (!place_node(std::move(leaf), marks, is_break) && is_break && is_text_context(stack_[current_].kind))
                read_text("\n", marks);
            return;
        }
        if (rule.type == Rule::Type::Node) {
            std::optional<std::uint64_t> entered;
            std::vector<Mark> inner = marks;
            // If no open node can take the kind, the element is dropped but its children are still
            // read at the current position with the surrounding marks.
            if (place_for_kind(rule.kind, marks, false)) {
                inner = open_node(rule.kind, rule.attributes, marks, true, rule.kind == NodeKind::CodeBlock);
                entered = stack_[current_].open_id;
            }
            read_nodes(*children, inner);
            // Steps out to the parent so that a following sibling does not land inside this node.
            // If the children already moved the insertion point out of it, return_to fails and the
            // point stays put.
            if (entered && return_to(*entered))
                current_ = current_ > 0 ? current_ - 1 : 0;
            return;
        }
        if (core::is_one_of(name, BLOCK_TAG_NAMES)) {
            const OpenNode& here = stack_[current_];
            // When the current node already holds inline content, step out of it, so that the text
            // of a div following some loose text starts a block of its own.
            if (current_ > 0 && !here.content.empty() && is_inline_kind(here.content.front().kind))
                --current_;
            std::uint64_t id = stack_[current_].open_id;
            read_nodes(*children, marks);
            // Anything the block's content opened is left behind here, so text after the block
            // does not continue its last paragraph.
            return_to(id);
            return;
        }
        read_nodes(*children, marks);
    }

    void read_text(std::string_view raw, const std::vector<Mark>& marks)
    {
        const OpenNode& here = stack_[current_];
        std::string text;
        if (!here.keep_whitespace) {
            // Blanks between blocks, such as the indentation between list items, would otherwise
            // be wrapped into empty-looking paragraphs. Only ASCII blanks are dropped.
            if (!is_text_context(here.kind) && raw.find_first_not_of(" \t\n\f\r") == std::string_view::npos)
                return;
            text = replace_line_breaks(raw, " ");
        } else {
            text = replace_line_breaks(raw, "\n");
        }
        if (text.empty())
            return;
        bool cautious = is_whitespace_only(text);
        place_node(make_text(std::move(text)), marks, cautious);
    }

    // Returns false, leaving the tree unchanged, when no open node can take the node. A cautious
    // placement does not search beyond the nearest node opened by the input.
    bool place_node(ExportNode node, const std::vector<Mark>& marks, bool cautious)
    {
        auto left = place_for_kind(node.kind, marks, cautious);
        if (!left)
            return false;
        // place_for_kind may have moved the insertion point down the stack; the deeper nodes have
        // to enter their parents before this one is appended, or the order would be reversed.
        close_above_current();
        OpenNode& top = stack_[current_];
        top.match = advance_content(top.match, node.kind);
        // Marks survive directly inside paragraphs and headings. Elsewhere, as in a code block,
        // they are cleared.
        if (top.kind == NodeKind::Paragraph || top.kind == NodeKind::Heading) {
            std::vector<Mark> set;
            for (const Mark& mark : *left)
                set = add_mark_to_set(mark, set);
            for (const Mark& mark : node.marks)
                set = add_mark_to_set(mark, set);
            node.marks = std::move(set);
        } else {
            node.marks.clear();
        }
        top.content.push_back(std::move(node));
        return true;
    }

    // Finds where a node of this kind can go, opens the wrappers it needs and returns the marks
    // not yet used up by them. On success the insertion point is the node to append to.
    std::optional<std::vector<Mark>> place_for_kind(NodeKind kind, const std::vector<Mark>& marks, bool cautious)
    {
        std::optional<std::vector<NodeKind>> route;
        std::size_t chosen = 0;
        std::size_t detour = 0;
        // Walks from the innermost node outwards and prefers few wrappers, adding 2 for each input
        // node left. If the innermost input node needs 3 wrappers and its parent none, 0 + 2 < 3
        // picks the parent; with 2 wrappers, 2 < 2 fails and the inner node keeps it.
        for (std::size_t depth = current_ + 1; depth-- > 0;) {
            OpenNode& context = stack_[depth];
            auto here = wrappers_in(context, kind);
            if (here && (!route || here->size() + detour < route->size())) {
                route = here;
                chosen = depth;
            }
            if (here && here->empty())
                break;
            if (context.from_input) {
                if (cautious)
                    break;
                detour += 2;
            }
        }
        if (!route)
            return std::nullopt;
        return_to(stack_[chosen].open_id);
        std::vector<Mark> left = marks;
        for (NodeKind wrapper : *route)
            left = open_node(wrapper, {}, left, false, false);
        return left;
    }

    // Returns the wrappers to open, an empty list when the kind fits directly, or nothing when it
    // cannot fit. A failed match is first restarted from the kind's initial state, which changes
    // the context even if another one is chosen later.
    static std::optional<std::vector<NodeKind>> wrappers_in(OpenNode& context, NodeKind kind)
    {
        if (!context.match.failed)
            return plan_wrapper_kinds(context.match, kind);
        ContentState initial = initial_content_state(context.kind);
        if (auto fillers = plan_filler_nodes(initial, { kind }, false)) {
            ContentState state = initial;
            for (const ExportNode& filler : *fillers)
                state = advance_content(state, filler.kind);
            if (state.failed)
                return std::nullopt;
            context.match = state;
            return plan_wrapper_kinds(context.match, kind);
        }
        auto route = plan_wrapper_kinds(initial, kind);
        if (!route)
            return std::nullopt;
        context.match = initial;
        return route;
    }

    // Opens a child of the current node and makes it current. Inside a paragraph or heading the
    // new node takes the marks itself; otherwise they are returned for its content to carry.
    std::vector<Mark> open_node(NodeKind kind, const NodeAttributes& attributes, const std::vector<Mark>& marks,
        bool from_input, bool keep)
    {
        close_above_current();
        OpenNode& top = stack_[current_];
        top.match = advance_content(top.match, kind);
        OpenNode opened;
        std::vector<Mark> left;
        if (top.kind == NodeKind::Paragraph || top.kind == NodeKind::Heading) {
            for (const Mark& mark : marks)
                opened.marks = add_mark_to_set(mark, opened.marks);
        } else {
            left = marks;
        }
        opened.kind = kind;
        opened.attributes = attributes;
        opened.match = initial_content_state(kind);
        opened.from_input = from_input;
        // Whitespace keeping is inherited by everything nested inside. This has to be read before
        // the push below, which may invalidate top.
        opened.keep_whitespace = keep || kind == NodeKind::CodeBlock || top.keep_whitespace;
        opened.open_id = next_id_++;
        stack_.push_back(std::move(opened));
        current_ = stack_.size() - 1;
        return left;
    }

    // Folds finished nodes into their parents from the top down, so that a nested node is complete
    // before its parent is closed.
    void close_above_current()
    {
        while (stack_.size() > current_ + 1) {
            OpenNode top = std::move(stack_.back());
            stack_.pop_back();
            ExportNode node = close_node(std::move(top));
            stack_.back().content.push_back(std::move(node));
        }
    }

    static ExportNode close_node(OpenNode context)
    {
        if (!context.match.failed) {
            // Adds the fillers the content model still requires at the end, unless the match has
            // failed and gives no basis for choosing them.
            if (auto fillers = plan_filler_nodes(context.match, {}, true))
                std::ranges::move(*fillers, std::back_inserter(context.content));
        }
        ExportNode node = make_node(context.kind, context.attributes);
        node.children = join_text_nodes(std::move(context.content));
        node.marks = std::move(context.marks);
        return node;
    }

    // Searches from the insertion point outwards, so a node above it is not found even while it is
    // still on the stack. On failure nothing moves.
    bool return_to(std::uint64_t id)
    {
        for (std::size_t depth = std::min(current_, stack_.size() - 1) + 1; depth-- > 0;) {
            if (stack_[depth].open_id == id) {
                current_ = depth;
                return true;
            }
        }
        return false;
    }
};

}

std::int64_t parse_int_attribute(std::string_view text)
{
    constexpr std::string_view BLANKS = " \t\n\f\r\v";
    std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos)
        return 0;
    // For two blanks, "42" and one blank, first is 2 and the last digit is at 3, so the length is
    // 3 - 2 + 1 = 2.
    text = text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::ranges::all_of(text, core::is_ascii_digit))
        return 0;
    // Parsed without the sign, because the smallest 64-bit value has a magnitude one above the
    // largest positive one. Digits too long even for this type make from_chars report an error.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    constexpr auto MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > MAX + 1)
            return 0;
        // Negating MAX + 1 as a signed number would overflow, so that value is returned directly.
        return magnitude == MAX + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    return magnitude > MAX ? 0 : static_cast<std::int64_t>(magnitude);
}

// U+0085 and the zero-width space U+200B are not in the set.
bool is_ecma_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
        || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_safe_link_target(std::string_view href)
{
    return core::safe_link_href(href).has_value();
}

// The style attribute written here is how typography reaches rule_for, which reads it back for
// paragraphs and headings.
core::HtmlNode block_to_element(const core::Block& block)
{
    std::string name = core::is_one_of(block.tag, BLOCK_TAGS) ? block.tag : "p";
    std::vector<std::pair<std::string, std::string>> attributes;
    if (block.typography)
        attributes.emplace_back("style", core::format_block_style(*block.typography));
    // HTML parsing depends on the enclosing element, so the fragment is parsed in the context of
    // the tag chosen above. Sanitising comes first, on the stored text.
    std::vector<core::HtmlNode> children
        = core::parse_html_fragment_in_context(name, core::sanitize_block_html(block.html));
    // The list takes its start from the value of its first element child: a first item with value
    // 4 gives start 4. Text before that item is skipped.
    if (name == "ol") {
        auto first = std::ranges::find_if(children, [](const core::HtmlNode& n) { return html::is_element(n); });
        if (first != children.end()) {
            if (auto value = html::attribute(*first, "value"))
                attributes.emplace_back("start", *value);
        }
    }
    return html::element(std::move(name), std::move(attributes), std::move(children));
}

ExportNode parse_export_document(const std::vector<core::HtmlNode>& nodes)
{
    ExportParser parser;
    parser.read_nodes(nodes, {});
    return parser.finish();
}

// All blocks go through one parser as siblings, so the result is a single tree with one root.
ExportNode convert_file_blocks(const std::vector<core::Block>& blocks)
{
    std::vector<core::HtmlNode> elements;
    elements.reserve(blocks.size());
    for (const core::Block& block : blocks)
        elements.push_back(block_to_element(block));
    return parse_export_document(elements);
}

}
