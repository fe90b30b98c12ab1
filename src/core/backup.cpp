/*
 * Wraps a project in a dated, versioned JSON envelope and reads such text back. Writing validates
 * the project before anything is built. Reading checks size, then JSON, then the envelope, and
 * hands the inner project to the import; JSON without a "format" key skips the envelope check and
 * goes to the import whole. The date readers share one position that moves forward through the
 * text, so they must run in the order of the fields.
 */
#include "core/backup.hpp"

#include "core/ids.hpp"
#include "core/json_parse.hpp"
#include "core/json_text.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "core/validate.hpp"

namespace mirefold::core {

using nlohmann::json;

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UNSUPPORTED_BACKUP = "Unsupported backup format or version.";


// Reads exactly `count` ASCII digits at `pos`.
bool digits(std::string_view text, std::size_t& pos, std::size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // pos moves only once all digits are read; value may hold a partial number after a failure.
    pos += count;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool read_date(std::string_view text, std::size_t& pos)
{
    int year = 0, month = 0, day = 0;
    // The order matters: days_in_month is asked only after month is known to be 1 to 12.
    return digits(text, pos, 4, year) && expect(text, pos, '-') && digits(text, pos, 2, month)
        && expect(text, pos, '-') && digits(text, pos, 2, day) && month >= 1 && month <= 12 && day >= 1
        && unsigned(day) <= days_in_month(year, unsigned(month));
}

bool read_time(std::string_view text, std::size_t& pos)
{
    int hour = 0, minute = 0, second = 0;
    if (!(digits(text, pos, 2, hour) && expect(text, pos, ':') && digits(text, pos, 2, minute)
            && expect(text, pos, ':') && digits(text, pos, 2, second)))
        return false;
    // 60 is a leap second.
    if (hour > 23 || minute > 59 || second > 60)
        return false;
    if (pos < text.size() && text[pos] == '.') {
        std::size_t start = ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        // A point needs at least one digit after it: "12:00:00.5" passes, "12:00:00." does not.
        if (pos == start)
            return false;
    }
    return true;
}

// The offset is required after a time, and its colon too: "+05:30" passes, "+0530" and an empty
// rest fail.
bool read_offset(std::string_view text, std::size_t& pos)
{
    if (pos >= text.size())
        return false;
    char sign = text[pos++];
    if (sign == 'Z' || sign == 'z')
        return true;
    if (sign != '+' && sign != '-')
        return false;
    int hours = 0, minutes = 0;
    return digits(text, pos, 2, hours) && expect(text, pos, ':') && digits(text, pos, 2, minutes)
        && hours <= 23 && minutes <= 59;
}


// Expects an object. The checks run from format to date, so a backup with several faults reports
// the first.
Status check_envelope(const json& backup)
{
    auto format = backup.find("format");
    if (format == backup.end() || !format->is_string()
        || format->get_ref<const std::string&>() != BACKUP_FORMAT)
        return fail(std::string(UNSUPPORTED_BACKUP));
    auto version = backup.find("backupVersion");
    // Compared as a double, so 1 and 1.0 both pass, while the string "1" does not.
    if (version == backup.end() || !version->is_number() || version->get<double>() != 1.0)
        return fail(std::string(UNSUPPORTED_BACKUP));
    std::vector<std::string> keys;
    for (const auto& [key, unused] : backup.items())
        keys.push_back(key);
    if (backup_has_unknown_keys(keys))
        return fail(std::string(UNSUPPORTED_BACKUP));
    auto exported = backup.find("exportedAt");
    // Stays empty when exportedAt is absent or not a string, and is_backup_date rejects an empty
    // text, so these cases share the date error.
    std::string_view date;
    if (exported != backup.end() && exported->is_string())
        date = exported->get_ref<const std::string&>();
    if (!is_backup_date(date))
        return fail("Invalid backup date.");
    return {};
}

// Bare projects and enveloped ones both pass through here, so their import errors are worded
// alike.
Result<ImportOutcome> import_wrapped(const json& project, const IdGenerator& id_generator)
{
    auto imported = import_project_json(project, id_generator);
    if (!imported)
        return fail(wrap_import_error(imported.error()));
    return imported;
}

}

bool is_backup_date(std::string_view text)
{
    std::size_t pos = 0;
    if (!read_date(text, pos))
        return false;
    if (pos == text.size())
        return true;
    char separator = text[pos++];
    if (separator != 'T' && separator != 't' && separator != ' ')
        return false;
    // The last test turns away text left over after the offset.
    return read_time(text, pos) && read_offset(text, pos) && pos == text.size();
}

Result<std::string> write_backup(const Project& project)
{
    if (auto error = validation_error_of(project))
        return fail(*error);
    json backup = json::object();
    // nlohmann::json keeps object keys sorted, so the order of these assignments does not affect
    // the output.
    backup["format"] = BACKUP_FORMAT;
    backup["backupVersion"] = 1u;
    backup["exportedAt"] = now_iso_timestamp();
    backup["project"] = project_to_json(project);
    return to_compact_json(backup);
}

Result<ImportOutcome> read_backup(std::string_view text, const IdGenerator& id_generator)
{
    // The limit counts the text as received, byte-order marks included.
    if (text.size() > BACKUP_SIZE_LIMIT)
        return fail("Backup exceeds 20 MiB.");
    while (text.starts_with(BYTE_ORDER_MARK))
        text.remove_prefix(BYTE_ORDER_MARK.size());
    auto parsed = parse_json_with_depth_limit(text, BACKUP_MAX_NESTING);
    if (!parsed)
        return fail("This file is not valid JSON: " + parsed.error());
    const json& value = *parsed;
    // Values that are not objects go to the import as well, which decides what to report.
    if (!value.is_object() || !value.contains("format"))
        return import_wrapped(value, id_generator);
    MF_TRY_STATUS(check_envelope(value));
    // Stands in for an absent "project", so the end iterator is never dereferenced. Being a const
    // json like the found value, it lets the conditional yield a reference instead of a copy.
    static const json missing_project = nullptr;
    auto project = value.find("project");
    return import_wrapped(project == value.end() ? missing_project : *project, id_generator);
}

}
