// Builds every disk state that a power loss could leave during real saves and opens each one the
// way the application starts. Usage: crash_states [--rounds N] [--words N] [--subsets N]
// A round is one generated project and one seed for the sampled subsets; the result table lists,
// for each workload and trace variant, how many states were intact, lost an acknowledged save, or
// left a library that does not open. It fails when a recorded trace gives any lost or unreadable
// state, or when a self-test variant, which must give bad states, gives none.

#include "gen_project.hpp"
#include "options.hpp"
#include "replay.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "workloads.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <unordered_map>

namespace mirefold::crash {

namespace {

namespace fs = std::filesystem;

struct Options {
    // Round numbers double as seeds for the project and the subsets, so 3 rounds use seeds 1, 2
    // and 3.
    int rounds = 1;
    std::size_t words = 20'000;
    // Upper limit on the subsets of unflushed changes tried at each point of the trace. With 64,
    // up to 6 pending changes are tried in every combination (2^6 = 64); from 7 on, a sample is
    // taken.
    std::size_t subsets = 64;
};

// What the application finds at start-up in one disk state.
struct Observation {
    // When this is set, judge looks at nothing else, so the other fields may be incomplete.
    std::optional<std::string> error;
    std::optional<std::string> project_id;
    std::uint64_t revision = 0;
    std::string project_file;
    std::int64_t goal = 0;
    std::vector<std::string> recovery_contents;
};

enum class Verdict { Intact, Lost, Unreadable };

struct Counts {
    std::size_t states = 0, intact = 0, lost = 0, unreadable = 0;
    std::size_t bad() const { return lost + unreadable; }
};

// What each variant must show on a workload: nothing bad as recorded; something bad for a
// self-test; the lost states of the folders made as before they became durable.
enum class Expect { NothingBad, SomethingBad, SomethingLost, Report };

struct Check {
    std::size_t workload;
    Variant variant;
    Expect expect;
    // With no flush at all every change stays open, so a quarter of the subsets is plenty to find
    // the bad states and keeps the run short.
    std::size_t subsets_divisor = 1;
};

std::string_view variant_name(Variant variant)
{
    switch (variant) {
    case Variant::AsRecorded: return "as recorded";
    case Variant::WithoutFlushes: return "self-test: flushes removed";
    case Variant::RewriteInPlace: return "self-test: project file rewritten in place";
    case Variant::WithoutFolderCreationFlushes: return "before the mend: folders made without flushing their parent";
    }
    return "";
}

Result<fs::path> scratch_folder()
{
    // A state is written and read once, so memory-backed storage keeps the check fast.
    std::string pattern = "/dev/shm/mirefold-crash-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    // Without /dev/shm, or when no folder can be made there, the platform's temporary folder is
    // used.
    if (fs::is_directory("/dev/shm") && ::mkdtemp(pattern.data()))
        return fs::path(pattern);
    auto made = platform::make_temp_dir("mirefold-crash-");
    if (!made)
        return fail(made.error().text);
    return *made;
}

Status write_state(const fs::path& dir, const DiskState& state)
{
    std::error_code error;
    fs::create_directory(dir, error);
    for (const auto& entry : state.entries) {
        auto path = dir / entry.path;
        // No content marks a folder. The replay lists a folder before what is in it, so creating
        // one level at a time is enough and a file's folder is already there.
        if (!entry.content) {
            fs::create_directory(path, error);
        } else {
            std::ofstream out(path, std::ios::binary);
            out.write(entry.content->data(), static_cast<std::streamsize>(entry.content->size()));
            if (!out)
                return fail("cannot write the state file " + path.string());
        }
        if (error)
            return fail("cannot write the state folder " + path.string() + ": " + error.message());
    }
    return {};
}

// The store's own start-up: the library under its lock, then the active project.
Observation observe(const fs::path& data_dir)
{
    Observation seen;
    auto root = data_dir / "library";
    auto lock = store::lock_library(root);
    if (!lock) {
        seen.error = lock.error().to_string();
        return seen;
    }
    auto library = store::new_library_store(std::move(*lock), root, store::DEFAULT_MAX_RECOVERY_COPIES,
        store::DEFAULT_MAX_RECOVERY_BYTES);
    store::open_active_project(library);
    if (library.error) {
        seen.error = *library.error;
        return seen;
    }
    if (library.project) {
        seen.project_id = library.project->id;
        seen.revision = library.revision;
        // A file that cannot be read counts as empty content instead of an error, so judge
        // compares it with the acknowledged bytes and can report a lost save.
        auto bytes = platform::read_file_capped(root / "projects" / (library.project->id + ".json"), 1u << 30);
        seen.project_file = bytes ? *bytes : std::string();
        seen.goal = store::project_progress(library, library.project->id).goal;
    }
    // Read even when no project is active, since judge looks for kept recovery copies in that case
    // too.
    auto copies = store::list_recovery_copies(library);
    if (!copies) {
        seen.error = copies.error().to_string();
        return seen;
    }
    for (const auto& copy : *copies)
        seen.recovery_contents.push_back(copy.content);
    return seen;
}

// Compares what start-up found with the first `acks` acknowledgements, those given before the
// power loss. For saves and goals only the newest one counts, because it replaces the earlier
// ones; each kept recovery copy must still be present.
Verdict judge(const Observation& seen, const Trace& trace, std::size_t acks,
    const std::map<std::string, std::set<std::string>>& put_in_place)
{
    if (seen.error)
        return Verdict::Unreadable;
    const Acknowledgement* saved = nullptr;
    const Acknowledgement* goal = nullptr;
    for (std::size_t i = 0; i < acks; ++i) {
        const auto& ack = trace.acks[i];
        switch (ack.kind) {
        case Acknowledgement::Kind::ProjectSaved: saved = &ack; break;
        case Acknowledgement::Kind::GoalSet: goal = &ack; break;
        case Acknowledgement::Kind::RecoveryKept:
            if (std::ranges::find(seen.recovery_contents, ack.content) == seen.recovery_contents.end())
                return Verdict::Lost;
            break;
        }
    }
    if (saved) {
        if (seen.project_id != saved->project_id || seen.revision < saved->revision)
            return Verdict::Lost;
        if (seen.revision == saved->revision && seen.project_file != saved->content)
            return Verdict::Lost;
        // A newer revision is allowed: the power may fail after save 6 reached the disk but before
        // it was acknowledged. Its bytes must still equal some content that the trace put under
        // this name, so a torn or mixed file counts as lost.
        auto known = put_in_place.find("library/projects/" + saved->project_id + ".json");
        if (seen.revision > saved->revision && (known == put_in_place.end() || !known->second.contains(seen.project_file)))
            return Verdict::Lost;
    }
    // A goal carries no revision here, so a different value cannot be accepted as a newer one and
    // must match exactly.
    if (goal && (seen.project_id != goal->project_id || seen.goal != goal->goal))
        return Verdict::Lost;
    return Verdict::Intact;
}

// Replays one variant of a recorded run and counts the verdicts. Returns an error, not counts, if
// the replay rejects the trace or a state could not be written.
Result<Counts> check_trace(const WorkloadRun& run, Variant variant, std::size_t subsets, std::uint64_t seed,
    const fs::path& scratch)
{
    Trace trace = transformed(run.trace, variant);
    // Taken from the changed trace, not the recorded one, so the accepted contents come from the
    // same events as the states being judged.
    auto put_in_place = contents_put_in_place(trace);
    Counts counts;
    // Start-up results by state key. The same disk state can turn up after several events, and
    // reading it once is enough because the key names the entries, the file nodes and the writes
    // each file kept.
    std::unordered_map<std::string, Observation> seen;
    std::size_t written = 0;
    Status problem;
    auto visit = [&](const DiskState& state) {
        auto found = seen.find(state.key);
        if (found == seen.end()) {
            // The counter restarts with each call while scratch is shared, so a state folder must
            // be removed after use or the next call would write into old files.
            auto dir = scratch / fmt::format("state-{}", written++);
            // `problem` is true while nothing has failed, so this keeps the first write failure.
            // The visitor cannot stop the replay; the failure is returned after it.
            if (auto made = write_state(dir, state); !made && problem)
                problem = made;
            found = seen.emplace(state.key, observe(dir)).first;
            (void)platform::remove_all(dir);
        }
        ++counts.states;
        // Judged again even for a cached observation, since the verdict depends on the
        // acknowledgements. A folder without the new save can be intact just before its
        // acknowledgement and lost just after it.
        switch (judge(found->second, trace, state.acks, put_in_place)) {
        case Verdict::Intact: ++counts.intact; break;
        case Verdict::Lost: ++counts.lost; break;
        case Verdict::Unreadable: ++counts.unreadable; break;
        }
    };
    // A changed trace no longer ends in the real folder, so only the recorded one is compared with it.
    const auto* final_folder = variant == Variant::AsRecorded ? &run.final_folder : nullptr;
    MF_TRY_STATUS(for_each_crash_state(trace, final_folder, { subsets, seed }, visit));
    MF_TRY_STATUS(problem);
    return counts;
}

bool holds(Expect expect, const Counts& counts)
{
    switch (expect) {
    case Expect::NothingBad: return counts.bad() == 0;
    case Expect::SomethingBad: return counts.bad() > 0;
    case Expect::SomethingLost: return counts.lost > 0;
    case Expect::Report: return true;
    }
    return false;
}

Result<Options> parse_options(int argc, char** argv)
{
    Options options;
    const NumberOption numbers[] = {
        { "--rounds", [&](long value) { options.rounds = static_cast<int>(value); } },
        { "--words", [&](long value) { options.words = static_cast<std::size_t>(value); } },
        { "--subsets", [&](long value) { options.subsets = static_cast<std::size_t>(value); } },
    };
    // Rejects values below 1, so the casts to std::size_t above cannot wrap. The setters refer to
    // the local options and must run before it is returned.
    MF_TRY_STATUS(parse_check_options(argc, argv, numbers));
    return options;
}

// Exit codes: 0 when all checks pass, 1 when one or more fail, 2 when the options, the scratch
// folder or a generated project stop the run.
int run(int argc, char** argv)
{
    auto options = parse_options(argc, argv);
    if (!options) {
        fmt::print(stderr, "crash_states: {}\nusage: crash_states [--rounds N] [--words N] [--subsets N]\n", options.error());
        return 2;
    }
    auto scratch = scratch_folder();
    if (!scratch) {
        fmt::print(stderr, "crash_states: no scratch folder: {}\n", scratch.error());
        return 2;
    }
    const auto all = workloads();
    std::vector<Check> checks;
    for (std::size_t w = 0; w < all.size(); ++w)
        checks.push_back({ w, Variant::AsRecorded, Expect::NothingBad });
    // These name workloads by position, so the order of workloads() matters and it must have at
    // least three. The last field divides the subset limit: 64 / 4 = 16.
    checks.push_back({ 1, Variant::WithoutFlushes, Expect::SomethingBad, 4 });
    checks.push_back({ 0, Variant::RewriteInPlace, Expect::SomethingBad });
    checks.push_back({ 1, Variant::WithoutFolderCreationFlushes, Expect::SomethingLost });
    checks.push_back({ 2, Variant::WithoutFolderCreationFlushes, Expect::Report });

    int failures = 0;
    int passed = 0;
    for (int round = 1; round <= options->rounds; ++round) {
        auto seed = static_cast<std::uint64_t>(round);
        auto project = gen::gen_project(options->words, seed);
        if (!project) {
            fmt::print(stderr, "crash_states: no project: {}\n", project.error());
            return 2;
        }
        std::vector<std::optional<WorkloadRun>> runs(all.size());
        for (const auto& check : checks) {
            auto started = std::chrono::steady_clock::now();
            // A workload's recorded run is shared by the checks on it within a round. A failed one
            // leaves the slot empty, so a later check runs it again.
            auto& run = runs[check.workload];
            if (!run) {
                auto data_dir = *scratch / fmt::format("data-{}-{}", round, check.workload);
                std::error_code error;
                fs::create_directory(data_dir, error);
                auto ran = run_workload(all[check.workload], *project, data_dir);
                (void)platform::remove_all(data_dir);
                if (!ran) {
                    fmt::print("FAIL round {} {}: the workload failed: {}\n", round, all[check.workload].name, ran.error());
                    ++failures;
                    continue;
                }
                run = std::move(*ran);
            }
            // At least 4 subsets remain for small limits: --subsets 8 with divisor 4 would give 2,
            // and is raised to 4.
            auto subsets = std::max<std::size_t>(options->subsets / check.subsets_divisor, 4);
            auto counts = check_trace(*run, check.variant, subsets, seed, *scratch);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (!counts) {
                fmt::print("FAIL round {} {} ({}): {}\n", round, all[check.workload].name, variant_name(check.variant), counts.error());
                ++failures;
                continue;
            }
            bool ok = holds(check.expect, *counts);
            ok ? ++passed : ++failures;
            fmt::print("{} round {} | {} | {} | states {} | intact {} | lost an acknowledged save {} | library unreadable {} | {:.1f} s\n",
                ok ? "ok  " : "FAIL", round, all[check.workload].name, variant_name(check.variant), counts->states,
                counts->intact, counts->lost, counts->unreadable, seconds);
            std::fflush(stdout);
        }
    }
    (void)platform::remove_all(*scratch);
    fmt::print("crash states: {} passed, {} failed\n", passed, failures);
    return failures == 0 ? 0 : 1;
}

}

}

int main(int argc, char** argv) { return mirefold::crash::run(argc, argv); }
