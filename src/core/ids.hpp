#pragma once

// Ids and timestamps, and new records made with a fresh id.

#include "core/model.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mirefold::core {

using IdGenerator = std::function<std::string()>;

// One of A-Z, a-z, 0-9, "_" and "-".
bool is_id_char(char c);

// 1 to 128 bytes of A-Z, a-z, 0-9, "_" and "-".
bool is_valid_id(std::string_view id);

// Hands out ids for one command: valid, and equal to no id of the project nor to one issued before.
struct IdAllocator {
    std::unordered_set<std::string> ids_in_use;
    std::vector<std::string> issued_ids;
    IdGenerator generator;
    // Further ids in use, asked about rather than copied into `ids_in_use`; may be empty.
    std::function<bool(std::string_view)> also_in_use = {};
};

[[nodiscard]] Result<std::string> generate_id(IdAllocator& allocator);

// A source of ids for passes that cannot stop midway: a failure goes into `error_slot` (replacing
// what was there) and the text "invalid id" is returned so the pass can finish.
IdGenerator fresh_id_callback(IdAllocator& allocator, std::optional<std::string>& error_slot);

// A random version-4 UUID as 36 lower-case characters.
std::string new_uuid_text();

// A UTC date and time; `second` may be 60 for a leap second.
struct UtcDateTime {
    std::int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    std::uint32_t nanosecond = 0;
};

// Days of `month` (1 to 12) in the proleptic Gregorian calendar.
unsigned days_in_month(std::int64_t year, unsigned month);

// "%Y-%m-%dT%H:%M:%S%.3fZ"; milliseconds are cut, not rounded. Years outside 0..9999 get a sign.
std::string format_iso_timestamp(const UtcDateTime& time);

// The current UTC time as a timestamp text.
std::string now_iso_timestamp();

// Strict parse of a 24-character timestamp into epoch milliseconds; nothing when it is not one.
std::optional<std::int64_t> parse_iso_millis(std::string_view text);

// Epoch milliseconds as a timestamp text; counts outside the representable years give the epoch.
std::string iso_timestamp_from_millis(std::int64_t millis);

// New records with their defaults. An absent id is a fresh UUID; an absent timestamp is one reading
// of the clock used for both times of the record.
Folder new_folder_node(std::string title, std::optional<std::string> id = std::nullopt,
    std::optional<std::string> timestamp = std::nullopt);
File new_file_node(std::string title, std::optional<std::string> id = std::nullopt,
    std::optional<std::string> timestamp = std::nullopt);
Block new_block(std::string tag, std::string html, std::optional<std::string> id = std::nullopt);
Whiteboard new_whiteboard(std::string title, std::optional<std::string> id = std::nullopt,
    std::optional<std::string> timestamp = std::nullopt);
BoardFolder new_board_folder(std::string title, std::optional<std::string> id = std::nullopt);
Card new_card(std::string type, std::string title, std::optional<std::string> id, double x, double y);
Endpoint new_endpoint(std::string type, std::string id);
// Asks `generator` three times: the project id, the manuscript root's id, the board-tree root's id.
Project new_project(std::string project_name, const IdGenerator& generator,
    std::optional<std::string> timestamp = std::nullopt);

}
