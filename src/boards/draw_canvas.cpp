/*
 * Draws one board for a frame and turns pointer and keys into changes of view, selection or queue.
 * draw_board_canvas settles the view, lays out header and toolbar, reads the shortcuts, then makes
 * the items that take the pointer before it paints grid, connections and cards. The list from
 * stacked_places serves drawing, hover and hit tests, so they agree on which card lies on top.
 * surface_gestures moves the view or the running drag, and cards are placed again after it, so the
 * picture follows the pointer within the frame.
 */
#include "boards/board_input.hpp"
#include "boards/cards.hpp"
#include "boards/draw.hpp"
#include "boards/draw_common.hpp"
#include "boards/draw_parts.hpp"
#include "boards/view.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"
#include "ui/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <imgui.h>
#include <string_view>
#include <unordered_map>

namespace mirefold::boards {

namespace {

constexpr float ADD_BUTTON = 46.0f;

// Half-open on both axes: with edges at 10 and 20, x = 10 is inside and x = 20 is not, so two
// rectangles sharing an edge never both take the pointer.
bool point_in(ui::Rect r, ImVec2 p)
{
    return p.x >= r.min_x && p.x < r.max_x && p.y >= r.min_y && p.y < r.max_y;
}

// At zoom 1 a card ending at (300, 200) has its handle from (273, 173) to (295, 195). draw_card
// paints the handle with the same insets; change both together, or presses miss the picture.
ui::Rect handle_rect(ui::Rect card, float z)
{
    return { card.max_x - 27 * z, card.max_y - 27 * z, card.max_x - 5 * z, card.max_y - 5 * z };
}

// What a press on the surface landed on: a card's handle, a card, or the surface itself.
struct Hit {
    int card = -1;
    bool handle = false;
};

// Walks the stack from the top and stops at the first card under the pointer, so a covered handle
// can't be grabbed. The handle is tested before the body because it lies inside it. In pan mode
// nothing is hit, and a press on a card moves the view.
Hit hit_test(const std::vector<CardPlace>& places, ImVec2 pointer, float z, bool pan_mode)
{
    if (pan_mode)
        return {};
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        if (card_details_shown(z) && point_in(handle_rect(place->rect, z), pointer))
            return { place->index, true };
        if (point_in(place->rect, pointer))
            return { place->index, false };
    }
    return {};
}

// The cards crossing the canvas, from the bottom of the stack to its top: board order, a later card
// above an earlier one, for drawing and for hits.
std::vector<CardPlace> stacked_places(const core::Whiteboard& board, const BoardView& view, ui::Rect canvas, const BoardsState& state)
{
    std::vector<CardPlace> places;
    for (std::size_t i = 0; i < board.nodes.size(); ++i) {
        ui::Rect rect = card_screen_rect(board.nodes[i], view, canvas, state);
        // Cards off the canvas are skipped, so a position in this list is not a card's index: with
        // card 1 of three out of sight, the second place holds index 2. Reach the card through the
        // stored index.
        if (rects_overlap(rect, canvas))
            places.push_back({ static_cast<int>(i), rect });
    }
    return places;
}

void draw_header_back(ui::Rect header, const ui::Palette& p)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(vec(header.min_x, header.min_y), vec(header.max_x, header.max_y), p[Role::Surface]);
    list.AddLine(vec(header.min_x, header.max_y - 0.5f), vec(header.max_x, header.max_y - 0.5f), p[Role::Border]);
}

// The title and the counts, drawn once the toolbar is laid out: on a narrow canvas the toolbar
// reaches left of the place it is given, and both texts end 8 points before its first button
// instead of running under it (the counts cut with "…").
void draw_header_texts(ui::Shell& shell, const core::Whiteboard& board, const ui::Palette& p, ui::Rect header, bool integrated,
    float right_inset, const std::vector<ui::Rect>& tools)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    float mid = (header.min_y + header.max_y) / 2;
    float text_right = header_text_right(header, tools);
    ui::Galley title = ui::label_galley(shell, board.title, { ui::FAMILY_SERIF_BOLD, 13 }, p[Role::Text]);
    // In an integrated header the title also ends 375 units before the right inset: with a header
    // from 0 to 1000 and an inset of 140 it is cut at 485, or sooner if the first tool lies
    // further left.
    float clip_right = integrated ? std::max(header.max_x - right_inset - 375, header.min_x) : header.max_x;
    clip_right = std::max(std::min(clip_right, text_right), header.min_x);
    list.PushClipRect(vec(header.min_x, header.min_y), vec(clip_right, header.max_y), true);
    ui::paint_galley(shell, title, header.min_x + 14, mid - title.height / 2);
    list.PopClipRect();
    // An integrated header needs 720 units beside the inset to show the counts: 900 wide with an
    // inset of 180 just passes, with 200 it does not.
    bool counts = !integrated || header.max_x - header.min_x - right_inset >= 720;
    float counts_left = header.min_x + 24 + title.width;
    if (counts && counts_left < text_right) {
        ui::Galley text = ui::fitted_label_galley(shell, board_counts_text(board), ui::FACE_CAPTION, p[Role::Muted], text_right - counts_left);
        if (counts_left + text.width <= text_right)
            ui::paint_galley(shell, text, counts_left, mid - text.height / 2);
    }
}

// The first dot depends on the pan, so the grid travels with the board. The dots' radius follows
// the zoom only from 0.6 to 1.4: zoom 0.3 still gives 0.6.
void draw_grid(const BoardView& view, ui::Rect canvas, const ui::Palette& p)
{
    if (!grid_shown(view.zoom))
        return;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    float s = grid_spacing(view.zoom);
    float radius = std::clamp(view.zoom, 0.6f, 1.4f);
    for (float y = grid_first(canvas.min_y, view.pan.y, view.zoom); y < canvas.max_y; y += s)
        for (float x = grid_first(canvas.min_x, view.pan.x, view.zoom); x < canvas.max_x; x += s)
            list.AddCircleFilled(vec(x, y), radius, p[Role::Border], 6);
}

// Connections look their cards up in a map made once per frame, and only those crossing the canvas
// are drawn: a large board's thousands of lines must not cost a search each.
void draw_connections(ui::Shell& shell, const core::Whiteboard& board, const BoardsState& state, const BoardView& view, ui::Rect canvas,
    const ui::Palette& p)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // Keys are views into the cards' ids and values point at the cards, so the map holds only
    // while the board is unchanged. For a repeated id try_emplace keeps the first card.
    std::unordered_map<std::string_view, const core::Card*> cards;
    cards.reserve(board.nodes.size());
    for (const auto& card : board.nodes)
        cards.try_emplace(card.id, &card);
    float width = 1.6f * std::max(view.zoom, 0.7f);
    for (const auto& edge : board.edges) {
        auto from = cards.find(edge.from), to = cards.find(edge.to);
        if (from == cards.end() || to == cards.end())
            continue;
        ui::Rect a = card_screen_rect(*from->second, view, canvas, state), b = card_screen_rect(*to->second, view, canvas, state);
        ImVec2 c1((a.min_x + a.max_x) / 2, (a.min_y + a.max_y) / 2), c2((b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2);
        // The extra 1 gives an exactly level or upright line a box with some thickness; otherwise
        // its height or width would be zero in the overlap test.
        ui::Rect span { std::min(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.x, c2.x) + 1, std::max(c1.y, c2.y) + 1 };
        if (!rects_overlap(span, canvas))
            continue;
        list.AddLine(c1, c2, p[Role::Accent], width);
        ImVec2 mid((c1.x + c2.x) / 2, (c1.y + c2.y) / 2);
        // The label's text is laid out only if a box of 400 by 100 around the line's midpoint
        // reaches the canvas.
        if (edge.label.empty() || !rects_overlap({ mid.x - 200, mid.y - 50, mid.x + 200, mid.y + 50 }, canvas))
            continue;
        ui::Galley label = ui::label_galley(shell, edge.label, ui::FACE_SMALL.scaled(std::max(view.zoom, 0.6f)), p[Role::Text]);
        list.AddRectFilled(vec(mid.x - label.width / 2 - 4, mid.y - label.height / 2 - 1), vec(mid.x + label.width / 2 + 4, mid.y + label.height / 2 + 1),
            p[Role::Background], 3);
        ui::paint_galley(shell, label, mid.x - label.width / 2, mid.y - label.height / 2);
    }
}

// The button keeps 20 units from the canvas's right and bottom edges (66 - 46). Hover enlarges
// only the painted circle, from radius 23 to 24.38, while the clickable square stays the same.
bool add_card_button(ui::Shell& shell, ui::Rect canvas, const ui::Palette& p)
{
    ImVec2 min(canvas.max_x - 66, canvas.max_y - 66);
    ImGui::SetCursorScreenPos(min);
    bool clicked = ImGui::InvisibleButton("board-add-card", vec(ADD_BUTTON, ADD_BUTTON));
    bool hovered = ImGui::IsItemHovered();
    if (hovered)
        ui::tooltip(shell, ui::item_rect(), "Add card");
    float f = hovered ? 1.06f : 1.0f;
    ImVec2 centre(min.x + ADD_BUTTON / 2, min.y + ADD_BUTTON / 2);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddCircleFilled(vec(centre.x, centre.y + 6), 23 * f + 4, ui::rgba(0, 0, 0, 25), 32);
    list.AddCircleFilled(centre, 23 * f, p[Role::Accent], 32);
    ui::paint_icon(shell, "plus", { centre.x - 11, centre.y - 11, centre.x + 11, centre.y + 11 }, p[Role::Paper]);
    return clicked;
}

// The surface's pointer gestures: pan, card clicks and drags, resizes and the two menus.
void surface_gestures(BoardsState& state, ui::Shell& shell, const core::Whiteboard& board, const std::vector<CardPlace>& places,
    BoardView& view, ui::Rect canvas, CommandQueue& queue, const ui::FrameInput& input, bool popup_at_start)
{
    ImGui::SetCursorScreenPos(vec(canvas.min_x, canvas.min_y));
    ImGui::InvisibleButton("board-surface", vec(canvas.max_x - canvas.min_x, canvas.max_y - canvas.min_y),
        ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 pointer = io.MousePos;
    bool hovered = ImGui::IsItemHovered();
    SurfaceFacts facts;
    facts.activated = ImGui::IsItemActivated();
    // The right button activates the surface too, so activation alone doesn't mean a left press.
    // The hit test runs only in the frame of that press; later frames rely on the press kept in
    // the state.
    facts.primary_click = facts.activated && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    if (facts.primary_click) {
        Hit hit = hit_test(places, pointer, view.zoom, state.pan_mode);
        facts.hit_card = hit.card;
        facts.hit_handle = hit.handle;
    }
    facts.active = ImGui::IsItemActive();
    facts.deactivated = ImGui::IsItemDeactivated();
    facts.pointer = { pointer.x, pointer.y };
    facts.drag_threshold = io.MouseDragThreshold;
    SurfaceStep step = step_surface_press(state.surface_press, facts);
    state.surface_press = step.press;
    int pressed = step.card;
    bool on_handle = step.handle;
    ui::Point delta = step.delta;
    bool dragging = step.dragging;
    // The press lasts over several frames while the board is a fresh copy in each, so the index
    // can lie past the end once cards are removed. The id is then null and no card is touched.
    const std::string* pressed_id = pressed >= 0 && pressed < static_cast<int>(board.nodes.size()) ? &board.nodes[pressed].id : nullptr;
    if (dragging && pressed_id) {
        if (on_handle) {
            // The first dragging frame starts the resize and each one adds its delta. The board
            // itself is const here; the queue is handed over on release, in end_card_resize. Card
            // drags work the same way.
            if (!state.card_resize)
                start_card_resize(state, *pressed_id);
            state.card_resize->delta = { state.card_resize->delta.x + delta.x, state.card_resize->delta.y + delta.y };
        } else {
            if (!state.card_drag)
                start_card_drag(state, *pressed_id);
            state.card_drag->offset = { state.card_drag->offset.x + delta.x, state.card_drag->offset.y + delta.y };
        }
    } else if (dragging && !state.card_drag && !state.card_resize) {
        view.pan = { view.pan.x + delta.x, view.pan.y + delta.y };
    }
    ui::CursorIcon cursor = surface_cursor(state.pan_mode, hovered, facts.active && state.surface_press.primary);
    if (cursor != ui::CursorIcon::Default)
        shell.set_cursor(cursor);
    if (step.released) {
        bool click = step.click;
        if (state.card_drag)
            end_card_drag(state, queue, board, view.zoom);
        if (state.card_resize)
            end_card_resize(state, queue, board, view.zoom);
        if (click && pressed_id) {
            click_card(state, *pressed_id, io.KeyShift || io.KeyCtrl || io.KeySuper);
        } else if (click && pressed < 0) {
            // Only a press on the bare surface gets here. A click whose index is out of range has
            // no id but isn't negative either, so the selection stays.
            state.selected_cards.clear();
            state.popover = std::monostate {};
            ImGui::SetWindowFocus(nullptr);
        }
    }
    // This needs its own hit test, since the one above runs for left presses only. In pan mode it
    // finds no card, so the background menu is chosen even over a card.
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        Hit hit = hit_test(places, pointer, view.zoom, state.pan_mode);
        ui::Point at { pointer.x, pointer.y };
        if (hit.card >= 0)
            open_card_menu(state, board.nodes[hit.card].id, at);
        else
            open_background_menu(state, view, { canvas.min_x, canvas.min_y }, at);
    }
    // Drags and releases are handled above even when the pointer has left the canvas; scroll and
    // zoom need it here.
    if (!hovered)
        return;
    BoardZoomInput zoom = board_zoom_input(input);
    // A factor of exactly 1 means no zoom, and only then does scrolling pan, so a frame never does
    // both. Scrolling is also ignored if a popup was open when the frame began.
    if (zoom.zoom_delta == 1.0f) {
        if ((zoom.scroll_delta.x != 0 || zoom.scroll_delta.y != 0) && !popup_at_start)
            view.pan = { view.pan.x + zoom.scroll_delta.x, view.pan.y + zoom.scroll_delta.y };
    } else if (zoom.pointer) {
        view = zoomed_at_pointer(view, { canvas.min_x, canvas.min_y }, *zoom.pointer, zoom.zoom_delta);
    }
}

}

void draw_board_canvas(BoardsState& state, ui::Shell& shell, ui::FrameInput& input, ui::Rect area, const core::Whiteboard& board,
    const ui::Palette& p, CommandQueue& queue, bool integrated, float right_inset)
{
    ui::StyleVars spacing;
    spacing.push(ImGuiStyleVar_ItemSpacing, vec(0, 0));
    retain_existing_card_ids(state.selected_cards, board.nodes);
    // Both flags are read before this frame's fields and popups run, since an Escape or click
    // handled there could change the answer halfway through.
    bool focused_at_start = ImGui::GetIO().WantTextInput;
    bool popup_at_start = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    float header_h = integrated ? 34.0f : 38.0f;
    ui::Rect header { area.min_x, area.min_y, area.max_x, area.min_y + header_h };
    ui::Rect canvas { area.min_x, header.max_y, area.max_x, area.max_y };
    ui::Point canvas_size { canvas.max_x - canvas.min_x, canvas.max_y - canvas.min_y };

    BoardView view = board_view(state, board.id);
    // The request leaves the state even if its card isn't found, so it acts once and can't pull
    // the view back in a later frame.
    if (auto focus = std::exchange(state.focus_card, std::nullopt)) {
        auto card = std::ranges::find(board.nodes, *focus, &core::Card::id);
        if (card != board.nodes.end()) {
            view = centred_on_card(view, canvas_size, *card);
            state.selected_cards = { *focus };
        }
    }
    BoardView start_view = view;

    draw_header_back(header, p);
    CardRequests requests;
    ui::Rect toolbar { header.min_x + 300, header.min_y + 3, header.max_x - 8 - (integrated ? right_inset : 0), header.max_y - 3 };
    std::vector<ui::Rect> tools = draw_board_toolbar(state, shell, p, board, toolbar, canvas_size, start_view, view, queue, requests);
    draw_header_texts(shell, board, p, header, integrated, right_inset, tools);
    // Where the canvas reaches the window's top, its header row is what the writer moves the window by.
    if (integrated)
        ui::window_drag_area(shell, header, "board-row-drag", tools);

    ImVec2 pointer = ImGui::GetIO().MousePos;
    bool pointer_here = point_in(canvas, pointer) || point_in(header, pointer);
    // Shortcuts work while the pointer is over the board or a card is selected, but not while text
    // is being typed. They are merged with the toolbar's requests and applied after the drawing.
    if (!focused_at_start && (pointer_here || !state.selected_cards.empty())) {
        CardRequests keys = key_requests(state, queue, board, board_clipboard_shortcuts(input));
        requests.select_all |= keys.select_all;
        requests.copy |= keys.copy;
        requests.paste |= keys.paste;
        requests.remove |= keys.remove;
    }
    // One Escape undoes one layer: the first closes the popover, the next clears the selection. If
    // a text field had the keyboard, the selection stays.
    if (ui::escape_pressed(input)) {
        if (popover_open(state))
            state.popover = std::monostate {};
        else if (!focused_at_start)
            state.selected_cards.clear();
    }

    // Edit mode is judged by this copy here and in draw_card. A click in surface_gestures can
    // select a card too late for it to get fields; judged by the live selection, draw_card would
    // leave out its text and the card would be blank for a frame.
    std::vector<std::string> selected_before = state.selected_cards;
    std::vector<CardPlace> places = stacked_places(board, view, canvas, state);
    // The one card in edit mode, if any, by its place in the stack.
    auto edited = std::ranges::find_if(places, [&](const CardPlace& place) {
        return card_in_edit_mode(selected_before, board.nodes[place.index].id, view.zoom, state.pan_mode);
    });
    auto covers_pointer = [&](const CardPlace& place) { return point_in(place.rect, pointer); };

    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PushClipRect(vec(canvas.min_x, canvas.min_y), vec(canvas.max_x, canvas.max_y), true);
    // Bottom to top: the cards up to the one in edit mode; its fields; the cards after it and the
    // empty board's text; the add button.
    enum Layer { CARDS_BELOW, FIELDS, CARDS_ABOVE, ADD_BUTTON, LAYERS };
    // Items are made in the order they claim the pointer but must be painted from the bottom up.
    // Each step picks its channel, and ChannelsMerge joins them in layer order.
    list.ChannelsSplit(LAYERS);
    // The fields and the add button take the pointer before the surface does, so they are made
    // first. Where a later card lies over the fields the pointer is that card's, unless the writer
    // is already working in a field: the surface comes first then.
    bool fields_covered = edited != places.end() && ImGui::GetActiveID() == 0
        && std::any_of(std::next(edited), places.end(), covers_pointer);
    auto fields = [&] {
        list.ChannelsSetCurrent(FIELDS);
        if (edited != places.end())
            card_fields(state, shell, board.nodes[edited->index], edited->rect, view.zoom, p, queue);
    };
    if (!fields_covered)
        fields();
    // Inside this function the name means the layer and hides the constant that holds the button's
    // size.
    list.ChannelsSetCurrent(ADD_BUTTON);
    std::optional<ui::Point> add_request;
    if (add_card_button(shell, canvas, p))
        add_request = add_button_point(view, canvas_size);
    surface_gestures(state, shell, board, places, view, canvas, queue, input, popup_at_start);
    // Stored after the gestures, so this frame's centring, pan and zoom all carry over to the
    // next.
    state.board_views[board.id] = view;
    if (fields_covered)
        fields();

    list.ChannelsSetCurrent(CARDS_BELOW);
    draw_grid(view, canvas, p);
    draw_connections(shell, board, state, view, canvas, p);
    int hovered = -1;
    if (ImGui::IsWindowHovered())
        if (auto top = std::ranges::find_if(places.rbegin(), places.rend(), covers_pointer); top != places.rend())
            hovered = top->index;
    for (auto place = places.begin(); place != places.end(); ++place) {
        // With five places and the third in edit mode, the first three are painted below the
        // fields and the last two above. The end test must come first, as stepping past the end
        // iterator is undefined.
        if (edited != places.end() && place == std::next(edited))
            list.ChannelsSetCurrent(CARDS_ABOVE);
        // The rectangles moved with this frame's gesture.
        ui::Rect rect = card_screen_rect(board.nodes[place->index], view, canvas, state);
        draw_card(state, shell, board.nodes[place->index], rect, canvas, view.zoom, p, selected_before, hovered == place->index);
    }
    list.ChannelsSetCurrent(CARDS_ABOVE);
    if (board.nodes.empty()) {
        ui::Galley empty = ui::label_galley(shell, "An empty board. Add a card with the + button or a right-click.", ui::FACE_BODY,
            p[Role::Muted]);
        ui::paint_galley(shell, empty, (canvas.min_x + canvas.max_x - empty.width) / 2, (canvas.min_y + canvas.max_y - empty.height) / 2);
    }
    list.ChannelsMerge();
    list.PopClipRect();

    apply_card_requests(state, queue, board, requests);
    // A point from the popover replaces the one from the add button, so at most one card is added
    // here per frame.
    if (auto body_add = draw_board_popover(state, shell, board, p, queue))
        add_request = body_add;
    if (add_request)
        add_card_at(state, queue, board, *add_request);
}

}
