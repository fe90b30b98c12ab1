/*
 * Makes and checks ids, turns UTC calendar times into epoch counts and text and back, and builds
 * new records from both. Ids come either from an allocator, which tries its generator until an id
 * is unused, or straight from a random UUID. Timestamps go through a day count, so one pair of
 * calendar conversions serves the clock, the parser and the formatter. The record builders at the
 * end take a caller's id or timestamp as given, without checking it.
 */
#include "core/ids.hpp"

#include "core/chars.hpp"
#include "platform/random.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

namespace mirefold::core {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: the fraction yields the month starts 0, 31, 61 and so on. For 1970-01-01
    // the year is 1969, the era 4, the year of the era 369 and this day 306, so the result is
    // 584388 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // The same steps backwards. Day 0 becomes 719468, which is era 4 and day 135080 of it, then
    // year 369 of the era, day 306 and month index 10, which is 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // Uses the month just set: January and February go back to the following calendar year.
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// `second_of_day` must lie in 0 to 86399, as negative values would wrap in the unsigned fields.
UtcDateTime from_days_and_seconds(std::int64_t days, std::int64_t second_of_day, std::uint32_t nanos)
{
    UtcDateTime t;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<unsigned>(second_of_day / 3600);
    t.minute = static_cast<unsigned>(second_of_day % 3600 / 60);
    t.second = static_cast<unsigned>(second_of_day % 60);
    t.nanosecond = nanos;
    return t;
}

// Rounds down where C++ division rounds towards zero: -1 over 1000 gives -1, not 0, which times
// before 1970 need.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Does not check the length: the caller must know that `count` characters exist from `pos`. `out`
// holds a partial value on failure.
bool read_digits(std::string_view text, std::size_t pos, std::size_t count, unsigned& out)
{
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

[[noreturn]] void fatal(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}

}

unsigned days_in_month(std::int64_t year, unsigned month)
{
    static constexpr unsigned DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // 2000 and 2024 are leap years, 1900 is not. The month indexes the table, so it must be 1 to
    // 12.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

namespace {

// Every id of a project passes through the id test on each validation: a table keeps it cheap.
constexpr std::array<bool, 256> ID_CHARS = [] {
    std::array<bool, 256> table {};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = is_ascii_alnum(c) || c == '_' || c == '-';
    return table;
}();

}

bool is_id_char(char c)
{
    // Plain char may be signed, so without the cast a byte from 0x80 up could become a negative
    // index.
    return ID_CHARS[static_cast<unsigned char>(c)];
}

bool is_valid_id(std::string_view id)
{
    if (id.empty() || id.size() > 128)
        return false;
    bool valid = true;
    for (char c : id)
        valid &= ID_CHARS[static_cast<unsigned char>(c)];
    return valid;
}

Result<std::string> generate_id(IdAllocator& allocator)
{
    // Only a collision is tried again, at most 100 times in all; an invalid id fails at once. The
    // bound ends the loop for a generator that keeps repeating itself.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = allocator.generator();
        if (!is_valid_id(candidate))
            return fail("ID generator returned an invalid ID");
        // `also_in_use` is tested before the call, since calling an empty std::function throws.
        if (allocator.ids_in_use.contains(candidate) || (allocator.also_in_use && allocator.also_in_use(candidate)))
            continue;
        // Recorded before it is returned, so a later call cannot issue the same id.
        allocator.ids_in_use.insert(candidate);
        allocator.issued_ids.push_back(candidate);
        return candidate;
    }
    return fail("ID generator repeatedly collided");
}

IdGenerator fresh_id_callback(IdAllocator& allocator, std::optional<std::string>& error_slot)
{
    // The callback holds references, so the allocator and the slot must outlive it. The fallback
    // text contains a space and so fails is_valid_id; callers have to look at the slot once the
    // pass is done.
    return [&allocator, &error_slot]() -> std::string {
        auto id = generate_id(allocator);
        if (id)
            return std::move(*id);
        error_slot = std::move(id).error();
        return "invalid id";
    };
}

std::string new_uuid_text()
{
    // The platform source aborts when the operating system cannot give random bytes.
    return platform::uuid_v4();
}

std::string format_iso_timestamp(const UtcDateTime& t)
{
    // Year 12345 becomes "+12345" and year -5 becomes "-0005".
    std::string year = t.year >= 0 && t.year <= 9999
        ? fmt::format("{:04}", t.year)
        : fmt::format("{}{:04}", t.year < 0 ? '-' : '+', t.year < 0 ? -t.year : t.year);
    return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", year, t.month, t.day, t.hour, t.minute,
        t.second, t.nanosecond / 1000000);
}

std::string now_iso_timestamp()
{
    using namespace std::chrono;
    const auto since_epoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    if (since_epoch < 0)
        fatal("system time before Unix epoch");
    // The count is not negative here, so plain division and remainder are enough.
    const std::int64_t seconds = since_epoch / 1000000000;
    const auto nanos = static_cast<std::uint32_t>(since_epoch % 1000000000);
    return format_iso_timestamp(from_days_and_seconds(seconds / 86400, seconds % 86400, nanos));
}

std::optional<std::int64_t> parse_iso_millis(std::string_view text)
{
    // The length is tested first, which keeps the indexing here and in read_digits within the
    // text.
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != '.' || text[23] != 'Z')
        return std::nullopt;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    if (!read_digits(text, 0, 4, year) || !read_digits(text, 5, 2, month) || !read_digits(text, 8, 2, day)
        || !read_digits(text, 11, 2, hour) || !read_digits(text, 14, 2, minute)
        || !read_digits(text, 17, 2, second) || !read_digits(text, 20, 3, millis))
        return std::nullopt;
    // The month is checked before days_in_month uses it as an index. Second 60 is accepted and
    // counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;
    const std::int64_t days = days_from_civil(year, month, day);
    // 1970-01-02T00:00:01.500Z gives 86401 seconds and so 86401500.
    return ((days * 86400 + hour * 3600 + minute * 60 + second) * 1000) + millis;
}

std::string iso_timestamp_from_millis(std::int64_t millis)
{
    // For -1 this gives second -1 with 999 ms, then day -1 and second 86399 of it:
    // 1969-12-31T23:59:59.999Z.
    const std::int64_t seconds = floor_div(millis, 1000);
    // Near the ends of the range seconds * 1000 no longer fits, so the remainder is taken directly.
    const auto ms = static_cast<std::uint32_t>((millis % 1000 + 1000) % 1000);
    const std::int64_t days = floor_div(seconds, 86400);
    const std::int64_t second_of_day = seconds - days * 86400;
    // Bounds of the representable calendar, checked on the day count so no year arithmetic overflows.
    if (days < days_from_civil(-262143, 1, 1) || days > days_from_civil(262142, 12, 31))
        return "1970-01-01T00:00:00.000Z";
    return format_iso_timestamp(from_days_and_seconds(days, second_of_day, ms * 1000000));
}

Folder new_folder_node(std::string title, std::optional<std::string> id, std::optional<std::string> timestamp)
{
    Folder f;
    f.id = id ? std::move(*id) : new_uuid_text();
    f.title = std::move(title);
    f.created = timestamp ? std::move(*timestamp) : now_iso_timestamp();
    // Copied rather than read from the clock again, so a new record has equal times.
    f.modified = f.created;
    return f;
}

File new_file_node(std::string title, std::optional<std::string> id, std::optional<std::string> timestamp)
{
    File f;
    f.id = id ? std::move(*id) : new_uuid_text();
    f.title = std::move(title);
    f.created = timestamp ? std::move(*timestamp) : now_iso_timestamp();
    f.modified = f.created;
    f.meta.status = "draft";
    return f;
}

Block new_block(std::string tag, std::string html, std::optional<std::string> id)
{
    Block b;
    b.id = id ? std::move(*id) : new_uuid_text();
    b.tag = std::move(tag);
    b.html = std::move(html);
    return b;
}

Whiteboard new_whiteboard(std::string title, std::optional<std::string> id, std::optional<std::string> timestamp)
{
    Whiteboard w;
    w.id = id ? std::move(*id) : new_uuid_text();
    w.title = std::move(title);
    w.created = timestamp ? std::move(*timestamp) : now_iso_timestamp();
    w.modified = w.created;
    return w;
}

BoardFolder new_board_folder(std::string title, std::optional<std::string> id)
{
    BoardFolder f;
    f.id = id ? std::move(*id) : new_uuid_text();
    f.title = std::move(title);
    return f;
}

Card new_card(std::string type, std::string title, std::optional<std::string> id, double x, double y)
{
    Card c;
    c.id = id ? std::move(*id) : new_uuid_text();
    c.type = std::move(type);
    c.title = std::move(title);
    c.x = x;
    c.y = y;
    // The starting size is fixed; only the position comes from the caller.
    c.w = 240.0;
    c.h = 160.0;
    return c;
}

Endpoint new_endpoint(std::string type, std::string id)
{
    return Endpoint { std::move(type), std::move(id) };
}

Project new_project(std::string project_name, const IdGenerator& generator, std::optional<std::string> timestamp)
{
    // Settled once and shared, so the project and its manuscript root carry the same time.
    std::string time = timestamp ? std::move(*timestamp) : now_iso_timestamp();
    Project p;
    p.version = 3;
    // Separate statements fix the order in which ids are drawn. The results are not checked here,
    // so with fresh_id_callback a failure shows only in its error slot.
    p.id = generator();
    std::string tree_id = generator();
    std::string board_root_id = generator();
    p.project_name = std::move(project_name);
    p.created = time;
    p.content_modified = time;
    p.tree = new_folder_node("Manuscript", std::move(tree_id), time);
    p.wb_folder_tree = new_board_folder("Boards", std::move(board_root_id));
    return p;
}

}
