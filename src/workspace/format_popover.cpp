/*
 * Draws the formatting popover and applies its buttons to the focused document while the body is
 * still being drawn. Refusals go into one message in the Workspace, which the body shows at its
 * bottom, and several commands empty it again when they succeed. The text of the link field is
 * kept in the Workspace too. A button press leaves the popover open; draw_format_popover closes it
 * on Escape or on a left click outside.
 */
#include "workspace/format_popover.hpp"

#include "editor/block_format.hpp"
#include "editor/marks.hpp"
#include "editor/session.hpp"
#include "editor/structure.hpp"
#include "editor/tables.hpp"
#include "editor/typography_choices.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "ui/sections.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/display.hpp"

#include <algorithm>
#include <imgui.h>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;
using document::EditorDocument;
using document::InlineMarks;

constexpr float POPOVER_BODY_WIDTH = 276;
constexpr float GAP = 7;
// Two dropdowns and the gap take 134 + 7 + 134 = 275, which just fits the body's 276.
constexpr float CHOICE_WIDTH = 134;

// Buttons of a wrapping row go on while the row has room, else start the next row.
class WrapRow {
public:
    // Must be called right before the button it makes room for, since SameLine acts on the next
    // item. Four buttons of 32 bring the used width to 32, 71, 110 and 149; one of 100 then fits
    // at 256, and another 100 would need 363, so it starts a new row with 100 used.
    void place(float width)
    {
        if (m_used > 0 && m_used + GAP + width <= POPOVER_BODY_WIDTH)
            ImGui::SameLine(0, GAP);
        else if (m_used > 0)
            m_used = 0;
        m_used += (m_used > 0 ? GAP : 0) + width;
    }

private:
    // Zero means that nothing is placed yet, so the first button of a row gets no SameLine and no
    // gap.
    float m_used = 0;
};

float text_tool_width(ui::Shell& shell, std::string_view label)
{
    // Leaves 8 on each side of the text but never goes below 32: text 10 wide gives 32, text 40
    // wide gives 56.
    return std::max(ui::text_width(shell, label, ui::FACE_BODY) + 16, 32.0f);
}

bool text_tool_button(ui::Shell& shell, const ui::Palette& p, WrapRow& row, std::string_view label, ui::Selected active)
{
    float width = text_tool_width(shell, label);
    row.place(width);
    return toolbar_glyph_button(shell, p, label, ui::FAMILY_PROPORTIONAL, label, active == ui::Selected::Yes, Underlined::No, width, 32).clicked;
}

// The current value is taken as a copy that the dropdown can overwrite; it is returned only when a
// choice was picked in this frame.
std::optional<std::string> labelled_choice(ui::Shell& shell, const ui::Palette& p, const editor::TypographyControl& control,
    std::string current)
{
    // The group makes caption and dropdown one item, so the caller's SameLine sets the next pair
    // beside both.
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(GAP, 4));
    ui::text_label(shell, control.label, ui::FACE_CAPTION, p[Role::Muted]);
    bool picked = ui::choice_dropdown(shell, p, control.id, current, control.choices, CHOICE_WIDTH, 28, ui::FACE_CAPTION);
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    if (!picked)
        return std::nullopt;
    return current;
}

void typography_rows(ui::Shell& shell, const ui::Palette& p, EditorDocument& document, editor::Session& session)
{
    // With no typography to show for the caret's block, the rows are left out altogether.
    std::optional<core::Typography> typography = editor::caret_block_typography(document, session);
    if (!typography)
        return;
    // The pick is held back until every control is drawn, so all of them show the same typography
    // within the frame.
    std::optional<editor::TypographyPick> pick;
    auto controls = editor::typography_controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Odd indexes join the control before them, which gives two columns.
        if (i % 2 == 1)
            ImGui::SameLine(0, GAP);
        const auto& control = controls[i];
        if (auto value = labelled_choice(shell, p, control, editor::typography_value_text(*typography, control.field)))
            pick = editor::TypographyPick { control.field, *value };
    }
    if (pick)
        editor::apply_typography_to_selection(document, session, *pick);
}

}

std::string linked_to_label(std::string_view address)
{
    // The leading line break leaves an empty line between the field and the address.
    return "\nLinked to " + truncate_with_ellipsis(address, LINKED_TO_CHARS);
}

void draw_link_url_field(ui::Shell& shell, const ui::Palette& p, std::string& link_url_text, float width)
{
    // The address is typed small, in a field of the compact height rather than the usual 28 points.
    ui::FontSizeScope text_size(LINK_TEXT_SIZE);
    ui::StyleVars vars;
    // Half the height difference goes above the text and half below, so text and padding add up to
    // LINK_FIELD_HEIGHT.
    vars.push(ImGuiStyleVar_FramePadding, ImVec2(0, (LINK_FIELD_HEIGHT - LINK_TEXT_SIZE) / 2)).push(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ui::StyleColors colors;
    colors.push(ImGuiCol_FrameBg, 0).push(ImGuiCol_Text, p[Role::Text]).push(ImGuiCol_TextDisabled, p[Role::Muted]);
    ImGui::SetNextItemWidth(width);
    ui::TextFieldOptions options;
    options.hint = LINK_URL_HINT;
    (void)ui::text_field(shell, "##link-url", link_url_text, options);
}

void draw_link_section(ui::Shell& shell, const ui::Palette& p, std::string& link_url_text, const EditorDocument& document, const editor::Session& session)
{
    ui::GroupScope section;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, ImVec2(GAP, 4));
    ui::text_label(shell, "Link URL", ui::FACE_CAPTION, p[Role::Muted]);
    // The frame is painted under the field once the field's size is known.
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.ChannelsSplit(2);
    draw.ChannelsSetCurrent(1);
    ImVec2 frame_min = ImGui::GetCursorScreenPos();
    {
        // The group ends with this block, so the item rectangle read after it is that of the whole
        // field area.
        ui::GroupScope inner;
        ImGui::SetCursorScreenPos(ImVec2(frame_min.x + LINK_FRAME_MARGIN, frame_min.y + LINK_FRAME_MARGIN));
        // Taking the margin off twice makes the finished frame exactly as wide as the body.
        draw_link_url_field(shell, p, link_url_text, POPOVER_BODY_WIDTH - 2 * LINK_FRAME_MARGIN);
    }
    ImVec2 frame_max(ImGui::GetItemRectMax().x + LINK_FRAME_MARGIN, ImGui::GetItemRectMax().y + LINK_FRAME_MARGIN);
    draw.ChannelsSetCurrent(0);
    draw.AddRectFilled(frame_min, frame_max, p[Role::Surface], 5);
    draw.AddRect(frame_min, frame_max, p[Role::Border], 5, 0, 1);
    draw.ChannelsMerge();
    // The cursor returns to the frame's corner and a Dummy claims its full size, so what follows
    // starts below the frame's margin and not right below the field.
    ImGui::SetCursorScreenPos(frame_min);
    ImGui::Dummy(ImVec2(frame_max.x - frame_min.x, frame_max.y - frame_min.y));
    if (auto link = editor::link_at_caret(document, session))
        ui::text_label(shell, linked_to_label(*link), ui::FACE_CAPTION, p[Role::Muted]);
}

namespace {

void popover_body(Workspace& workspace, ui::Shell& shell, const ui::Palette& p)
{
    EditorDocument& document = workspace.editor->document;
    editor::Session& session = workspace.editor->session;
    // A reference, so a refusal stored by a button is seen by the check at the end of this same
    // frame.
    auto& message = workspace.format_message;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(GAP, GAP));
    // An item without height that holds the surface at full body width, whatever the rows need.
    ImGui::Dummy(ImVec2(POPOVER_BODY_WIDTH, 0));
    ui::text_label(shell, "Text & structure", { ui::FAMILY_UI_HEAVY, 12 }, p[Role::Text]);
    // An empty item still brings its spacing, which adds one more gap below the heading.
    ImGui::Dummy(ImVec2(0, 0));
    struct Mark {
        std::string_view glyph;
        std::string_view hover;
        InlineMarks mark;
    };
    const Mark marks[] = { { "S", "Strikethrough", document::MARK_STRIKETHROUGH }, { "‹›", "Inline code", document::MARK_CODE },
        { "x²", "Superscript", document::MARK_SUPERSCRIPT }, { "x₂", "Subscript", document::MARK_SUBSCRIPT } };
    // Each WrapRow begins a line of its own; this one runs on from the mark buttons through the
    // two insert buttons.
    WrapRow inserts;
    for (const Mark& mark : marks) {
        inserts.place(32);
        if (toolbar_glyph_button(shell, p, mark.glyph, ui::FAMILY_PROPORTIONAL, mark.hover, editor::selection_has_mark(document, session, mark.mark), Underlined::No, 32, 32)
                .clicked)
            if (auto refused = editor::toggle_inline_mark(document, session, mark.mark))
                message = std::string(*refused);
    }
    if (text_tool_button(shell, p, inserts, "Insert table", ui::Selected::No))
        run_popover_command(document, session, message, PopoverCommand::InsertTable);
    if (text_tool_button(shell, p, inserts, "Scene divider", ui::Selected::No))
        editor::insert_scene_divider(document, session);
    struct Table {
        std::string_view label;
        PopoverCommand command;
    };
    const Table tables[] = { { "Add row", PopoverCommand::AddRow }, { "Add column", PopoverCommand::AddColumn },
        { "Delete row", PopoverCommand::DeleteRow }, { "Delete column", PopoverCommand::DeleteColumn }, { "Delete table", PopoverCommand::DeleteTable } };
    WrapRow table_row;
    for (const Table& table : tables)
        if (text_tool_button(shell, p, table_row, table.label, ui::Selected::No))
            run_popover_command(document, session, message, table.command);
    typography_rows(shell, p, document, session);
    WrapRow tools;
    // The focus may be absent or its block index past the end, so both are checked before the
    // block is read. The value is taken before the click is handled, so the button shows the state
    // from before the toggle.
    bool in_code = session.focus && session.focus->block < document.blocks.size()
        && document.blocks[session.focus->block].kind == document::BlockKind::Code;
    if (text_tool_button(shell, p, tools, "Code block", ui::Selected { in_code }))
        toggle_code_block(document, session, message);
    if (text_tool_button(shell, p, tools, "Unwrap / outdent", ui::Selected::No))
        (void)editor::set_block_kind(document, session, editor::BlockFormat::Paragraph);
    draw_link_section(shell, p, workspace.link_url_text, document, session);
    WrapRow links;
    if (text_tool_button(shell, p, links, "Add link", ui::Selected::No))
        add_link_from_field(document, session, workspace.link_url_text, message);
    if (text_tool_button(shell, p, links, "Remove link", ui::Selected::No))
        remove_link(document, session, message);
    // Drawn last, so a refusal from any button above appears in the same frame, wrapped to the
    // body width.
    if (message)
        ui::text_label(shell, *message, ui::FACE_SMALL, p[Role::Danger], POPOVER_BODY_WIDTH);
    ImGui::PopStyleVar();
}

using ui::inside;

// Strips ASCII white space at both ends only: "  a b " becomes "a b", and a blank text becomes
// empty.
std::string trimmed(std::string_view text)
{
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

}

void run_popover_command(EditorDocument& document, editor::Session& session, std::optional<std::string>& message, PopoverCommand command)
{
    // Stays false when the command reports that it did nothing; all six commands then share one
    // sentence, and a success clears the message.
    bool done = false;
    switch (command) {
    case PopoverCommand::InsertTable:
        done = editor::insert_table(document, session);
        break;
    case PopoverCommand::AddRow:
        done = editor::table_add_row(document, session);
        break;
    case PopoverCommand::AddColumn:
        done = editor::table_add_column(document, session);
        break;
    case PopoverCommand::DeleteRow:
        done = editor::table_delete_row(document, session);
        break;
    case PopoverCommand::DeleteColumn:
        done = editor::table_delete_column(document, session);
        break;
    case PopoverCommand::DeleteTable:
        done = editor::table_delete(document, session);
        break;
    }
    if (done)
        message.reset();
    else
        message = std::string(editor::TABLE_NEEDS_CARET);
}

void add_link_from_field(EditorDocument& document, editor::Session& session, std::string& link_url_text, std::optional<std::string>& message)
{
    // The trimmed copy goes to the editor. On a refusal the field keeps the text as typed, so it
    // can be corrected; only success empties it.
    if (auto refused = editor::apply_link(document, session, trimmed(link_url_text))) {
        message = std::string(*refused);
        return;
    }
    link_url_text.clear();
    message.reset();
}

void remove_link(EditorDocument& document, editor::Session& session, std::optional<std::string>& message)
{
    // No address at all is the request to take the link away.
    if (auto refused = editor::apply_link(document, session, std::nullopt))
        message = std::string(*refused);
    else
        message.reset();
}

void toggle_code_block(EditorDocument& document, editor::Session& session, std::optional<std::string>& message)
{
    // Reads the focused block afresh to choose the direction: a code block becomes a paragraph,
    // and anything else, including no valid focus, asks for a code block.
    bool code = session.focus && session.focus->block < document.blocks.size() && document.blocks[session.focus->block].kind == document::BlockKind::Code;
    if (auto refused = editor::set_block_kind(document, session, code ? editor::BlockFormat::Paragraph : editor::BlockFormat::CodeBlock))
        message = std::string(*refused);
    else
        message.reset();
}

void draw_format_popover(Workspace& workspace, ui::Shell& shell, const ui::FrameInput& input, const ui::Palette& p, ui::Rect exempt,
    Placement placement)
{
    if (!workspace.editor)
        return;
    // Must be read before the body is drawn: a click that dismisses an open dropdown may have
    // closed it by the time the body is done, and would then close the popover too.
    bool popup_before = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    std::string id = "##format-popover-" + std::to_string(ImGui::GetID(""));
    bool hovered = floating_surface(id.c_str(), placement, 8, 16, p, [&] { popover_body(workspace, shell, p); });
    // Escape also hands the keyboard back to the document. An outside click below only closes,
    // leaving the focus to whatever was clicked.
    if (ui::escape_pressed(input)) {
        workspace.format_popover_open = false;
        editor::return_focus_to_document(workspace.editor->document, workspace.editor->session);
        return;
    }
    // Without a valid mouse position ImGui holds a huge negative value, so the origin stands in
    // for it.
    ImVec2 pointer = ImGui::IsMousePosValid() ? ImGui::GetIO().MousePos : ImVec2(0, 0);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !hovered && !popup_before && !inside(exempt, pointer))
        workspace.format_popover_open = false;
}

}
