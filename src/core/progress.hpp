#pragma once

// A project's ledger of daily writing progress, and the word-count changes merged into it.

#include "platform/result.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace mirefold::core {

inline constexpr std::int64_t DEFAULT_DAILY_GOAL = 500;
inline constexpr std::int64_t MAX_PROGRESS_NET = 9007199254740991; // 2^53 - 1

// One local calendar day of the ledger; `sessions` holds distinct session ids in the order first seen.
struct ProgressDay {
    std::string day;
    std::int64_t net = 0;
    std::vector<std::string> sessions;

    bool operator==(const ProgressDay&) const = default;
};

// A project's writing-progress ledger; `days` stay in ascending order of `day` after every merge.
struct Progress {
    std::int64_t goal = DEFAULT_DAILY_GOAL;
    std::vector<ProgressDay> days;

    bool operator==(const Progress&) const = default;
};

// One unsaved change of the manuscript word count, merged into the ledger at save time.
struct ProgressEvent {
    std::string day;
    std::string session_id;
    std::int64_t net = 0;

    bool operator==(const ProgressEvent&) const = default;
};

// What one save added to a ledger, kept with the project revision that save was writing: per day,
// the net words and the sessions it was the first to record there. Should the project file never
// reach that revision (the program ended between the two writes), the next save of the revision
// takes it back before merging its own events, so the words are counted once.
struct LedgerContribution {
    std::uint64_t revision = 0;
    std::vector<ProgressDay> days;

    bool operator==(const LedgerContribution&) const = default;
};

struct ContributedProgress {
    Progress ledger;
    LedgerContribution contribution;
};

struct DayProgress {
    std::int64_t net = 0;
    std::uint64_t session_count = 0;
    std::uint64_t streak = 0;
    bool goal_met = false;

    bool operator==(const DayProgress&) const = default;
};

// Merges the events all or nothing: one malformed event fails the whole batch with
// "Invalid writing progress event." and the caller keeps its ledger.
[[nodiscard]] Result<Progress> apply_progress_events(const Progress& ledger, const std::vector<ProgressEvent>& events);

// apply_progress_events that also tells what the merge added, as the contribution of `revision`.
[[nodiscard]] Result<ContributedProgress> apply_progress_events_for(const Progress& ledger,
    const std::vector<ProgressEvent>& events, std::uint64_t revision);

// The ledger without the contribution: its nets subtracted and the sessions it first recorded
// removed; a day it leaves with net 0 and no session goes. A day the ledger no longer has, or whose
// net would overflow, is left as it is.
Progress withdraw_contribution(const Progress& ledger, const LedgerContribution& contribution);

DayProgress progress_for_day(const Progress& ledger, const std::string& day);

// Today's date in the local time zone as "%Y-%m-%d".
std::string today_local_date();

// The calendar day before a "%Y-%m-%d" text, or the empty text when it cannot be read or has no
// predecessor in that form.
std::string previous_day(const std::string& day);

}
