/*
 * Checks the writing-progress ledger: merging events into days, the figures shown for one day, the
 * calendar step behind the streak, and taking a merge back. Merging returns a new ledger or an
 * error and leaves its input alone, and the tests compare whole ledgers to show it. Days are
 * strings in year-month-day form, so sorting them by bytes also puts them in date order.
 * apply_progress_events_for gives the same ledger plus a contribution, which withdraw_contribution
 * later subtracts.
 */
#include "core/progress.hpp"

#include <gtest/gtest.h>

using namespace mirefold::core;

namespace {

ProgressEvent event(std::string day, std::string session, std::int64_t net)
{
    return ProgressEvent { std::move(day), std::move(session), net };
}

// Tests that don't care about the goal get 500.
Progress ledger_with(std::vector<ProgressDay> days, std::int64_t goal = 500)
{
    return Progress { goal, std::move(days) };
}

}

TEST(ProgressMerge, SumsNetsAndKeepsDistinctSessionsInOrder)
{
    Progress ledger = ledger_with({ { "2025-03-02", 10, { "a" } } });
    // For 2 March the nets add up to 10 + 5 - 3 + 1 = 13. Session b comes twice but is listed
    // once, after a. 1 March is new and sorts to the front although its event came third.
    auto merged = apply_progress_events(ledger,
        { event("2025-03-02", "b", 5), event("2025-03-02", "a", -3), event("2025-03-01", "b", 7), event("2025-03-02", "b", 1) });
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->goal, 500);
    ASSERT_EQ(merged->days.size(), 2u);
    EXPECT_EQ(merged->days[0], (ProgressDay { "2025-03-01", 7, { "b" } }));
    EXPECT_EQ(merged->days[1], (ProgressDay { "2025-03-02", 13, { "a", "b" } }));
}

TEST(ProgressMerge, EmptyBatchOnlySortsAndZeroNetLeavesNoTrace)
{
    Progress ledger = ledger_with({ { "2025-03-05", 1, { "s" } }, { "2025-03-01", 2, { "s" } } }, 42);
    // An empty batch still sorts the stored days and keeps the goal.
    auto sorted = apply_progress_events(ledger, {});
    ASSERT_TRUE(sorted);
    EXPECT_EQ(sorted->goal, 42);
    EXPECT_EQ(sorted->days[0].day, "2025-03-01");
    EXPECT_EQ(sorted->days[1].day, "2025-03-05");

    // An event with net zero creates neither a day nor a session entry.
    auto zero = apply_progress_events(ledger_with({}), { event("2025-03-09", "s", 0) });
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->days.empty());
}

TEST(ProgressMerge, FormChecksFailTheWholeBatch)
{
    struct Case {
        const char* name;
        ProgressEvent bad;
        bool passes;
    };
    // A day needs four, two and two digits with hyphens, but the calendar is not consulted, so
    // 2025-13-45 passes. The form is checked before a zero net is skipped. A session has 1 to 128
    // bytes. A net may go up to 2^53 - 1 either way, the range in which a double holds each
    // integer exactly.
    const Case cases[] = {
        { "month without leading zero", event("2025-3-07", "s", 1), false },
        { "slashes", event("2025/03/07", "s", 1), false },
        { "letter in year", event("2O25-03-07", "s", 1), false },
        { "zero net still checked", event("2025-3-7x", "s", 0), false },
        { "month 13 day 45 only shape-tested", event("2025-13-45", "s", 1), true },
        { "session of 128 bytes", event("2025-03-07", std::string(128, 'x'), 1), true },
        { "session of 129 bytes", event("2025-03-07", std::string(129, 'x'), 1), false },
        { "empty session", event("2025-03-07", "", 1), false },
        { "net 2^53-1", event("2025-03-07", "s", 9007199254740991), true },
        { "net 2^53", event("2025-03-07", "s", 9007199254740992), false },
        { "net -2^53", event("2025-03-07", "s", -9007199254740992), false },
        { "net -(2^53-1)", event("2025-03-07", "s", -9007199254740991), true },
    };
    const Progress ledger = ledger_with({ { "2025-03-01", 4, { "old" } } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good event first: it must not survive a failing batch.
        auto merged = apply_progress_events(ledger, { event("2025-03-02", "s", 9), c.bad });
        if (c.passes) {
            ASSERT_TRUE(merged);
            // The three are the stored day, the good event's day and the day of the case.
            EXPECT_EQ(merged->days.size(), 3u);
        } else {
            ASSERT_FALSE(merged);
            EXPECT_EQ(merged.error(), "Invalid writing progress event.");
        }
    }
    // The ledger passed in is unchanged after all the passing and failing batches.
    EXPECT_EQ(ledger, ledger_with({ { "2025-03-01", 4, { "old" } } }));
}

TEST(ProgressMerge, MalformedStoredDayStaysAndSortsByBytes)
{
    // Stored days are not checked the way events are, so the odd one is kept. "2025-03-01" is a
    // prefix of "2025-03-01x" and therefore sorts before it.
    auto merged = apply_progress_events(ledger_with({ { "2025-03-01x", 1, {} }, { "2025-03-01", 2, {} } }),
        { event("2025-13-45", "s", 3) });
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->days.size(), 3u);
    EXPECT_EQ(merged->days[0].day, "2025-03-01");
    EXPECT_EQ(merged->days[1].day, "2025-03-01x");
    EXPECT_EQ(merged->days[2].day, "2025-13-45");
}

TEST(ProgressDayFigures, NetSessionsStreakAndGoal)
{
    Progress ledger = ledger_with({
        { "2025-02-27", 50, { "a" } },
        { "2025-02-28", -5, { "a" } },
        { "2025-03-01", 100, { "a" } },
        { "2025-03-02", 200, { "a", "b" } },
        { "2025-03-03", 500, { "c" } },
    });
    struct Case {
        const char* day;
        DayProgress expected;
    };
    // The expected values are net, number of sessions, streak and goal met. On 3 March the streak
    // runs back to 1 March and stops at the negative day, giving 3. 4 March has no words yet, so
    // the streak is counted from the day before and is still 3; on 5 March the day before is empty
    // too, and it is 0. 28 February has a negative net itself and takes its 1 from the 27th.
    const Case cases[] = {
        { "2025-03-03", { 500, 1, 3, true } },
        { "2025-03-04", { 0, 0, 3, false } },
        { "2025-03-05", { 0, 0, 0, false } },
        { "2025-03-02", { 200, 2, 2, false } },
        { "2025-02-28", { -5, 1, 1, false } },
        { "not a day", { 0, 0, 0, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(progress_for_day(ledger, c.day), c.expected);
    }
}

TEST(ProgressDayFigures, StreakCrossesMonthAndYearAndNeedsPositiveNet)
{
    // The days are out of order on purpose, as the lookup must not rely on sorting. 2024 is a leap
    // year, so 29 February comes right before 1 March.
    Progress ledger = ledger_with({ { "2024-12-31", 1, {} }, { "2025-01-01", 1, {} }, { "2024-02-29", 1, {} }, { "2024-03-01", 1, {} } });
    EXPECT_EQ(progress_for_day(ledger, "2025-01-01").streak, 2u);
    EXPECT_EQ(progress_for_day(ledger, "2024-03-01").streak, 2u);
    // Neither a net of 0 nor one of -4 carries a streak, so both days count for nothing.
    EXPECT_EQ(progress_for_day(ledger_with({ { "2025-01-01", 0, {} }, { "2025-01-02", -4, {} } }), "2025-01-02").streak, 0u);
}

TEST(ProgressDayFigures, GoalMetIsSignedAtLeast)
{
    EXPECT_TRUE(progress_for_day(ledger_with({ { "2025-01-01", 500, {} } }), "2025-01-01").goal_met);
    EXPECT_FALSE(progress_for_day(ledger_with({ { "2025-01-01", 499, {} } }), "2025-01-01").goal_met);
    // The day has no entry and so a net of 0, which is at least -1. An unsigned comparison would
    // turn -1 into a huge goal and fail.
    EXPECT_TRUE(progress_for_day(ledger_with({}, -1), "2025-01-01").goal_met);
}

TEST(ProgressDayFigures, PreviousDay)
{
    EXPECT_EQ(previous_day("2025-03-01"), "2025-02-28");
    EXPECT_EQ(previous_day("2024-03-01"), "2024-02-29");
    EXPECT_EQ(previous_day("2025-01-01"), "2024-12-31");
    // The day before would need a year below 0000, which the form cannot express, so the result is
    // empty.
    EXPECT_EQ(previous_day("0000-01-01"), "");
    // Unlike the check on events, this one wants a real date: month 13 and 30 February both give
    // an empty string.
    EXPECT_EQ(previous_day("2025-13-45"), "");
    EXPECT_EQ(previous_day("2025-02-30"), "");
    EXPECT_EQ(previous_day("2025-3-1"), "");
}

TEST(ProgressDayFigures, TodayHasTheDayForm)
{
    std::string today = today_local_date();
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '-');
    EXPECT_EQ(today[7], '-');
    // The date changes with each run, so only its form is tested. previous_day returns text only
    // for a real date, which covers the digits and ranges too.
    EXPECT_NE(previous_day(today), "");
}

TEST(ProgressContribution, MergeTellsWhatItAddedAndWithdrawingItGivesTheLedgerBack)
{
    struct Case {
        const char* name;
        Progress ledger;
        std::vector<ProgressEvent> events;
        std::vector<ProgressDay> added;
    };
    // added holds, for each day, the net of the batch and only those sessions the day did not have
    // before. In the second case 3 - 1 = 2 is added but a is not listed, so withdrawing leaves a
    // in place. Where 5 and -5 cancel out, an entry with net 0 remains because session b is new.
    // Entries follow the order of events, while the ledger itself is sorted.
    const Case cases[] = {
        { "a new day", ledger_with({ { "2025-03-01", 4, { "a" } } }), { event("2025-03-02", "b", 5) },
            { { "2025-03-02", 5, { "b" } } } },
        { "a session the day already had", ledger_with({ { "2025-03-02", 4, { "a" } } }),
            { event("2025-03-02", "a", 3), event("2025-03-02", "a", -1) }, { { "2025-03-02", 2, {} } } },
        { "a new session on a known day", ledger_with({ { "2025-03-02", 4, { "a" } } }), { event("2025-03-02", "b", -6) },
            { { "2025-03-02", -6, { "b" } } } },
        { "words that cancel out still record the session", ledger_with({}),
            { event("2025-03-02", "b", 5), event("2025-03-02", "b", -5) }, { { "2025-03-02", 0, { "b" } } } },
        { "zero net adds nothing", ledger_with({ { "2025-03-02", 4, { "a" } } }), { event("2025-03-02", "b", 0) }, {} },
        { "two days in event order", ledger_with({}, 42), { event("2025-03-03", "a", 1), event("2025-03-01", "a", 2) },
            { { "2025-03-03", 1, { "a" } }, { "2025-03-01", 2, { "a" } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto merged = apply_progress_events_for(c.ledger, c.events, 7);
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->ledger, *apply_progress_events(c.ledger, c.events));
        EXPECT_EQ(merged->contribution, (LedgerContribution { 7, c.added }));
        // Getting the old ledger back exactly means that a day left with no net and no sessions is
        // removed. It also relies on the starting ledger being sorted, since merging sorts it.
        EXPECT_EQ(withdraw_contribution(merged->ledger, merged->contribution), c.ledger);
    }
    EXPECT_FALSE(apply_progress_events_for(ledger_with({}), { event("2025-3-02", "b", 5) }, 7));
}

TEST(ProgressContribution, WithdrawingLeavesWhatItCannotTakeBack)
{
    // The first net is the lowest 64-bit value, written as a subtraction because its magnitude
    // does not fit the signed type as a literal. Taking 1 from it would overflow.
    const Progress ledger = ledger_with({ { "2025-03-02", -9'223'372'036'854'775'807 - 1, { "a" } }, { "2025-03-04", 5, { "a" } } });
    const LedgerContribution contribution { 3,
        { { "2025-03-01", 2, { "b" } }, { "2025-03-02", 1, { "a" } }, { "2025-03-04", 5, { "a" } } } };
    // 1 March is not in the ledger and 2 March would overflow, so both are skipped and 2 March
    // keeps its session as well. 4 March comes to 5 - 5 = 0, loses its only session and
    // disappears.
    EXPECT_EQ(withdraw_contribution(ledger, contribution), ledger_with({ ledger.days[0] }))
        << "a missing day and an overflowing net are passed over; the rest goes";
}
