/*
 * Turns counts, timestamps, snapshots and long text into the strings the interface shows. Input
 * that cannot be read as a time is shown as it came.
 */
#include "ui/formats.hpp"

#include "core/ids.hpp"
#include "document/text_unit.hpp"

#include <array>
#include <ctime>
#include <fmt/format.h>

namespace mirefold::ui {

using document::char_count;
using document::char_to_byte_offset;

namespace {

constexpr std::array<std::string_view, 12> MONTHS { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// Milliseconds floored to whole seconds, negative instants included.
std::time_t seconds_of(std::int64_t millis)
{
    // Division rounds towards zero, so a negative remainder needs one second less: -1500 gives -1
    // with remainder -500, and becomes -2.
    std::int64_t seconds = millis / 1000;
    if (millis % 1000 < 0)
        --seconds;
    return static_cast<std::time_t>(seconds);
}

}

std::string format_thousands(std::uint64_t count)
{
    std::string digits = fmt::format("{}", count);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5, giving 1,234,567. The test on i avoids a leading comma for
        // 123.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string group_digits(std::int64_t value)
{
    // The magnitude as unsigned, so the smallest 64-bit number keeps its full value.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return value < 0 ? "-" + format_thousands(magnitude) : format_thousands(magnitude);
}

std::string format_local_datetime(std::string_view timestamp)
{
    auto millis = core::parse_iso_millis(timestamp);
    if (!millis)
        return std::string(timestamp);
    std::time_t seconds = seconds_of(*millis);
    std::tm local {};
    if (!localtime_r(&seconds, &local) || local.tm_mon < 0 || local.tm_mon > 11)
        return std::string(timestamp);
    return fmt::format("{} {} {}, {:02}:{:02}", local.tm_mday, MONTHS[static_cast<std::size_t>(local.tm_mon)], local.tm_year + 1900,
        local.tm_hour, local.tm_min);
}

std::vector<SnapshotChoice> snapshot_choice_labels(const std::vector<core::Snapshot>& snapshots)
{
    std::vector<SnapshotChoice> choices;
    choices.reserve(snapshots.size());
    // Walked backwards, so the last snapshot in the list becomes the first choice.
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it)
        choices.push_back({ it->id, fmt::format("{} \u00b7 {}", it->label, format_local_datetime(it->created)) });
    return choices;
}

std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars)
{
    if (char_count(text) <= max_chars)
        return std::string(text);
    // The ellipsis takes one of the characters: "notebook" cut to 5 keeps "note" and adds it. Zero
    // is handled apart because subtracting 1 would wrap to a huge unsigned number. Cutting at a
    // character's byte offset keeps multi-byte characters whole.
    std::string out(text.substr(0, char_to_byte_offset(text, max_chars == 0 ? 0 : max_chars - 1)));
    out += "\u2026";
    return out;
}

}
