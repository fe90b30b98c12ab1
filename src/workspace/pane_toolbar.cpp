/*
 * Draws the editing controls of the focused pane in two shapes, a horizontal header band and a
 * vertical rail column, and both get their paragraph, mark and list buttons from the same block
 * format menu. Buttons are rebuilt every frame from the caret and the workspace; a click changes
 * the document or flips one of two workspace flags, one for the format popover and one for the
 * command palette. A refused change travels back as a sentence and ends up in the workspace's
 * error. In the band, the Format button is drawn first because its right edge decides how much
 * room is left for Undo, Redo, Commands and the page jump. Popovers are drawn after the buttons,
 * so a click shows its effect in the same frame, and an undo or redo is only noted while drawing
 * and carried out last.
 */
#include "workspace/pane_toolbar.hpp"

#include "document/convert.hpp"
#include "editor/marks.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"
#include "workspace/command_palette.hpp"
#include "workspace/format_popover.hpp"
#include "workspace/pane_frame.hpp"
#include "workspace/save.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <utility>

namespace mirefold::workspace {

namespace {

using Role = ui::PaletteRole;
using editor::BlockFormat;

constexpr float GLYPH_SIZE = 13;
constexpr float BUTTON_RADIUS = 7;
// Leaves 8 points above and below the band's 32-point buttons.
constexpr float HEADER_HEIGHT = 48;
constexpr ui::TextFace HEADER_TEXT_FACE { ui::FAMILY_PROPORTIONAL, 12.5f };
// Buttons that use this inset are sized to match: Commands is its label plus 20, which leaves 10
// on each side.
constexpr float HEADER_TEXT_INSET = 10;
// Undo and Redo writing with the gaps before each.
constexpr float HEADER_HISTORY_WIDTH = 4 + 32 + 4 + 32;
// The least room between the band's items on the left and those at its right end.
constexpr float HEADER_END_GAP = 8;

using ui::vec;

// The hover text is also the button's ImGui ID, through toolbar_glyph_button, so two buttons in
// the same ID scope need different texts.
struct FormatButton {
    std::string_view glyph;
    std::string_view family;
    std::string_view hover;
    // Applies when the menu is given no common size; the height is then 32.
    float width;
    Underlined underline = Underlined::No;
};

bool heading_of_level(const std::optional<CaretFormat>& format, std::uint8_t level)
{
    // Both the kind and the level must match, so a caret in a level 3 heading lights neither the
    // H₁ nor the H₂ button.
    return format && format->format == BlockFormat::Heading && format->level == level;
}

bool is_format(const std::optional<CaretFormat>& format, BlockFormat kind)
{
    // The level is ignored here: any heading counts as BlockFormat::Heading.
    return format && format->format == kind;
}

ui::Response format_button(ui::Shell& shell, const ui::Palette& p, const FormatButton& button, bool active,
    const std::optional<FormatButtonSize>& size)
{
    float width = size ? size->width : button.width;
    float height = size ? size->height : 32;
    return toolbar_glyph_button(shell, p, button.glyph, button.family, button.hover, active, button.underline, width, height);
}

void next_item(bool vertical)
{
    // ImGui puts each new item on a new line by itself, so a column needs nothing and a row has to
    // ask to stay on the line.
    if (!vertical)
        ImGui::SameLine();
}

ui::Galley muted_label(ui::Shell& shell, const ui::Palette& p, std::string_view text, ui::TextFace face)
{
    return ui::label_galley(shell, text, face, p[Role::Muted]);
}

// A text button filled while hovered or while what it opens is open; its text centred, or
// `text_inset` from its left edge.
ui::Response opener_button(ui::Shell& shell, const ui::Palette& p, std::string_view id, const ui::Galley& label, std::string_view hover,
    bool open, FormatButtonSize size, std::optional<float> text_inset = std::nullopt)
{
    // The invisible button below has the same name for every opener, so the scope made from `id`
    // is what tells Format and Commands apart.
    ui::IdScope id_scope(id);
    ui::Response r;
    // The invisible button takes the clicks and the layout space, and the fill and text are
    // painted over its rectangle. ImGui requires a size other than zero here.
    r.clicked = ImGui::InvisibleButton("##opener", vec(size.width, size.height));
    r.hovered = ImGui::IsItemHovered();
    r.rect = ui::item_rect();
    if (r.hovered || open)
        ImGui::GetWindowDrawList()->AddRectFilled(vec(r.rect.min_x, r.rect.min_y), vec(r.rect.max_x, r.rect.max_y), p[Role::Subtle], BUTTON_RADIUS);
    // Without an inset the label is centred: a button from 100 to 140 with a label 20 wide starts
    // its text at (100 + 140 - 20) / 2 = 110.
    float x = text_inset ? r.rect.min_x + *text_inset : (r.rect.min_x + r.rect.max_x - label.width) / 2;
    ui::paint_galley(shell, label, x, (r.rect.min_y + r.rect.max_y - label.height) / 2);
    // Once what it opens is showing, the pointer is on its way there, and a tooltip would only be
    // in the way.
    if (r.hovered && !open)
        ui::tooltip(shell, r.rect, hover);
    return r;
}

void toggle_format_popover(Workspace& workspace)
{
    // The flag belongs to the workspace, not to a pane or button, so the rail and the header band
    // open and close the same popover.
    workspace.format_popover_open = !workspace.format_popover_open;
}

// Every item of the header band is centred on the band's middle line.
void header_item(float gap, float band_centre, float height)
{
    // SameLine gives the x after the previous item plus the gap; the next line keeps that x and
    // replaces the y. With the middle line at 24, an item 32 high starts at 8 and one 33 high at
    // 7.5.
    ImGui::SameLine(0, gap);
    ImGui::SetCursorScreenPos(vec(ImGui::GetCursorScreenPos().x, band_centre - height / 2));
}

void header_divider(const ui::Palette& p, float band_centre)
{
    header_item(8, band_centre, 32);
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(vec(1, 32));
    // The half point puts the 1-point line in the middle of the 1-point item instead of across its
    // edge.
    ImGui::GetWindowDrawList()->AddLine(vec(at.x + 0.5f, at.y), vec(at.x + 0.5f, at.y + 32), p[Role::Border], 1);
    // Leaves the cursor on the same line, 10 points on, so the caller places its next item without
    // another SameLine.
    ImGui::SameLine(0, 10);
}

ui::Response header_format_button(Workspace& workspace, ui::Shell& shell, const ui::Palette& p, bool focused)
{
    ui::Galley label = muted_label(shell, p, "Format", HEADER_TEXT_FACE);
    // The 37 points beyond the label are 10 of inset, a 6-point gap, the 12-point chevron and 9
    // points to the right edge. The open flag is shared by the workspace, so it is joined with
    // `focused` to keep a band that doesn't own the popover from showing its button as open.
    ui::Response r = opener_button(shell, p, "pane-format", label, "More formatting", workspace.format_popover_open && focused,
        { label.width + 37, 33 }, HEADER_TEXT_INSET);
    float centre_x = r.rect.max_x - 15, centre_y = (r.rect.min_y + r.rect.max_y) / 2;
    ui::paint_icon(shell, "chevron", { centre_x - 6, centre_y - 6, centre_x + 6, centre_y + 6 }, p[Role::Muted]);
    return r;
}

// From the band's right end: the Commands button when the pane is wide enough, and in page view
// the page jump left of it.
void header_right_end(Workspace& workspace, ui::Shell& shell, const ui::Palette& p, const PaneHeaderInput& in, const PaneHeaderFit& fit,
    PaneHeaderSlots& slots)
{
    std::string_view text = fit.commands_label;
    // Moves left as items are placed, so the page jump ends 8 points left of the Commands button,
    // or 8 points left of the band's end when that button was dropped.
    float right = in.right;
    if (!text.empty()) {
        ui::Galley label = muted_label(shell, p, text, HEADER_TEXT_FACE);
        // The same label width plus 20 is what draw_pane_header hands to fit_pane_header; if the
        // two differ, the fit is worked out for a button of another size.
        float width = label.width + 20;
        ImGui::SetCursorScreenPos(vec(right - width, in.band_centre - 16));
        ui::Response commands = opener_button(shell, p, "pane-commands", label, "Commands (Ctrl+Shift+P)", workspace.palette_open && in.focused,
            { width, 32 }, HEADER_TEXT_INSET);
        slots.commands = commands.rect;
        if (commands.clicked)
            toggle_command_palette(workspace);
        right -= width;
    }
    if (fit.page_jump && workspace.editor) {
        // The 8 points and the jump's width are counted in fit_pane_header as well, so a change to
        // this position has to be made there too.
        ImGui::SetCursorScreenPos(vec(right - 8 - PAGE_JUMP_WIDTH, in.band_centre - PAGE_JUMP_HEIGHT / 2));
        page_jump(shell, workspace.editor->document, workspace.editor->session, p, in.options, 0);
    }
}

}

std::string_view command_palette_label(float width)
{
    // At 559 there is no label, from 560 up to 680 the short one, and at 680 the full one. The
    // views point at string literals, so they can be kept in a PaneHeaderFit.
    if (width < 560)
        return {};
    return width >= 680 ? "⌘ Commands" : "⌘";
}

PaneHeaderFit fit_pane_header(float room, float width, float history_width, const std::function<float(std::string_view)>& commands_width,
    bool page_view)
{
    // Starts with everything and gives up one thing per round. For example, with 72 for history, a
    // full label measuring 90 and the page jump, the need is 72 + 98 + 110 = 280; in a room of 250
    // history goes, and the remaining 208 fits.
    PaneHeaderFit fit { true, command_palette_label(width), page_view };
    auto needed = [&] {
        float need = fit.history ? history_width : 0;
        if (!fit.commands_label.empty())
            need += HEADER_END_GAP + commands_width(fit.commands_label);
        if (fit.page_jump)
            need += HEADER_END_GAP + 8 + PAGE_JUMP_WIDTH;
        return need;
    };
    // An exact fit is accepted. Each round either removes or shortens something or leaves the
    // loop, so it ends.
    while (needed() > room) {
        if (fit.history)
            fit.history = false;
        else if (fit.commands_label == "⌘ Commands")
            fit.commands_label = "⌘";
        else if (!fit.commands_label.empty())
            fit.commands_label = {};
        else if (fit.page_jump)
            fit.page_jump = false;
        else
            break;
    }
    return fit;
}

PaneHeaderSlots draw_pane_header(Workspace& workspace, ui::Shell& shell, const ui::Palette& p, const PaneHeaderInput& in)
{
    PaneHeaderSlots slots;
    ui::StyleVars vars;
    vars.push(ImGuiStyleVar_ItemSpacing, vec(2, 0));
    // The caller must have checked that the workspace has an editor; draw_pane_toolbar_row returns
    // early without one.
    document::EditorDocument& document = workspace.editor->document;
    editor::Session& session = workspace.editor->session;
    ImGui::SetCursorScreenPos(vec(ImGui::GetCursorScreenPos().x, in.band_centre - 16));
    // The error is written only when there is a refusal, so an error already on show isn't wiped
    // by a frame without one.
    if (auto refused = block_format_menu(shell, document, session, p, std::nullopt, [&] { header_divider(p, in.band_centre); }))
        workspace.error = std::move(refused);
    header_divider(p, in.band_centre);
    // Format is 33 high, one more than its neighbours, so it needs its own top to stay on the
    // middle line.
    ImGui::SetCursorScreenPos(vec(ImGui::GetCursorScreenPos().x, in.band_centre - 33.0f / 2));
    ui::Response format = header_format_button(workspace, shell, p, in.focused);
    slots.format = format.rect;
    if (format.clicked)
        toggle_format_popover(workspace);
    // The room is known only now, because the Format button's right edge depends on its measured
    // label and on the buttons before it.
    const PaneHeaderFit fit = fit_pane_header(in.right - format.rect.max_x, in.width, HEADER_HISTORY_WIDTH,
        [&](std::string_view label) { return muted_label(shell, p, label, HEADER_TEXT_FACE).width + 20; }, in.options.page_view);
    if (fit.history) {
        // These gaps and widths, 4 and 32 twice, are the sum in HEADER_HISTORY_WIDTH; change them
        // together or the fit goes wrong.
        header_item(4, in.band_centre, 32);
        if (toolbar_glyph_button(shell, p, "↶", ui::FAMILY_PROPORTIONAL, "Undo writing", false, Underlined::No, 32, 32).clicked)
            slots.history = HistoryStep::Undo;
        header_item(4, in.band_centre, 32);
        if (toolbar_glyph_button(shell, p, "↷", ui::FAMILY_PROPORTIONAL, "Redo writing", false, Underlined::No, 32, 32).clicked)
            slots.history = HistoryStep::Redo;
    }
    header_right_end(workspace, shell, p, in, fit, slots);
    return slots;
}

std::optional<CaretFormat> caret_block_format(const document::EditorDocument& document, const editor::Session& session)
{
    // The caret holds a block index, which is checked against the document before use; an index
    // past the end counts as no caret.
    if (!session.focus || session.focus->block >= document.blocks.size())
        return std::nullopt;
    const document::EditorBlock& block = document.blocks[session.focus->block];
    switch (block.kind) {
    case document::BlockKind::Text:
        // The heading test comes before the paragraph test, and a text block whose tag is neither
        // gives nothing, so no format button lights up for it.
        if (auto level = document::heading_level(block.tag))
            return CaretFormat { BlockFormat::Heading, *level };
        if (block.tag == "p")
            return CaretFormat { BlockFormat::Paragraph, 0 };
        return std::nullopt;
    case document::BlockKind::BulletList:
        return CaretFormat { BlockFormat::BulletedList, 0 };
    case document::BlockKind::NumberedList:
        return CaretFormat { BlockFormat::NumberedList, 0 };
    case document::BlockKind::Quote:
        return CaretFormat { BlockFormat::Quote, 0 };
    case document::BlockKind::Code:
        return CaretFormat { BlockFormat::CodeBlock, 0 };
    case document::BlockKind::Rule:
    case document::BlockKind::Table:
    case document::BlockKind::Kept:
        break;
    }
    return std::nullopt;
}

editor::BlockFormat toggled_block_format(const document::EditorDocument& document, const editor::Session& session, editor::BlockFormat format)
{
    // With the caret in a bulleted list, asking for BulletedList gives Paragraph; with the caret
    // in a quote, the same request gives BulletedList.
    return is_format(caret_block_format(document, session), format) ? BlockFormat::Paragraph : format;
}

bool floating_surface(const char* id, Placement placement, float rounding, float margin, const ui::Palette& p,
    const std::function<void()>& body)
{
    // The surface sizes itself to its body, keeps no position between runs and doesn't take the
    // focus when it appears.
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings
        | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing;
    // Set every frame, so the surface follows its placement. The pivot picks the corner that lands
    // on the point: (1, 0) is the top right, (0, 0) the top left.
    ImGui::SetNextWindowPos(vec(placement.position.x, placement.position.y), ImGuiCond_Always, vec(placement.pivot.x, placement.pivot.y));
    // The window's own background stays clear: the shadow has to lie under the fill, so both are
    // painted here, over the size the surface had in the last frame.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, 0u);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, vec(margin, margin));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    bool hovered = false;
    if (ImGui::Begin(id, nullptr, FLAGS)) {
        // In front of the panels once, as it appears: every frame would also lift it over the
        // drop-down lists it opens.
        if (ImGui::IsWindowAppearing())
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ui::floating_window_back(p, rounding);
        body();
        // The extra flags keep this true while a drop-down opened from the surface is up or an
        // item is held down, when ImGui would otherwise report no hover.
        hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByPopup
            | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    }
    // ImGui wants End after every Begin, even one that returned false, so it stands outside the
    // branch. The two style variables and one colour pushed above are popped after it.
    ImGui::End();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    return hovered;
}

ui::Response toolbar_glyph_button(ui::Shell& shell, const ui::Palette& p, std::string_view glyph, std::string_view family,
    std::string_view hover_text, bool active, Underlined underline, float width, float height)
{
    // Every glyph button names its ImGui item "##glyph", so the hover text is what keeps them
    // distinct.
    ui::IdScope id_scope(hover_text);
    ui::Response r;
    r.clicked = ImGui::InvisibleButton("##glyph", vec(width, height));
    r.hovered = ImGui::IsItemHovered();
    r.rect = ui::item_rect();
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // Active wins over hovered: a lit button keeps its accent fill under the pointer.
    if (active || r.hovered)
        draw.AddRectFilled(vec(r.rect.min_x, r.rect.min_y), vec(r.rect.max_x, r.rect.max_y), p[active ? Role::AccentSoft : Role::Subtle], BUTTON_RADIUS);
    // The undo and redo arrows are recognised by their glyph and drawn muted; changing the glyph
    // at the call site without changing it here gives them the normal text colour.
    bool quiet = glyph == "↶" || glyph == "↷";
    ui::Color32 colour = active ? p[Role::Accent] : p[quiet ? Role::Muted : Role::Text];
    ui::Galley galley = ui::label_galley(shell, glyph, { family, GLYPH_SIZE }, colour);
    // A glyph that measures no width is skipped together with its underline; the button still
    // takes clicks and shows its tooltip.
    if (galley.width > 0) {
        float x = (r.rect.min_x + r.rect.max_x - galley.width) / 2, y = (r.rect.min_y + r.rect.max_y - galley.height) / 2;
        ui::paint_galley(shell, galley, x, y);
        if (underline == Underlined::Yes) {
            float line_y = y + galley.height - 3;
            draw.AddLine(vec(x, line_y), vec(x + galley.width, line_y), colour, 1);
        }
    }
    if (r.hovered)
        ui::tooltip(shell, r.rect, hover_text);
    return r;
}

void rail_toolbar_divider(const ui::Palette& p)
{
    ImGui::Dummy(vec(0, 3));
    ImVec2 at = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x;
    // The three items take 3 + 1 + 3 points of height, plus whatever item spacing is in force.
    ImGui::Dummy(vec(width, 1));
    ImGui::GetWindowDrawList()->AddLine(vec(at.x, at.y + 0.5f), vec(at.x + width, at.y + 0.5f), p[Role::Border], 1);
    ImGui::Dummy(vec(0, 3));
}

std::optional<std::string> block_format_menu(ui::Shell& shell, document::EditorDocument& document, editor::Session& session, const ui::Palette& p,
    std::optional<FormatButtonSize> size, const std::function<void()>& divider)
{
    std::optional<std::string> refused;
    // Copies the sentence into a string the caller will own. A button without a refusal leaves an
    // earlier one in place.
    auto keep = [&](std::optional<std::string_view> sentence) {
        if (sentence)
            refused = std::string(*sentence);
    };
    // The rail lays its column out top to bottom; the header band left to right.
    bool vertical = size.has_value();
    // Read once before any button, so after a click the heading and list buttons show the new kind
    // from the next frame.
    std::optional<CaretFormat> caret = caret_block_format(document, session);
    constexpr FormatButton PARAGRAPH { "¶", ui::FAMILY_PROPORTIONAL, "Paragraph", 32 };
    constexpr FormatButton HEADING1 { "H₁", ui::FAMILY_PROPORTIONAL, "Heading 1", 32 };
    constexpr FormatButton HEADING2 { "H₂", ui::FAMILY_PROPORTIONAL, "Heading 2", 32 };
    // Passed as inactive on purpose of layout alone: Paragraph has no lit state, even with the
    // caret in a paragraph.
    if (format_button(shell, p, PARAGRAPH, false, size).clicked)
        keep(editor::set_block_kind(document, session, BlockFormat::Paragraph));
    next_item(vertical);
    if (format_button(shell, p, HEADING1, heading_of_level(caret, 1), size).clicked)
        keep(editor::set_block_kind(document, session, BlockFormat::Heading, 1));
    next_item(vertical);
    if (format_button(shell, p, HEADING2, heading_of_level(caret, 2), size).clicked)
        keep(editor::set_block_kind(document, session, BlockFormat::Heading, 2));
    divider();
    struct Mark {
        FormatButton button;
        document::InlineMarks mark;
    };
    const Mark marks[] = { { { "B", ui::FAMILY_UI_HEAVY, "Bold (Ctrl+B)", 32 }, document::MARK_BOLD },
        { { "I", ui::FAMILY_SERIF_ITALIC, "Italic (Ctrl+I)", 32 }, document::MARK_ITALIC },
        { { "U", ui::FAMILY_PROPORTIONAL, "Underline (Ctrl+U)", 32, Underlined::Yes }, document::MARK_UNDERLINE } };
    bool first = true;
    for (const Mark& mark : marks) {
        // The divider has already placed the cursor for the first button of a group. Another
        // SameLine there would replace the header divider's 10-point gap with the ordinary item
        // spacing.
        if (!std::exchange(first, false))
            next_item(vertical);
        if (format_button(shell, p, mark.button, editor::selection_has_mark(document, session, mark.mark), size).clicked)
            keep(editor::toggle_inline_mark(document, session, mark.mark));
    }
    divider();
    struct Kind {
        FormatButton button;
        BlockFormat format;
    };
    const Kind kinds[] = { { { "• ≡", ui::FAMILY_PROPORTIONAL, "Bulleted list", 35 }, BlockFormat::BulletedList },
        { { "1. ≡", ui::FAMILY_PROPORTIONAL, "Numbered list", 36 }, BlockFormat::NumberedList },
        { { "❞", ui::FAMILY_PROPORTIONAL, "Quote", 32 }, BlockFormat::Quote } };
    first = true;
    for (const Kind& kind : kinds) {
        if (!std::exchange(first, false))
            next_item(vertical);
        // Clicking the lit button turns the block back into a paragraph. The kind is looked up
        // afresh rather than taken from `caret`, so it reflects the document as it is at the
        // click.
        if (format_button(shell, p, kind.button, is_format(caret, kind.format), size).clicked)
            keep(editor::set_block_kind(document, session, toggled_block_format(document, session, kind.format)));
    }
    return refused;
}

void editor_toolbar(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store, const ui::Palette& p,
    FormatButtonSize size, ui::Point anchor)
{
    if (!workspace.editor)
        return;
    // Handled before the Commands button and the palette are drawn, so both see the new state in
    // this frame.
    if (ui::command_palette_shortcut(input))
        toggle_command_palette(workspace);
    // The group keeps every button of the column at the column's left edge.
    ImGui::BeginGroup();
    if (auto refused = block_format_menu(shell, workspace.editor->document, workspace.editor->session, p, size, [&] { rail_toolbar_divider(p); }))
        workspace.error = std::move(refused);
    rail_toolbar_divider(p);
    ui::Response format = opener_button(shell, p, "rail-format", muted_label(shell, p, "Format", ui::FACE_CAPTION), "More formatting", workspace.format_popover_open, size);
    if (format.clicked)
        toggle_format_popover(workspace);
    std::optional<HistoryStep> history;
    if (ui::rounded_choice_button(shell, p, "undo", "Undo writing (Ctrl+Z)", ui::Selected::No, size.width, size.height, 15, p[Role::Muted]).clicked)
        history = HistoryStep::Undo;
    if (ui::rounded_choice_button(shell, p, "redo", "Redo writing (Ctrl+Y)", ui::Selected::No, size.width, size.height, 15, p[Role::Muted]).clicked)
        history = HistoryStep::Redo;
    ui::Response commands = opener_button(shell, p, "rail-commands", muted_label(shell, p, "⌘", { ui::FAMILY_PROPORTIONAL, 12.5f }), "Commands (Ctrl+Shift+P)", workspace.palette_open, size);
    if (commands.clicked)
        toggle_command_palette(workspace);
    ImGui::EndGroup();
    // The pivot (1, 0) puts the surface's top-right corner on the anchor, so it grows to the left
    // and down. Both popovers share this placement.
    Placement placement { anchor, { 1, 0 } };
    if (workspace.format_popover_open)
        draw_format_popover(workspace, shell, input, p, format.rect, placement);
    if (workspace.palette_open)
        draw_command_palette(workspace, shell, input, p, commands.rect, placement);
    // Left until the buttons and popovers are done, so everything above is drawn from the document
    // as it stood before the step.
    if (history)
        undo_redo_project_change(workspace, store, *history);
}

void draw_pane_toolbar_row(Workspace& workspace, ui::Shell& shell, ui::FrameInput& input, store::LibraryStore& store, const ui::Palette& p,
    const editor::EditorOptions& options, bool handles_popups)
{
    if (!workspace.editor)
        return;
    if (handles_popups && ui::command_palette_shortcut(input))
        toggle_command_palette(workspace);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    float width = ImGui::GetContentRegionAvail().x;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // The fill goes into the draw list before the contents, which puts it beneath the buttons.
    draw.AddRectFilled(origin, vec(origin.x + width, origin.y + HEADER_HEIGHT), p[Role::Surface]);
    draw.AddLine(vec(origin.x, origin.y + HEADER_HEIGHT - 0.5f), vec(origin.x + width, origin.y + HEADER_HEIGHT - 0.5f), p[Role::Border], 1);
    float band_bottom = origin.y + HEADER_HEIGHT;
    ImGui::SetCursorScreenPos(vec(origin.x + 18, origin.y + 8));
    // Contents keep 18 points from both sides of the band. `handles_popups` is passed on as
    // `focused`, so a row that doesn't own the popovers shows its openers as closed.
    PaneHeaderInput header { width, origin.x + width - 18, origin.y + HEADER_HEIGHT / 2, handles_popups, options };
    PaneHeaderSlots slots = draw_pane_header(workspace, shell, p, header);
    // The items were placed at absolute positions, so the cursor is put back at the left edge
    // under the band, and an item of no height claims the full width for the layout.
    ImGui::SetCursorScreenPos(vec(origin.x, band_bottom));
    ImGui::Dummy(vec(width, 0));
    if (workspace.format_popover_open && handles_popups && slots.format)
        draw_format_popover(workspace, shell, input, p, *slots.format, { { slots.format->max_x - 310, band_bottom + 26 }, { 0, 0 } });
    if (workspace.palette_open && handles_popups) {
        // A narrow band has no Commands button, yet the shortcut can still open the palette, so it
        // then hangs from the Format button. In a pane 500 wide the label is empty and this
        // fallback is used.
        std::optional<ui::Rect> opener = slots.commands ? slots.commands : slots.format;
        if (opener)
            draw_command_palette(workspace, shell, input, p, *opener, { { opener->max_x - 340, opener->max_y + 14 }, { 0, 0 } });
    }
    if (slots.history)
        undo_redo_project_change(workspace, store, *slots.history);
}

}
