#pragma once

// The edits that change a document's block structure: splitting and joining units, stepping between cells and
// pasting lines.

#include "document/document.hpp"
#include "editor/session.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirefold::editor {

// Offsets below are character offsets into the unit's text; a range may come in either order.

// Enter: a new paragraph, list item, quote paragraph or cell paragraph at the offset.
struct Split {
    std::size_t char_offset = 0;
    std::size_t block = 0;
    std::size_t unit = 0;
};

// Backspace at the start of a unit.
struct JoinBackward {
    std::size_t block = 0;
    std::size_t unit = 0;
};

// Delete at the end of a unit.
struct JoinForward {
    std::size_t block = 0;
    std::size_t unit = 0;
};

struct MoveCaret {
    std::size_t char_offset = 0;
    std::size_t block = 0;
    std::size_t unit = 0;
};

// Tab or Shift+Tab in a table cell: one cell on or back. Several presses that reach one frame are
// one step a frame, in order.
struct StepCell {
    bool forward = true;
    std::size_t block = 0;
    std::size_t unit = 0;
};

// A paste of two or more paragraphs over the range.
struct PasteLines {
    std::size_t block = 0;
    std::size_t unit = 0;
    std::size_t range_start = 0;
    std::size_t range_end = 0;
    std::vector<std::string> lines;
};

// A spelling suggestion over the misspelt word.
struct ReplaceRange {
    std::size_t block = 0;
    std::size_t unit = 0;
    std::size_t range_start = 0;
    std::size_t range_end = 0;
    std::string text;
};

using StructureEdit = std::variant<Split, JoinBackward, JoinForward, MoveCaret, StepCell, PasteLines, ReplaceRange>;

// Applies one request; the cross selection is dropped whatever the request. A request that does
// not apply changes nothing else; one that would leave a paragraph longer than the project stores
// (a join, a spelling change) is not made either, and its sentence comes back.
std::optional<std::string_view> restructure_blocks(document::EditorDocument& document, Session& session, const StructureEdit& edit);

// A scene divider (a Rule block) at the caret, with an empty paragraph after it where no block
// that takes text would follow.
void insert_scene_divider(document::EditorDocument& document, Session& session);

}
