#pragma once

// Tables in the editor: inserting one and adding or removing its rows and columns.

#include "document/document.hpp"
#include "editor/session.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// What the workspace shows when a table command changed nothing.
inline constexpr std::string_view TABLE_NEEDS_CARET = "Select text or place the cursor in a suitable paragraph first.";

// One cell of a table split into rows: its header flag and the units it owns.
struct RowCell {
    bool header = false;
    std::vector<document::TextUnit> units;
};

// Consecutive groups of `columns` cells form the rows (the last one shorter when the cells do not
// fill it); each cell takes the next min(unit count, units left) units.
std::vector<std::vector<RowCell>> cells_into_rows(const std::vector<document::TableCell>& cells, std::uint64_t columns, const std::vector<document::TextUnit>& units);

// A 2 x 2 table at the caret; false when no unit has the caret.
bool insert_table(document::EditorDocument& document, Session& session);
// The row and column commands: false when the caret is not in a table, or at the one-row and
// one-column limits of the deletions.
bool table_add_row(document::EditorDocument& document, Session& session);
bool table_add_column(document::EditorDocument& document, Session& session);
bool table_delete_row(document::EditorDocument& document, Session& session);
bool table_delete_column(document::EditorDocument& document, Session& session);
bool table_delete(document::EditorDocument& document, Session& session);

}
