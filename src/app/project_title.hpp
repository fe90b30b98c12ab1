#pragma once

// The open project's title as the writer types it, and the word count and daily figures shown beside it.

#include "app/app_state.hpp"
#include "core/progress.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr std::string_view PROJECT_TITLE_MERGE_KEY = "project-title";

// Keeps the typed title as the draft and, unless it is blank, renames the project with it as typed;
// a burst of typing merges into one undo step.
void edit_project_title(AppState& state, std::string_view project_id, std::string_view text);

// The title fields' text: the draft typed for the open project, else its stored name.
std::string project_title_text(const AppState& state);

struct ProgressSummary {
    // Nothing until the open project's first count is in.
    std::optional<std::uint64_t> words;
    std::int64_t goal = core::DEFAULT_DAILY_GOAL;
    core::DayProgress today;
};

// The open project's word count as last counted and today's writing figures; nothing without an
// open project.
std::optional<ProgressSummary> writing_progress_summary(AppState& state);

}
