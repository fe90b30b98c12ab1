#pragma once

#include "core/model.hpp"

#include <string>
#include <vector>

namespace mirefold::core {

struct NoteAnchor {
    std::string note_id;
    std::string block_id;

    bool operator==(const NoteAnchor&) const = default;
};

// Lists the note anchors of the blocks, in block order and text order within a block: every
// `data-note-id` attribute of a start tag whose quoted value is one or more id characters. Only
// markup counts; text that merely reads like an anchor (and comments, and the content of raw-text
// elements such as style) does not. A plain scan over the stored text, without building a tree.
std::vector<NoteAnchor> note_anchor_ids(const std::vector<Block>& blocks);

}
