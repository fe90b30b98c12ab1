// Ends the program with SIGKILL at random moments while it saves a generated project, and checks
// each following start the way the application starts. Usage:
//   kill_saves [--rounds N] [--words N] [--seed N] [--edits N] [--drop-last-save]
// A round forks a child that opens the library, makes --edits changes (words added, words removed,
// a change without words), saving after each and reporting when each save starts and every save
// that returned success; the parent kills it at a random moment of one of those saves. The next
// start must sweep every temporary file, open a revision no older than the last acknowledged one
// (that very file when equal), and hold a ledger whose net words, less the share of a save whose
// project file never got there, equal the stored project's word change. After the rounds one more edit is saved unkilled, and then the
// ledger's net words must equal the stored word change exactly.
// --drop-last-save rewrites settings.json after each start without what the ledger keeps of the
// last save, as a writer that does not know it would: the drift the mend prevents then shows in the
// figures, and only the figures are reported.

#include "core/commands.hpp"
#include "core/ids.hpp"
#include "core/text.hpp"
#include "gen_project.hpp"
#include "options.hpp"
#include "store/atomic_write.hpp"
#include "store/autosave.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "store/project_json.hpp"
#include "store/stored_project.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string_view>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace mirefold::crash {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
    int rounds = 100;
    std::size_t words = 200'000;
    std::uint64_t seed = 1;
    int edits = 3;
    bool drop_last_save = false;
};

struct Ack {
    std::uint64_t revision = 0;
    std::size_t hash = 0;
};

// What the parent learnt from one child.
struct ChildRun {
    std::vector<Ack> acks;
    bool finished = false;
    std::optional<std::string> error;
    // From the start of each acknowledged save to its acknowledgement.
    std::vector<Clock::duration> saves;
};

// When to kill a child: `after` past the start of its save number `save` (from 1).
struct KillPlan {
    int save = 1;
    Clock::duration after {};
};

struct Figures {
    int killed = 0;
    int finished = 0;
    int ledger_ahead = 0;
    int drift_changed = 0;
    std::int64_t worst_raw_drift = 0;
    std::int64_t worst_settled_drift = 0;
    std::int64_t last_settled_drift = 0;
};

std::string error_text(const store::LibraryError& error) { return error.to_string(); }

Result<store::LibraryStore> start_library(const fs::path& root)
{
    auto lock = store::lock_library(root);
    if (!lock)
        return fail("the library did not open: " + error_text(lock.error()));
    auto library = store::new_library_store(std::move(*lock), root, store::DEFAULT_MAX_RECOVERY_COPIES,
        store::DEFAULT_MAX_RECOVERY_BYTES);
    store::open_active_project(library);
    if (library.error)
        return fail("the active project did not open: " + *library.error);
    if (!library.project)
        return fail("no project is open");
    return library;
}

void collect_files(const core::Folder& folder, std::vector<const core::File*>& files)
{
    for (const auto& child : folder.children) {
        if (const auto* file = std::get_if<core::File>(&child))
            files.push_back(file);
        else
            collect_files(std::get<core::Folder>(child), files);
    }
}

const char* const EDIT_WORDS[] = { "fen", "heron", "reed", "water", "the", "kept", "counsel", "grey", "light", "over" };

// One change with words added, words removed, or none (a title).
core::ProjectCommand random_edit(const core::Project& project, std::mt19937_64& random, int step)
{
    std::vector<const core::File*> files;
    collect_files(project.tree, files);
    const core::File& file = *files[random() % files.size()];
    auto blocks = file.blocks;
    switch (random() % 3) {
    case 0: {
        std::string text = fmt::format("Step {}:", step);
        for (auto n = 1 + random() % 40; n > 0; --n)
            text += fmt::format(" {}", EDIT_WORDS[random() % std::size(EDIT_WORDS)]);
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(random() % (blocks.size() + 1)), core::new_block("p", text));
        return core::ReplaceDocument { file.id, std::move(blocks) };
    }
    case 1:
        if (!blocks.empty()) {
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(random() % blocks.size()));
            return core::ReplaceDocument { file.id, std::move(blocks) };
        }
        break;
    }
    return core::Rename { file.id, fmt::format("Retitled {:x}", random()) };
}

bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        auto n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::size_t project_hash(std::string_view file_text) { return std::hash<std::string_view> {}(file_text); }

// The child's whole life: start, then change and save, reporting on the pipe. Never returns.
[[noreturn]] void child_main(const fs::path& root, int fd, std::uint64_t seed, int edits)
{
    auto library = start_library(root);
    if (!library) {
        write_all(fd, "E " + library.error() + "\n");
        ::_exit(2);
    }
    write_all(fd, "R\n");
    std::mt19937_64 random(seed);
    for (int step = 1; step <= edits; ++step) {
        auto command = random_edit(*library->project, random, step);
        if (auto applied = store::apply_project_command(*library, command); !applied) {
            write_all(fd, "E the edit failed: " + error_text(applied.error()) + "\n");
            ::_exit(2);
        }
        write_all(fd, "S\n");
        if (auto saved = store::save_project_checked(*library); !saved) {
            write_all(fd, "E the save failed: " + error_text(saved.error()) + "\n");
            ::_exit(2);
        }
        // What the save has just put in place: the project's file text, made here whole and apart
        // from the save's own, which writes the chapters it kept from where it keeps them.
        auto text = store::project_file_text(*library->project, library->revision);
        if (!text) {
            write_all(fd, "E the text failed: " + text.error() + "\n");
            ::_exit(2);
        }
        write_all(fd, fmt::format("A {} {}\n", library->revision, project_hash(*text)));
    }
    write_all(fd, "D\n");
    ::_exit(0);
}

// Reads up to and including the next line feed; false at the end of the pipe.
bool read_line(int fd, std::string& line)
{
    line.clear();
    char c = 0;
    for (;;) {
        auto n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

void take_line(const std::string& line, ChildRun& run)
{
    if (line.starts_with("A ")) {
        Ack ack;
        if (std::sscanf(line.c_str(), "A %" SCNu64 " %zu", &ack.revision, &ack.hash) == 2)
            run.acks.push_back(ack);
    } else if (line == "D") {
        run.finished = true;
    } else if (line.starts_with("E ")) {
        run.error = line.substr(2);
    }
}

// Runs one child and kills it as planned, or lets it finish without a plan.
Result<ChildRun> run_child(const fs::path& root, std::uint64_t seed, int edits, std::optional<KillPlan> plan)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return fail("no pipe");
    pid_t pid = ::fork();
    if (pid < 0)
        return fail("no fork");
    if (pid == 0) {
        ::close(fds[0]);
        child_main(root, fds[1], seed, edits);
    }
    ::close(fds[1]);
    ChildRun run;
    std::string line;
    bool ready = read_line(fds[0], line) && line == "R";
    if (!ready)
        take_line(line, run);
    int saves_started = 0;
    Clock::time_point save_started;
    bool killed = false;
    while (ready && read_line(fds[0], line)) {
        if (line == "S") {
            save_started = Clock::now();
            if (plan && !killed && ++saves_started == plan->save) {
                // The random moment itself, not a wait for a state: whatever the child reached is checked.
                std::this_thread::sleep_for(plan->after);
                ::kill(pid, SIGKILL);
                killed = true;
            }
            continue;
        }
        if (line.starts_with("A ") && !killed)
            run.saves.push_back(Clock::now() - save_started);
        take_line(line, run);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ready && !run.error)
        run.error = "the child did not start";
    if (!run.error && !run.finished && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
        run.error = fmt::format("the child ended with status {}", status);
    if (run.error)
        return fail(*run.error);
    return run;
}

std::vector<std::string> temporary_files(const fs::path& root)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->path().filename().string().starts_with(store::TEMP_PREFIX))
            found.push_back(fs::relative(it->path(), root).string());
    return found;
}

std::int64_t net_words(const std::vector<core::ProgressDay>& days)
{
    std::int64_t net = 0;
    for (const auto& day : days)
        net += day.net;
    return net;
}

// What one start finds: the ledger's net words, less the share of a save that never reached the
// project file, against the stored word change.
struct StartCheck {
    std::int64_t raw_drift = 0;
    std::int64_t settled_drift = 0;
    bool ledger_ahead = false;
};

Result<StartCheck> check_start(const fs::path& root, std::int64_t base_words, const std::optional<Ack>& acked,
    bool drop_last_save)
{
    auto library = MF_TRY(start_library(root));
    if (auto left = temporary_files(root); !left.empty())
        return fail("a temporary file was left after the start: " + left.front());
    const auto& id = library.project->id;
    if (acked) {
        if (library.revision < acked->revision)
            return fail(fmt::format("revision {} opened after revision {} was acknowledged", library.revision, acked->revision));
        auto bytes = platform::read_file_capped(root / "projects" / (id + ".json"), 1u << 30);
        if (library.revision == acked->revision && (!bytes || project_hash(*bytes) != acked->hash))
            return fail(fmt::format("revision {} does not hold what was acknowledged", library.revision));
    }
    auto settings = store::read_library_settings(root);
    std::int64_t ledger = 0;
    if (auto found = settings.progress.find(id); found != settings.progress.end())
        ledger = net_words(found->second.days);
    std::int64_t unplaced = 0;
    StartCheck check;
    if (auto last = settings.last_saves.find(id); last != settings.last_saves.end() && last->second.revision == library.revision + 1) {
        unplaced = net_words(last->second.days);
        check.ledger_ahead = true;
    }
    auto stored_change = static_cast<std::int64_t>(core::manuscript_word_count(*library.project)) - base_words;
    check.raw_drift = ledger - stored_change;
    check.settled_drift = ledger - unplaced - stored_change;
    if (drop_last_save && !settings.last_saves.empty()) {
        settings.last_saves.clear();
        if (auto written = store::write_library_settings(root, settings); !written)
            return fail("settings.json was not rewritten: " + error_text(written.error()));
    }
    return check;
}

Result<std::int64_t> import_project(const fs::path& root, std::size_t words, std::uint64_t seed)
{
    auto project = MF_TRY(gen::gen_project(words, seed));
    auto lock = store::lock_library(root);
    if (!lock)
        return fail("the library did not open: " + error_text(lock.error()));
    auto library = store::new_library_store(std::move(*lock), root, store::DEFAULT_MAX_RECOVERY_COPIES,
        store::DEFAULT_MAX_RECOVERY_BYTES);
    std::string text;
    if (auto written = store::write_project_json(project, text); !written)
        return fail("the project did not encode: " + written.error());
    if (auto imported = store::import_backup_and_open(library, text); !imported)
        return fail("the import failed: " + error_text(imported.error()));
    return static_cast<std::int64_t>(core::manuscript_word_count(*library.project));
}

Result<Options> parse_options(int argc, char** argv)
{
    Options options;
    const NumberOption numbers[] = {
        { "--rounds", [&](long value) { options.rounds = static_cast<int>(value); } },
        { "--words", [&](long value) { options.words = static_cast<std::size_t>(value); } },
        { "--seed", [&](long value) { options.seed = static_cast<std::uint64_t>(value); } },
        { "--edits", [&](long value) { options.edits = static_cast<int>(value); } },
    };
    const FlagOption flags[] = { { "--drop-last-save", &options.drop_last_save } };
    MF_TRY_STATUS(parse_check_options(argc, argv, numbers, flags));
    return options;
}

void note_start(const StartCheck& check, Figures& figures)
{
    figures.ledger_ahead += check.ledger_ahead ? 1 : 0;
    if (check.settled_drift != figures.last_settled_drift)
        ++figures.drift_changed;
    figures.last_settled_drift = check.settled_drift;
    if (std::abs(check.raw_drift) > std::abs(figures.worst_raw_drift))
        figures.worst_raw_drift = check.raw_drift;
    if (std::abs(check.settled_drift) > std::abs(figures.worst_settled_drift))
        figures.worst_settled_drift = check.settled_drift;
}

Status run_rounds(const Options& options, const fs::path& root, Figures& figures, std::int64_t& final_drift)
{
    const std::int64_t base_words = MF_TRY(import_project(root, options.words, options.seed));
    std::mt19937_64 moments(options.seed);
    std::optional<Ack> acked;
    // How long each save of a child takes, learnt from the saves that were not killed (the first of
    // a run also reads the stored file back, so it takes longer); the first round runs unkilled to
    // learn it.
    std::vector<Clock::duration> save_times;
    auto child_seed = [&](int round) { return options.seed * 1'000'003 + static_cast<std::uint64_t>(round); };
    for (int round = 1; round <= options.rounds; ++round) {
        std::optional<KillPlan> plan;
        if (!save_times.empty()) {
            // Anywhere in one of the saves, and now and then just after it.
            auto save = moments() % save_times.size();
            double share = std::uniform_real_distribution<double>(0.0, 1.1)(moments);
            plan = KillPlan { 1 + static_cast<int>(save),
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(save_times[save]) * share) };
        }
        auto run = run_child(root, child_seed(round), options.edits, plan);
        if (!run)
            return fail(fmt::format("round {}: {}", round, run.error()));
        if (!run->acks.empty())
            acked = run->acks.back();
        run->finished ? ++figures.finished : ++figures.killed;
        for (std::size_t i = 0; i < run->saves.size(); ++i) {
            if (i < save_times.size())
                save_times[i] = (save_times[i] * 7 + run->saves[i]) / 8;
            else
                save_times.push_back(run->saves[i]);
        }
        auto check = check_start(root, base_words, acked, options.drop_last_save);
        if (!check)
            return fail(fmt::format("round {}: {}", round, check.error()));
        note_start(*check, figures);
        if (!options.drop_last_save && check->settled_drift != 0)
            return fail(fmt::format("round {}: the ledger is {} words off the stored change", round, check->settled_drift));
    }
    auto last = run_child(root, child_seed(options.rounds + 1), 1, std::nullopt);
    if (!last)
        return fail("the last unkilled save: " + last.error());
    acked = last->acks.back();
    auto check = MF_TRY(check_start(root, base_words, acked, false));
    note_start(check, figures);
    final_drift = check.raw_drift;
    return {};
}

int run(int argc, char** argv)
{
    auto options = parse_options(argc, argv);
    if (!options) {
        fmt::print(stderr,
            "kill_saves: {}\nusage: kill_saves [--rounds N] [--words N] [--seed N] [--edits N] [--drop-last-save]\n",
            options.error());
        return 2;
    }
    auto scratch = platform::make_temp_dir("mirefold-kill-");
    if (!scratch) {
        fmt::print(stderr, "kill_saves: no scratch folder: {}\n", scratch.error().text);
        return 2;
    }
    auto started = Clock::now();
    Figures figures;
    std::int64_t final_drift = 0;
    auto ran = run_rounds(*options, *scratch / "library", figures, final_drift);
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    (void)platform::remove_all(*scratch);
    fmt::print("kill saves: {} rounds of {} saves over {} words, seed {}{}: {} killed, {} finished\n",
        options->rounds, options->edits, options->words, options->seed, options->drop_last_save ? " (last saves dropped)" : "",
        figures.killed, figures.finished);
    fmt::print("  ledger ahead of the project file at {} starts, by at most {} words until its revision is saved again\n",
        figures.ledger_ahead, figures.worst_raw_drift);
    fmt::print("  ledger net words minus stored word change: {} at the end, worst {} at a start, changed in {} rounds\n",
        final_drift, figures.worst_settled_drift, figures.drift_changed);
    fmt::print("  {:.1f} s\n", seconds);
    if (!ran) {
        fmt::print("FAIL {}\n", ran.error());
        return 1;
    }
    if (!options->drop_last_save && final_drift != 0) {
        fmt::print("FAIL the ledger ends {} words off the stored change\n", final_drift);
        return 1;
    }
    return 0;
}

}

}

int main(int argc, char** argv) { return mirefold::crash::run(argc, argv); }
