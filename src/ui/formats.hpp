#pragma once

// Numbers and times written as the interface shows them.

#include "core/model.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::ui {

// The decimal text with "," before every group of three digits from the right: 1234567 is
// "1,234,567", and the largest unsigned 64-bit count keeps all its digits.
std::string format_thousands(std::uint64_t count);
// The same with "-" before a negative number.
std::string group_digits(std::int64_t value);

// A stored timestamp in the computer's local time as "14 Mar 2026, 09:05"; a text that is not a
// stored timestamp comes back unchanged.
std::string format_local_datetime(std::string_view timestamp);

// One choice of the snapshot list: the snapshot's id and "{label} · {local time}".
struct SnapshotChoice {
    std::string id;
    std::string label;

    bool operator==(const SnapshotChoice&) const = default;
};
// Newest first: the last stored snapshot leads.
std::vector<SnapshotChoice> snapshot_choice_labels(const std::vector<core::Snapshot>& snapshots);

// The text shortened to at most `max_chars` characters, ending in "…" when it was cut (a limit of
// 0 still gives "…").
std::string truncate_with_ellipsis(std::string_view text, std::size_t max_chars);

}
