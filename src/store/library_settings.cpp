/*
 * Turns settings text into a LibrarySettings and back, and wraps that in read, change and write
 * steps on the file under the library root. Reading parses strict JSON and goes down through the
 * ledger map, ledger and day readers, which hand the first fault up to the caller; a ledger's last
 * save is the part that may fail quietly. Writing builds the whole text first, moves a file that
 * does not parse out of the way, and then writes. The functions that change a setting hold one
 * process-wide mutex from read to write, but write_library_settings takes no lock itself.
 */
#include "store/library_settings.hpp"

#include "platform/clock.hpp"
#include "store/atomic_write.hpp"
#include "store/library_paths.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <limits>

namespace mirefold::store {

namespace {

using OrderedJson = nlohmann::ordered_json;

// Repeated keys are known only for parsed files; in-memory values cannot have any.
bool repeated(const StrictJson* parsed, const Json& object)
{
    return parsed && parsed->has_repeated_key(object);
}

Result<std::int64_t> read_i64(const Json& value, const char* what)
{
    // is_number_integer is also true for unsigned values, so the unsigned case comes first:
    // 9223372036854775808 is refused here, where a plain conversion would give a negative number.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return fail(fmt::format("{} does not fit a signed 64-bit integer", what));
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return fail(fmt::format("{} must be an integer", what));
}

// get<std::string>() throws on a value of another type; the check before it turns that into an
// ordinary failure.
Result<std::string> read_string(const Json& value, const char* what)
{
    if (!value.is_string())
        return fail(fmt::format("{} must be a string", what));
    return value.get<std::string>();
}

// The members of a record given as an object (required keys, others ignored, no repeats) or as an
// array of exactly that many elements.
Result<std::vector<const Json*>> record_fields(const Json& value, const StrictJson* parsed,
    std::initializer_list<const char*> keys, const char* what)
{
    // These point into `value`, in the order of `keys`, so they hold only while the caller keeps
    // `value` alive, and callers index them by key position.
    std::vector<const Json*> fields;
    if (value.is_array()) {
        // Elements have no names here, so the count must match exactly: a day of two elements
        // fails rather than reading as one without sessions.
        if (value.size() != keys.size())
            return fail(fmt::format("{} must have {} elements", what, keys.size()));
        for (const auto& element : value)
            fields.push_back(&element);
        return fields;
    }
    if (!value.is_object())
        return fail(fmt::format("{} must be an object or an array", what));
    if (repeated(parsed, value))
        return fail(fmt::format("{} has a repeated key", what));
    for (const char* key : keys) {
        auto found = value.find(key);
        if (found == value.end())
            return fail(fmt::format("{} is missing `{}`", what, key));
        fields.push_back(&*found);
    }
    return fields;
}

// The object {"day": "d", "net": 250, "sessions": ["s"]} and the array ["d", 250, ["s"]] give the
// same day. The indexes below follow the key list, so changing its order changes what the array
// form means.
Result<core::ProgressDay> read_day(const Json& value, const StrictJson* parsed)
{
    auto fields = MF_TRY(record_fields(value, parsed, { "day", "net", "sessions" }, "progress day"));
    core::ProgressDay day;
    day.day = MF_TRY(read_string(*fields[0], "day"));
    day.net = MF_TRY(read_i64(*fields[1], "net"));
    if (!fields[2]->is_array())
        return fail("sessions must be an array");
    for (const auto& session : *fields[2])
        day.sessions.push_back(MF_TRY(read_string(session, "session")));
    return day;
}

Result<core::Progress> read_progress(const Json& value, const StrictJson* parsed)
{
    auto fields = MF_TRY(record_fields(value, parsed, { "goal", "days" }, "progress"));
    core::Progress progress;
    progress.goal = MF_TRY(read_i64(*fields[0], "goal"));
    if (!fields[1]->is_array())
        return fail("days must be an array");
    for (const auto& day : *fields[1])
        progress.days.push_back(MF_TRY(read_day(day, parsed)));
    return progress;
}

// Null reads as no active project, which is a success; a value that is neither null nor a string
// is a failure, and that fails the whole settings.
Result<std::optional<std::string>> read_active(const Json& value)
{
    if (value.is_null())
        return std::optional<std::string>();
    return std::optional<std::string>(MF_TRY(read_string(value, "active")));
}

constexpr const char* LAST_SAVE_KEY = "lastSave";

// A last save that does not read is passed over: without it the ledger reads as an older writer
// left it, which is still a whole ledger.
std::optional<core::LedgerContribution> read_last_save(const Json& ledger, const StrictJson& parsed)
{
    // A ledger in array form has exactly two elements, goal and days, so it has no place for a
    // last save.
    if (!ledger.is_object())
        return std::nullopt;
    auto found = ledger.find(LAST_SAVE_KEY);
    if (found == ledger.end() || !found->is_object() || repeated(&parsed, *found))
        return std::nullopt;
    auto revision = found->find("revision");
    auto days = found->find("days");
    // The end checks stand before the dereferences they guard. The parser keeps non-negative
    // integers as unsigned, so a revision of -1 or 3.0 is passed over.
    if (revision == found->end() || !revision->is_number_unsigned() || days == found->end() || !days->is_array())
        return std::nullopt;
    core::LedgerContribution contribution { revision->get<std::uint64_t>(), {} };
    for (const auto& day : *days) {
        auto read = read_day(day, &parsed);
        // One bad day drops the whole contribution, since a part of it would misstate what that
        // save added.
        if (!read)
            return std::nullopt;
        contribution.days.push_back(std::move(*read));
    }
    return contribution;
}

// A ledger that does not read fails all the settings, unlike a last save. The last save is stored
// after its ledger has been read, so last_saves gets no id here that progress lacks.
Status read_progress_map(const Json& value, const StrictJson& parsed, LibrarySettings& settings)
{
    if (!value.is_object())
        return fail("progress must be an object");
    // A project id given twice keeps its later ledger, which the parser has already chosen.
    for (auto it = value.begin(); it != value.end(); ++it) {
        settings.progress.emplace(it.key(), MF_TRY(read_progress(it.value(), &parsed)));
        if (auto last_save = read_last_save(it.value(), parsed))
            settings.last_saves.emplace(it.key(), std::move(*last_save));
    }
    return {};
}

// ordered_json writes members in the order they were added, so the assignments below set the key
// order in the file.
OrderedJson days_json(const std::vector<core::ProgressDay>& days)
{
    OrderedJson list = OrderedJson::array();
    for (const auto& day : days) {
        OrderedJson sessions = OrderedJson::array();
        for (const auto& session : day.sessions)
            sessions.push_back(session);
        OrderedJson entry = OrderedJson::object();
        entry["day"] = day.day;
        entry["net"] = day.net;
        entry["sessions"] = std::move(sessions);
        list.push_back(std::move(entry));
    }
    return list;
}

// A null `last_save` leaves the member out altogether; read_last_save then finds none.
OrderedJson progress_json(const core::Progress& progress, const core::LedgerContribution* last_save)
{
    OrderedJson object = OrderedJson::object();
    object["goal"] = progress.goal;
    object["days"] = days_json(progress.days);
    if (last_save) {
        OrderedJson saved = OrderedJson::object();
        saved["revision"] = last_save->revision;
        saved["days"] = days_json(last_save->days);
        object[LAST_SAVE_KEY] = std::move(saved);
    }
    return object;
}

std::filesystem::path settings_path(const std::filesystem::path& root)
{
    return join_library_path(root, SETTINGS_FILE);
}

// Moves an existing settings.json that does not read out of the way of the next write.
// Settings bytes that are there and do not read as settings: the file is kept aside before a write.
bool is_unreadable_settings(const platform::IoResult<std::string>& bytes)
{
    // A missing file is not unreadable, as there is nothing to keep. Another read error counts as
    // unreadable, because the file may still hold ledgers.
    if (bytes)
        return !parse_library_settings(*bytes);
    return !bytes.error().is_not_found();
}

LibraryStatus move_settings_aside(const std::filesystem::path& root)
{
    auto aside = join_library_path(root, kept_aside_settings_name(root));
    if (auto moved = platform::rename_replace(settings_path(root), aside); !moved)
        return std::unexpected(library_io_error(moved.error()));
    return {};
}

LibraryStatus keep_unreadable_settings_aside(const std::filesystem::path& root)
{
    if (!is_unreadable_settings(platform::read_file_capped(settings_path(root), MAX_SETTINGS_BYTES)))
        return {};
    return move_settings_aside(root);
}

LibrarySettings read_settings_of(const LibraryStore& store)
{
    return read_library_settings(store.root);
}

}

// Walks the ledgers and looks up each one's last save, so a last save whose project has no ledger
// is not written.
Result<std::string> library_settings_text(const LibrarySettings& settings)
{
    OrderedJson progress = OrderedJson::object();
    for (const auto& [id, ledger] : settings.progress) {
        auto last_save = settings.last_saves.find(id);
        progress[id] = progress_json(ledger, last_save != settings.last_saves.end() ? &last_save->second : nullptr);
    }
    OrderedJson root = OrderedJson::object();
    root["active"] = settings.active ? OrderedJson(*settings.active) : OrderedJson(nullptr);
    root["progress"] = std::move(progress);
    // dump throws when a string is not valid UTF-8; callers get that as a failed result instead of
    // an exception.
    try {
        return root.dump(2);
    } catch (const std::exception& ex) {
        return fail(json_write_failure("settings", ex));
    }
}

Result<LibrarySettings> parse_library_settings(std::string_view text)
{
    auto parsed = MF_TRY(parse_json_strict(text));
    const Json& value = parsed.value;
    LibrarySettings settings;
    // The array form is [active, progress], and both may be left off from the end: [] gives the
    // defaults and ["p"] sets the active project alone.
    if (value.is_array()) {
        if (value.size() > 2)
            return fail("settings have too many elements");
        if (value.size() > 0)
            settings.active = MF_TRY(read_active(value[0]));
        if (value.size() > 1)
            MF_TRY_STATUS(read_progress_map(value[1], parsed, settings));
        return settings;
    }
    if (!value.is_object())
        return fail("settings must be an object or an array");
    // A repeated top-level key is refused, while a repeated project id inside progress is
    // accepted.
    if (parsed.has_repeated_key(value))
        return fail("settings have a repeated key");
    if (auto active = value.find("active"); active != value.end())
        settings.active = MF_TRY(read_active(*active));
    if (auto progress = value.find("progress"); progress != value.end())
        MF_TRY_STATUS(read_progress_map(*progress, parsed, settings));
    return settings;
}

std::unique_lock<std::recursive_mutex> lock_settings_file()
{
    // One mutex serves every library root in the process. It is recursive, so a thread that
    // already holds it, such as one running the `change` of update_library_settings, can lock it
    // again without deadlock. The lock lasts as long as the returned object, so callers keep it in
    // a named variable.
    static std::recursive_mutex settings_file;
    return std::unique_lock(settings_file);
}

// A caller cannot tell defaults from a failed read here; update_library_settings reads the bytes
// itself because it needs that difference.
LibrarySettings read_library_settings(const std::filesystem::path& root)
{
    auto bytes = platform::read_file_capped(settings_path(root), MAX_SETTINGS_BYTES);
    if (!bytes)
        return {};
    auto settings = parse_library_settings(*bytes);
    if (!settings)
        return {};
    return std::move(*settings);
}

std::string kept_aside_settings_name(const std::filesystem::path& root)
{
    // Whole seconds keep fractions out of the formatted name. Two files kept within the same
    // second therefore get the same stem, which the numbering below tells apart.
    auto now = std::chrono::time_point_cast<std::chrono::seconds>(platform::now_utc());
    std::string stem = fmt::format("settings.unreadable-{:%Y%m%d-%H%M%S}", now);
    std::string name = stem + ".json";
    // Counting starts at 2 because the plain name is the first: with it and "-2" both present, the
    // third try ends in "-3.json".
    for (int n = 2;; ++n) {
        // A name the system cannot look up is taken; the rename then reports the failure.
        auto kind = platform::entry_kind(join_library_path(root, name), platform::FollowLinks::No);
        if (!kind || !*kind)
            return name;
        name = fmt::format("{}-{}.json", stem, n);
    }
}

// Takes no lock, so a caller that read the settings first must hold lock_settings_file over both
// steps, or a change written in between is lost.
LibraryStatus write_library_settings(const std::filesystem::path& root, const LibrarySettings& settings)
{
    auto text = library_settings_text(settings);
    if (!text)
        return library_fail(text.error());
    // Comes after the text is built, so settings that cannot be written as JSON leave the existing
    // file in its place. A failed move returns before the write, which would otherwise replace the
    // unreadable file.
    MF_TRY_STATUS(keep_unreadable_settings_aside(root));
    return write_library_file(settings_path(root), *text);
}

LibraryStatus update_library_settings(const std::filesystem::path& root,
    const std::function<LibraryStatus(LibrarySettings&)>& change)
{
    auto locked = lock_settings_file();
    auto bytes = platform::read_file_capped(settings_path(root), MAX_SETTINGS_BYTES);
    std::optional<LibrarySettings> read;
    if (bytes)
        if (auto parsed = parse_library_settings(*bytes))
            read = std::move(*parsed);
    // Judged from the bytes already read, so the decision and the settings handed to `change` come
    // from the same contents. Testing `read` first spares a second parse of a good file.
    const bool unreadable = !read && is_unreadable_settings(bytes);
    LibrarySettings settings = read ? std::move(*read) : LibrarySettings {};
    // Runs before anything on disk is touched, with the mutex held, so a slow `change` keeps other
    // settings writers waiting.
    MF_TRY_STATUS(change(settings));
    auto text = library_settings_text(settings);
    if (!text)
        return library_fail(text.error());
    // Waits until both `change` and the text have succeeded; moving earlier would leave no
    // settings.json behind after a failure in either.
    if (unreadable)
        MF_TRY_STATUS(move_settings_aside(root));
    return write_library_file(settings_path(root), *text);
}

// Returns a copy, and a default ledger for an id that has none, so an unknown project is not
// reported.
core::Progress project_progress(const LibraryStore& store, std::string_view project_id)
{
    auto settings = read_settings_of(store);
    if (auto found = settings.progress.find(std::string(project_id)); found != settings.progress.end())
        return found->second;
    return core::Progress {};
}

LibraryStatus set_daily_goal(const LibraryStore& store, std::string_view project_id, std::int64_t goal)
{
    // Both ends are allowed: 1 and 1,000,000 pass, 0 and 1,000,001 fail before the lock is taken
    // or the file read.
    if (goal < 1 || goal > 1'000'000)
        return library_fail(std::string(DAILY_GOAL_RANGE_TEXT));
    auto locked = lock_settings_file();
    auto settings = read_settings_of(store);
    // The index operator adds a default ledger for a project without one; an existing ledger keeps
    // its days and changes only its goal.
    settings.progress[std::string(project_id)].goal = goal;
    return write_library_settings(store.root, settings);
}

LibraryStatus set_project_progress(const LibraryStore& store, std::string_view project_id, core::Progress progress)
{
    auto locked = lock_settings_file();
    auto settings = read_settings_of(store);
    // try_emplace inserts only when the id has no ledger. An existing ledger stays as it is and
    // `progress` is not used, though the settings are still written.
    settings.progress.try_emplace(std::string(project_id), std::move(progress));
    return write_library_settings(store.root, settings);
}

LibraryStatus set_active_project_if_unset(const LibraryStore& store, std::string_view project_id)
{
    auto locked = lock_settings_file();
    auto settings = read_settings_of(store);
    // The check and the write happen under one lock, so of two threads calling this at once, the
    // later sees the earlier one's choice. Finding a project already set is a success and writes
    // nothing.
    if (settings.active)
        return {};
    settings.active = std::string(project_id);
    return write_library_settings(store.root, settings);
}

// The null `parsed` skips the repeated-key checks. `value` is held by this call, which outlives
// the pointers record_fields takes into it, and the result owns its strings.
Result<core::Progress> progress_from_json_value(Json value)
{
    return read_progress(value, nullptr);
}

Result<core::ProgressDay> progress_day_from_json_value(Json value)
{
    return read_day(value, nullptr);
}

}
