#pragma once

// The editor's document opened from a file: loading it into blocks, reloading it after an undo, and
// placing the caret, selecting a text, and what the caret stands in.

#include "core/model.hpp"
#include "document/document.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::editor {

// A document for the file: every stored block converted in order, nothing focused, clean.
document::EditorDocument new_editor_document(const core::File& file, std::uint64_t loaded_revision);

// Rebuilds the blocks from the file's current blocks, reusing each unchanged editor block whose
// source equals the new stored block; the document is then clean at the given revision.
void reload_document_blocks(document::EditorDocument& document, const core::File& file, std::uint64_t loaded_revision);

// The caret at the start of the first block that has a unit (after the trailing-paragraph rule).
void place_caret_at_start(document::EditorDocument& document);

// The caret, collapsed, at the character `offset` of unit `unit` in block `block`, each brought into
// the document as it is now: an offset or unit past the end goes to the end of the last, a block
// past the end to the end of the last block with units, and a block without units to the start of
// the next block that has some (or the end of the one before). Nothing in a document without units.
void place_caret_near(document::EditorDocument& document, std::size_t block, std::size_t unit, std::size_t offset);

// Selects the first occurrence of `text` in the block with that id, or puts the caret at the
// block's start; false only when no block has the id.
bool select_text_in_block(document::EditorDocument& document, std::string_view block_id, std::string_view text);

// The typography of the caret's Text block (its default when it has none); nothing elsewhere.
std::optional<core::Typography> caret_block_typography(const document::EditorDocument& document);

// The link target at the start of the selection in the focused unit.
std::optional<std::string> link_at_caret(const document::EditorDocument& document);

}
