// The autosave of an open 200k-word project (its floor also at 50k to 1.6M words) (stored revision check, ledger merge into
// settings.json, atomic replace of the project file) next to a plain write, fsync and rename of
// the same bytes, and next to the floor of its two-file protocol: the same file-system calls with
// the same bytes, in the same order, with nothing worked out.
#include "bench_support.hpp"
#include "core/commands.hpp"
#include "core/ids.hpp"
#include "paired_timing.hpp"
#include "platform/fs.hpp"
#include "store/autosave.hpp"
#include "store/library_session.hpp"
#include "store/project_files.hpp"
#include "store/stored_project.hpp"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

using namespace mirefold;
using namespace std::chrono_literals;

using bench::die;

const core::File* first_file(const core::Folder& folder)
{
    for (const auto& node : folder.children) {
        if (const auto* file = std::get_if<core::File>(&node); file && !file->blocks.empty())
            return file;
        if (const auto* sub = std::get_if<core::Folder>(&node))
            if (const auto* found = first_file(*sub))
                return found;
    }
    return nullptr;
}

struct Session {
    std::filesystem::path dir;
    std::shared_ptr<store::MonotonicInstant> now = std::make_shared<store::MonotonicInstant>(1000s);
    store::LibraryStore store;
    std::string file_id;
    std::vector<core::Block> blocks;

    explicit Session(std::size_t words)
    {
        dir = bench::temp_folder("mirefold-bench-session-");
        auto clock = now;
        store = bench::open_generated_library(dir, words, [clock] { return *clock; });
        const core::File* file = first_file(store.project->tree);
        if (!file)
            die("the generated project has no text");
        file_id = file->id;
        blocks = file->blocks;
    }
    ~Session() { (void)platform::remove_all(dir); }

    // One debounced document edit that changes the word count, then the pause that makes it due.
    void edit(std::int64_t round)
    {
        auto changed = blocks;
        changed[0].html += round % 2 ? " and more" : "";
        if (auto applied = store::apply_project_command(store, core::ReplaceDocument { file_id, changed }, "doc:" + file_id);
            !applied)
            die(applied.error().to_string());
        *now += 600ms;
    }
};

// One open library per size, kept for the whole run: generating a large project takes longer than
// timing its saves.
Session& session(std::size_t words = 200'000)
{
    static std::map<std::size_t, std::unique_ptr<Session>> sessions;
    auto& kept = sessions[words];
    if (!kept)
        kept = std::make_unique<Session>(words);
    return *kept;
}

// Counts what the platform layer asks of the disk while installed; saves call it from two threads.
class DiskRequests final : public platform::FsTestHook {
public:
    DiskRequests() : m_previous(platform::set_fs_test_hook(this)) {}
    ~DiskRequests() override { platform::set_fs_test_hook(m_previous); }
    DiskRequests(const DiskRequests&) = delete;
    DiskRequests& operator=(const DiskRequests&) = delete;

    void changed(const platform::FsChange& change) override
    {
        switch (change.kind) {
        case platform::FsChange::Kind::SyncFile: ++file_flushes; break;
        case platform::FsChange::Kind::SyncDirectory: ++folder_flushes; break;
        case platform::FsChange::Kind::Rename: ++renames; break;
        default: break;
        }
    }

    std::atomic<int> file_flushes { 0 };
    std::atomic<int> folder_flushes { 0 };
    std::atomic<int> renames { 0 };

private:
    platform::FsTestHook* m_previous;
};

void write_whole(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            die("write failed");
        done += static_cast<std::size_t>(n);
    }
}

// A plain write, fsync and rename of the bytes, without the folder flush or anything else.
void plain_write_fsync_rename(const std::filesystem::path& dir, std::string_view text)
{
    std::filesystem::path target = dir / "plain.json";
    std::filesystem::path temporary = dir / "plain.tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        die("open failed");
    write_whole(fd, text);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
        die("fsync or rename failed");
}

// Writes `bytes` to `target` as the atomic write of the library does, with nothing worked out: the
// folder looked up, a fresh temporary file created exclusively, written, flushed and closed, renamed
// over the target, the folder flushed.
void floor_replace(const std::filesystem::path& target, std::string_view bytes)
{
    std::filesystem::path folder = target.parent_path();
    std::filesystem::path temporary = folder / "tmp-floor";
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        die("stat failed");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
        die("open failed");
    write_whole(fd, bytes);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
        die("fsync or rename failed");
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0)
        die("folder flush failed");
}

// The floor of one autosave: the ledger's settings.json, then the project file, each replaced as
// above, in folders of their own beside the library.
struct SaveFloor {
    std::filesystem::path settings;
    std::filesystem::path project;

    explicit SaveFloor(const std::filesystem::path& dir)
        : settings(dir / "floor" / "settings.json")
        , project(dir / "floor" / "projects" / "project.json")
    {
        std::filesystem::create_directories(project.parent_path());
    }

    void write(std::string_view settings_bytes, std::string_view project_bytes) const
    {
        floor_replace(settings, settings_bytes);
        floor_replace(project, project_bytes);
    }
};

std::string read_whole(const std::filesystem::path& path)
{
    auto bytes = platform::read_file_capped(path, 64 * 1024 * 1024);
    if (!bytes)
        die("could not read " + path.string());
    return std::move(*bytes);
}

// The bytes of the open project's file as the last save left them.
std::string saved_project_bytes(const Session& s)
{
    auto path = store::project_file_path(s.store.root, s.store.project->id);
    if (!path)
        die("no project file path");
    return read_whole(*path);
}

// One edit and the autosave it makes due, timed on the wall clock; the benchmark's own timing is
// paused on return, for the reference to be timed next.
double timed_autosave(benchmark::State& state, Session& s, std::int64_t round)
{
    state.PauseTiming();
    s.edit(round);
    state.ResumeTiming();
    double seconds = bench::wall_seconds([&] {
        auto wait = store::autosave_if_due(s.store);
        benchmark::DoNotOptimize(wait);
    });
    state.PauseTiming();
    if (s.store.dirty)
        die(s.store.error.value_or("autosave did not run"));
    return seconds;
}

// The window's autosave after an edit of one chapter: the project file's text made as the frames
// before the save make it, slice by slice, then written on the save thread; timed from the first
// slice to the save's end on the wall clock, paused on return as above.
double timed_window_autosave(benchmark::State& state, Session& s, std::int64_t round)
{
    state.PauseTiming();
    s.edit(round);
    state.ResumeTiming();
    double seconds = bench::wall_seconds([&] {
        while (store::prepare_save_text(s.store, std::chrono::hours(1))) { }
        if (!store::start_background_save(s.store))
            die("the window's save did not start");
        auto outcome = store::finish_background_save(s.store, store::SaveWait::Yes);
        if (!outcome || !*outcome)
            die(s.store.error.value_or("the window's save failed"));
    });
    state.PauseTiming();
    return seconds;
}

// One autosave after an edit of one chapter; ratio: against a plain write, fsync and rename of the
// bytes that autosave wrote, timed right after it in every iteration (wall clock: the waits for
// the disk are the larger part of both).
void BM_autosave(benchmark::State& state)
{
    Session& s = session();
    std::int64_t round = 0;
    std::vector<double> autosave_times;
    std::vector<double> plain_times;
    for (auto _ : state) {
        autosave_times.push_back(timed_autosave(state, s, ++round));
        std::string project = saved_project_bytes(s);
        plain_times.push_back(bench::wall_seconds([&] { plain_write_fsync_rename(s.dir, project); }));
        state.ResumeTiming();
    }
    // What one autosave asks of the disk, counted on one more save after the timed ones; the plain
    // reference makes one file flush and one rename.
    {
        DiskRequests requests;
        s.edit(++round);
        (void)store::autosave_if_due(s.store);
        if (s.store.dirty)
            die(s.store.error.value_or("autosave did not run"));
        state.counters["file_flushes"] = requests.file_flushes.load();
        state.counters["folder_flushes"] = requests.folder_flushes.load();
        state.counters["renames"] = requests.renames.load();
    }
    state.counters["ratio"] = bench::median(autosave_times) / bench::median(plain_times);
    state.counters["autosave_ms"] = bench::median(autosave_times) * 1e3;
    state.counters["plain_ms"] = bench::median(plain_times) * 1e3;
    state.counters["bytes"] = static_cast<double>(saved_project_bytes(s).size());
}

// One autosave after an edit of one chapter; ratio: against its floor (SaveFloor) writing the
// settings.json and project file bytes that this autosave wrote, timed right after it in every
// iteration (wall clock).
template<double (*timed)(benchmark::State&, Session&, std::int64_t)>
void autosave_against_floor(benchmark::State& state)
{
    Session& s = session(static_cast<std::size_t>(state.range(0)));
    SaveFloor floor(s.dir);
    const std::filesystem::path settings = s.store.root / "settings.json";
    std::int64_t round = 0;
    std::vector<double> autosave_times;
    std::vector<double> floor_times;
    for (auto _ : state) {
        autosave_times.push_back(timed(state, s, ++round));
        std::string ledger = read_whole(settings);
        std::string project = saved_project_bytes(s);
        floor_times.push_back(bench::wall_seconds([&] { floor.write(ledger, project); }));
        state.ResumeTiming();
    }
    state.counters["ratio"] = bench::median(autosave_times) / bench::median(floor_times);
    state.counters["autosave_ms"] = bench::median(autosave_times) * 1e3;
    state.counters["floor_ms"] = bench::median(floor_times) * 1e3;
}

void BM_autosave_floor(benchmark::State& state)
{
    autosave_against_floor<timed_autosave>(state);
}

// The same for the window's autosave, which makes its text in the frames before it and writes on
// the save thread.
void BM_window_autosave_floor(benchmark::State& state)
{
    autosave_against_floor<timed_window_autosave>(state);
}

// The parts of the autosave that the plain write does not have.
void BM_read_stored_revision(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        auto stored = store::read_stored_project(s.store, s.store.project->id);
        if (!stored)
            die(stored.error().to_string());
        benchmark::DoNotOptimize(stored->revision);
    }
}

void BM_encode_project_file(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        auto text = store::project_file_text(*s.store.project, s.store.revision);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_autosave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_autosave_floor)->Arg(50'000)->Arg(200'000)->Arg(800'000)->Arg(1'600'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_window_autosave_floor)->Arg(50'000)->Arg(200'000)->Arg(800'000)->Arg(1'600'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_read_stored_revision)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_encode_project_file)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
