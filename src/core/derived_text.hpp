#pragma once

// A block's plain text and word count, derived once for each distinct markup and kept beside the block.

#include "core/model.hpp"
#include "core/notes.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mirefold::core {

// What one block's html gives when read as text, derived once per distinct markup: its plain text
// (as `html_to_plain_text`), the words of that text (as `count_words`) and, for markup that names a
// note, what the anchor pass needs to keep its anchors without parsing again.
struct DerivedText {
    // The words of one block, whose markup is far below the 4 GiB a count of more would need.
    std::uint32_t words = 0;
    // Null for markup without "data-note-id", which the anchor pass passes over. Held apart, since
    // every block keeps one of these values and few carry an anchor.
    std::unique_ptr<const ParsedNoteCarriers> anchors;
    // Whether the block the markup came from was a table.
    bool table = false;

    // The plain text of BLOCK, a block this value was derived from (see derived_from): markup
    // without tags or entities is its own plain text, which the block holds already.
    const std::string& plain_text(const Block& block) const { return m_plain ? *m_plain : block.html; }

    // Whether this value was derived from the block's markup as it is now.
    bool derived_from(const Block& block) const;

    static DerivedText derive(const Block& block);

    friend std::size_t derived_text_bytes(const DerivedText& text);

private:
    // The markup the rest was derived from, known by its length and a 64-bit hash of its bytes
    // rather than by a copy of it: every block keeps a value, so a copy would hold the whole
    // manuscript's markup a second time. A change that keeps both is all but impossible. (Markup
    // of 4 GiB or more never matches its length here, and is derived again at each use.)
    std::uint32_t m_html_size = 0;
    std::uint64_t m_html_hash = 0;
    // Null where the markup is its own plain text. Held apart, like the anchors: every block of
    // the open project keeps one of these values, most of them for markup without tags.
    std::unique_ptr<const std::string> m_plain;
};

// The derived text of the block's current html: the value its slot holds when that was derived from
// this html, else a new one, which the slot then keeps. Safe to call on one block from several
// threads; each gets a value equal to a fresh derivation.
std::shared_ptr<const DerivedText> derived_text(const Block& block);

// The value the block's slot holds when it was derived from the block's current html, else null;
// derives nothing.
std::shared_ptr<const DerivedText> kept_derived_text(const Block& block);

// Gives the block `value` when the block holds none for its current html and `value` was derived
// from exactly that html; true when the block now holds it. The slot is filled as readers fill it,
// so a const block will do.
bool keep_derived_text(const Block& block, std::shared_ptr<const DerivedText> value);

// Gives each block of `into` that holds no value for its html the value a block of `from` with the
// same id holds for the same html: a document the editor sends back whole is mostly what was there,
// and only its changed blocks are then derived again. The slots of `into` are filled as readers
// fill them, so a const list will do.
void carry_derived_texts(const std::vector<Block>& from, const std::vector<Block>& into);

// Heap bytes the derived value holds beyond the block itself, for measuring what the slots cost.
std::size_t derived_text_bytes(const DerivedText& text);

}
