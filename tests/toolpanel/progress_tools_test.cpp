/*
 * Checks how the daily goal, the streak and the ledger lines are worked out, first on hand-built
 * ledgers and then through a real store. The plain tests pass in fixed dates, moments and time
 * zones, so their results don't depend on the day or place of the run. The fixture tests fill the
 * panel's cached ledger before changing the store, then read it again to see that the cache
 * follows a saved goal and a saved text.
 */
#include "panel_fixture.hpp"

#include "../support/time_zone.hpp"

#include "store/autosave.hpp"
#include "toolpanel/progress_tools.hpp"
#include "store/library_settings.hpp"

#include <chrono>
#include <fmt/format.h>

using namespace mirefold;
using namespace mirefold::toolpanel;
using mirefold::test_support::in_zone;

namespace {

// Days keep the order they are given, oldest first in the calls here, and each gets a single
// session id.
core::Progress ledger(std::vector<std::pair<std::string, std::int64_t>> days)
{
    core::Progress progress;
    for (auto& [day, net] : days)
        progress.days.push_back({ day, net, { "s1" } });
    return progress;
}

platform::SystemTime utc(int y, unsigned m, unsigned d, int hour, int minute)
{
    using namespace std::chrono;
    // sys_days counts in UTC, so the moment is the same whatever zone the machine or in_zone has
    // set.
    return time_point_cast<milliseconds>(sys_days(year(y) / month(m) / day(d)) + hours(hour) + minutes(minute));
}

// The n-th day of 2024 (from 1) as a ledger day.
std::string day_of_year(int n)
{
    using namespace std::chrono;
    // Adding to a day count leaves month ends to the calendar: n = 32 adds 31 days to 1 January
    // and gives 2024-02-01.
    year_month_day date { sys_days(year(2024) / January / 1) + days(n - 1) };
    return fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
}

class ProgressToolsTest : public test::PanelSession { };

}

TEST(DailyGoal, OnlyWholeNumbersFromOneToAMillionAreGoals)
{
    struct Case {
        std::string text;
        std::optional<std::int64_t> goal;
    };
    // Outer blanks, one plus sign and leading zeros are accepted, but separators between digits
    // are not. Both limits are tried from each side: 1 and 1000000 pass, 0 and 1000001 don't. The
    // twenty-digit text doesn't fit in 64 bits and must be refused, not wrapped into range.
    const Case cases[] = {
        { "250", 250 }, { "  250\t", 250 }, { "+250", 250 }, { "1", 1 }, { "1000000", 1'000'000 }, { "0001", 1 },
        { "0", std::nullopt }, { "-5", std::nullopt }, { "1000001", std::nullopt }, { "12a", std::nullopt }, { "+", std::nullopt },
        { "-", std::nullopt }, { "", std::nullopt }, { "1 000", std::nullopt }, { "1,000", std::nullopt }, { "2.5", std::nullopt },
        { "99999999999999999999", std::nullopt }, { "++5", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_daily_goal(c.text), c.goal) << "text: '" << c.text << "'";
    // A refused text still yields an action, a notice, so the caller can queue the result without
    // checking the text first.
    auto refused = daily_goal_action("12a");
    ASSERT_TRUE(std::holds_alternative<tool_action::Notice>(refused));
    EXPECT_EQ(std::get<tool_action::Notice>(refused).text, "Choose a goal between 1 and 1,000,000 words.");
}

TEST(Streak, CountsBackAcrossMonthAndYearEnds)
{
    struct Case {
        core::Progress ledger;
        std::string today;
        std::uint64_t streak;
    };
    // A today without an entry doesn't end the streak: 30 April and 1 May still count 2 on 2 May.
    // A day with zero net words does, so 3 to 5 March with a zero on the 4th gives 1. A newest
    // entry three days old gives 0.
    const Case cases[] = {
        { ledger({ { "2024-02-28", 5 }, { "2024-02-29", 5 }, { "2024-03-01", 5 } }), "2024-03-01", 3 },
        { ledger({ { "2023-02-28", 5 }, { "2023-03-01", 5 } }), "2023-03-01", 2 },
        { ledger({ { "2024-12-30", 5 }, { "2024-12-31", 5 }, { "2025-01-01", 5 } }), "2025-01-01", 3 },
        { ledger({ { "2024-04-30", 5 }, { "2024-05-01", 5 } }), "2024-05-02", 2 },
        { ledger({ { "2024-03-03", 5 }, { "2024-03-04", 5 } }), "2024-03-05", 2 },
        { ledger({ { "2024-03-03", 5 }, { "2024-03-04", 0 }, { "2024-03-05", 5 } }), "2024-03-05", 1 },
        { ledger({ { "2024-03-02", 5 } }), "2024-03-05", 0 },
        { ledger({}), "2024-03-05", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::progress_for_day(c.ledger, c.today).streak, c.streak) << "today " << c.today;
}

TEST(Streak, TodayIsTheLocalDateOfTheMomentNotTheUtcOne)
{
    auto days = ledger({ { "2024-12-30", 10 }, { "2024-12-31", 20 }, { "2025-01-01", 30 } });
    auto moment = utc(2024, 12, 31, 23, 30);
    in_zone("UTC0", [&] {
        auto today = progress_at(days, moment);
        EXPECT_EQ(today.net, 20);
        EXPECT_EQ(today.streak, 2u);
    });
    // POSIX zone strings state what to add to local time to reach UTC, so -9 lies east: 23:30 on
    // 31 December becomes 08:30 on 1 January.
    in_zone("JST-9", [&] {
        auto today = progress_at(days, moment);
        EXPECT_EQ(today.net, 30) << "already New Year's Day east of Greenwich";
        EXPECT_EQ(today.streak, 3u);
    });
    in_zone("EST5", [&] {
        // Five hours behind UTC, 03:00 on 1 January is 22:00 on 31 December, so the entry for 1
        // January must not count yet.
        auto today = progress_at(days, utc(2025, 1, 1, 3, 0));
        EXPECT_EQ(today.net, 20) << "still New Year's Eve west of it";
        EXPECT_EQ(today.streak, 2u);
    });
}

TEST(GoalStatus, TheLineAndTheBarFollowTheNetWords)
{
    core::DayProgress reached { 520, 1, 1, true };
    EXPECT_EQ(goal_status_line(reached, 500, false), "Daily goal reached.");
    EXPECT_FLOAT_EQ(goal_fraction(520, 500), 1.0f);
    // Words lost add to what is owed: 500 - (-40) = 540. The bar, however, stays between 0 and 1,
    // so -40 draws as empty and 520 of 500 as full.
    core::DayProgress behind { -40, 1, 0, false };
    EXPECT_EQ(goal_status_line(behind, 500, true), "540 net words to your daily goal. Unsaved changes are not yet included in the daily ledger.");
    EXPECT_FLOAT_EQ(goal_fraction(-40, 500), 0.0f);
    EXPECT_EQ(net_words_text(-40), "-40");
    EXPECT_EQ(net_words_text(1250), "+1,250");
    EXPECT_EQ(net_words_text(0), "0");
}

TEST(LedgerLines, TheNewestThirtyDaysComeFirst)
{
    core::Progress progress;
    // Day i gets -i net words, except day 45 with 250, so a line's figure tells which day it
    // shows. The newest thirty are days 45 down to 16, at indexes 44 to 15, which is why the last
    // line reads -16.
    for (int i = 1; i <= 45; ++i)
        progress.days.push_back({ day_of_year(i), i == 45 ? 250 : -i,
            { "a", "b" } });
    auto lines = ledger_lines(progress);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front(), progress.days[44].day + " \xC2\xB7 +250 words \xC2\xB7 2 sessions");
    EXPECT_EQ(lines.back(), progress.days[15].day + " \xC2\xB7 -16 words \xC2\xB7 2 sessions");
}

TEST_F(ProgressToolsTest, SavingAGoalStoresItAndTheTabReadsItAgain)
{
    int changed = 0;
    // This read fills the cache with the old goal; without it, the later read could not show that
    // saving drops the cached ledger.
    const core::Progress& before = cached_progress(panel, *open_store);
    EXPECT_EQ(before.goal, 500);
    auto h = host();
    h.library_changed = [&] { ++changed; };
    // The valid goal and the refused one run in one batch: the refusal must leave 750 in place,
    // and library_changed must fire once, not twice.
    std::vector<ToolAction> actions { daily_goal_action(" 750 "), daily_goal_action("0") };
    carry_out_tool_actions(h, actions);

    EXPECT_EQ(store::project_progress(*open_store, project().id).goal, 750);
    EXPECT_EQ(store::read_library_settings(open_store->root).progress.at(project().id).goal, 750) << "settings.json holds the goal";
    EXPECT_EQ(cached_progress(panel, *open_store).goal, 750) << "the cached ledger was dropped";
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(notices, (std::vector<std::string> { "Daily goal saved.", "Choose a goal between 1 and 1,000,000 words." }));
}

TEST_F(ProgressToolsTest, TheDaysFigureMovesWithASave)
{
    std::string today = core::today_local_date();
    // Reading the figure now caches a ledger with 0 for today, so a stale cache would show after
    // the save.
    EXPECT_EQ(core::progress_for_day(cached_progress(panel, *open_store), today).net, 0);
    type_unsaved("Marsh lights drift over the fen ");
    carry_out({ tool_action::Notice {} });
    ASSERT_TRUE(store::save_project_checked(*open_store));
    auto figures = core::progress_for_day(cached_progress(panel, *open_store), today);
    // The typed text has six words, and they must come from a ledger read again after the save.
    EXPECT_EQ(figures.net, 6);
    EXPECT_EQ(figures.session_count, 1u);
}
