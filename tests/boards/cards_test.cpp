/*
 * Exercises the card logic of a board without drawing anything: card kinds, placement, selection,
 * dragging, resizing, keys, clipboard and the card editor. Most functions under test change the
 * selection or form state at once but only queue their changes to the project. Tests therefore
 * check the queued commands first, or apply the queue and then read the board back. Where a queue
 * is inspected and not applied, it has to be cleared before the next case. Expected positions and
 * sizes rest on a snapping grid of 20 units.
 */
#include "boards_fixture.hpp"

#include "boards/cards.hpp"

#include <gtest/gtest.h>

namespace mirefold::test {
namespace {

using namespace boards;
using Role = ui::PaletteRole;

// at throws when there is no such entry and std::get when it holds another command, so a wrong
// queue fails the test. The reference dies with the entry, so read it before clearing the queue.
const core::UpdateCard& update_at(const CommandQueue& queue, std::size_t i)
{
    return std::get<core::UpdateCard>(queue.at(i).command);
}

TEST(CardKinds, AreFoundByTheExactType)
{
    // The match is case-sensitive: "Note" gets the plain card kind, just as the unknown type
    // "Lore" does.
    struct Case {
        const char* type;
        CardKind kind;
    } cases[] = {
        { "note", { "Note", "sticky", Role::Amber } },
        { "character", { "Character", "person", Role::Violet } },
        { "image", { "Image", "image", Role::Rose } },
        { "card", { "Card", "card", Role::Slate } },
        { "Lore", { "Card", "card", Role::Slate } },
        { "Note", { "Card", "card", Role::Slate } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(card_kind(c.type), c.kind) << c.type;
}

TEST(CardKinds, EditModeNeedsTheSoleSelectionACloseEnoughViewAndNoHand)
{
    // Each failing case breaks one condition: zoom just under the inclusive limit of 0.6, a second
    // selected card, a different card selected, and pan mode.
    struct Case {
        std::vector<std::string> selected;
        float zoom;
        bool pan_mode, edit;
    } cases[] = {
        { { "a" }, 0.6f, false, true },
        { { "a" }, 0.59f, false, false },
        { { "a", "b" }, 1.0f, false, false },
        { { "b" }, 1.0f, false, false },
        { { "a" }, 1.0f, true, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(card_in_edit_mode(c.selected, "a", c.zoom, c.pan_mode), c.edit) << c.zoom << " " << c.selected.size();
    EXPECT_FALSE(card_details_shown(0.34f));
    EXPECT_TRUE(card_details_shown(0.35f));
    // The radii fit eight times the zoom with a floor of 2: a zoom of 0.1 would give 0.8 and gets
    // 2.
    EXPECT_EQ(card_corner_radius(0.1f), 2);
    EXPECT_EQ(card_corner_radius(1.0f), 8);
    EXPECT_EQ(card_corner_radius(2.0f), 16);
}

TEST(CardKinds, LongContentShowsTwoThousandCharactersEndingInAnEllipsis)
{
    // Each character takes two bytes, so a limit counted in bytes would show up as a shorter
    // result. The ellipsis counts towards the 2,000 characters, leaving 1,999 for the content.
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += "\u00e9";
    std::string shown = card_display_content(content);
    EXPECT_EQ(shown.size(), 1999 * 2 + 3) << "1,999 two-byte characters and the three-byte ellipsis";
    EXPECT_TRUE(shown.ends_with("\u2026"));
    EXPECT_EQ(card_display_content("short"), "short");
}

class Cards : public BoardsSession {
protected:
    void SetUp() override
    {
        BoardsSession::SetUp();
        board_id = add_board("Plot");
        state.selected_board = board_id;
    }
    // Looks the board up on every call, so a read after apply sees the board as it then stands.
    const core::Whiteboard& plot() const { return board(board_id); }
    std::string board_id;
};

TEST_F(Cards, NewCardsLandRoundedSnappedAndClearOfEachOther)
{
    // With snapping, 103.4 goes to 100 and 58.6 to 60, the nearest multiples of 20; without it
    // they round to 103 and 59.
    EXPECT_EQ(new_card_position({}, { 103.4f, 58.6f }, true), (ui::Point { 100, 60 }));
    EXPECT_EQ(new_card_position({}, { 103.4f, 58.6f }, false), (ui::Point { 103, 59 }));
    EXPECT_EQ(new_card_position({}, { -2.5f, 2.5f }, false), (ui::Point { -3, 3 })) << "half away from zero";

    ui::Point at = add_button_point(board_view(state, board_id), { 800, 600 });
    add_card_at(state, queue, plot(), at);
    apply(queue);
    add_card_at(state, queue, plot(), at);
    // The new card is selected as soon as its command is queued, so its id can be read before the
    // card is on the board.
    std::string second = state.selected_cards.front();
    apply(queue);
    ASSERT_EQ(plot().nodes.size(), 2u);
    const auto& first = plot().nodes[0];
    EXPECT_EQ(std::fmod(first.x, 20.0), 0.0);
    EXPECT_EQ(std::fmod(first.y, 20.0), 0.0);
    // Both cards were asked for at the same point, so the second one steps 40 right and down to
    // clear the first.
    EXPECT_EQ(plot().nodes[1].x, first.x + 40);
    EXPECT_EQ(plot().nodes[1].y, first.y + 40);
    EXPECT_EQ(plot().nodes[1].title, "New card");
    EXPECT_EQ(plot().nodes[1].type, "note");
    EXPECT_EQ(state.selected_cards, std::vector<std::string> { second });
    EXPECT_EQ(state.focus_title, second);
    // The walk starts again from the first card after every move.
    std::vector<core::Card> chain { core::new_card("note", "", "b", 40, 40), core::new_card("note", "", "a", 0, 0) };
    // From (0, 0) the point passes "b" and meets "a", moving to (40, 40). Only a fresh start of
    // the walk notices that "b" lies there and moves on to (80, 80).
    EXPECT_EQ(new_card_position(chain, { 0, 0 }, false), (ui::Point { 80, 80 }));
}

TEST_F(Cards, ClicksSelectAloneOrToggleWithAModifier)
{
    // An open popover is set so that the plain click can be seen to close it.
    state.popover = BackgroundMenu {};
    click_card(state, "a", false);
    EXPECT_FALSE(popover_open(state));
    click_card(state, "b", true);
    click_card(state, "c", true);
    EXPECT_EQ(state.selected_cards, (std::vector<std::string> { "a", "b", "c" }));
    click_card(state, "b", true);
    EXPECT_EQ(state.selected_cards, (std::vector<std::string> { "a", "c" }));
    open_card_menu(state, "a", { 5, 5 });
    EXPECT_EQ(state.selected_cards.size(), 2u) << "a secondary click on a selected card keeps the selection";
    // A leftover connection target would otherwise carry over to the menu of another card, so
    // opening that menu must clear it.
    state.edge_target = "x";
    open_card_menu(state, "z", { 5, 5 });
    EXPECT_EQ(state.selected_cards, std::vector<std::string> { "z" });
    EXPECT_TRUE(state.edge_target.empty());
    ASSERT_TRUE(std::holds_alternative<CardMenu>(state.popover));
    EXPECT_EQ(std::get<CardMenu>(state.popover).card_id, "z");
}

TEST_F(Cards, DragsMoveTheSelectionOnlyBeyondHalfAUnit)
{
    std::string a = add_card(board_id, "A", 100, 60);
    std::string b = add_card(board_id, "B", 400, 60);
    std::string c = add_card(board_id, "C", 700, 60);
    // Offsets are in screen units and are divided by the zoom: (26, -14) at zoom 2 moves the card
    // by (13, -7), from (100, 60) to (113, 53). On the grid that becomes (120, 60). An offset of
    // 0.4 is under half a unit and queues nothing.
    struct Case {
        ui::Point offset;
        float zoom;
        bool snapping;
        std::optional<ui::Point> lands;
    } cases[] = {
        { { 0.4f, 0 }, 1.0f, true, std::nullopt },
        { { 0.6f, 0 }, 1.0f, false, ui::Point { 101, 60 } },
        { { 13, -7 }, 1.0f, true, ui::Point { 120, 60 } },
        { { 13, -7 }, 1.0f, false, ui::Point { 113, 53 } },
        { { 26, -14 }, 2.0f, false, ui::Point { 113, 53 } },
    };
    for (const auto& k : cases) {
        state.selected_cards.clear();
        state.snapping_off = !k.snapping;
        start_card_drag(state, a);
        state.card_drag->offset = k.offset;
        end_card_drag(state, queue, plot(), k.zoom);
        EXPECT_FALSE(state.card_drag.has_value());
        if (!k.lands) {
            EXPECT_TRUE(queue.empty());
            continue;
        }
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(*update_at(queue, 0).x, k.lands->x);
        EXPECT_EQ(*update_at(queue, 0).y, k.lands->y);
        // A move sends the position alone, so it cannot overwrite the card's size.
        EXPECT_FALSE(update_at(queue, 0).w.has_value());
        queue.clear();
    }

    state.snapping_off = false;
    // The selection order differs from the board order on purpose: the merge key lists the ids as
    // selected, while the commands come out as the board holds the cards.
    state.selected_cards = { c, a, b };
    start_card_drag(state, b);
    state.card_drag->offset = { 40, 20 };
    end_card_drag(state, queue, plot(), 1.0f);
    ASSERT_EQ(queue.size(), 3u);
    for (const auto& entry : queue)
        EXPECT_EQ(entry.merge_key, "move:" + c + "," + a + "," + b);
    EXPECT_EQ(update_at(queue, 0).card_id, a) << "the commands follow board order";
    apply(queue);
    EXPECT_EQ(card(board_id, c).x, 740);
    EXPECT_EQ(card(board_id, a).y, 80);

    // The three cards from the previous drag are still selected here, so the new card has to
    // replace them and not join them.
    start_card_drag(state, add_card(board_id, "D", 0, 500));
    EXPECT_EQ(state.selected_cards.size(), 1u) << "dragging an unselected card selects it alone";
    EXPECT_EQ(state.card_drag->ids, state.selected_cards);
}

TEST_F(Cards, ResizeKeepsTheSmallestSizeAndSnaps)
{
    std::string a = add_card(board_id, "A", 0, 0);
    // The expected sizes start from a new card's 240 by 160. Shrinking by 200 would give 40 by -40
    // and stops at 160 by 100. Growing by 15 gives 255 by 175, which snaps to 260 by 180, while
    // 247 by 163 snaps back to 240 by 160.
    struct Case {
        ui::Point delta;
        bool snapping;
        double w, h;
    } cases[] = {
        { { -200, -200 }, false, 160, 100 },
        { { 7, 3 }, true, 240, 160 },
        { { 7.4f, 3.6f }, false, 247, 164 },
        { { 15, 15 }, true, 260, 180 },
    };
    for (const auto& c : cases) {
        state.snapping_off = !c.snapping;
        start_card_resize(state, a);
        state.card_resize->delta = c.delta;
        end_card_resize(state, queue, plot(), 1.0f);
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(*update_at(queue, 0).w, c.w) << c.delta.x;
        EXPECT_EQ(*update_at(queue, 0).h, c.h) << c.delta.y;
        // Without a merge key, a resize has nothing to be joined with an earlier one by.
        EXPECT_FALSE(queue[0].merge_key.has_value());
        queue.clear();
    }
    EXPECT_FALSE(state.card_resize.has_value());
}

TEST_F(Cards, KeysActOnlyWhenTheyCanAndNudgeExactly)
{
    BoardsState empty_state;
    // Every key flag is set, so any request that comes back would have ignored the state it
    // depends on.
    BoardKeyInput all { true, true, true, true, {} };
    CardRequests none = key_requests(empty_state, queue, plot(), all);
    EXPECT_FALSE(none.select_all || none.copy || none.paste || none.remove) << "empty board, no selection, no clipboard";

    std::string a = add_card(board_id, "A", 100.5, 60);
    std::string b = add_card(board_id, "B", 400, 60);
    add_card(board_id, "C", 700, 60);
    state.selected_cards = { b, a };
    // Snapping is on, so 100.5 + 20 coming out as 120.5 shows that a nudge leaves the grid aside.
    state.snapping_off = false;
    key_requests(state, queue, plot(), { false, false, false, false, { 20, 0 } });
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(update_at(queue, 0).card_id, a);
    EXPECT_EQ(*update_at(queue, 0).x, 120.5) << "no snapping, no rounding";
    EXPECT_EQ(queue[1].merge_key, "nudge");
    queue.clear();
    // A zero nudge with cards selected must queue nothing, or frames without an arrow key would
    // still send commands.
    key_requests(state, queue, plot(), { false, false, false, false, { 0, 0 } });
    EXPECT_TRUE(queue.empty());

    // key_requests only reports what was asked for; the selection changes when the requests are
    // applied.
    CardRequests requests = key_requests(state, queue, plot(), { true, false, false, false, {} });
    apply_card_requests(state, queue, plot(), requests);
    EXPECT_EQ(state.selected_cards.size(), 3u);
    EXPECT_EQ(state.selected_cards.front(), a) << "select all gives board order";
}

TEST_F(Cards, TheClipboardCarriesTheCardsAndOnlyTheirConnections)
{
    std::string a = add_card(board_id, "A", 0, 0);
    std::string b = add_card(board_id, "B", 300, 0);
    std::string c = add_card(board_id, "C", 600, 0);
    // The first connection has both ends among the copied cards. The second leads to a card left
    // out of the copy, so it must not reach the clipboard.
    connect(board_id, a, b, "inside");
    connect(board_id, b, c, "outside");

    copy_cards_to_clipboard(state, plot());
    EXPECT_FALSE(state.clipboard.has_value()) << "nothing selected keeps the clipboard as it was";
    state.selected_cards = { b, a };
    copy_cards_to_clipboard(state, plot());
    ASSERT_TRUE(state.clipboard);
    ASSERT_EQ(state.clipboard->cards.size(), 2u);
    EXPECT_EQ(state.clipboard->cards[0].id, a);
    ASSERT_EQ(state.clipboard->edges.size(), 1u);
    EXPECT_EQ(state.clipboard->edges[0].label, "inside");
    EXPECT_TRUE(state.clipboard->links.empty());

    // Two pastes, in two frames: two sets of copies, each 20 right of and below the originals.
    std::string other = add_board("Other");
    for (int frame = 0; frame < 2; ++frame) {
        // The queue is applied between the pastes, so the second one meets the first one's copies
        // at its target. It still lands on them, at x 20 and 320, unlike a newly added card, which
        // would step aside.
        apply_card_requests(state, queue, board(other), { .paste = true });
        apply(queue);
    }
    ASSERT_EQ(state.error, std::nullopt);
    const auto& pasted = board(other);
    ASSERT_EQ(pasted.nodes.size(), 4u);
    ASSERT_EQ(pasted.edges.size(), 2u);
    for (const auto& copy : pasted.nodes) {
        EXPECT_TRUE(copy.id != a && copy.id != b) << "fresh ids";
        EXPECT_EQ(copy.y, 20);
        EXPECT_TRUE(copy.x == 20 || copy.x == 320);
    }
    // The first paste fills nodes 0 and 1 and the second 2 and 3, so this compares two copies of
    // the same card.
    EXPECT_NE(pasted.nodes[0].id, pasted.nodes[2].id);
    EXPECT_EQ(state.selected_cards.size(), 2u) << "pasting leaves the selection alone";

    // The selection still names the two originals, so removing it from the first board leaves one
    // card of three.
    apply_card_requests(state, queue, plot(), { .remove = true });
    EXPECT_TRUE(state.selected_cards.empty());
    apply(queue);
    ASSERT_EQ(plot().nodes.size(), 1u);
    EXPECT_TRUE(plot().edges.empty()) << "the deleted cards take their connections with them";
}

TEST_F(Cards, TypingIntoATitleIsOneUndoStep)
{
    std::string a = add_card(board_id, "New card", 0, 0);
    // Drops the steps recorded while the card was added, so the undo below can only reach the
    // typing.
    store.undo.clear();
    for (const char* text : { "V", "Vi", "Vil" }) {
        queue_title_change(queue, a, text);
        apply(queue);
        // Each keystroke is applied in its own frame, 100 ms after the last, and the three changes
        // still have to merge into one step.
        clock.advance(100ms);
    }
    EXPECT_EQ(card(board_id, a).title, "Vil");
    ASSERT_TRUE(store::undo_or_redo(store, store::HistoryStep::Undo));
    EXPECT_EQ(card(board_id, a).title, "New card");
}

TEST_F(Cards, TheCardEditorSplitsTagsAndClampsTheGeometry)
{
    // Splitting and joining must be exact opposites, so n line breaks give n + 1 tags. A trailing
    // break keeps its empty tag and spaces stay; dropping either would alter the text while
    // someone is typing it.
    struct TagCase {
        const char* text;
        std::vector<std::string> tags;
    } tags[] = {
        { "villain\nhero", { "villain", "hero" } },
        { "villain\nhero\n", { "villain", "hero", "" } },
        { "", { "" } },
        { " spaced \n", { " spaced ", "" } },
    };
    for (const auto& c : tags) {
        EXPECT_EQ(split_tags(c.text), c.tags) << c.text;
        EXPECT_EQ(joined_tags(c.tags), c.text);
    }

    // Only sizes have a lower limit, 160 wide and 100 high. Positions go through as typed,
    // fractions and negative values included.
    struct GeometryCase {
        GeometryField field;
        double typed, sent;
    } geometry[] = {
        { GeometryField::Width, 50, 160 },
        { GeometryField::Height, 20, 100 },
        { GeometryField::X, 12.5, 12.5 },
        { GeometryField::Y, -40, -40 },
    };
    for (const auto& c : geometry) {
        queue_geometry_change(queue, "k", c.field, c.typed);
        const auto& update = update_at(queue, 0);
        std::optional<double> sent[] = { update.x, update.y, update.w, update.h };
        // The field's number serves as the index into sent, so the enum has to keep the order x,
        // y, width, height. The same number ends the merge key, which keeps edits of different
        // fields apart.
        int n = static_cast<int>(c.field);
        EXPECT_EQ(sent[n], c.sent);
        for (int i = 0; i < 4; ++i) {
            if (i != n) {
                EXPECT_FALSE(sent[i].has_value());
            }
        }
        EXPECT_EQ(queue[0].merge_key, "card-geometry:k:" + std::to_string(n));
        queue.clear();
    }
}

TEST_F(Cards, ConnectingTrimsTheLabelAndEmptiesTheFormEvenWhenRefused)
{
    std::string a = add_card(board_id, "Hero", 0, 0);
    // The empty title shows a difference: the choice list offers "Untitled card", while the
    // connection list prints the title as it is, leaving a gap after the arrow.
    std::string b = add_card(board_id, "", 300, 0);
    auto choices = collect_other_ids(plot().nodes, a);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0], (ui::Choice { b, "Untitled card" })) << "the edited card is never offered";

    EXPECT_FALSE(can_connect(plot(), a, ""));
    EXPECT_FALSE(can_connect(plot(), a, a));
    state.edge_target = b;
    state.edge_label = "  ally  ";
    connect_cards(state, queue, plot(), a);
    // The form is emptied when the command is queued, before the store has accepted or refused it.
    EXPECT_TRUE(state.edge_target.empty() && state.edge_label.empty());
    apply(queue);
    ASSERT_EQ(plot().edges.size(), 1u);
    EXPECT_EQ(plot().edges[0].label, "ally");
    EXPECT_EQ(card_connection_text(plot(), plot().edges[0], b), "Hero \u00b7 ally");
    EXPECT_EQ(connection_list_text(plot(), plot().edges[0]), "Hero \u2194  \u00b7 ally");

    // The same two cards are joined in the opposite direction. The store counts that as a
    // duplicate, so the error appears on apply and the board keeps one connection.
    state.edge_target = a;
    state.edge_label = "   ";
    connect_cards(state, queue, plot(), b);
    EXPECT_TRUE(state.edge_target.empty());
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(std::get<core::AddEdge>(queue[0].command).label, std::nullopt) << "a blank label makes none";
    apply(queue);
    EXPECT_EQ(state.error, std::optional<std::string>("Invalid project: duplicate board edge"));
    EXPECT_EQ(board_counts_text(plot()), "2 cards \u00b7 1 connection");
}

TEST_F(Cards, DeletingOneCardFromItsEditorKeepsTheRestSelected)
{
    std::string a = add_card(board_id, "A", 0, 0);
    std::string b = add_card(board_id, "B", 300, 0);
    std::string c = add_card(board_id, "C", 600, 0);
    state.selected_cards = { a, b, c };
    // The card leaves the selection at once, while the board loses it only when the queue is
    // applied.
    delete_one_card(state, queue, board_id, b);
    EXPECT_EQ(state.selected_cards, (std::vector<std::string> { a, c }));
    apply(queue);
    EXPECT_EQ(plot().nodes.size(), 2u);
    EXPECT_EQ(board_counts_text(plot()), "2 cards \u00b7 0 connections");
}

}
}
