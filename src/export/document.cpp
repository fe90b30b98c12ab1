/*
 * Holds the content rules of the export tree as small state machines and uses them to repair or
 * complete nodes. A node kind picks an expression through initial_content_state, advance_content
 * steps it once per child, and content_complete tells whether the children may end there. The
 * planners search these states: plan_filler_nodes for siblings to insert, plan_wrapper_kinds for
 * parents to put around a node. make_filled_node and plan_filler_nodes call each other, so a
 * filler gets the children it needs in turn. The rest keeps mark sets in order and joins
 * neighbouring text nodes.
 */
#include "export/document.hpp"

#include <algorithm>
#include <array>

namespace mirefold::exporter {

namespace {

// The order matters: the searches try these kinds from the front, so an empty Doc is filled with a
// Paragraph.
constexpr std::array<NodeKind, 8> BLOCK_KINDS { NodeKind::Paragraph, NodeKind::Blockquote,
    NodeKind::HorizontalRule, NodeKind::Heading, NodeKind::CodeBlock, NodeKind::OrderedList,
    NodeKind::BulletList, NodeKind::Table };

constexpr std::array<NodeKind, 3> INLINE_KINDS { NodeKind::NoteRef, NodeKind::Text, NodeKind::HardBreak };

// Depth-first search for kinds to insert at `state` so that `following` fits after them and, with
// `to_end`, the content may also end there. `seen` is not unwound on backtracking, so a state is
// tried once and the search ends. For a ListItem followed by a BulletList, the list is refused as
// first child; the Paragraph edge leads to a state that accepts it, so `chosen` is one Paragraph.
bool visit_fillers(ContentState state, const std::vector<NodeKind>& following, bool to_end,
    std::vector<ContentState>& seen, std::vector<NodeKind>& chosen)
{
    ContentState walked = state;
    for (NodeKind kind : following)
        walked = advance_content(walked, kind);
    if (!walked.failed && (!to_end || content_complete(walked)))
        return true;
    for (const ContentEdge& edge : content_transitions(state)) {
        // Text and note references carry data that cannot be made up, so they do not serve as
        // fillers.
        if (edge.kind == NodeKind::Text || edge.kind == NodeKind::NoteRef)
            continue;
        if (std::ranges::find(seen, edge.next) != seen.end())
            continue;
        seen.push_back(edge.next);
        chosen.push_back(edge.kind);
        if (visit_fillers(edge.next, following, to_end, seen, chosen))
            return true;
        chosen.pop_back();
    }
    return false;
}

}

bool marks_equal(const Mark& a, const Mark& b)
{
    if (a.kind != b.kind)
        return false;
    // Marks other than links carry no data that counts, so the same kind is enough.
    if (a.kind != MarkKind::Link)
        return true;
    return a.href == b.href && a.title == b.title;
}

ExportNode make_node(NodeKind kind, const NodeAttributes& attributes)
{
    ExportNode node;
    // Assigns the base part alone; kind, children, marks and text keep their defaults until the
    // kind is set below.
    static_cast<NodeAttributes&>(node) = attributes;
    node.kind = kind;
    return node;
}

ExportNode make_text(std::string text, std::vector<Mark> marks)
{
    ExportNode node;
    node.kind = NodeKind::Text;
    node.text = std::move(text);
    node.marks = std::move(marks);
    return node;
}

bool is_inline_kind(NodeKind kind)
{
    return std::ranges::find(INLINE_KINDS, kind) != INLINE_KINDS.end();
}

bool is_leaf_kind(NodeKind kind)
{
    return kind == NodeKind::HorizontalRule || kind == NodeKind::NoteRef || kind == NodeKind::Text
        || kind == NodeKind::HardBreak;
}

// Leaf kinds end up with expression 7, which has no transitions and so accepts no children.
ContentState initial_content_state(NodeKind kind)
{
    std::uint8_t expression = 7;
    switch (kind) {
    case NodeKind::Doc:
    case NodeKind::Blockquote:
    case NodeKind::TableCell:
    case NodeKind::TableHeader: expression = 0; break;
    case NodeKind::Paragraph:
    case NodeKind::Heading: expression = 1; break;
    case NodeKind::CodeBlock: expression = 2; break;
    case NodeKind::OrderedList:
    case NodeKind::BulletList: expression = 3; break;
    case NodeKind::ListItem: expression = 4; break;
    case NodeKind::Table: expression = 5; break;
    case NodeKind::TableRow: expression = 6; break;
    default: expression = 7; break;
    }
    return ContentState { false, expression, 0 };
}

// `seen` records just whether a required first child is there, not how many, which keeps the
// number of states small and lets the searches end.
std::vector<ContentEdge> content_transitions(ContentState state)
{
    std::vector<ContentEdge> edges;
    if (state.failed)
        return edges;
    auto to = [](std::uint8_t expression, std::uint8_t seen) { return ContentState { false, expression, seen }; };
    switch (state.expression) {
    case 0:
        for (NodeKind kind : BLOCK_KINDS)
            edges.push_back({ kind, to(0, 1) });
        break;
    case 1:
        for (NodeKind kind : INLINE_KINDS)
            edges.push_back({ kind, to(1, 0) });
        break;
    case 2: edges.push_back({ NodeKind::Text, to(2, 0) }); break;
    case 3: edges.push_back({ NodeKind::ListItem, to(3, 1) }); break;
    case 4:
        // A list item must open with a paragraph; after that any block may follow.
        if (state.seen == 0) {
            edges.push_back({ NodeKind::Paragraph, to(4, 1) });
        } else {
            for (NodeKind kind : BLOCK_KINDS)
                edges.push_back({ kind, to(4, 1) });
        }
        break;
    case 5: edges.push_back({ NodeKind::TableRow, to(5, 1) }); break;
    case 6:
        edges.push_back({ NodeKind::TableCell, to(6, 0) });
        edges.push_back({ NodeKind::TableHeader, to(6, 0) });
        break;
    default: break;
    }
    return edges;
}

ContentState advance_content(ContentState state, NodeKind kind)
{
    if (state.failed)
        return state;
    for (const ContentEdge& edge : content_transitions(state)) {
        if (edge.kind == kind)
            return edge.next;
    }
    // Failure is sticky: later calls return the failed state unchanged, so callers can walk a
    // whole list and test once at the end.
    return ContentState { true, 0, 0 };
}

bool content_complete(ContentState state)
{
    if (state.failed)
        return false;
    // These expressions need at least one child. Inline content, code text and table rows may be
    // empty, as may leaves.
    bool needs_first = state.expression == 0 || state.expression == 3 || state.expression == 4
        || state.expression == 5;
    return !(needs_first && state.seen == 0);
}

std::optional<std::vector<ExportNode>> plan_filler_nodes(
    ContentState state, const std::vector<NodeKind>& following, bool to_end)
{
    std::vector<ContentState> seen { state };
    std::vector<NodeKind> chosen;
    if (!visit_fillers(state, following, to_end, seen, chosen))
        return std::nullopt;
    std::vector<ExportNode> nodes;
    for (NodeKind kind : chosen) {
        // A filler can need children itself: a BulletList made here gets a ListItem, which gets a
        // Paragraph.
        auto node = make_filled_node(kind, {}, {});
        if (!node)
            return std::nullopt;
        nodes.push_back(std::move(*node));
    }
    return nodes;
}

// Breadth-first search for the shortest chain of wrappers that lets `kind` stand at `state`,
// outermost first. An empty route means it fits directly. A TableCell in a Doc gives Table,
// TableRow.
std::optional<std::vector<NodeKind>> plan_wrapper_kinds(ContentState state, NodeKind kind)
{
    struct Entry {
        ContentState state;
        std::optional<NodeKind> kind;
        std::optional<std::size_t> previous;
    };
    std::vector<Entry> queue { Entry { state, std::nullopt, std::nullopt } };
    std::vector<NodeKind> queued;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        // A copy, since push_back below may reallocate the queue.
        Entry entry = queue[next];
        if (!advance_content(entry.state, kind).failed) {
            std::vector<NodeKind> route;
            // Follows the links back to the start entry, which has no kind and adds nothing, so
            // the route comes out innermost first and is reversed.
            for (std::optional<std::size_t> at = next; at; at = queue[*at].previous) {
                if (queue[*at].kind)
                    route.push_back(*queue[*at].kind);
            }
            std::ranges::reverse(route);
            return route;
        }
        for (const ContentEdge& edge : content_transitions(entry.state)) {
            // Queuing a kind once bounds the search, and the first time is also the shortest way
            // to it.
            if (is_leaf_kind(edge.kind) || std::ranges::find(queued, edge.kind) != queued.end())
                continue;
            // Inside a wrapper the next wrapper is the sole child, so the content must be allowed
            // to end after it. At the start state more siblings may follow.
            if (entry.kind && !content_complete(edge.next))
                continue;
            queue.push_back(Entry { initial_content_state(edge.kind), edge.kind, next });
            queued.push_back(edge.kind);
        }
    }
    return std::nullopt;
}

// Builds a node whose content obeys its rules, adding fillers before the given children and after
// them. Children that do not fit one another give nullopt, as nothing is inserted between them.
std::optional<ExportNode> make_filled_node(
    NodeKind kind, const NodeAttributes& attributes, std::vector<ExportNode> content)
{
    ContentState initial = initial_content_state(kind);
    auto kinds_of = [](const std::vector<ExportNode>& nodes) {
        std::vector<NodeKind> kinds;
        kinds.reserve(nodes.size());
        for (const ExportNode& node : nodes)
            kinds.push_back(node.kind);
        return kinds;
    };
    if (!content.empty()) {
        auto prefix = plan_filler_nodes(initial, kinds_of(content), false);
        if (!prefix)
            return std::nullopt;
        std::ranges::move(content, std::back_inserter(*prefix));
        content = join_text_nodes(std::move(*prefix));
    }
    ContentState state = initial;
    for (const ExportNode& child : content)
        state = advance_content(state, child.kind);
    if (state.failed)
        return std::nullopt;
    auto suffix = plan_filler_nodes(state, {}, true);
    if (!suffix)
        return std::nullopt;
    std::ranges::move(*suffix, std::back_inserter(content));
    ExportNode node = make_node(kind, attributes);
    node.children = join_text_nodes(std::move(content));
    return node;
}

// Returns the set with `mark` added in MarkKind order, given a set already in that order. Strong
// added to Em, Code gives Em, Strong, Code. A link with another target replaces the old one, and
// Sub and Sup push each other out.
std::vector<Mark> add_mark_to_set(const Mark& mark, const std::vector<Mark>& set)
{
    std::vector<Mark> copy;
    bool started = false;
    bool placed = false;
    // Copies the members before `upto` on the first change only; later calls do nothing, and from
    // then on the loop appends what it keeps.
    auto start_copy = [&](std::size_t upto) {
        if (!started) {
            copy.assign(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(upto));
            started = true;
        }
    };
    for (std::size_t i = 0; i < set.size(); ++i) {
        const Mark& member = set[i];
        if (member.kind == mark.kind) {
            if (mark.kind != MarkKind::Link || marks_equal(mark, member))
                return set;
            start_copy(i);
            continue;
        }
        bool sub_sup = (mark.kind == MarkKind::Sub && member.kind == MarkKind::Sup)
            || (mark.kind == MarkKind::Sup && member.kind == MarkKind::Sub);
        if (sub_sup) {
            start_copy(i);
            continue;
        }
        if (!placed && member.kind > mark.kind) {
            start_copy(i);
            copy.push_back(mark);
            placed = true;
        }
        if (started)
            copy.push_back(member);
    }
    if (!started)
        copy = set;
    // No member ranks after the mark, so it goes last.
    if (!placed)
        copy.push_back(mark);
    return copy;
}

// Appends a text node to its predecessor when both have the same markup; other nodes are moved
// over in order.
std::vector<ExportNode> join_text_nodes(std::vector<ExportNode> nodes)
{
    std::vector<ExportNode> out;
    out.reserve(nodes.size());
    for (ExportNode& node : nodes) {
        if (node.kind == NodeKind::Text && !out.empty() && out.back().kind == NodeKind::Text
            && same_markup(out.back(), node)) {
            out.back().text += node.text;
            continue;
        }
        out.push_back(std::move(node));
    }
    return out;
}

bool same_markup(const ExportNode& a, const ExportNode& b)
{
    // The casts compare the attributes alone, because equality of whole nodes is deleted. Marks
    // are then compared by position, which relies on both sets being in the same order.
    if (a.kind != b.kind || static_cast<const NodeAttributes&>(a) != static_cast<const NodeAttributes&>(b)
        || a.marks.size() != b.marks.size())
        return false;
    for (std::size_t i = 0; i < a.marks.size(); ++i) {
        if (!marks_equal(a.marks[i], b.marks[i]))
            return false;
    }
    return true;
}

}
