/*
 * Merges word-count events into a ledger of days, takes a merge back, and works out the figures
 * for one day. The ledger comes in as const and changes are made to a copy, so a failed batch
 * changes nothing for the caller. Days are kept as fixed-width text, which makes text order the
 * same as calendar order; only the step to the previous day turns them into real dates.
 */
#include "core/progress.hpp"

#include "core/chars.hpp"
#include "platform/clock.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <unordered_set>

namespace mirefold::core {

namespace {

// Only the shape is tested: month 13 and day 45 pass.
bool has_day_shape(const std::string& day)
{
    if (day.size() != 10)
        return false;
    for (std::size_t i = 0; i < day.size(); ++i) {
        bool dash = i == 4 || i == 7;
        if (dash ? day[i] != '-' : !is_ascii_digit(day[i]))
            return false;
    }
    return true;
}

bool is_valid_event(const ProgressEvent& event)
{
    if (!has_day_shape(event.day))
        return false;
    if (event.session_id.empty() || event.session_id.size() > 128)
        return false;
    return event.net >= -MAX_PROGRESS_NET && event.net <= MAX_PROGRESS_NET;
}

std::vector<ProgressDay>::iterator find_day(std::vector<ProgressDay>& days, const std::string& day)
{
    return std::find_if(days.begin(), days.end(), [&](const ProgressDay& d) { return d.day == day; });
}

bool holds_session(const ProgressDay& day, const std::string& session_id)
{
    return std::find(day.sessions.begin(), day.sessions.end(), session_id) != day.sessions.end();
}

ProgressDay& day_record(std::vector<ProgressDay>& days, const std::string& day)
{
    auto it = find_day(days, day);
    if (it != days.end())
        return *it;
    return days.emplace_back(ProgressDay { day, 0, {} });
}

void merge_event(std::vector<ProgressDay>& days, std::vector<ProgressDay>& added, const ProgressEvent& event)
{
    // A zero change leaves no trace, not even the session id.
    if (event.net == 0)
        return;
    // Both are references into vectors that `day_record` may grow, and they stay valid only
    // because the two vectors are different.
    ProgressDay& record = day_record(days, event.day);
    ProgressDay& contributed = day_record(added, event.day);
    record.net += event.net;
    contributed.net += event.net;
    // Only a session new to the ledger's day is put in the contribution, so a withdrawal does not
    // remove one that an earlier save recorded.
    if (!holds_session(record, event.session_id)) {
        record.sessions.push_back(event.session_id);
        contributed.sessions.push_back(event.session_id);
    }
}

void sort_days(std::vector<ProgressDay>& days)
{
    std::stable_sort(days.begin(), days.end(), [](const ProgressDay& a, const ProgressDay& b) { return a.day < b.day; });
}

int digits_value(const std::string& text, std::size_t from, std::size_t count)
{
    // The caller must have checked for digits. "12" goes 0, 1, 12.
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

}

Result<Progress> apply_progress_events(const Progress& ledger, const std::vector<ProgressEvent>& events)
{
    auto merged = MF_TRY(apply_progress_events_for(ledger, events, 0));
    return std::move(merged.ledger);
}

Result<ContributedProgress> apply_progress_events_for(const Progress& ledger, const std::vector<ProgressEvent>& events,
    std::uint64_t revision)
{
    ContributedProgress merged { { ledger.goal, ledger.days }, { revision, {} } };
    for (const ProgressEvent& event : events) {
        if (!is_valid_event(event))
            return fail("Invalid writing progress event.");
        merge_event(merged.ledger.days, merged.contribution.days, event);
    }
    // Merging appends new days at the end, so the order is restored once here.
    sort_days(merged.ledger.days);
    // Changes of +30 and -30 by a session already recorded that day leave nothing to take back.
    std::erase_if(merged.contribution.days, [](const ProgressDay& d) { return d.net == 0 && d.sessions.empty(); });
    return merged;
}

Progress withdraw_contribution(const Progress& ledger, const LedgerContribution& contribution)
{
    Progress left = ledger;
    for (const ProgressDay& added : contribution.days) {
        auto record = find_day(left.days, added.day);
        std::int64_t net = 0;
        // On overflow the builtin stores a wrapped value in the local `net`, so the record is
        // written only after success.
        if (record == left.days.end() || __builtin_sub_overflow(record->net, added.net, &net))
            continue;
        record->net = net;
        std::erase_if(record->sessions, [&](const std::string& session) { return holds_session(added, session); });
        if (record->net == 0 && record->sessions.empty())
            left.days.erase(record);
    }
    return left;
}

std::string previous_day(const std::string& day)
{
    if (!has_day_shape(day))
        return {};
    using namespace std::chrono;
    year_month_day date { year { digits_value(day, 0, 4) }, month { unsigned(digits_value(day, 5, 2)) },
        std::chrono::day { unsigned(digits_value(day, 8, 2)) } };
    // Month 13 passes the shape test and stops here.
    if (!date.ok())
        return {};
    // Going through a day count carries over month and year ends. From the first day of year 0000
    // it gives year -1, which the check below turns into the empty text.
    year_month_day before { sys_days { date } - days { 1 } };
    int y = int(before.year());
    if (y < 0)
        return {};
    return fmt::format("{:04}-{:02}-{:02}", y, unsigned(before.month()), unsigned(before.day()));
}

DayProgress progress_for_day(const Progress& ledger, const std::string& day)
{
    DayProgress figures;
    auto record = std::find_if(ledger.days.begin(), ledger.days.end(), [&](const ProgressDay& d) { return d.day == day; });
    if (record != ledger.days.end()) {
        figures.net = record->net;
        figures.session_count = record->sessions.size();
    }
    std::unordered_set<std::string> positive;
    for (const ProgressDay& d : ledger.days)
        if (d.net > 0)
            positive.insert(d.day);
    if (!positive.empty()) {
        // A day without progress so far does not break the streak: with positive days 4 and 5,
        // asking for 5 or 6 gives 2, and asking for 7 gives 0.
        std::string current = positive.contains(day) ? day : previous_day(day);
        while (!current.empty() && positive.contains(current)) {
            ++figures.streak;
            current = previous_day(current);
        }
    }
    figures.goal_met = figures.net >= ledger.goal;
    return figures;
}

std::string today_local_date()
{
    return platform::local_date(platform::now_utc());
}

}
