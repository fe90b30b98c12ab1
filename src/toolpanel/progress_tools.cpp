/*
 * Holds the logic behind the writing progress section, apart from any drawing. Text typed as a
 * goal is parsed into either a save action or a notice, and the project's ledger is read through a
 * cache kept in ToolsPanelState. The remaining functions turn figures from that ledger into the
 * texts and the bar fraction that the view shows.
 */
#include "toolpanel/progress_tools.hpp"

#include "core/chars.hpp"
#include "store/library_settings.hpp"
#include "ui/formats.hpp"

#include <algorithm>
#include <charconv>

namespace mirefold::toolpanel {

namespace {

bool all_digits(std::string_view text)
{
    // The empty check matters because all_of is true for an empty range; a lone "+" would
    // otherwise count as a number.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}

std::optional<std::int64_t> parse_daily_goal(std::string_view text)
{
    std::string_view number = core::trim_unicode_white(text);
    bool negative = false;
    // std::from_chars accepts no leading plus, so the sign is taken off by hand: " +250 " gives
    // 250.
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (!all_digits(number))
        return std::nullopt;
    std::int64_t magnitude = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    // Digits too large for 64 bits come back as an error and are refused here, as is anything
    // typed with a minus, even "-0".
    if (error != std::errc() || end != number.data() + number.size() || negative)
        return std::nullopt;
    if (magnitude < 1 || magnitude > MAX_DAILY_GOAL)
        return std::nullopt;
    return magnitude;
}

ToolAction daily_goal_action(std::string_view text)
{
    if (auto goal = parse_daily_goal(text))
        return tool_action::SaveDailyGoal { *goal };
    return tool_action::Notice { std::string(GOAL_RANGE_NOTICE) };
}

const core::Progress& cached_progress(ToolsPanelState& state, const store::LibraryStore& store)
{
    auto& cache = state.progress_cache;
    // Both stamps must match for the kept ledger to be reused. The returned reference points into
    // the state and shows other figures after the next refresh.
    if (!cache.progress || cache.change_counter != store.change_count || cache.revision != store.revision) {
        cache.progress = store.project ? store::project_progress(store, store.project->id) : core::Progress {};
        cache.change_counter = store.change_count;
        cache.revision = store.revision;
    }
    return *cache.progress;
}

core::DayProgress progress_at(const core::Progress& ledger, platform::SystemTime now)
{
    return core::progress_for_day(ledger, platform::local_date(now));
}

std::string net_words_text(std::int64_t net) { return (net > 0 ? "+" : "") + ui::group_digits(net); }

float goal_fraction(std::int64_t net, std::int64_t goal)
{
    // The lower bound of 1 prevents division by zero. With a goal of 1000, a net of 250 gives
    // 0.25, -40 gives 0 and 1500 gives 1.
    double fraction = static_cast<double>(net) / static_cast<double>(std::max<std::int64_t>(goal, 1));
    return static_cast<float>(std::clamp(fraction, 0.0, 1.0));
}

std::string goal_status_line(const core::DayProgress& today, std::int64_t goal, bool unsaved)
{
    // The ledger's own goal_met flag picks the sentence, not a comparison made here. A negative
    // day adds to the distance: goal 1000 and net -40 leave 1040 words.
    std::string line = today.goal_met ? std::string("Daily goal reached.")
                                      : std::to_string(std::max<std::int64_t>(goal - today.net, 0)) + " net words to your daily goal.";
    if (unsaved)
        line += UNSAVED_PROGRESS_TEXT;
    return line;
}

std::vector<std::string> ledger_lines(const core::Progress& ledger)
{
    std::vector<std::string> lines;
    // Walks from the back, so newest first holds only while the ledger stores its days in
    // ascending order. Of 40 days, the last 30 are listed.
    for (auto day = ledger.days.rbegin(); day != ledger.days.rend() && lines.size() < LEDGER_LINE_LIMIT; ++day)
        lines.push_back(day->day + " \xC2\xB7 " + (day->net > 0 ? "+" : "") + std::to_string(day->net) + " words \xC2\xB7 "
            + std::to_string(day->sessions.size()) + " sessions");
    return lines;
}

}
