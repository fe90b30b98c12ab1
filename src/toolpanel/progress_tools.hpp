#pragma once

// The Tools panel's writing progress section: the daily goal and the ledger of days.

#include "core/progress.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "platform/clock.hpp"
#include "store/library_store.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::toolpanel {

inline constexpr std::int64_t MAX_DAILY_GOAL = 1'000'000;
inline constexpr std::string_view GOAL_RANGE_NOTICE = "Choose a goal between 1 and 1,000,000 words.";
inline constexpr std::string_view UNSAVED_PROGRESS_TEXT = " Unsaved changes are not yet included in the daily ledger.";
// The counting rules list at most this many ledger days, newest first.
inline constexpr std::size_t LEDGER_LINE_LIMIT = 30;

// The goal the field's text asks for: trimmed, an optional sign and only digits, from 1 to
// 1,000,000; nothing for anything else.
std::optional<std::int64_t> parse_daily_goal(std::string_view text);

// "Save daily goal": the goal when the text reads as one, else the notice that says which goals
// are allowed.
ToolAction daily_goal_action(std::string_view text);

// The open project's ledger, read again only when the store's change counter or saved revision
// moved since it was last read.
const core::Progress& cached_progress(ToolsPanelState& state, const store::LibraryStore& store);

// The figures of the local day that `now` falls on.
core::DayProgress progress_at(const core::Progress& ledger, platform::SystemTime now);

// "+250", "-40" or "0", grouped by thousands.
std::string net_words_text(std::int64_t net);

// How much of the bar is filled: net / max(goal, 1), kept to 0..1.
float goal_fraction(std::int64_t net, std::int64_t goal);

// "Daily goal reached." or the words still to write, with the unsaved-changes sentence when the
// project has changes the ledger has not seen.
std::string goal_status_line(const core::DayProgress& today, std::int64_t goal, bool unsaved);

// The newest ledger days first, at most LEDGER_LINE_LIMIT: "2024-03-05 · +250 words · 2 sessions".
std::vector<std::string> ledger_lines(const core::Progress& ledger);

}
