#pragma once

// The pane toolbar: the block format menu, the list and quote buttons and the other editing controls.

#include "editor/block_format.hpp"
#include "document/document.hpp"
#include "editor/document_column.hpp"
#include "store/library_store.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "ui/widgets.hpp"
#include "workspace/save.hpp"
#include "workspace/workspace.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// The kind of the block under the caret as the block format menu shows it; nothing for a scene
// divider, table or kept block, or without a caret in the document.
struct CaretFormat {
    editor::BlockFormat format = editor::BlockFormat::Paragraph;
    std::uint8_t level = 0;

    bool operator==(const CaretFormat&) const = default;
};
std::optional<CaretFormat> caret_block_format(const document::EditorDocument& document, const editor::Session& session);

// The list and quote buttons switch back to a paragraph when the caret block already has their kind.
editor::BlockFormat toggled_block_format(const document::EditorDocument& document, const editor::Session& session, editor::BlockFormat format);

// Where a floating surface opens: the point and the corner of the surface placed on it (0 or 1 across
// and down).
struct Placement {
    ui::Point position;
    ui::Point pivot;
};

// A fixed floating surface in front of the panels at the placement: surface fill, 1-point border,
// the rounding, the same inner margin on every side and one shadow 16 down with a 50-point blur.
// Returns whether the pointer is over it (or over a pop-up it opened).
bool floating_surface(const char* id, Placement placement, float rounding, float margin, const ui::Palette& palette,
    const std::function<void()>& body);

// Whether a glyph button draws a line under its glyph, as the underline mark's button does.
enum class Underlined : bool { No, Yes };

// A width x height button showing a glyph, filled when active or hovered.
ui::Response toolbar_glyph_button(ui::Shell& shell, const ui::Palette& palette, std::string_view glyph, std::string_view family,
    std::string_view hover_text, bool active, Underlined underline, float width, float height);

// The rail's divider between groups: a horizontal line across the column.
void rail_toolbar_divider(const ui::Palette& palette);

// Every button of the menu takes this size; none keeps each button's own.
struct FormatButtonSize {
    float width = 0;
    float height = 0;
};

// Paragraph kinds, the three main marks, lists and quote, in the current layout direction, with the
// divider called between the three groups. A change the editor refused comes back as its sentence.
[[nodiscard]] std::optional<std::string> block_format_menu(ui::Shell& shell, document::EditorDocument& document, editor::Session& session, const ui::Palette& palette,
    std::optional<FormatButtonSize> size, const std::function<void()>& divider);

// The rail's formatting column of the "mirefold" layout, from the cursor down, with its popovers
// opening with their top-right corner at `anchor`. Nothing without a document in the focused pane.
void editor_toolbar(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store, const ui::Palette& palette,
    FormatButtonSize size, ui::Point anchor);

// The text of the header band's Commands button for a pane of this width; empty when the pane is
// too narrow for the button.
std::string_view command_palette_label(float width);

// What of the band's right end fits in `room`, the points between the Format button's end and the
// band's right end: the Undo and Redo writing buttons (`history_width` with their gaps), the
// Commands button as the pane's width labels it, and in page view the page jump. A narrow band
// gives up Undo and Redo first (the command bar above carries them too), then shortens the
// Commands label to "⌘", then drops the Commands button (Ctrl+Shift+P still opens the palette),
// and last the page jump.
struct PaneHeaderFit {
    bool history = true;
    std::string_view commands_label;
    bool page_jump = false;
};
PaneHeaderFit fit_pane_header(float room, float width, float history_width, const std::function<float(std::string_view)>& commands_width,
    bool page_view);

struct PaneHeaderInput {
    // The pane's width, which decides the Commands button.
    float width = 0;
    // Where the band's contents end on the right, and its middle line.
    float right = 0;
    float band_centre = 0;
    bool focused = false;
    editor::EditorOptions options;
};

// What the header band's contents report: the rectangles the popover and the palette open under,
// and an undo or redo of writing.
struct PaneHeaderSlots {
    std::optional<ui::Rect> format;
    std::optional<ui::Rect> commands;
    std::optional<HistoryStep> history;
};

// The band's contents from the cursor: the block format menu, Format, Undo and Redo, and from the
// right end the Commands button and, in page view, the page jump.
PaneHeaderSlots draw_pane_header(Workspace& workspace, ui::Shell& shell, const ui::Palette& palette, const PaneHeaderInput& in);

// The 48-point header band across the top of the focused writing pane in the "classical" layout;
// the row with `handles_popups` owns the popover, the palette and the palette shortcut.
void draw_pane_toolbar_row(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store,
    const ui::Palette& palette, const editor::EditorOptions& options, bool handles_popups);

}
