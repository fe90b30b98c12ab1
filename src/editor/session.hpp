#pragma once

// The editor's session over a document opened from a file (focus, caret and anchor, what the view
// keeps of it), loading the document into blocks, reloading it after an undo, and placing the
// caret, selecting a text, and what the caret stands in.

#include "core/model.hpp"
#include "core/text_index.hpp"
#include "document/document.hpp"
#include "document/text_unit.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirefold::editor {

// A position in the document: a unit and a character offset in its text.
struct UnitPoint {
    document::UnitRef unit;
    core::CharIndex char_offset {};

    bool operator==(const UnitPoint&) const = default;
};

// The unit's text widget takes the focus on its next frame and selects from the anchor to the caret.
struct FocusRequest {
    document::UnitRef unit;
    core::CharIndex anchor {};
    core::CharIndex caret {};

    bool operator==(const FocusRequest&) const = default;
};

// A selection over several units; `start` is not after `end`. Code, Rule and Kept units inside the
// range take no part in it.
struct CrossSelection {
    // The unit whose widget holds the drag; focusing another unit drops the selection.
    document::UnitRef owner;
    UnitPoint start;
    UnitPoint end;

    bool operator==(const CrossSelection&) const = default;
};

// The style that text typed next at a collapsed caret in `unit` takes.
struct PendingStyle {
    document::UnitRef unit;
    document::TextStyle style;
};

// Approximate page breaks: the blocks at which pages 2, 3, ... begin, for one revision and page size.
struct PageBreaks {
    std::vector<std::size_t> blocks;
    std::uint64_t revision = 0;
    bool letter = false;
};

// The editor's session over one open document, with the view's caches of page breaks and block
// heights.
struct Session {
    std::optional<document::UnitRef> focus;
    // Character offsets in the focused unit: the end of the selection that moves, and the one that
    // stays.
    core::CharIndex caret {};
    core::CharIndex anchor {};
    std::optional<FocusRequest> focus_request;
    // Frames the current focus request has waited, saturating at 255.
    std::uint8_t focus_request_frames = 0;
    std::optional<CrossSelection> cross_selection;
    std::optional<document::UnitRef> frame_focus;
    std::optional<PendingStyle> pending_style;
    std::string pane_id;
    bool scroll_to_caret = false;
    std::optional<PageBreaks> page_breaks;
    // Measured or estimated heights of blocks by id, so that undrawn blocks still take their space.
    std::unordered_map<std::string, float> block_heights;
};

// An open document and the editor's session over it.
struct OpenDocument {
    document::EditorDocument document;
    Session session;
};

// The caret step of every structural edit: focus, focus request, caret and anchor, scroll. The
// selection runs from `anchor`, the end that stays, to `caret`, the end that moves on the next
// Shift+Arrow; both are the same offset for a collapsed caret.
void place_caret(Session& session, std::size_t block, std::size_t unit, core::CharIndex anchor, core::CharIndex caret);

// The focused unit's widget takes the session's own caret and anchor on its next frame, each end as
// it is, so that an edit made away from the widget (a mark, a format) leaves the selection's moving
// end where the writer had it. Every focus request over a selection is made here.
void refocus_selection(Session& session);

// No selection anywhere: the cross selection dropped, and the caret (and a caret on its way to a
// unit) collapsed where it stands, so that the next key types there and replaces nothing.
void collapse_selection(Session& session);

// A document for the file: every stored block converted in order, nothing focused, clean.
document::EditorDocument new_editor_document(const core::File& file, std::uint64_t loaded_revision);

// Rebuilds the blocks from the file's current blocks, reusing each unchanged editor block whose
// source equals the new stored block; the document is then clean at the given revision.
void reload_document_blocks(document::EditorDocument& document, Session& session, const core::File& file, std::uint64_t loaded_revision);

// The caret at the start of the first block that has a unit (after the trailing-paragraph rule).
void place_caret_at_start(document::EditorDocument& document, Session& session);

// Selects the first occurrence of `text` in the block with that id, or puts the caret at the
// block's start; false only when no block has the id.
bool select_text_in_block(document::EditorDocument& document, Session& session, std::string_view block_id, std::string_view text);

// The typography of the caret's Text block (its default when it has none); nothing elsewhere.
std::optional<core::Typography> caret_block_typography(const document::EditorDocument& document, const Session& session);

// The link target at the start of the selection in the focused unit.
std::optional<std::string> link_at_caret(const document::EditorDocument& document, const Session& session);

}
