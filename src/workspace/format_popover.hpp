#pragma once

// The format popover's table and link commands, and the messages they leave.

#include "document/document.hpp"
#include "ui/input.hpp"
#include "ui/palette.hpp"
#include "workspace/pane_toolbar.hpp"
#include "workspace/workspace.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::workspace {

// A command of the popover that can refuse, with the message it leaves.
enum class PopoverCommand : std::uint8_t { InsertTable, AddRow, AddColumn, DeleteRow, DeleteColumn, DeleteTable };

// Runs a table command; a refusal sets the table message, a success clears the message.
void run_popover_command(document::EditorDocument& document, editor::Session& session, std::optional<std::string>& message, PopoverCommand command);

// "Add link": the field's text trimmed becomes the link; the field empties when it applied, and
// keeps its text with the refusal as the message when it did not.
void add_link_from_field(document::EditorDocument& document, editor::Session& session, std::string& link_url_text, std::optional<std::string>& message);
// "Remove link": the links of the selection go, or the refusal becomes the message.
void remove_link(document::EditorDocument& document, editor::Session& session, std::optional<std::string>& message);

// "Code block" switches a code block back to a paragraph, anything else to a code block; a refusal
// (a note marker in the paragraph) becomes the message, a change clears it.
void toggle_code_block(document::EditorDocument& document, editor::Session& session, std::optional<std::string>& message);

inline constexpr float LINK_TEXT_SIZE = 10;
inline constexpr float LINK_FIELD_HEIGHT = 15;
inline constexpr float LINK_FRAME_MARGIN = 6;
inline constexpr std::size_t LINKED_TO_CHARS = 40;
// An example secure address, shown while the field is empty.
inline constexpr const char* LINK_URL_HINT = "https://example.org";

// "\nLinked to {address}", the address cut to 40 characters with "…".
std::string linked_to_label(std::string_view address);
// The single-line address field of the link being added, `width` wide.
void draw_link_url_field(ui::Shell& shell, const ui::Palette& palette, std::string& link_url_text, float width);
// "Link URL", the framed address field and, with the caret in a link, the address it goes to.
void draw_link_section(ui::Shell& shell, const ui::Palette& palette, std::string& link_url_text, const document::EditorDocument& document,
    const editor::Session& session);

// Closes the popover on Escape (handing the keyboard back to the document) or on a click outside it
// and outside `exempt` while no other pop-up was open.
void draw_format_popover(Workspace& workspace, ui::Shell& shell, const ui::FrameInput& input, const ui::Palette& palette, ui::Rect exempt,
    Placement placement);

}
