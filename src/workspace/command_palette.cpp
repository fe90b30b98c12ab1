/*
 * Draws the command list as a floating surface and runs what is picked from it. Drawing only
 * records an outcome: the query field, the rows and Escape fill a PaletteOutcome, and
 * draw_command_palette acts on it once the surface is finished, first running the chosen command,
 * then closing. The open flag, the query and the error sentence live in the Workspace and so last
 * between frames. One filter, matching_commands, feeds both the rows and the choice made by Enter,
 * so Enter takes the top row.
 */
#include "core/case_map.hpp"
#include "workspace/command_palette.hpp"

#include "editor/block_format.hpp"
#include "editor/marks.hpp"
#include "editor/structure.hpp"
#include "editor/tables.hpp"
#include "editor/typography_choices.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/text_field.hpp"
#include "ui/window_shell.hpp"
#include "workspace/orderings.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <string>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;
using editor::BlockFormat;
using document::EditorDocument;
using document::InlineMarks;

constexpr float BODY_WIDTH = 326;

using Refusal = std::optional<std::string_view>;

// Binds format and level at compile time, which gives each table entry a plain function pointer of
// the action's signature. Entries that name no level pass 1.
template <BlockFormat Format, std::uint8_t Level = 1>
Refusal block_kind(EditorDocument& document, editor::Session& session)
{
    return editor::set_block_kind(document, session, Format, Level);
}

template <document::InlineMarks Mark>
Refusal mark(EditorDocument& document, editor::Session& session)
{
    return editor::toggle_inline_mark(document, session, Mark);
}

// Fits the table commands, which return a bool, to the action signature; the bool is dropped, so
// run_command sees no refusal from them.
template <bool (*Command)(EditorDocument&, editor::Session&)>
Refusal table(EditorDocument& document, editor::Session& session)
{
    (void)Command(document, session);
    return std::nullopt;
}

Refusal scene_divider(EditorDocument& document, editor::Session& session)
{
    editor::insert_scene_divider(document, session);
    return std::nullopt;
}

// The order here is also the priority for Enter: "row" matches "Add row" before "Delete row", so
// Enter adds. Labels must stay distinct, because palette_row uses them as ImGui ids.
constexpr CommandEntry COMMANDS[] = {
    { "Paragraph", block_kind<BlockFormat::Paragraph> },
    { "Heading 1", block_kind<BlockFormat::Heading, 1> },
    { "Heading 2", block_kind<BlockFormat::Heading, 2> },
    { "Table", table<editor::insert_table> },
    { "Scene divider", scene_divider },
    { "Bold", mark<document::MARK_BOLD> },
    { "Italic", mark<document::MARK_ITALIC> },
    { "Underline", mark<document::MARK_UNDERLINE> },
    { "Bulleted list", block_kind<BlockFormat::BulletedList> },
    { "Numbered list", block_kind<BlockFormat::NumberedList> },
    { "Quote", block_kind<BlockFormat::Quote> },
    { "Code block", block_kind<BlockFormat::CodeBlock> },
    { "Strikethrough", mark<document::MARK_STRIKETHROUGH> },
    { "Add row", table<editor::table_add_row> },
    { "Add column", table<editor::table_add_column> },
    { "Delete row", table<editor::table_delete_row> },
    { "Delete column", table<editor::table_delete_column> },
    { "Delete table", table<editor::table_delete> },
};

// A row of the list: the label 10 from the left, filled while hovered; true when clicked.
bool palette_row(ui::Shell& shell, const ui::Palette& p, std::string_view label, ui::Color32 colour)
{
    // Laid out before the button because the row's height comes from the text. Hover is known only
    // after the button exists, so a hovered row is laid out a second time in the accent colour.
    ui::Galley text = ui::label_galley(shell, label, ui::FACE_LABEL, colour);
    float width = ImGui::GetContentRegionAvail().x;
    // Every row's button is named "##row"; the label's scope is what keeps their ids apart.
    ui::IdScope id_scope(label);
    bool clicked = ImGui::InvisibleButton("##row", ImVec2(width, text.height + 14));
    bool hovered = ImGui::IsItemHovered();
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    if (hovered) {
        ImGui::GetWindowDrawList()->AddRectFilled(min, max, p[Role::AccentSoft], 6);
        text = ui::label_galley(shell, label, ui::FACE_LABEL, p[Role::Accent]);
    }
    // The row is 14 taller than its text, so centring leaves 7 above and 7 below.
    ui::paint_galley(shell, text, min.x + 10, (min.y + max.y - text.height) / 2);
    return clicked;
}

// The defaults mean that nothing was picked and the palette stays open. Closing without a choice
// is a valid outcome; a choice is always set together with close.
struct PaletteOutcome {
    const CommandEntry* chosen = nullptr;
    bool close = false;
};

void query_field(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, const ui::Palette& p, PaletteOutcome& out)
{
    ImVec2 start = ImGui::GetCursorScreenPos();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // The frame's height depends on the field, so the field is drawn first into the upper channel
    // and the frame afterwards into the lower one. The merge then puts the frame beneath the text.
    draw.ChannelsSplit(2);
    draw.ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(start.x + 10, start.y + 8));
    // A transparent field background lets the frame painted below show through.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, 0u);
    ImGui::PushStyleColor(ImGuiCol_Text, p[Role::Text]);
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, p[Role::Muted]);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 2));
    ImGui::SetNextItemWidth(BODY_WIDTH - 20);
    ui::TextFieldOptions options;
    options.hint = "Type a command…";
    (void)ui::text_field(shell, "##command-query", workspace.palette_query, options);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    // Deactivation and the rectangle read below belong to the last submitted item, so both must be
    // taken before the Dummy replaces the field.
    bool lost = ImGui::IsItemDeactivated();
    // The field takes the keys back only when nothing else holds the pointer: a row pressed and
    // still held would otherwise lose its press to the field and never see its click.
    if (!ImGui::IsItemActive() && !lost && ImGui::GetActiveID() == 0)
        ImGui::SetKeyboardFocusHere(-1);
    ImVec2 field_max = ImGui::GetItemRectMax();
    ImGui::SetCursorScreenPos(ImVec2(start.x, field_max.y + 8));
    ImGui::Dummy(ImVec2(BODY_WIDTH, 0));
    draw.ChannelsSetCurrent(0);
    draw.AddRectFilled(start, ImVec2(start.x + BODY_WIDTH, field_max.y + 8), p[Role::Background], 7);
    draw.AddRect(ImVec2(start.x + 0.5f, start.y + 0.5f), ImVec2(start.x + BODY_WIDTH - 0.5f, field_max.y + 7.5f), p[Role::Border], 7, 0, 1);
    draw.ChannelsMerge();
    // The Enter that ran the command is taken, so the document that gets the keyboard back does
    // not split its paragraph with it.
    if (lost && ui::consume_enter_key(input)) {
        // Reached only when the field was deactivated in this frame and an Enter was there to
        // take. With no match the choice stays null and the palette still closes.
        auto matches = matching_commands(workspace.palette_query);
        out.chosen = matches.empty() ? nullptr : matches.front();
        out.close = true;
    }
}

// The field comes before the rows, so the list is already filtered by what was typed in this
// frame.
PaletteOutcome palette_body(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, const ui::Palette& p)
{
    PaletteOutcome out;
    // Without item spacing the rows touch each other, and the gaps come only from the Dummy items.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    query_field(workspace, shell, input, p, out);
    if (ui::escape_pressed(input))
        out.close = true;
    ImGui::Dummy(ImVec2(BODY_WIDTH, 4));
    for (const CommandEntry* entry : matching_commands(workspace.palette_query))
        if (palette_row(shell, p, entry->label, p[Role::Text])) {
            out.chosen = entry;
            out.close = true;
        }
    ImGui::Dummy(ImVec2(BODY_WIDTH, 2));
    ImVec2 rule = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(BODY_WIDTH, 1));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(rule.x, rule.y + 0.5f), ImVec2(rule.x + BODY_WIDTH, rule.y + 0.5f), p[Role::Border], 1);
    ImGui::Dummy(ImVec2(BODY_WIDTH, 2));
    // This row is outside the filter, so it stays available when no command matches.
    if (palette_row(shell, p, "Close commands", p[Role::Muted]))
        out.close = true;
    ImGui::PopStyleVar();
    return out;
}

using ui::inside;

// The palette closes as its command runs, so a refusal goes where the window shows the editor's
// other refusals.
void run_command(Workspace& workspace, EditorDocument& document, editor::Session& session, const CommandEntry& entry)
{
    // Only a refusal writes the error; a command that succeeds leaves an earlier one standing.
    if (auto refused = entry.action(document, session))
        workspace.error = std::string(*refused);
}

}

std::span<const CommandEntry> palette_commands()
{
    return COMMANDS;
}

std::vector<const CommandEntry*> matching_commands(std::string_view query)
{
    // An empty string is found at position 0 of any label, so an empty query needs no case of its
    // own.
    const std::string wanted = core::lower_case_full(query);
    // The pointers lead into the constant table, so a chosen entry outlives the vector it was
    // picked from.
    std::vector<const CommandEntry*> found;
    for (const CommandEntry& entry : COMMANDS)
        if (core::lower_case_full(entry.label).find(wanted) != std::string::npos)
            found.push_back(&entry);
    return found;
}

void toggle_command_palette(Workspace& workspace)
{
    workspace.palette_open = !workspace.palette_open;
    workspace.palette_query.clear();
}

void close_command_palette(Workspace& workspace, EditorDocument& document, editor::Session& session)
{
    workspace.palette_open = false;
    workspace.palette_query.clear();
    editor::return_focus_to_document(document, session);
}

// The command runs before the close, so handing focus back to the document is the last step.
void run_first_match(Workspace& workspace, EditorDocument& document, editor::Session& session)
{
    auto matches = matching_commands(workspace.palette_query);
    if (!matches.empty())
        run_command(workspace, document, session, *matches.front());
    close_command_palette(workspace, document, session);
}

void draw_command_palette(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, const ui::Palette& p, ui::Rect opener,
    Placement placement)
{
    if (!workspace.editor)
        return;
    // The id of the current ImGui scope goes into the name, which keeps surfaces opened from
    // different scopes apart.
    std::string id = "##command-palette-" + std::to_string(ImGui::GetID(""));
    PaletteOutcome out;
    bool hovered = floating_surface(id.c_str(), placement, 6, 10, p, [&] { out = palette_body(workspace, shell, input, p); });
    ImVec2 pointer = ImGui::GetIO().MousePos;
    // A click on the opener must not close here as well: its toggle would then find the palette
    // closed and open it again.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !hovered && !inside(opener, pointer))
        out.close = true;
    EditorDocument& document = workspace.editor->document;
    editor::Session& session = workspace.editor->session;
    if (out.chosen)
        run_command(workspace, document, session, *out.chosen);
    if (out.close)
        close_command_palette(workspace, document, session);
}

}
