/*
 * Checks the geometry of the boards view: mapping between board and screen points, zooming, the
 * dot grid, centring and fitting cards, placing popovers and drawing cards under a drag or resize.
 * Most cases compute a view and then map a known point through it, so the two mapping functions
 * carry the other checks. Zoom stays between 0.3 and 2.0 throughout, and a card made by new_card
 * is 240 by 160 board units, which the expected centres and rectangles rely on.
 */
#include "boards/view.hpp"
#include "core/ids.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace mirefold::boards {
namespace {

// The corner is away from zero and differs in x and y, so a mapping that left it out or swapped
// the axes would show.
constexpr ui::Point CANVAS_MIN { 200, 100 };

TEST(BoardView, ADefaultViewShowsTheOriginThirtyPointsIn)
{
    BoardsState state;
    BoardView view = board_view(state, "new");
    EXPECT_EQ(board_to_screen(view, CANVAS_MIN, { 0, 0 }), (ui::Point { 230, 130 }));
    BoardView zoomed { { -40, 12 }, 1.5f };
    ui::Point p = board_to_screen(zoomed, CANVAS_MIN, { 10, -4 });
    ui::Point back = screen_to_board(zoomed, CANVAS_MIN, p);
    EXPECT_FLOAT_EQ(back.x, 10);
    EXPECT_FLOAT_EQ(back.y, -4);
}

TEST(BoardView, ZoomAtThePointerStopsOnTheBoundsAndKeepsThePointUnderIt)
{
    // The second row would reach 2.85 and stops at 2.0; the third would reach 0.175 and stops at
    // 0.3; the last starts on the bound and stays there.
    struct Case {
        float zoom, factor, expected;
    } cases[] = {
        { 1.0f, 1.1f, 1.1f },
        { 1.9f, 1.5f, 2.0f },
        { 0.35f, 0.5f, 0.3f },
        { 0.3f, 0.9f, 0.3f },
    };
    ui::Point pointer { 517, 333 };
    for (const auto& c : cases) {
        BoardView view { { 55, -20 }, c.zoom };
        ui::Point before = screen_to_board(view, CANVAS_MIN, pointer);
        BoardView after = zoomed_at_pointer(view, CANVAS_MIN, pointer, c.factor);
        EXPECT_EQ(after.zoom, c.expected) << c.zoom << " x " << c.factor;
        // The pan has to follow from the zoom actually reached. Working it out from the factor
        // asked for would let the point slide away in the rows that stop on a bound.
        ui::Point still = screen_to_board(after, CANVAS_MIN, pointer);
        EXPECT_NEAR(still.x, before.x, 1e-3) << c.zoom << " x " << c.factor;
        EXPECT_NEAR(still.y, before.y, 1e-3) << c.zoom << " x " << c.factor;
    }
}

TEST(BoardView, TheGridShowsOnlyAboveSevenPointsAndSitsAtCellCentres)
{
    EXPECT_FALSE(grid_shown(0.3f)) << "6.6 points";
    EXPECT_TRUE(grid_shown(0.32f)) << "7.04 points";
    // The default pan of 30 plus the dot offset of 3 is 33, and one cell of 22 less leaves the 11
    // expected below.
    BoardView view;
    // At the default view the first dot is 11 points in: the centre of a 22-point cell.
    EXPECT_FLOAT_EQ(grid_first(CANVAS_MIN.x, view.pan.x, view.zoom), CANVAS_MIN.x + 11);
    // A pan that moves the grid left past its cell wraps to a positive offset.
    float first = grid_first(0, -100, 1.0f);
    // Here -100 + 3 is -97, and five cells of 22 bring it to 13, inside the range from 0 up to but
    // not including 22.
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 22);
    // The 220 is ten whole cells: it leaves the remainder alone but keeps the dividend positive
    // for small negative positions, as fmod takes the sign of its dividend.
    EXPECT_NEAR(std::fmod(screen_to_board({ { -100, 0 }, 1.0f }, { 0, 0 }, { first, 0 }).x - 3 + 220, 22.0f), 0, 1e-3)
        << "in board units the dots lie at 3 + 22k";
}

TEST(BoardView, FocusCentresTheCardKeepingTheZoom)
{
    auto card = core::new_card("note", "", "c", 5000, -3000);
    BoardView view = centred_on_card({ { 30, 30 }, 0.5f }, { 800, 600 }, card);
    EXPECT_EQ(view.zoom, 0.5f);
    // The card's centre is its corner plus half its size: 5000 + 120 and -3000 + 80.
    ui::Point centre = board_to_screen(view, { 0, 0 }, { 5120, -2920 });
    EXPECT_FLOAT_EQ(centre.x, 400);
    EXPECT_FLOAT_EQ(centre.y, 300);
}

TEST(BoardToolbar, ZoomStepsStopOnTheBoundsAboutTheCentre)
{
    ui::Point size { 900, 500 };
    BoardView view;
    std::vector<float> ins;
    for (int i = 0; i < 5; ++i) {
        view = zoom_in_view(view, size);
        ins.push_back(view.zoom);
    }
    // Each step multiplies by 1.2: 1.2, 1.44, 1.728, and then 2.0736, which is cut to 2.0.
    EXPECT_NEAR(ins[0], 1.2f, 1e-6);
    EXPECT_NEAR(ins[2], 1.728f, 1e-5);
    EXPECT_EQ(ins[3], 2.0f) << "not 2.0736";
    EXPECT_EQ(ins[4], 2.0f);
    EXPECT_EQ(zoom_in_view({ {}, 1.8f }, size).zoom, 2.0f);
    // 0.35 / 1.2 is about 0.292, below the bound, so it stops at 0.3.
    EXPECT_EQ(zoom_out_view({ {}, 0.35f }, size).zoom, 0.3f);

    BoardView start { { -70, 44 }, 0.8f };
    ui::Point centre_board = screen_to_board(start, { 0, 0 }, { 450, 250 });
    for (const BoardView& after : { zoom_in_view(start, size), zoom_out_view(start, size), reset_zoom_view(start, size) }) {
        ui::Point still = screen_to_board(after, { 0, 0 }, { 450, 250 });
        EXPECT_NEAR(still.x, centre_board.x, 1e-3);
        EXPECT_NEAR(still.y, centre_board.y, 1e-3);
    }
    EXPECT_EQ(zoom_label(1.0f), "100%");
    EXPECT_EQ(zoom_label(1.728f), "173%");
    EXPECT_EQ(zoom_label(1.0f / 1.2f), "83%");
}

TEST(BoardToolbar, FitNeverEnlargesAndNeverGoesBelowTheSmallestZoom)
{
    ui::Point size { 1000, 600 };
    EXPECT_EQ(fit_cards_view({}, size), BoardView {});

    std::vector<core::Card> one { core::new_card("note", "", "a", 100, 40) };
    // One card would fit at a much larger zoom, but the zoom stays at 1.
    BoardView small = fit_cards_view(one, size);
    EXPECT_EQ(small.zoom, 1.0f);
    EXPECT_EQ(board_to_screen(small, { 0, 0 }, { 220, 120 }), (ui::Point { 500, 300 })) << "the card is centred";

    std::vector<core::Card> far { core::new_card("note", "", "a", -90000, 0), core::new_card("note", "", "b", 90000, 0) };
    EXPECT_EQ(fit_cards_view(far, size).zoom, 0.3f);

    // The cards span 1760 + 240 = 2000 units across but only 160 down, so the width decides the
    // zoom.
    std::vector<core::Card> two { core::new_card("note", "", "a", 0, 0), core::new_card("note", "", "b", 1760, 0) };
    EXPECT_FLOAT_EQ(fit_cards_view(two, size).zoom, 0.46f) << "(1000 - 80) / 2000: the width limits";
}

TEST(BoardPopover, IsPulledInsideTheWindowButNeverAboveFiftySix)
{
    // A card popover is held 310 points from the right edge and 470 from the bottom, a background
    // one 190 from the bottom. In the last row 400 - 470 is negative, and the upper limit of 56
    // wins even though the popover then runs past the bottom.
    struct Case {
        PopoverKind kind;
        ui::Point anchor, window, expected;
    } cases[] = {
        { PopoverKind::Card, { 100, 120 }, { 1200, 800 }, { 100, 120 } },
        { PopoverKind::Card, { 1190, 790 }, { 1200, 800 }, { 890, 330 } },
        { PopoverKind::Background, { 1190, 790 }, { 1200, 800 }, { 890, 610 } },
        { PopoverKind::Card, { 2, 10 }, { 1200, 800 }, { 8, 56 } },
        { PopoverKind::Card, { 300, 390 }, { 1200, 400 }, { 300, 56 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(popover_position(c.kind, c.anchor, c.window), c.expected) << c.anchor.x << "," << c.anchor.y;
}

TEST(BoardCanvas, DraggedCardsAreDisplacedAndResizedOnesStayAtLeastTheSmallestSize)
{
    BoardsState state;
    auto card = core::new_card("note", "", "c", 10, 20);
    ui::Rect canvas { 0, 0, 800, 600 };
    BoardView view { { 0, 0 }, 0.5f };
    // The rectangle is given by its two corners, not by a size: 5 + 120 and 10 + 80 make 125 and
    // 90.
    EXPECT_EQ(card_screen_rect(card, view, canvas, state), (ui::Rect { 5, 10, 125, 90 }));
    state.card_drag = CardDrag { { "c" }, { 7, -3 } };
    state.card_resize = CardResize { "c", { -500, 10 } };
    // The drag adds its (7, -3) in screen points, unscaled by the zoom. The width of 120 - 500 is
    // raised to 80, giving 12 + 80 = 92, and the height becomes 80 + 10, giving 7 + 90 = 97.
    EXPECT_EQ(card_screen_rect(card, view, canvas, state), (ui::Rect { 12, 7, 92, 97 })) << "80 = 0.5 x 160 wide at least";
}

}
}
