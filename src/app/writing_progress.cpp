/*
 * Turns the day's net words, streak and goal into a small ImGui meter: an optional flame with the
 * streak number, a progress bar and a caption. Text, fraction and width come from separate
 * functions that the drawing calls too, so the measured width and the drawn parts rest on the same
 * figures. A second, plainer row names the current space and adds its word count when one is
 * given.
 */
#include "app/writing_progress.hpp"

#include "app/save_status.hpp"
#include "core/text.hpp"
#include "store/library_settings.hpp"
#include "ui/formats.hpp"
#include "ui/gui_scope.hpp"
#include "ui/icons.hpp"
#include "ui/label.hpp"
#include "ui/tooltip.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::app {

namespace {

using Role = ui::PaletteRole;

using ui::vec;

}

std::string writing_progress_text(const TodayFigures& today, std::int64_t goal)
{
    if (today.goal_reached)
        return "Daily goal reached";
    // Net goes negative when more was deleted than written; a net of -40 with a goal of 500 reads
    // "0 / 500 words today".
    return fmt::format("{} / {} words today", std::max<std::int64_t>(today.net, 0), goal);
}

float writing_progress_fraction(const TodayFigures& today, std::int64_t goal)
{
    // The lower bound of 1 avoids a division by zero for a goal of 0. A net of 250 with a goal of
    // 1000 gives 0.25, and a net of 1200 is held at 1.
    double f = static_cast<double>(today.net) / static_cast<double>(std::max<std::int64_t>(goal, 1));
    return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

namespace {

std::optional<ui::Galley> streak_galley(ui::Shell& shell, const TodayFigures& today)
{
    if (today.streak == 0)
        return std::nullopt;
    return ui::label_galley(shell, fmt::format("{}", today.streak), { ui::FAMILY_UI_BOLD, 10 }, STREAK_ORANGE);
}

float streak_width(const std::optional<ui::Galley>& streak)
{
    // 14 covers the 12-wide flame and a gap of 2 before the number; 8 separates the number from
    // the bar. Without a streak the bar starts at the left edge.
    return streak ? streak->width + 14 + 8 : 0.0f;
}

}

TodayFigures today_figures(const ProgressSummary& summary)
{
    return { summary.today.net, summary.today.streak, summary.today.net >= summary.goal };
}

float writing_progress_width(ui::Shell& shell, const TodayFigures& today, std::int64_t goal)
{
    float text = ui::label_galley(shell, writing_progress_text(today, goal), ui::FACE_CAPTION, 0).width;
    return text + PROGRESS_TRACK_WIDTH + streak_width(streak_galley(shell, today)) + 8;
}

bool draw_writing_progress(ui::Shell& shell, const Palette& p, const TodayFigures& today, std::int64_t goal)
{
    std::string text = writing_progress_text(today, goal);
    std::optional<ui::Galley> streak = streak_galley(shell, today);
    float extra = streak_width(streak);
    // The invisible button reserves the space and takes the click. The hover and rectangle queries
    // below refer to the last submitted item, so no other item may come between.
    bool clicked = ImGui::InvisibleButton("##writing-progress", vec(writing_progress_width(shell, today, goal), 15));
    bool hovered = ImGui::IsItemHovered();
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    float x = min.x, c = (min.y + max.y) / 2;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    if (streak) {
        ui::paint_icon(shell, "flame", { x, c - 6, x + 12, c + 6 }, STREAK_ORANGE);
        ui::paint_galley(shell, *streak, x + 14, c - streak->height / 2);
        x += extra;
    }
    draw.AddRectFilled(vec(x, c - 2.5f), vec(x + PROGRESS_TRACK_WIDTH, c + 2.5f), p[Role::Border], 3);
    float f = writing_progress_fraction(today, goal);
    if (f > 0)
        draw.AddRectFilled(vec(x, c - 2.5f), vec(x + PROGRESS_TRACK_WIDTH * f, c + 2.5f), today.goal_reached ? SAVED_GREEN : p[Role::Accent], 3);
    ui::Galley label = ui::label_galley(shell, text, ui::FACE_CAPTION, hovered ? p[Role::Text] : p[Role::Muted]);
    // 78 is the 70-wide track plus the gap of 8 that writing_progress_width counts; these values
    // must change together.
    ui::paint_galley(shell, label, x + 78, c - label.height / 2);
    if (hovered)
        ui::tooltip(shell, { min.x, min.y, max.x, max.y }, "Writing progress");
    return clicked;
}

std::string space_label(bool boards_space)
{
    return boards_space ? "Planning space" : "Writing space";
}

std::string words_text(std::uint64_t words)
{
    // Capped before the cast, because a count above INT64_MAX would turn negative.
    return fmt::format("{} words", ui::group_digits(static_cast<std::int64_t>(std::min<std::uint64_t>(words, INT64_MAX))));
}

void space_indicator(ui::Shell& shell, bool boards_space, const Palette& p, std::optional<std::uint64_t> words)
{
    ui::draw_icon_image(shell, ui::icon_svg(boards_space ? "boards" : "write", 13, p[Role::Muted]));
    ImGui::SameLine();
    ui::text_label(shell, space_label(boards_space), ui::FACE_CAPTION, p[Role::Muted]);
    if (!words)
        return;
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 4);
    ui::text_label(shell, words_text(*words), ui::FACE_CAPTION, p[Role::Muted]);
}

}
