#pragma once

// Edits over a selection across paragraphs and blocks: removing, inserting, indenting, copying.

#include "document/document.hpp"
#include "editor/session.hpp"

#include <string>
#include <string_view>

namespace mirefold::editor {

// Removes the selected text across units and blocks; tables keep every cell (only units inside
// one cell are removed). The caret goes to the start point.
void delete_cross_selection(document::EditorDocument& document, Session& session, const CrossSelection& selection);

// Inserts text at a point with the style found there; the caret goes after it.
void insert_text_at(document::EditorDocument& document, Session& session, UnitPoint point, std::string_view text);

// One 36-point step of indent, within 0 to 72, on the focused Text block or every Text block of
// the cross selection.
void indent_paragraphs(document::EditorDocument& document, Session& session, bool increase);

// The plain text a copy of the cross selection gives: one piece per unit in the range (a Kept
// block's whole plain text as one piece), joined by line feeds.
std::string cross_selection_text(const document::EditorDocument& document, const CrossSelection& selection);

}
