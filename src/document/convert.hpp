#pragma once

// Turning stored blocks into the editor's form and back, and checking that a paste fits what a project may
// store.

#include "core/html.hpp"
#include "core/model.hpp"
#include "document/document.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::document {

// The editor form of a stored block: shapes the editor can edit without loss are taken apart into
// units, anything else is a Kept block. The result remembers the stored block as its source.
EditorBlock block_to_editor_block(const core::Block& block);

// An unchanged block is its source, exactly; a changed one is built anew and sanitised.
core::Block editor_block_to_block(const EditorBlock& block);

// What the editor says when a paste would give a paragraph longer than a project may store.
inline constexpr std::string_view PASTE_TOO_LONG = "The paste was not added: a paragraph would be longer than a document can keep "
                                                   "(1,000,000 characters). Paste it in parts, or with line breaks in it.";

// What the editor says when any other edit (typing, a mark, a join of paragraphs) would give a paragraph
// longer than a project may store.
inline constexpr std::string_view EDIT_TOO_LONG = "The change was not made: a paragraph would be longer than a document can keep "
                                                  "(1,000,000 characters). Split it into shorter paragraphs first.";

// An upper bound of the length of the stored HTML `block` converts to, found without converting
// it: every text byte escaped at its longest, every run and unit with all the markup it can carry.
std::size_t stored_html_bound(const EditorBlock& block);
std::size_t stored_html_bound(const TextUnit& unit);

// A bound of what an edit adds to a block's stored HTML when it puts in `text_bytes` of text and
// makes at most `pieces` more runs or units, each perhaps under a link of `link_bytes` (its target
// and title).
std::size_t added_html_bound(std::size_t text_bytes, std::size_t pieces, std::size_t link_bytes = 0);

// Whether a block whose stored HTML is bounded by `bound` surely fits what a project may store.
bool surely_fits_store(std::size_t bound);

// Whether `block`, as an edit left it, converts to stored HTML that a project may store. A block
// well below the limit by stored_html_bound is not converted to be measured.
bool block_fits_store(const EditorBlock& block);

// The paragraphs a paste makes: its lines (every line or paragraph breaks, as `every_line` says),
// or the whole text as one line in a code block, where line breaks stay in the text.
std::vector<std::string> paste_lines(std::string_view text, bool code, bool every_line);

// Whether pasting `lines` between `head` and `tail` in unit `unit` of `block` leaves every
// paragraph it makes short enough for the project to store.
bool paste_fits_store(const EditorBlock& block, std::size_t unit, std::string_view head, const std::vector<std::string>& lines,
    std::string_view tail);

// The document's blocks in order; a document without blocks gives one new empty paragraph.
std::vector<core::Block> document_to_blocks(const EditorDocument& document);

// The unit of one list item: its inline content, or the content of its single paragraph; nothing
// for any other shape (nested lists, several paragraphs).
std::optional<TextUnit> list_item_unit(const core::HtmlNodes& children);

// The units of a list's items in order, or nothing as soon as one item cannot be converted.
std::optional<std::vector<TextUnit>> convert_block_list(const std::vector<const core::HtmlElement*>& items);

// Whether a top-level node is one of the block-level elements.
bool has_block_element(const core::HtmlNodes& nodes);

// The elements of the list when every element is named `name`; blank text and comments are passed
// over; any other text or element gives nothing.
std::optional<std::vector<const core::HtmlElement*>> element_children_named(const core::HtmlNodes& nodes, std::string_view name);

// "h" followed by an unsigned byte in decimal (an optional "+", leading zeros allowed) from 1 to 6.
std::optional<std::uint8_t> heading_level(std::string_view tag);

// The blocks under their ids; a later block with the same id replaces an earlier one.
std::map<std::string, const EditorBlock*, std::less<>> map_blocks_by_key(const std::vector<EditorBlock>& blocks);

}
