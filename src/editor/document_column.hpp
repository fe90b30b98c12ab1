#pragma once

// The editor's document column: the settings it follows and the view it keeps between frames.

#include "document/document.hpp"
#include "editor/session.hpp"
#include "editor/text_unit_edit.hpp"
#include "editor/unit_spelling.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/rich_paragraph.hpp"
#include "ui/widgets.hpp"

#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <unordered_map>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::editor {

// The settings the editor follows in a frame.
struct EditorOptions {
    bool smart_typography = true;
    bool focus_paragraph = false;
    bool typewriter = false;
    bool page_view = false;
    bool letter_page = false;
    bool plain_paste = false;
    // The full-height interface layout, where the column is a wide sheet.
    bool full_page_layout = false;
    // The shared spelling state while spell checking is on; none while it is off.
    SpellingHandle spelling;
};

// What the window keeps for the editor between frames: each unit widget's cursor, the unit widget
// that holds the keyboard focus, the laid-out paragraphs and the open spelling menu.
struct EditorView {
    // A unit drawn in this frame, where a drag selection looks for the unit under the pointer.
    struct DrawnUnit {
        document::UnitRef unit;
        ui::Rect rect;
        std::shared_ptr<const ui::Galley> galley;
    };

    std::unordered_map<ui::WidgetId, UnitCursor> cursors;
    std::vector<DrawnUnit> drawn_units;
    std::optional<ui::WidgetId> focused;
    ui::ParagraphCache paragraphs;
    std::optional<OpenSpellingMenu> spelling_menu;
    // The focused unit's text as it was last spelled, so that a key checks only the words it touched.
    SpelledText spelled;
    // The unit of the last double click and when it came (the GUI library's clock), so that a third
    // click soon after selects the paragraph.
    std::optional<std::pair<ui::WidgetId, double>> double_click;
    // The sentence of an edit this frame refused, for the workspace to show.
    std::optional<std::string> refused;
};

// The click area of a table cell, stable for the same cell in every frame of the run.
ui::WidgetId table_cell_id(std::string_view pane_id, std::string_view block_id, std::size_t row, std::size_t column);

// The document's header above its first block, drawn at the given width.
using DocumentHeader = std::function<void(float width)>;

// One frame of the editor for a document: the focused unit's input becomes edits, the column is
// drawn in the document's own scroll area, and a change across units is applied after drawing.
void handle_editor_events(ui::Shell& shell, ui::FrameInput& input, EditorView& view, document::EditorDocument& document, Session& session,
    const ui::Palette& palette, const EditorOptions& options, const DocumentHeader& header);

}
