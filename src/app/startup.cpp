/*
 * Builds the application state in one pass: the library is locked and opened, earlier data is
 * brought over, settings are read, and then the parts that depend on both are made. Failures
 * travel up as results or empty optionals and end as text in the state's error or notice, where a
 * later one replaces an earlier one. The import that runs at start-up is steered by marker files
 * in the library folder, while the one run on request goes straight to the same import call and
 * ignores them. The process timing and the development paths stand apart and touch no application
 * state.
 */
#include "app/startup.hpp"

#include "app/dialog.hpp"
#include "app/frame.hpp"
#include "models/pack_manifest.hpp"
#include "platform/desktop_open.hpp"
#include "platform/fs.hpp"
#include "core/ids.hpp"
#include "store/atomic_write.hpp"
#include "store/legacy_import.hpp"
#include "store/library_session.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <unistd.h>

namespace mirefold::app {

// The lock must come before the sweeps of temporary files, because another running copy could
// still be writing them. It is then moved into the new store, so this function no longer owns it
// when it returns.
Result<store::LibraryStore> open_library(const std::filesystem::path& data_dir)
{
    std::filesystem::path library = data_dir / "library";
    auto lock = store::lock_library(library);
    if (!lock) {
        // Only this kind of failure has a remedy the user can act on, so it gets its own sentence;
        // the other kinds are shown with their detail.
        if (lock.error().kind == store::LibraryError::Kind::AlreadyOpen)
            return fail(std::string(ALREADY_OPEN_SENTENCE));
        return fail("Your project library could not be opened: " + lock.error().to_string());
    }
    // The library lock is held and no worker has started: nothing of ours is writing beside it.
    store::remove_temporary_files(data_dir);
    for (const auto* pack : { &models::CONTINUITY_PACK, &models::PASSAGE_FINDER_PACK })
        store::remove_temporary_files(models::pack_folder(*pack, data_dir).folder);
    return store::new_library_store(std::move(*lock), library, store::DEFAULT_MAX_RECOVERY_COPIES, store::DEFAULT_MAX_RECOVERY_BYTES);
}

// Subtracts the kernel's start time from the time since boot. With 100 ticks per second, a start
// at tick 12345 is 123.45 s after boot, so at 125.00 s the answer is 1.55.
std::optional<double> seconds_since_process_start()
{
    auto stat = platform::read_file_capped("/proc/self/stat", 4096);
    if (!stat)
        return std::nullopt;
    // The command name in brackets may hold spaces; the start time is the 20th field after it.
    auto close = stat->rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // The last bracket is the one that counts, since the name may itself hold one: from "42 (a) b)
    // S 1" the text kept is " S 1".
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    // Each pass overwrites the field, so the 20th one is left at the end. A line that is too short
    // puts the stream in a failed state, which is tested below.
    for (int i = 0; i < 20 && fields >> field; ++i) { }
    char* end = nullptr;
    unsigned long long ticks = std::strtoull(field.c_str(), &end, 10);
    long per_second = sysconf(_SC_CLK_TCK);
    timespec now {};
    // The boot clock goes on counting while the machine sleeps, as the kernel's start time does; a
    // clock that stops during sleep would give too small a figure. The two tests on the end
    // pointer refuse a field without digits and one with anything after them.
    if (!fields || end == field.c_str() || *end != '\0' || per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::nullopt;
    double since_boot = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    return std::max(0.0, since_boot - static_cast<double>(ticks) / static_cast<double>(per_second));
}

std::string first_frame_line(double seconds, double processor_seconds)
{
    return fmt::format("first frame shown at {:.3f}s, {:.3f}s of processor time\n", seconds, processor_seconds);
}

std::optional<assist::PassageFinderPaths> development_passage_paths(const char* passage_dir, const char* runtime_library)
{
    if (!passage_dir || !runtime_library)
        return std::nullopt;
    // Absolute from the start, so that loading the library never searches a folder for it.
    std::filesystem::path folder(passage_dir);
    std::error_code unresolved;
    // Resolved against the current folder without needing the file to exist; existence is checked
    // with the other three below.
    std::filesystem::path library = std::filesystem::absolute(runtime_library, unresolved);
    if (unresolved)
        return std::nullopt;
    assist::PassageFinderPaths paths { folder / "model.fp16-weights.onnx", folder / "tokenizer.json", folder / "passage.json", library, {}, {} };
    for (const auto* file : { &paths.model, &paths.tokenizer, &paths.settings, &paths.runtime_library }) {
        std::error_code error;
        // The link itself is examined, not its target, so a link to a regular file is refused. A
        // missing file is not a regular one either, which is why the error code needs no look of
        // its own.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*file, error)))
            return std::nullopt;
    }
    return paths;
}

namespace {

// Links are followed, so one that leads nowhere counts as missing. The error-code form keeps a
// failed lookup from throwing during start-up.
bool marker_present(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(path, error));
}

std::string projects_word(std::size_t count)
{
    return count == 1 ? "project" : "projects";
}

}

// At most one import runs per call, tested from the widest to the narrowest: without the version
// marker the full import, with it but without the research marker the records alone, and with only
// the reviews marker missing the reviews.
EarlierEditionOutcome bring_over_earlier_edition(const store::LibraryStore& store, const std::optional<std::filesystem::path>& profile)
{
    const std::filesystem::path markers[] = { store.root / store::PREVIOUS_VERSION_MARKER, store.root / store::PREVIOUS_RESEARCH_MARKER,
        store.root / store::PREVIOUS_REVIEWS_MARKER };
    bool version_done = marker_present(markers[0]), research_done = marker_present(markers[1]);
    // With all three markers there, the profile is not even read, so an ordinary start pays only
    // for three file lookups.
    if (version_done && research_done && marker_present(markers[2]))
        return {};
    EarlierEditionOutcome outcome;
    auto failed = [&](const store::LibraryError& error) { outcome.error = std::string(store::LEGACY_READ_FAILED_PREFIX) + error.to_string(); };
    // Without a profile the markers are still written below, so one that turns up later is not
    // imported at start-up and has to be asked for.
    if (profile) {
        auto records = store::read_legacy_browser_data(*profile);
        if (!records) {
            failed(records.error());
        } else if (!version_done) {
            if (auto report = store::import_legacy_data(store, *records); !report) {
                failed(report.error());
            } else {
                // Notice and error are independent here: three projects imported and one failed
                // sets both. A count of zero leaves the notice empty, so nothing is announced.
                if (std::size_t count = report->imported.size())
                    outcome.notice = fmt::format("Brought {} {} over from the previous version.", count, projects_word(count));
                if (!report->failures.empty())
                    outcome.error = fmt::format("{}", fmt::join(report->failures, " "));
                outcome.settings = report->earlier_settings;
            }
        } else if (!research_done) {
            if (auto written = store::write_legacy_records(store, *records); !written)
                failed(written.error());
        } else if (auto written = store::import_legacy_reviews(store, *records); !written) {
            failed(written.error());
        }
    }
    // A marker that cannot be written only means the import is tried again next time.
    for (const auto& marker : markers)
        (void)store::write_file_atomic(marker, core::now_iso_timestamp());
    return outcome;
}

namespace {

// Imported projects take precedence over research decisions: with 2 projects and decisions for 3,
// only the 2 are mentioned. Failures are added to the same sentence instead of going to the error
// text as at start-up, so they can also follow the "nothing new" text.
std::string on_request_notice(const store::LegacyImportReport& report)
{
    std::string notice;
    if (std::size_t count = report.imported.size())
        notice = fmt::format("Brought {} {} over from the previous version.", count, projects_word(count));
    else if (std::uint64_t count = report.research_projects)
        notice = fmt::format("Brought saved research decisions for {} {} over from the previous version.", count, projects_word(count));
    else
        notice = std::string(NOTHING_NEW_NOTICE);
    if (!report.failures.empty())
        notice += fmt::format(" {}", fmt::join(report.failures, " "));
    return notice;
}

}

void bring_over_on_request(AppState& state, const std::optional<std::filesystem::path>& profile)
{
    if (!state.store || !profile)
        return;
    auto records = store::read_legacy_browser_data(*profile);
    if (!records) {
        state.error = records.error().to_string();
        return;
    }
    bring_over_records(state, *records);
}

void bring_over_records(AppState& state, const std::vector<store::LegacyRecords>& records)
{
    if (!state.store)
        return;
    auto report = store::import_legacy_data(*state.store, records);
    // A failed import leaves the lists, the research state and any notice already showing as they
    // were.
    if (!report) {
        state.error = report.error().to_string();
        return;
    }
    state.lists_key.loaded = false;
    state.research.reset();
    state.notice = Notice { on_request_notice(*report), std::chrono::steady_clock::now() };
}

AppState create_app(const store::DataFolderChoice& choice)
{
    AppState state;
    // Where no data folder can be worked out, the program still starts, with a folder under the
    // system's temporary one.
    state.data_dir = store::default_data_dir().value_or(platform::temp_dir() / "Mirefold");
    if (choice.copied)
        state.notice = Notice { std::string(COPIED_NOTICE), {} };
    // The first of several possible errors: a library that will not open, a failed import or the
    // store's own error replaces it below.
    state.error = choice.message;

    // Kept outside the library branch because settings are loaded whether or not the library
    // opened.
    std::optional<nlohmann::json> earlier_settings;
    if (auto library = open_library(state.data_dir)) {
        state.store = std::move(*library);
        // The import runs before the active project is opened, so what came over is already in the
        // library by then.
        auto earlier = bring_over_earlier_edition(*state.store, store::find_legacy_browser_data());
        if (earlier.notice)
            state.notice = Notice { std::move(*earlier.notice), {} };
        if (earlier.error)
            state.error = std::move(earlier.error);
        earlier_settings = std::move(earlier.settings);
        store::open_active_project(*state.store);
        if (state.store->error)
            state.error = state.store->error;
    } else {
        state.error = library.error();
    }

    // Settings already in the data folder win over the earlier edition's, which win over the
    // defaults.
    if (auto loaded = load_settings(state.data_dir)) {
        state.settings = std::move(*loaded);
    } else if (earlier_settings) {
        state.settings = normalize_settings(*earlier_settings);
        // Unsaved, the brought-over settings still hold for this run; the next start has defaults.
        (void)save_settings(state.data_dir, state.settings);
    } else {
        state.settings = default_settings();
    }
    if (has_open_project(state))
        state.views.workspace = workspace::new_workspace(*state.store);
    // Has to follow the settings, since the theme is read from them.
    state.palette = ui::palette_for_theme(state.settings.theme);
    // A browser that could not be started is told about when its opener ends, a frame later.
    platform::set_opener_failure_hook(ui::wake_window_thread);
    state.boards = boards::new_boards_state();
    state.continuity_pack = models::create_pack_runtime(state.data_dir, store::write_file_atomic);
    state.passage_finder = models::start_pack_load(models::pack_folder(models::PASSAGE_FINDER_PACK, state.data_dir), store::write_file_atomic);
    // An unset variable comes back as null, which is taken as having no development paths.
    state.passage_finder_paths = development_passage_paths(std::getenv("MRF_PASSAGE_DIR"), std::getenv("ORT_DYLIB_PATH"));
    state.update_state = new_update_ui();
    // Notices made above carry an empty time. Stamping them here counts their age from the end of
    // start-up, so a slow import does not use up the time they are shown.
    if (state.notice)
        state.notice->set_at = std::chrono::steady_clock::now();
    open_dialog_from_env(state);
    return state;
}

}
