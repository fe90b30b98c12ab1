#pragma once

// Changing the format of the block at the caret: paragraph, heading, list, quote or code block.

#include "document/document.hpp"
#include "editor/session.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace mirefold::editor {

// The format codes set_block_kind takes.
enum class BlockFormat : std::uint8_t {
    Paragraph = 0,
    Heading = 1,
    BulletedList = 2,
    NumberedList = 3,
    Quote = 4,
    CodeBlock = 5,
};

// A code block keeps only text, so a unit holding a note marker is not made one: the note would
// lose its anchor.
inline constexpr std::string_view NOTE_IN_CODE_BLOCK = "A note marker can't go in a code block.";

// Gives the unit at the caret another block format (the level is read for headings only). In a
// list or quote only the caret's unit changes; a new list item or quote paragraph joins a
// neighbouring block of its kind. Nothing when the format is the block's own, when no unit has the
// caret, or for Rule, Table and Kept blocks. Returns the sentence of a refused change.
std::optional<std::string_view> set_block_kind(document::EditorDocument& document, Session& session, BlockFormat format, std::uint8_t level = 1);

}
