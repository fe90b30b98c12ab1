#pragma once

// The document tree an export is built from: its node kinds and marks, and the content rules that keep every
// node well formed.

#include "core/model.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::exporter {

enum class NodeKind : std::uint8_t {
    Doc = 0,
    Paragraph = 1,
    Blockquote = 2,
    HorizontalRule = 3,
    Heading = 4,
    CodeBlock = 5,
    NoteRef = 6,
    Text = 7,
    HardBreak = 8,
    OrderedList = 9,
    BulletList = 10,
    ListItem = 11,
    Table = 12,
    TableRow = 13,
    TableCell = 14,
    TableHeader = 15,
};

// Precedence order: the order of the enumerators is the order inside a mark set.
enum class MarkKind : std::uint8_t { Link, Em, Strong, Code, Underline, Strike, Sub, Sup };

struct Mark {
    MarkKind kind = MarkKind::Em;
    std::string href;                 // Link only
    std::optional<std::string> title; // Link only
};

bool marks_equal(const Mark& a, const Mark& b);

// Attribute values of a node, without its kind or content; used for filler nodes and by the parser.
struct NodeAttributes {
    std::optional<std::int64_t> value;
    std::string note_id;
    std::optional<core::Typography> style;
    std::int64_t start = 1;
    std::int64_t colspan = 1;
    std::int64_t rowspan = 1;
    std::uint8_t level = 1;

    bool operator==(const NodeAttributes&) const = default;
};

struct ExportNode : NodeAttributes {
    NodeKind kind = NodeKind::Doc;
    std::vector<ExportNode> children;
    std::vector<Mark> marks;
    std::string text;

    // The inherited equality would compare the attributes alone; two nodes are compared through
    // same_markup and their contents instead.
    bool operator==(const ExportNode&) const = delete;
};

struct ExportedDocument {
    ExportNode body;
    std::string id;
    std::string title;
    std::string path;
    std::string section;
    std::vector<core::Note> notes;
    std::optional<core::PublicationLayout> layout;
};

struct ExportDocument {
    std::string title;
    std::vector<ExportedDocument> documents;
    std::optional<core::PublicationLayout> publication;
};

ExportNode make_node(NodeKind kind, const NodeAttributes& attributes = {});
ExportNode make_text(std::string text, std::vector<Mark> marks = {});

struct ContentState {
    bool failed = false;
    std::uint8_t expression = 0;
    std::uint8_t seen = 0;
    friend bool operator==(const ContentState&, const ContentState&) = default;
};

struct ContentEdge {
    NodeKind kind;
    ContentState next;
};

bool is_inline_kind(NodeKind kind);
bool is_leaf_kind(NodeKind kind);

ContentState initial_content_state(NodeKind kind);
std::vector<ContentEdge> content_transitions(ContentState state);
ContentState advance_content(ContentState state, NodeKind kind);
bool content_complete(ContentState state);

std::optional<std::vector<ExportNode>> plan_filler_nodes(
    ContentState state, const std::vector<NodeKind>& following, bool to_end);
std::optional<std::vector<NodeKind>> plan_wrapper_kinds(ContentState state, NodeKind kind);
std::optional<ExportNode> make_filled_node(
    NodeKind kind, const NodeAttributes& attributes, std::vector<ExportNode> content);

std::vector<Mark> add_mark_to_set(const Mark& mark, const std::vector<Mark>& set);
std::vector<ExportNode> join_text_nodes(std::vector<ExportNode> nodes);
bool same_markup(const ExportNode& a, const ExportNode& b);

}
