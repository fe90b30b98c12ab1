/*
 * Checks the display text for numbers, dates, snapshot labels and shortened strings against fixed
 * results. Times that get converted are checked inside in_zone, so the machine's own time zone
 * cannot change them.
 */
#include "ui/formats.hpp"

#include "../support/time_zone.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace mirefold::ui;
using mirefold::test_support::in_zone;

TEST(Formats, GroupDigits)
{
    struct Case {
        std::int64_t value;
        std::string_view text;
    } cases[] = {
        { 0, "0" },
        { 999, "999" },
        { 1000, "1,000" },
        { 1234567, "1,234,567" },
        { -12345, "-12,345" },
        { std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808" },
        { std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(group_digits(c.value), c.text) << c.value;
}

TEST(Formats, LocalDateTime)
{
    // POSIX zone strings count westwards, so "UTC-1" is one hour ahead of UTC: 09:05 becomes
    // 10:05, and 23:30 moves into the next day.
    in_zone("UTC-1", [] {
        EXPECT_EQ(format_local_datetime("2026-03-14T09:05:00.000Z"), "14 Mar 2026, 10:05");
        EXPECT_EQ(format_local_datetime("2026-03-03T23:30:00.000Z"), "4 Mar 2026, 00:30");
    });
    // Text without milliseconds, like text that is no date, comes back unchanged, which is why
    // neither check needs a zone.
    EXPECT_EQ(format_local_datetime("2026-03-14T09:05:00Z"), "2026-03-14T09:05:00Z");
    EXPECT_EQ(format_local_datetime("yesterday"), "yesterday");
}

TEST(Formats, SnapshotChoicesNewestFirst)
{
    in_zone("UTC0", [] {
        std::vector<mirefold::core::Snapshot> snapshots(2);
        snapshots[0].id = "s1";
        snapshots[0].label = "First";
        snapshots[0].created = "2026-01-02T03:04:05.000Z";
        snapshots[1].id = "s2";
        snapshots[1].created = "2026-02-03T04:05:06.000Z";
        auto choices = snapshot_choice_labels(snapshots);
        ASSERT_EQ(choices.size(), 2u);
        EXPECT_EQ(choices[0], (SnapshotChoice { "s2", " \u00b7 3 Feb 2026, 04:05" }));
        EXPECT_EQ(choices[1], (SnapshotChoice { "s1", "First \u00b7 2 Jan 2026, 03:04" }));
    });
}

TEST(Formats, TruncateWithEllipsis)
{
    EXPECT_EQ(truncate_with_ellipsis("short", 5), "short");
    EXPECT_EQ(truncate_with_ellipsis("longer", 4), "lon\u2026");
    EXPECT_EQ(truncate_with_ellipsis("\u00e9t\u00e9s", 3), "\u00e9t\u2026");
    EXPECT_EQ(truncate_with_ellipsis("abc", 0), "\u2026");
}
