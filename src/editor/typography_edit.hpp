#pragma once

// Applying the writer's typography choice to the blocks under the caret or the selection.

#include "core/model.hpp"
#include "document/document.hpp"
#include "editor/session.hpp"

#include <functional>

namespace mirefold::editor {

// One typography setting the writer picked, applied to a block's typography in place.
using TypographyChange = std::function<void(core::Typography&)>;

// Applies the change to the Text blocks under the caret, or under the selection from its first to
// its last block; other kinds keep theirs. A block whose typography comes out as it was stays
// untouched, stored block included. When one changed, the document is marked edited and the caret's
// unit gets the keyboard focus back where it was. The change is released before this returns.
void apply_typography_edit(document::EditorDocument& document, Session& session, TypographyChange change);

}
