/*
 * Draws one frame of the document editor and turns that frame's input into edits.
 * handle_editor_events first deals with presses, select-all and clipboard keys that may concern
 * more than one unit, then opens a scrolling child window in which the blocks are walked from top
 * to bottom. Every piece of text is drawn by a short-lived UnitWidget, which edits the text if it
 * has the focus, lays it out, follows the pointer and paints. Changes to the block structure are
 * not made during the walk: they travel up as StructureEdit values into Frame::slot, where a later
 * one replaces an earlier one, and are applied once the child window is closed. EditorView carries
 * the focused id, the cursors and the drawn rectangles from frame to frame, while Session holds
 * the caret by block and unit position.
 */
#include "editor/document_column.hpp"

#include "editor/block_drawing.hpp"
#include "editor/editor_events.hpp"
#include "editor/editor_frame.hpp"
#include "editor/structure.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>

namespace mirefold::editor {

using document::BlockKind;
using document::EditorBlock;
using document::EditorDocument;
using document::TableGrid;
using document::TextUnit;
using document::UnitRef;
using document::ensure_trailing_text_block;
using document::table_grid;
using document::unit_exists;

namespace {

using Role = ui::PaletteRole;

// Painted as a hint while the document's single block has an empty first unit; it is not part of
// the document's text.
constexpr std::string_view PLACEHOLDER = "Start writing\xE2\x80\xA6";
constexpr ui::Color32 TABLE_LINE = ui::rgba(0x8e, 0x5e, 0x9d);
// Counted in characters, not bytes; draw_kept turns it into a byte offset before it cuts.
constexpr std::size_t KEPT_HTML_CHARS = 1200;

using ui::vec;

constexpr ui::Color32 PAGE_BREAK_VIOLET = ui::rgba(0x8e, 0x5e, 0x9d);

// Moves the layout down by a height rounded to 1/32 point: 10.02 becomes 321/32 = 10.03125.
// Multiples of 1/32 have an exact float form, so adding many gaps builds up no rounding error.
// Zero and negative heights add nothing, which lets a caller pass a plain difference such as the
// room left on a page.
void space(float height)
{
    if (height > 0)
        ImGui::Dummy(vec(0, std::round(height * 32) / 32));
}

// Takes 52 points in all: 10 above, a band of 32 holding the dashes and the label, and 10 below.
// walk_blocks is told of this room, as the block's callback starts measuring before the marker is
// drawn.
void page_break_marker(ui::Shell& shell, unsigned page, float width)
{
    ImGui::Dummy(vec(0, 10));
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(vec(width, 32));
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    for (auto [x0, x1] : page_break_dashes(pos.x, pos.x + width))
        draw.AddLine(vec(x0, pos.y + 1), vec(x1, pos.y + 1), PAGE_BREAK_VIOLET, 2);
    ui::paint_galley(shell, ui::label_galley(shell, page_break_text(page), ui::FACE_LABEL, PAGE_BREAK_VIOLET), pos.x, pos.y + 10);
    ImGui::Dummy(vec(0, 10));
}

// Everything a frame of block drawing reads and writes.
struct Frame {
    // The references are borrowed for one call of handle_editor_events; a Frame is not kept
    // between frames.
    ui::Shell& shell;
    ui::FrameInput& input;
    // Outlives the frame: what is stored here, such as the focus, the cursors and the drawn units,
    // is read again by the next one.
    EditorView& view;
    EditorDocument& document;
    Session& session;
    const ui::Palette& palette;
    const EditorOptions& options;
    // The visible part of the scroll area, in screen points.
    float visible_top = 0;
    float visible_bottom = 0;
    // The structural edit asked for in this frame. There is room for one, so the last request of
    // the walk wins, and a click below the last block comes after all of them.
    std::optional<StructureEdit> slot;
    // The document's scroll area is new in this frame (focus mode or a split changed where it
    // stands): it starts at the top, so the caret is brought back to the middle of the view.
    bool centre_caret = false;
};

// Answers caret moves that depend on where lines wrap, which the text alone can't tell. Both
// functions hold the galley by reference, so it must outlive the returned object; UnitWidget::draw
// keeps it alive in a local shared pointer.
RowMoves row_moves(const ui::Galley& galley)
{
    RowMoves moves;
    moves.vertical = [&galley](std::size_t caret, int rows) -> std::size_t {
        ui::Caret at = ui::caret_for_index(galley, caret);
        long target = static_cast<long>(at.row) + rows;
        // A move past the first row goes to the start of the text and one past the last row to its
        // end. With three rows and the caret in row 2, one row down gives target 3, which is not
        // below 3, so the result is char_count.
        if (target < 0)
            return 0;
        if (target >= static_cast<long>(galley.rows.size()))
            return galley.char_count;
        // Keeps the caret's horizontal place by hitting the target row at the same x, half-way
        // down so that the hit falls inside that row. The x comes from the caret passed in; no
        // column is remembered from an earlier move.
        ui::Rect rect = ui::caret_rect(galley, at);
        const ui::Row& row = galley.rows[static_cast<std::size_t>(target)];
        return ui::caret_at(galley, rect.min_x, row.top + row.height / 2).index;
    };
    moves.row_edge = [&galley](std::size_t caret, bool to_end) -> std::size_t {
        ui::Caret at = ui::caret_for_index(galley, caret);
        // Also covers a galley without rows, where indexing would read past the end.
        if (at.row >= galley.rows.size())
            return caret;
        const ui::Row& row = galley.rows[at.row];
        return to_end ? row.char_end : row.char_start;
    };
    return moves;
}

// The editor of one unit for one frame. It is built, drawn and dropped; what must last is kept in
// the view's cursors under m_id and in the session. Positions are held as indices, so the block
// and unit must exist for as long as draw() runs.
class UnitWidget {
public:
    // The id is made from the block's own id rather than its index, so a cursor stays with its
    // block when others are inserted above it. Widths under 20 are raised to 20, so a narrow table
    // column still gives the layout and the button a positive width.
    UnitWidget(Frame& frame, std::size_t block, std::size_t unit, float width)
        : m_frame(frame)
        , m_ref { block, unit }
        , m_width(std::max(width, 20.0f))
        , m_id(ui::editor_unit_id(frame.session.pane_id, frame.document.blocks[block].id, unit))
    {
    }

    // The order matters: focus is settled before keys are taken, keys before the text is laid out
    // for painting, and the button is placed before the pointer is asked about it. Returns the
    // structural edit the keys or the spelling menu asked for, if there is one.
    std::optional<StructureEdit> draw()
    {
        EditorDocument& document = m_frame.document;
        Session& session = m_frame.session;
        // A unit drawn for the first time gets a default cursor here.
        UnitCursor& cursor = m_frame.view.cursors[m_id];
        bool focused_at_entry = m_frame.view.focused == m_id;
        FocusStep step = run_focus_request(document, session, m_ref, cursor, focused_at_entry);
        if (step.take_focus)
            m_frame.view.focused = m_id;
        if (step.repaint)
            m_frame.shell.request_repaint();

        std::optional<StructureEdit> request;
        bool moved = false;
        // A unit that takes the caret in this frame takes the keys held back for it at once; the
        // one that had the caret lets them pass while the caret is on its way elsewhere.
        const auto& moving = session.focus_request;
        // A request for a unit that no longer exists does not count as leaving; otherwise the keys
        // would be held back for a move that can't take place.
        bool leaving = moving && moving->unit != m_ref && unit_exists(document, moving->unit);
        if (m_frame.view.focused == m_id && !leaving) {
            // The rows as they stand before the edit, which up and down moves need. The text is
            // laid out again below, since the edit may change both the text and the selection.
            auto before = layout(cursor);
            UnitCursor was = cursor;
            UnitEditOptions edit_options { m_frame.options.smart_typography, m_frame.options.plain_paste };
            UnitEditOutcome out = edit_focused_unit(document, session, m_ref, cursor, m_frame.input, edit_options, row_moves(*before));
            request = out.request;
            if (out.refused)
                m_frame.view.refused = out.refused;
            if (out.copied)
                m_frame.shell.set_clipboard_text(*out.copied);
            // Any change of text, caret or anchor counts, and makes the view follow the caret
            // further down.
            moved = out.text_changed || cursor != was;
        }
        ImVec2 pos = ImGui::GetCursorScreenPos();
        auto galley = layout(cursor);
        // An empty text may lay out to less than a line, so the unit is given at least one line's
        // height to click on: a size of 20 with a line factor of 1.5 gives 30.
        float height = std::max(galley->height, style().size * style().line_factor);
        {
            // Every unit uses the same button label, so without this scope their ImGui ids would
            // clash.
            ui::IdScope id_scope(static_cast<int>(m_id));
            ImGui::InvisibleButton("##unit", vec(m_width, height));
        }
        // Like the calls inside pointer(), this asks about the last submitted item, so no other
        // item may come between the button and these two lines.
        bool secondary_click = ImGui::IsItemClicked(ImGuiMouseButton_Right);
        // Runs after the layout: a press moves the painted caret in this frame, but the selection
        // colour, which is part of the galley, follows with the next layout.
        bool pressed = pointer(cursor, *galley, pos);
        // Read back by draw_unit_row for the marker's baseline, by extend_drag_selection once the
        // blocks are drawn, and by the next frame to tell whether a press fell on text. The shared
        // pointer keeps the galley alive for them.
        m_frame.view.drawn_units.push_back({ m_ref, { pos.x, pos.y, pos.x + m_width, pos.y + height }, galley });
        paint(*galley, pos, cursor);
        // A choice made in the spelling menu takes the place of an edit asked for by the keys in
        // the same frame.
        if (auto replace = spelling(*galley, pos, cursor, secondary_click))
            request = replace;
        // Tested afresh because pointer() may just have given this unit the focus. The session
        // gets a copy of the cursor, as code that works on whole documents reads the caret there
        // and not in the view.
        if (m_frame.view.focused == m_id) {
            session.focus = m_ref;
            session.caret = core::CharIndex { cursor.caret };
            session.anchor = core::CharIndex { cursor.anchor };
            // A press into a row the view cuts brings the row in at once: left to the first key,
            // the scroll would come with the edit and redraw the whole view in the frame the
            // writer waits on. Typewriter scrolling centres the row at the first key anyway.
            bool placed = pressed && !m_frame.options.typewriter;
            if (moved || placed || session.scroll_to_caret || m_frame.centre_caret)
                keep_caret_visible(*galley, pos, cursor);
            // Cleared by the focused unit alone, so the request waits while that unit is not being
            // drawn.
            session.scroll_to_caret = false;
        }
        return request;
    }

private:
    // Looked up by index at each call, so that no reference to the unit is held across an edit.
    const TextUnit& unit() const { return m_frame.document.blocks[m_ref.block].units[m_ref.unit]; }
    const EditorBlock& block() const { return m_frame.document.blocks[m_ref.block]; }

    // Worked out at the first call and kept for the rest of the widget's life, so all layouts and
    // measures within one draw() agree.
    const ui::ParagraphStyle& style()
    {
        if (!m_style)
            m_style = unit_paragraph_style(block(), m_ref.unit, m_frame.options.page_view, m_frame.palette);
        return *m_style;
    }

    // Gathers all that affects the look of the text: stored styles, a style waiting for the next
    // typed character, fading and selection. It is called twice when the unit takes keys, and must
    // be called again after a change of text or cursor, because a galley does not follow them.
    std::shared_ptr<const ui::Galley> layout(const UnitCursor& cursor)
    {
        const Session& session = m_frame.session;
        ui::ParagraphInput in;
        in.stored = &unit();
        in.text = unit().text;
        if (session.pending_style && session.pending_style->unit == m_ref)
            in.pending = session.pending_style->style;
        in.style = style();
        in.accent = m_frame.palette[Role::Accent];
        in.hover_fill = m_frame.palette[Role::Subtle];
        // Compares blocks and not units, so the items of one list stay clear together. While the
        // session has no focus nothing is faded.
        in.fade = m_frame.options.focus_paragraph && session.focus && session.focus->block != m_ref.block;
        // The unit's own selection comes first; the one across units is looked at when the unit is
        // unfocused or its cursor is collapsed.
        if (m_frame.view.focused == m_id && !cursor.collapsed())
            in.selection = ui::CharRange { cursor.start(), cursor.end() };
        else if (auto range = cross_highlight())
            in.selection = range;
        in.selection_color = m_frame.palette[Role::AccentSoft];
        return ui::rich_text_font_family(m_frame.shell.fonts(), in, m_width, &m_frame.view.paragraphs);
    }

    // The part of this unit a selection across units covers, unless this unit's own widget shows it.
    std::optional<ui::CharRange> cross_highlight() const
    {
        // The unit the selection began in shows its part through its own cursor while it is
        // focused, which extend_drag_selection keeps in step; a second range here would be a rival
        // for it.
        const auto& cross = m_frame.session.cross_selection;
        if (!cross || (cross->owner == m_ref && m_frame.view.focused == m_id))
            return std::nullopt;
        // Orders units by block first and then by place in the block, which is reading order.
        auto order = [](UnitRef r) { return std::pair { r.block, r.unit }; };
        if (order(m_ref) < order(cross->start.unit) || order(cross->end.unit) < order(m_ref))
            return std::nullopt;
        // For a selection from offset 5 in unit (2,0) to offset 3 in unit (4,1), a first unit of
        // 12 characters gets 5 to 12, a unit between them gets 0 to its length, and the last gets
        // 0 to 3. Offsets past the end of the text are cut to its length, and a range left empty
        // is not shown.
        std::size_t n = document::char_count(unit().text);
        std::size_t start = m_ref == cross->start.unit ? std::min(core::to_size(cross->start.char_offset), n) : 0;
        std::size_t end = m_ref == cross->end.unit ? std::min(core::to_size(cross->end.char_offset), n) : n;
        if (start >= end)
            return std::nullopt;
        return ui::CharRange { start, end };
    }

    // A press places the caret (Shift extends the selection, a double click selects the word, a
    // third click soon after the paragraph), a drag moves it with the pointer. True when a press
    // placed the caret in this frame.
    bool pointer(UnitCursor& cursor, const ui::Galley& galley, ImVec2 pos)
    {
        ImVec2 mouse = ImGui::GetIO().MousePos;
        // The mouse is taken relative to the unit's top left corner, as the galley's coordinates
        // start there.
        std::size_t under = ui::caret_at(galley, mouse.x - pos.x, mouse.y - pos.y).index;
        if (ImGui::IsItemActivated()) {
            // Must be read before the focus is set below: Shift extends a selection in the unit
            // that already has the focus, while in another unit it starts a new one at the press.
            bool extend = ImGui::GetIO().KeyShift && m_frame.view.focused == m_id;
            auto& double_click = m_frame.view.double_click;
            // A third click has to land in the same unit within the double-click time. With 0.30 s
            // and a double click at 10.00, a press at 10.25 selects the paragraph and one at 10.35
            // places the caret. The stored click is dropped right after, so a further press starts
            // over.
            bool third = double_click && double_click->first == m_id && ImGui::GetTime() - double_click->second <= ImGui::GetIO().MouseDoubleClickTime;
            double_click.reset();
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
                cursor = word_at(unit().text, under);
                double_click = std::pair { m_id, ImGui::GetTime() };
            } else if (third) {
                // The caret comes first and the anchor second: the whole text is selected with the
                // caret at its end.
                cursor = { document::char_count(unit().text), 0 };
            } else {
                cursor = { under, extend ? cursor.anchor : under };
            }
            m_frame.view.focused = m_id;
            m_frame.session.cross_selection.reset();
            return true;
        }
        // The button stays active while the mouse is held, even outside the unit, so the drag goes
        // on being reported to the unit it began in. ImGui's drag threshold keeps a slight shake
        // during a click from selecting text.
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            cursor.caret = under;
            // Tells extend_drag_selection, later in this frame, which unit the drag belongs to.
            m_frame.session.frame_focus = m_ref;
        }
        return false;
    }

    void paint(const ui::Galley& galley, ImVec2 pos, const UnitCursor& cursor)
    {
        const EditorDocument& document = m_frame.document;
        // The hint shares the text's origin, so the caret of the empty unit stands at its start.
        if (unit().text.empty() && document.blocks.size() == 1 && m_ref == UnitRef { 0, 0 }) {
            auto hint = ui::label_galley(m_frame.shell, PLACEHOLDER, { ui::FAMILY_SERIF, style().size }, m_frame.palette[Role::Muted]);
            ui::paint_galley(m_frame.shell, hint, pos.x, pos.y);
        }
        ui::paint_galley(m_frame.shell, galley, pos.x, pos.y);
        if (m_frame.view.focused != m_id)
            return;
        ui::Rect caret = ui::caret_rect(galley, ui::caret_for_index(galley, cursor.caret));
        // The caret is drawn at least 1.2 times the text size high, 24 points for a size of 20,
        // even where the row itself is lower.
        float top = caret.min_y, bottom = std::max(caret.max_y, caret.min_y + style().size * 1.2f);
        ImGui::GetWindowDrawList()->AddLine(vec(pos.x + caret.min_x, pos.y + top), vec(pos.x + caret.min_x, pos.y + bottom),
            m_frame.palette[Role::Text], 1.5f);
    }

    // The underlines of the unit's misspelt words and the menu of a secondary-clicked one, after
    // the text is painted; the word being typed is left alone while the caret ends it.
    std::optional<StructureEdit> spelling(const ui::Galley& galley, ImVec2 pos, const UnitCursor& cursor, bool secondary_click)
    {
        // Left empty when there is a selection or when the focus is elsewhere, so a word is spared
        // its underline for the sake of a real typing position and no other.
        std::optional<std::size_t> caret;
        if (m_frame.view.focused == m_id && cursor.collapsed())
            caret = cursor.caret;
        UnitSpellingInput in { m_ref, m_id, galley, { pos.x, pos.y }, caret, secondary_click, nullptr };
        if (m_frame.view.focused == m_id)
            in.spelled = &m_frame.view.spelled;
        return draw_unit_spelling(m_frame.shell, m_frame.view.spelling_menu, m_frame.document, in, m_frame.options.spelling,
            m_frame.palette);
    }

    // Brings the caret's row into view: centred with typewriter scrolling, else as little as needed.
    void keep_caret_visible(const ui::Galley& galley, ImVec2 pos, const UnitCursor& cursor)
    {
        // Treats the caret as a band reaching 15 points to either side of its row's centre. With a
        // view from 100 to 700 and a centre at 710, the band ends at 725 and the scroll grows by
        // 25; with typewriter scrolling the centre would go to 400, so it grows by 310.
        ui::Rect caret = ui::caret_rect(galley, ui::caret_for_index(galley, cursor.caret));
        float centre = pos.y + (caret.min_y + caret.max_y) / 2;
        float top = centre - 15, bottom = centre + 15;
        float scroll = ImGui::GetScrollY();
        float visible = m_frame.visible_bottom - m_frame.visible_top;
        if (m_frame.options.typewriter || m_frame.centre_caret)
            ImGui::SetScrollY(scroll + centre - (m_frame.visible_top + visible / 2));
        else if (top < m_frame.visible_top)
            ImGui::SetScrollY(scroll - (m_frame.visible_top - top));
        else if (bottom > m_frame.visible_bottom)
            ImGui::SetScrollY(scroll + (bottom - m_frame.visible_bottom));
        else
            return;
        // ImGui applies a new scroll position when the window next begins, so another frame is
        // needed to show it. When the caret is already in view the function has returned, and no
        // frame is asked for.
        m_frame.shell.request_repaint();
    }

    Frame& m_frame;
    UnitRef m_ref;
    float m_width;
    ui::WidgetId m_id;
    std::optional<ui::ParagraphStyle> m_style;
};

// One unit after its marker column; returns the row's rectangle through `rect`.
std::optional<StructureEdit> draw_unit_row(Frame& frame, float gutter, const std::optional<std::string>& marker, std::size_t block,
    std::size_t unit, float width, ui::Rect& rect)
{
    // The marker's right edge stands 8 points before the text, so numbers of different lengths
    // line up on the right: in a gutter of 30, a marker 10 wide starts at 12. The last entry of
    // drawn_units is the unit just drawn, as draw() adds exactly one.
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(vec(pos.x + gutter, pos.y));
    auto request = UnitWidget(frame, block, unit, width - gutter).draw();
    // After the unit, whose laid-out text gives the baseline the marker stands on.
    if (gutter > 0 && marker && !frame.view.drawn_units.empty()) {
        float size = base_text_size(frame.options.page_view);
        auto text = ui::label_galley(frame.shell, *marker, { ui::FAMILY_SERIF, size }, frame.palette[Role::Text]);
        const ui::Galley& laid_out = *frame.view.drawn_units.back().galley;
        ui::paint_galley(frame.shell, text, pos.x + gutter - 8 - text.width, pos.y + marker_offset(laid_out, text));
    }
    float bottom = ImGui::GetCursorScreenPos().y;
    // Back to the row's left edge, from which the next row measures its gutter.
    ImGui::SetCursorScreenPos(vec(pos.x, bottom));
    rect = { pos.x, pos.y, pos.x + width, bottom };
    return request;
}

// Draws the units of a paragraph, heading, list, quote or code block one under another. Structural
// edits come back as a request and are not carried out here, so the number of units can be read
// once before the loop.
std::optional<StructureEdit> draw_text_block(Frame& frame, std::size_t b, float width)
{
    const EditorBlock& block = frame.document.blocks[b];
    bool page_view = frame.options.page_view;
    float s = base_text_size(page_view);
    BlockSpacing spacing = block_spacing(block, page_view);
    float gutter = marker_column_width(block.kind, page_view);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    std::optional<StructureEdit> request;
    space(spacing.before);
    std::size_t units = block.units.size();
    for (std::size_t u = 0; u < units; ++u) {
        ui::Rect row;
        // The row's background goes under its text once the row's height is known.
        ImDrawListSplitter layers;
        // Channel 1 takes the text and channel 0 the background, and the merge puts channel 0
        // underneath. The splitter is a local object because the whole column is already split on
        // the same draw list; ImGui allows such stacking with separate splitters, but not with the
        // list's built-in one.
        layers.Split(&list, 2);
        layers.SetCurrentChannel(&list, 1);
        if (auto r = draw_unit_row(frame, gutter, list_marker(frame.document.blocks[b], u), b, u, width, row))
            request = r;
        layers.SetCurrentChannel(&list, 0);
        BlockKind kind = frame.document.blocks[b].kind;
        if (kind == BlockKind::Code)
            list.AddRectFilled(vec(row.min_x, row.min_y - 10), vec(row.min_x + width, row.max_y + 10),
                ui::scale_color(frame.palette[Role::Subtle], 0.6f), 4);
        if (kind == BlockKind::Quote)
            list.AddRectFilled(vec(row.min_x + 1.5f, row.min_y), vec(row.min_x + 4.5f, row.max_y), frame.palette[Role::Accent]);
        layers.Merge(&list);
        if (kind == BlockKind::Quote && u + 1 < units)
            space(s);
    }
    space(spacing.after);
    return request;
}

// Takes 49 points: 24, one for the line, and 24 more. The line runs through the middle of its
// point, at half a point down.
void draw_rule(Frame& frame, float width)
{
    space(24);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(vec(width, 1));
    ImGui::GetWindowDrawList()->AddLine(vec(pos.x, pos.y + 0.5f), vec(pos.x + width, pos.y + 0.5f), frame.palette[Role::Text], 1);
    space(24);
}

// A primary click under a cell's text puts the caret at the end of the cell.
std::optional<StructureEdit> cell_click(Frame& frame, std::size_t b, std::span<const DrawnCell> cells, float row_bottom)
{
    // Called when all cells of the row are drawn, since the areas under the shorter cells reach
    // down to the bottom of the tallest.
    const EditorBlock& table = frame.document.blocks[b];
    std::optional<StructureEdit> request;
    for (const CellClickArea& area : cell_click_areas(table, b, cells, row_bottom)) {
        ImGui::SetCursorScreenPos(vec(area.left, area.top));
        ui::IdScope id_scope(static_cast<int>(table_cell_id(frame.session.pane_id, table.id, area.row, area.column)));
        // ImGui asserts on an invisible button without height, so an area with no room left is
        // still given one point.
        ImGui::InvisibleButton("##cell", vec(area.right - area.left, std::max(area.bottom - area.top, 1.0f)));
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
            request = area.caret;
    }
    return request;
}

// A table's units lie in one flat list, cell after cell and row after row, and the grid says how
// many belong to each cell. The walk keeps a running position: with counts of 1, 2 and 1, the
// third cell starts at unit 3. Rows are as high as their tallest cell, so the grid lines are drawn
// last, when all the bottoms are known.
std::optional<StructureEdit> draw_table(Frame& frame, std::size_t b, float width)
{
    const TableGrid& grid = table_grid(frame.document.blocks[b]);
    // A grid that gives no columns counts as one, which keeps the divisions below from dividing by
    // zero.
    std::size_t columns = std::max<std::size_t>(grid.columns, 1);
    std::size_t rows = grid.cells.size() / columns;
    float w = width / static_cast<float>(columns);
    float s = base_text_size(frame.options.page_view);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    std::vector<float> row_bottoms;
    std::optional<StructureEdit> request;
    std::size_t position = 0;
    float top = origin.y;
    for (std::size_t r = 0; r < rows; ++r) {
        float bottom = top;
        std::vector<DrawnCell> cells;
        for (std::size_t c = 0; c < columns; ++c) {
            std::size_t count = static_cast<std::size_t>(grid.cells[r * columns + c].unit_count);
            float x = origin.x + static_cast<float>(c) * w;
            float y = top + TABLE_CELL_PADDING;
            // The second test stops at the end of the list if the counts add up to more units than
            // the block has.
            for (std::size_t u = position; u < position + count && u < frame.document.blocks[b].units.size(); ++u) {
                ImGui::SetCursorScreenPos(vec(x + TABLE_CELL_PADDING, y));
                if (auto edit = UnitWidget(frame, b, u, w - 2 * TABLE_CELL_PADDING).draw())
                    request = edit;
                y = ImGui::GetCursorScreenPos().y + s;
            }
            std::optional<std::size_t> last;
            // The unit a click under the text goes to; a cell without units has none to name.
            if (count > 0)
                last = position + count - 1;
            position += count;
            cells.push_back({ r, c, x, x + w, y + TABLE_CELL_PADDING, last });
            bottom = std::max(bottom, y + TABLE_CELL_PADDING);
        }
        // Replaces an edit from the keys, as a click in the same row is looked at after its cells.
        if (auto click = cell_click(frame, b, cells, bottom))
            request = click;
        row_bottoms.push_back(bottom);
        top = bottom;
    }
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddLine(vec(origin.x, origin.y), vec(origin.x + width, origin.y), TABLE_LINE);
    for (float bottom : row_bottoms)
        list.AddLine(vec(origin.x, bottom), vec(origin.x + width, bottom), TABLE_LINE);
    for (std::size_t j = 0; j <= columns; ++j) {
        float x = origin.x + static_cast<float>(j) * w;
        list.AddLine(vec(x, origin.y), vec(x, top), TABLE_LINE);
    }
    // The last cell or click area may have left the cursor anywhere in the row. ImGui does not
    // grow a window for a moved cursor alone, so the empty item makes the table's full height
    // count.
    ImGui::SetCursorScreenPos(vec(origin.x, top));
    ImGui::Dummy(vec(width, 0));
    return request;
}

// Shows a block that can't be edited: a label and the start of its HTML, or its plain text when
// there is no source. It makes no unit widgets, so it takes no caret.
void draw_kept(Frame& frame, std::size_t b, float width)
{
    const EditorBlock& block = frame.document.blocks[b];
    const ui::Palette& p = frame.palette;
    std::string label = kept_block_label(block.tag) + " \xC2\xB7 kept exactly as written; editing this kind of block comes in a later version";
    std::string html = block.source ? block.source->html : block.plain_text;
    // Works on a copy, so the block itself stays whole. The cut is made at a character's byte
    // offset, because a cut at byte 1200 could split a multi-byte character.
    html.resize(document::char_to_byte_offset(html, KEPT_HTML_CHARS));
    float inner = width - 24;
    auto first = ui::label_galley(frame.shell, label, ui::FACE_BODY, p[Role::Muted], inner);
    auto body = ui::label_galley(frame.shell, html, { ui::FAMILY_SERIF, 16 }, p[Role::Text], inner);
    ImVec2 pos = ImGui::GetCursorScreenPos();
    // Padding, label, a gap of 4, text and padding: with a label of 20 and a text of 100 that is
    // 148. The two paint calls below use the same numbers and must change along with it.
    float height = 12 + first.height + 4 + body.height + 12;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(pos, vec(pos.x + width, pos.y + height), p[Role::Subtle], 6);
    list.AddRect(pos, vec(pos.x + width, pos.y + height), p[Role::Border], 6);
    ui::paint_galley(frame.shell, first, pos.x + 12, pos.y + 12);
    ui::paint_galley(frame.shell, body, pos.x + 12, pos.y + 16 + first.height);
    ImGui::Dummy(vec(width, height));
    space(14);
}

// Kinds without a case of their own are drawn as text. Rules and kept blocks have no units on
// screen, so they can ask for no edit.
std::optional<StructureEdit> draw_editor_block(Frame& frame, std::size_t b, float width)
{
    switch (frame.document.blocks[b].kind) {
    case BlockKind::Rule:
        draw_rule(frame, width);
        return std::nullopt;
    case BlockKind::Table:
        return draw_table(frame, b, width);
    case BlockKind::Kept:
        draw_kept(frame, b, width);
        return std::nullopt;
    default:
        return draw_text_block(frame, b, width);
    }
}

// A click below the last block puts the caret at the end of the document.
void bottom_area(Frame& frame, float width, float height)
{
    // The height is kept at one point or more, as ImGui asserts on a button of zero height.
    ImGui::InvisibleButton("##document-end", vec(width, std::max(height, 1.0f)));
    if (!ImGui::IsItemClicked(ImGuiMouseButton_Left))
        return;
    const auto& blocks = frame.document.blocks;
    // Counts down with the test before the step, as the index is unsigned; an empty document runs
    // the loop zero times. Blocks without units can't hold the caret and are passed over.
    for (std::size_t b = blocks.size(); b-- > 0;) {
        if (blocks[b].units.empty())
            continue;
        std::size_t u = blocks[b].units.size() - 1;
        frame.slot = MoveCaret { document::char_count(blocks[b].units[u].text), b, u };
        return;
    }
}

// Draws the blocks that walk_blocks asks for, with the empty room it gives above each and after
// the last, then the clickable area under the text. In page view the sheet is filled up to the
// height of a page.
void draw_document_blocks(Frame& frame, const ColumnGeometry& g, const std::vector<std::size_t>& breaks, bool wide_sheet)
{
    bool page_view = frame.options.page_view;
    float start = ImGui::GetCursorScreenPos().y;
    space(page_view ? 72 : 12);
    float blocks_top = ImGui::GetCursorScreenPos().y;
    float x = ImGui::GetCursorScreenPos().x;
    // The walk counts from the top of the first block, not from the top of the screen. Scrolled so
    // that blocks_top is at -900, a view starting at 100 becomes 1000.
    BlockWalkView walk { g.text_width, page_view, frame.visible_top - blocks_top, frame.visible_bottom - blocks_top, frame.view.focused };
    // The callback returns the height the block really took, including a page marker but not the
    // gap. The gap is spaced before the measuring starts, so it isn't counted twice.
    BlockWalkResult result = walk_blocks(frame.document, frame.session, breaks, walk, [&](std::size_t b, float gap, std::optional<unsigned> page) {
        space(gap);
        ImGui::SetCursorScreenPos(vec(x, ImGui::GetCursorScreenPos().y));
        float top = ImGui::GetCursorScreenPos().y;
        if (page)
            page_break_marker(frame.shell, *page, g.text_width);
        if (auto request = draw_editor_block(frame, b, g.text_width))
            frame.slot = request;
        return ImGui::GetCursorScreenPos().y - top;
    });
    space(result.trailing_gap);
    ImGui::SetCursorScreenPos(vec(x, ImGui::GetCursorScreenPos().y));
    float visible = frame.visible_bottom - frame.visible_top;
    float so_far = ImGui::GetCursorScreenPos().y - start;
    // In page view the area is 40% of the view but at least 120: 320 for a view of 800, and 120
    // for one of 200. A wide sheet fills what is left of the view, 300 when 500 of 800 are used,
    // with a minimum of 100. The card has a fixed 100.
    float height = page_view ? std::max(0.4f * visible, 120.0f) : wide_sheet ? std::max(visible - so_far, 100.0f) : 100.0f;
    bottom_area(frame, g.text_width, height);
    if (page_view) {
        float page = frame.options.letter_page ? 986.0f : 1053.0f;
        // Measured from before the top margin, so margins count as part of the page. With 600 used
        // of 986 this adds 386; with more used than a page holds, the difference is negative and
        // space() adds nothing.
        space(page - (ImGui::GetCursorScreenPos().y - start));
    }
}

// The card, sheet or page behind the text, each over its drop shadow. Each is cut to a little past
// the view: a line typed into a long document moves the end below, and a card drawn whole would
// then redraw all of the view.
void paint_background(Frame& frame, float x0, float outer, float top, float header_bottom, float bottom, bool wide_sheet)
{
    const ui::Palette& p = frame.palette;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (frame.options.page_view) {
        // In page view the header stays above the sheet, so the sheet starts at header_bottom; the
        // other two layouts start at top and take the header in.
        ui::Rect page = ui::surface_in_clip(list, { x0, header_bottom, x0 + outer, bottom }, 0);
        ui::shadowed_fill(list, page, 0, p.dark, p[Role::Surface]);
        list.AddRect(vec(page.min_x, page.min_y), vec(page.max_x, page.max_y), p[Role::Border]);
    } else if (wide_sheet) {
        // A short text still gets a sheet as high as the view: with top at 100, bottom at 400 and
        // a view from 100 to 900, it ends at 900.
        float end = std::max(bottom, top + (frame.visible_bottom - frame.visible_top));
        ui::Rect sheet = ui::surface_in_clip(list, { x0, top, x0 + outer, end }, 0);
        ui::shadowed_fill(list, sheet, 0, p.dark, p[Role::EditorSheet]);
        list.AddLine(vec(x0 + 0.5f, sheet.min_y), vec(x0 + 0.5f, sheet.max_y), p[Role::EditorEdge]);
        list.AddLine(vec(x0 + outer - 0.5f, sheet.min_y), vec(x0 + outer - 0.5f, sheet.max_y), p[Role::EditorEdge]);
    } else {
        ui::Rect card = ui::surface_in_clip(list, { x0, top, x0 + outer, bottom }, 12);
        ui::shadowed_fill(list, card, 12, p.dark, p[Role::EditorSheet]);
        list.AddRect(vec(card.min_x, card.min_y), vec(card.max_x, card.max_y), p[Role::EditorEdge], 12);
    }
}

// While a drag that began in a unit is over another one, the selection spans the units between;
// back over its own unit the unit's widget selects alone. Held outside the view, it scrolls.
void extend_drag_selection(Frame& frame)
{
    // The unit's pointer() sets frame_focus in the same frame, so without a drag this returns at
    // once. It has to run after all blocks are drawn, as it searches their rectangles.
    EditorDocument& document = frame.document;
    Session& session = frame.session;
    if (!session.frame_focus || !unit_exists(document, *session.frame_focus))
        return;
    UnitRef anchor_unit = *session.frame_focus;
    ImVec2 mouse = ImGui::GetIO().MousePos;
    std::vector<ui::Rect> rects;
    for (const auto& drawn : frame.view.drawn_units)
        rects.push_back(drawn.rect);
    // The nearest rectangle is taken rather than the one hit, so a pointer in a margin or between
    // paragraphs still gives an end for the selection. The rectangles are in the order of
    // drawn_units, so one index serves both.
    auto nearest = nearest_rect(rects, mouse.x, mouse.y);
    if (!nearest)
        return;
    const EditorView::DrawnUnit& over = frame.view.drawn_units[*nearest];
    // The same id the unit's widget made for itself, which gives access to its cursor; the anchor
    // stored there is the end of the selection that stays put.
    ui::WidgetId anchor_id = ui::editor_unit_id(session.pane_id, document.blocks[anchor_unit.block].id, anchor_unit.unit);
    UnitCursor& cursor = frame.view.cursors[anchor_id];
    if (over.unit == anchor_unit) {
        session.cross_selection.reset();
    } else {
        std::size_t at = ui::caret_at(*over.galley, mouse.x - over.rect.min_x, mouse.y - over.rect.min_y).index;
        UnitPoint anchor { anchor_unit, core::CharIndex { cursor.anchor } };
        session.cross_selection = drag_selection(anchor, { over.unit, core::CharIndex { at } });
        // Downwards, the first unit is selected from the anchor to its end; upwards, from the
        // anchor back to 0. With the anchor at 4 in a text of 10, its own widget shows 4 to 10 or
        // 0 to 4. This overrides the caret pointer() has just set.
        bool forward = session.cross_selection->start == anchor;
        cursor.caret = forward ? document::char_count(document.blocks[anchor_unit.block].units[anchor_unit.unit].text) : 0;
    }
    if (float step = drag_scroll_step(mouse.y, frame.visible_top, frame.visible_bottom); step != 0) {
        ImGui::SetScrollY(ImGui::GetScrollY() + step);
        // Keeps the scrolling going while the mouse is held still outside the view.
        frame.shell.request_repaint();
    }
}

// Draws the header and the blocks first and the surface behind them last, on a lower layer, as the
// surface's height is known only when the text is laid out.
void draw_document_column(Frame& frame, float available, const ColumnGeometry& g, const std::vector<std::size_t>& breaks,
    const DocumentHeader& header)
{
    bool page_view = frame.options.page_view;
    bool wide_sheet = frame.options.full_page_layout && !page_view;
    if (!wide_sheet)
        space(28);
    ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ImDrawListSplitter layers;
    layers.Split(&list, 2);
    layers.SetCurrentChannel(&list, 1);
    // The header keeps 36 points on both sides of the column: with 1000 available and a column of
    // 720 it starts at 176 and is 648 wide. A pane narrower than the column starts it at the left
    // with no negative offset.
    float header_x = origin.x + std::max((available - g.column) / 2, 0.0f) + 36;
    // Groups keep every line of the header and of the blocks at their own left edge.
    ImGui::SetCursorScreenPos(vec(header_x, origin.y));
    ImGui::BeginGroup();
    space(page_view ? 33 : wide_sheet ? 28 : 54);
    if (header)
        header(g.column - 72);
    space(wide_sheet ? 10 : 18);
    ImGui::EndGroup();
    // After EndGroup the last item is the group, so this is the lower edge of the whole header.
    float header_bottom = ImGui::GetItemRectMax().y;
    float x0 = origin.x + std::max((available - g.outer) / 2, 0.0f);
    ImGui::SetCursorScreenPos(vec(x0 + g.inset, header_bottom));
    ImGui::BeginGroup();
    draw_document_blocks(frame, g, breaks, wide_sheet);
    ImGui::EndGroup();
    // Submits no ImGui item, so the rectangle read on the next line is still that of the blocks'
    // group.
    extend_drag_selection(frame);
    float bottom = ImGui::GetItemRectMax().y;
    layers.SetCurrentChannel(&list, 0);
    paint_background(frame, x0, g.outer, origin.y, header_bottom, bottom, wide_sheet);
    layers.Merge(&list);
    ImGui::SetCursorScreenPos(vec(origin.x, bottom));
    // Makes the column's full width and height count for the scroll area, even in a pane narrower
    // than the column.
    ImGui::Dummy(vec(std::max(available, g.outer), 0));
    space(page_view ? 80 : wide_sheet ? 0 : 48);
}

// A unit of this document holds the keyboard focus.
bool holds_focus(const EditorView& view, const EditorDocument& document, const Session& session)
{
    // The view knows the focus by id and the session by position, and the two must name the same
    // unit. The position is checked first, as an edit may have removed the unit; the ids include
    // the pane and the block, so focus on another pane's unit does not match.
    if (!view.focused || !session.focus || !unit_exists(document, *session.focus))
        return false;
    const EditorBlock& block = document.blocks[session.focus->block];
    return ui::editor_unit_id(session.pane_id, block.id, session.focus->unit) == *view.focused;
}

// A press off the text (a margin, between paragraphs, below the last one) leaves no selection: the
// focused unit keeps the keyboard and its caret, but its own widget's selection goes with the one
// across units, or the next key would replace it.
void collapse_on_press_outside_text(EditorView& view, const EditorDocument& document, Session& session)
{
    if (holds_focus(view, document, session)) {
        if (auto cursor = view.cursors.find(*view.focused); cursor != view.cursors.end()) {
            cursor->second.anchor = cursor->second.caret;
            session.caret = core::CharIndex { cursor->second.caret };
        }
    }
    collapse_selection(session);
}

}

// Hashed from the pane, the block and the cell's place, so equal places in two tables or two panes
// get different ids. The leading word sets these ids apart from others built of the same parts.
ui::WidgetId table_cell_id(std::string_view pane_id, std::string_view block_id, std::size_t row, std::size_t column)
{
    return ui::IdHasher {}.text("mirefold-cell").text(pane_id).text(block_id).number(row).number(column).seed;
}

// Runs once a frame for a pane. Input that concerns the selection as a whole is handled before any
// unit is drawn, because the focused unit takes its keys while it draws.
void handle_editor_events(ui::Shell& shell, ui::FrameInput& input, EditorView& view, EditorDocument& document, Session& session, const ui::Palette& palette,
    const EditorOptions& options, const DocumentHeader& header)
{
    ensure_trailing_text_block(document);
    view.paragraphs.begin_frame();
    // Where the text stood when the writer pressed: the units as the last frame drew them.
    std::vector<ui::Rect> shown_text;
    // Copied before the list is cleared, as the list is filled again during this frame's drawing.
    for (const auto& drawn : view.drawn_units)
        shown_text.push_back(drawn.rect);
    view.drawn_units.clear();
    // Set again only by a unit that is being dragged in this frame, so a finished drag leaves
    // nothing behind.
    session.frame_focus.reset();
    // Another text field took the keyboard: the editor lets go of it.
    if (ImGui::GetIO().WantTextInput)
        view.focused.reset();
    // Comes before the uses of the selection below, as the document may have changed since it was
    // made.
    validate_cross_selection(document, session);
    {
        // The same place and size the scrolling child window is given further down.
        ImVec2 at = ImGui::GetCursorScreenPos(), size = ImGui::GetContentRegionAvail();
        ui::Rect area { at.x, at.y, at.x + size.x, at.y + size.y };
        drop_cross_selection_on_press(session, input, area);
        // Before the unit takes this frame's keys, so that a key after the press types at the
        // caret. A press over a window in front of the editor (a popover's button) is that window's.
        bool pointer_over = ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
        if (pointer_over && pressed_outside_text(presses_in_area(input, area), shown_text))
            collapse_on_press_outside_text(view, document, session);
    }
    if (holds_focus(view, document, session)) {
        // A paste whose text the system could not hand over says why, as a refused paste does.
        clipboard_keys_to_events(input, [&shell, &view] {
            // The text is asked for first, because the failure to report is the one this reading
            // may cause.
            std::string text = shell.clipboard_text();
            if (auto failed = shell.take_clipboard_failure())
                view.refused = std::move(failed);
            return text;
        });
        // Gives the focused unit's own cursor its share of the selection, from 0 to the caret, as
        // that unit does not paint the range across units itself.
        if (select_all_across_units(document, session, input))
            view.cursors[*view.focused] = { core::to_size(session.caret), 0 };
        SelectionOutcome taken = take_editor_events(document, session, input, options.plain_paste);
        if (taken.copied)
            shell.set_clipboard_text(*taken.copied);
        if (taken.refused)
            view.refused = taken.refused;
    }
    std::vector<std::size_t> breaks;
    // Left empty outside page view, so no page marker is placed there.
    if (options.page_view)
        breaks = compute_page_breaks(document, session, options.letter_page);
    ImVec2 avail = ImGui::GetContentRegionAvail();
    ColumnGeometry g = column_geometry(avail.x, options.page_view, options.letter_page, options.full_page_layout && !options.page_view);
    Frame frame { shell, input, view, document, session, palette, options, 0, 0, std::nullopt };
    {
        ui::StyleVars vars;
        // ImGui would otherwise add its own spacing after each item, and the heights measured for
        // the blocks would no longer add up.
        vars.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
        // ImGui keeps a child window's scroll position under its id, so with the file id in it
        // each document has its own.
        std::string id = "document" + document.file_id;
        ImGui::BeginChild(id.c_str(), avail, false, ImGuiWindowFlags_NoBackground);
        // Has to be asked inside the child window, since it is that window's first appearance that
        // counts. A pending focus request is left to bring its own unit into view.
        frame.centre_caret = ImGui::IsWindowAppearing() && !session.focus_request;
        frame.visible_top = ImGui::GetWindowPos().y;
        frame.visible_bottom = frame.visible_top + ImGui::GetWindowHeight();
        draw_document_column(frame, avail.x, g, breaks, header);
        ImGui::EndChild();
    }
    // Done after the child window is closed: the drawing above works with block indices and
    // references that a change of structure would make wrong. A refused edit leaves its sentence
    // in the view.
    if (frame.slot) {
        if (auto refused = restructure_blocks(document, session, *frame.slot))
            view.refused = std::string(*refused);
        // The unit the edit put the caret in takes the next frame's keys at once: a key pressed
        // before it has drawn (a held Tab's next repeat) must not act on the unit it left.
        if (auto const& request = session.focus_request; request && unit_exists(document, request->unit))
            view.focused = ui::editor_unit_id(session.pane_id, document.blocks[request->unit.block].id, request->unit.unit);
        // The blocks on screen were drawn before the edit, so another frame is needed to show its
        // result.
        shell.request_repaint();
    }
}

}
