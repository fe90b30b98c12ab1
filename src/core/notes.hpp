#pragma once

// The anchors that tie notes to the places in the text where they stand, and keeping them in step with the
// notes.

#include "core/html.hpp"
#include "core/model.hpp"
#include "platform/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mirefold::core {

// Reserved note id of the anchor that marks where a new note is to go.
inline constexpr std::string_view PENDING_NOTE_ID = "pending-publication-note";

struct NoteAnchor {
    std::string note_id;
    std::string block_id;

    bool operator==(const NoteAnchor&) const = default;
};

// Whether the html holds the text "data-note-id" at all: blocks without it carry no anchor.
bool mentions_note_anchor(std::string_view html);

// Lists the note anchors of the blocks, in block order and text order within a block: every
// `data-note-id` attribute of a start tag whose quoted value is one or more id characters. Only
// markup counts; text that merely reads like an anchor (and comments, and the content of raw-text
// elements such as style) does not. A plain scan over the stored text, without building a tree.
std::vector<NoteAnchor> note_anchor_ids(const std::vector<Block>& blocks);

// The anchor markup "<sup data-note-id=\"{id}\">†</sup>".
std::string note_anchor_markup(std::string_view note_id);

// Appends an anchor for the note: into the last cell of a table block, else at the end of the html.
[[nodiscard]] Status attach_note_anchor(Block& block, std::string_view note_id);

// Yields a fresh note id each time it is called.
using NoteIdSource = std::function<std::string()>;

struct NotePruneContext {
    std::unordered_map<std::string, Note> notes;
    std::unordered_set<std::string> met;
    NoteIdSource fresh_id;
    std::vector<Note> kept;
};

// What parsing a block's markup tells the anchor pass: the elements carrying `data-note-id` in document
// order (their value, and whether the element is a sup), and the markup as written back unchanged when
// those bytes differ from the stored ones.
struct ParsedNoteCarriers {
    std::optional<std::string> rewritten;
    std::vector<std::pair<std::string, bool>> carriers;

    bool operator==(const ParsedNoteCarriers&) const = default;
};

// The carriers of markup that mentions a note anchor, parsed as a table's content when `table`; empty
// for markup that does not.
std::optional<ParsedNoteCarriers> parse_note_carriers(const std::string& html, bool table);

// Brings a file's anchors and notes into one-to-one agreement, notes in anchor order; a second
// anchor of one note gets a copy of the note under a fresh id. A block whose anchors all stay as
// they are keeps its markup as parsed and written back, which its derived text already holds.
void prune_note_anchors(File& file, const NoteIdSource& fresh_id);

// Whether the node stays; kept anchors are renamed and their notes collected in the context.
bool filter_note_anchor_node(NotePruneContext& context, HtmlNode& node);

// Keeps, in order, the nodes that `filter_note_anchor_node` keeps.
void retain_html_nodes(HtmlNodes& nodes, NotePruneContext& context);

// Rewrites each quoted anchor value through `ids`, writing "undefined" for an id it lacks.
std::string remap_note_ids_in_html(std::string_view html, const std::unordered_map<std::string, std::string>& ids);

// Index path of the last td or th element in depth-first document order.
std::optional<std::vector<std::size_t>> find_table_cell_path(const HtmlNodes& nodes);

}
