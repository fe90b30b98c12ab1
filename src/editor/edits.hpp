#pragma once

// Edits over a selection across paragraphs and blocks: removing, inserting, indenting, copying.

#include "document/document.hpp"
#include "editor/session.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// An edit of blocks `first` to `last` (and of the blocks it puts between them) that must not leave a
// paragraph longer than the project stores: when the blocks, with `added_bound` more stored HTML (see
// document::added_html_bound), could pass the limit, they are kept with the session as they were, and
// an edit that did pass it is taken back whole. Far below the limit nothing is kept or measured.
class StoreLimitGuard {
public:
    StoreLimitGuard(const document::EditorDocument& document, const Session& session, std::size_t first, std::size_t last, std::size_t added_bound);

    // After the edit: true when every block it left fits; else the document (blocks, revision and
    // edit time) and the session are put back as they were, and false. `refused_inside`: a part of
    // the edit was refused on its own, so the rest is taken back too.
    bool keep(document::EditorDocument& document, Session& session, bool refused_inside = false);

private:
    struct Before {
        std::vector<document::EditorBlock> blocks;
        Session session;
        std::size_t block_count = 0;
        std::optional<std::int64_t> last_edit;
        bool dirty = false;
        std::uint64_t revision = 0;
    };
    std::size_t m_first = 0;
    std::size_t m_end = 0;
    std::optional<Before> m_before;
};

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
