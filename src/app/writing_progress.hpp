#pragma once

// The daily writing meter and the space indicator, with the texts they show.

#include "app/app_state.hpp"
#include "app/project_title.hpp"
#include "ui/palette.hpp"
#include "ui/window_shell.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace mirefold::app {

inline constexpr ui::Color32 STREAK_ORANGE = ui::rgba(0xd9, 0x82, 0x2b);
inline constexpr float PROGRESS_TRACK_WIDTH = 70;

struct TodayFigures {
    std::int64_t net = 0;
    std::uint64_t streak = 0;
    bool goal_reached = false;
};

TodayFigures today_figures(const ProgressSummary& summary);

// "Daily goal reached", or "{max(net, 0)} / {goal} words today".
std::string writing_progress_text(const TodayFigures& today, std::int64_t goal);
// How much of the bar is filled: net / max(goal, 1), kept to 0..1.
float writing_progress_fraction(const TodayFigures& today, std::int64_t goal);
// The meter's width for these figures, and the meter itself at the cursor; true when clicked.
float writing_progress_width(ui::Shell& shell, const TodayFigures& today, std::int64_t goal);
bool draw_writing_progress(ui::Shell& shell, const Palette& palette, const TodayFigures& today, std::int64_t goal);

// "Writing space" or "Planning space", and "{} words" grouped.
std::string space_label(bool boards_space);
std::string words_text(std::uint64_t words);
void space_indicator(ui::Shell& shell, bool boards_space, const Palette& palette, std::optional<std::uint64_t> words);

}
