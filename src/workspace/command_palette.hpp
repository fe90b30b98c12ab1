#pragma once

// The command palette: the editing commands it offers and the query that filters them.

#include "document/document.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/pane_toolbar.hpp"
#include "workspace/workspace.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// One row of the palette: its label and the editing command it runs on the focused document,
// which returns the sentence of a refusal.
struct CommandEntry {
    std::string_view label;
    std::optional<std::string_view> (*action)(document::EditorDocument& document, editor::Session& session);
};

// The eighteen commands in the order the palette lists them.
std::span<const CommandEntry> palette_commands();

// The commands whose lower-cased label holds the lower-cased query, in table order; all of them
// for an empty query.
std::vector<const CommandEntry*> matching_commands(std::string_view query);

// The toolbars' opener: the palette opens or closes, with an empty query either way.
void toggle_command_palette(Workspace& workspace);

// Closes the palette, empties its query and gives the keyboard back to the document.
void close_command_palette(Workspace& workspace, document::EditorDocument& document, editor::Session& session);

// Enter in the query field: the first listed command runs, and the palette closes even when none
// is listed. A refusal of the command becomes the workspace's error, shown once the palette has
// gone.
void run_first_match(Workspace& workspace, document::EditorDocument& document, editor::Session& session);

// The palette for one frame at the placement; a click in the opener's rectangle is left to the
// opener. Nothing while the focused pane has no document.
void draw_command_palette(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, const ui::Palette& palette, ui::Rect opener,
    Placement placement);

}
