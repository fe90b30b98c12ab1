/*
 * Follows an update from the check to the start of the installer, and also tests how
 * development_passage_paths accepts files. Outcomes travel through the job slot: a worker, or a
 * test in its place, posts one under a job number, and the next poll_update_state turns it into a
 * phase or returns the installer's path. The Poll tests do this with a clock moved by hand, while
 * the UpdateWorkers test runs real workers against a loopback HTTPS server. The UpdateHandOver
 * tests take the last step, where the project must be saved before the installer starts and a
 * successful start ends the program.
 */
#include "app/frame.hpp"
#include "app/startup.hpp"
#include "app/update_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "../store/session_fixture.hpp"
#include "../update/signing.hpp"
#include "platform/fs.hpp"
#include "support/loopback_https.hpp"

using namespace mirefold::app;
using namespace std::chrono_literals;

namespace {

// An update section whose time moves only when a test changes `now`. Each call is one poll, and
// gives a path only when a finished download is waiting.
struct Poll {
    UpdateUi ui = new_update_ui();
    // Far enough from zero that samples dated 300 seconds back still have a positive time.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point(1000s);
    int repaints = 0;

    std::optional<std::filesystem::path> operator()()
    {
        // The clock captures by reference, so a change to `now` counts from the next poll. Every
        // repaint asked for must be a quarter of a second ahead.
        return poll_update_state(
            ui, [&](double after) { EXPECT_EQ(after, 0.25); ++repaints; }, UpdateClock { [&] { return now; } });
    }
    // Looked up on each call, so a test sees whichever job the slot holds at that moment.
    UpdateJob& job() { return *ui.job_slot->job; }
};

}

TEST(UpdateState, PollTurnsTheCurrentJobsOutcomeIntoThePhase)
{
    Poll poll;
    EXPECT_FALSE(poll());
    EXPECT_EQ(poll.repaints, 0) << "an idle section is not polled";

    poll.ui.phase = update_phase::Checking {};
    // With 3 as the current number, an outcome posted under 2 belongs to another job.
    poll.ui.job_number = 3;
    post_update_outcome(poll.job(), 2, update_outcome::Latest {});
    EXPECT_FALSE(poll());
    EXPECT_TRUE(std::holds_alternative<update_phase::Checking>(poll.ui.phase)) << "another job's outcome is dropped";
    // The section is still checking after the dropped outcome, so the poll asked for another
    // repaint to come back.
    EXPECT_EQ(poll.repaints, 1);

    post_update_outcome(poll.job(), 3, update_outcome::Available { { "0.5.0", "", "https://x", "sig" } });
    EXPECT_FALSE(poll());
    // 0.4.1 is the running program's own version, so the expected texts here and below change
    // along with it.
    EXPECT_EQ(update_status_text(poll.ui), "Version 0.5.0 is available (you have 0.4.1).");

    poll.ui.phase = update_phase::Downloading {};
    post_update_outcome(poll.job(), 3, update_outcome::DownloadFinished { std::filesystem::path("/tmp/setup.exe") });
    // A finished download is returned to the caller and leaves the phase alone; hand_over_update
    // takes over from there.
    EXPECT_EQ(poll(), std::filesystem::path("/tmp/setup.exe"));
    EXPECT_TRUE(std::holds_alternative<update_phase::Downloading>(poll.ui.phase));

    // The same outcome carries either a path or an error text. std::string is spelled out because
    // a bare literal could convert to a path as well.
    post_update_outcome(poll.job(), 3, update_outcome::DownloadFinished { std::string("The download does not match its signature, so it was not installed.") });
    EXPECT_FALSE(poll());
    ASSERT_TRUE(std::holds_alternative<update_phase::Failed>(poll.ui.phase));
    EXPECT_EQ(std::get<update_phase::Failed>(poll.ui.phase).text,
        "The update was not installed. The download does not match its signature, so it was not installed.");
    // The number goes from 3 to 4, so anything still posted under 3 no longer matches and is
    // dropped.
    EXPECT_EQ(poll.ui.job_number, 4u) << "a recorded failure retires the running job";
    EXPECT_EQ(update_status_text(poll.ui), "You have version 0.4.1.");
}

TEST(UpdateState, DownloadFailsOnlyAfterMoreThanThirtyQuietSeconds)
{
    Poll poll;
    poll.ui.phase = update_phase::Downloading {};
    // A sample holds a time and the bytes received by then. This one is exactly 30 seconds old,
    // which is still allowed; the extra millisecond below crosses the limit.
    poll.job().progress = { { poll.now - 30s, 0 } };
    EXPECT_FALSE(poll());
    EXPECT_TRUE(std::holds_alternative<update_phase::Downloading>(poll.ui.phase));
    poll.now += 1ms;
    EXPECT_FALSE(poll());
    ASSERT_TRUE(std::holds_alternative<update_phase::Failed>(poll.ui.phase));
    EXPECT_EQ(std::get<update_phase::Failed>(poll.ui.phase).text, "The update was not installed. " + std::string(CANNOT_REACH_TEXT));

    Poll checking;
    checking.ui.phase = update_phase::Checking {};
    // Ten times the download's limit, to show that the rule belongs to the Downloading phase.
    checking.job().progress = { { checking.now - 300s, 0 } };
    EXPECT_FALSE(checking());
    EXPECT_TRUE(std::holds_alternative<update_phase::Checking>(checking.ui.phase)) << "the check has no time limit of its own";
}

// Progress is the bytes gained over the last half minute, not the time since the last piece: a
// byte a second, arriving in pieces of one byte, is a stalled download.
TEST(UpdateState, ADownloadThatOnlyTricklesFailsWithinAMinute)
{
    struct Case {
        const char* name;
        std::uint64_t bytes;
        std::chrono::seconds every;
        bool fails;
    };
    // In half a minute the first case gains about 30 bytes and the second about three blocks, or
    // 196,608. The third gains at least one block of 65,536, although its pieces come just inside
    // the 30 seconds.
    const Case cases[] = {
        { "a byte a second", 1, 1s, true },
        { "a block every ten seconds", 65'536, 10s, false },
        { "a block every 29 seconds", 65'536, 29s, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Poll poll;
        poll.ui.phase = update_phase::Downloading {};
        // The starting sample gives the download something to be measured from before its first
        // piece.
        poll.job().progress = { { poll.now, 0 } };
        std::optional<std::chrono::seconds> failed_after;
        // Up to 300 simulated seconds with one poll in each; the loop ends early at the first
        // failure.
        for (std::chrono::seconds elapsed { 1 }; elapsed <= 300s && !failed_after; ++elapsed) {
            poll.now += 1s;
            if (elapsed % c.every == 0s) {
                // The test plays the worker's part: it raises the total first, then records a
                // sample of it.
                poll.job().received += c.bytes;
                mirefold::update::add_progress_sample(
                    poll.job().progress, { poll.now, poll.job().received.load() }, DOWNLOAD_PROGRESS_FLOOR);
            }
            EXPECT_FALSE(poll());
            if (std::holds_alternative<update_phase::Failed>(poll.ui.phase))
                failed_after = elapsed;
        }
        EXPECT_EQ(failed_after.has_value(), c.fails);
        if (failed_after) {
            // A stalled download gets the full half minute before it is judged, and must be given
            // up before a second one has passed.
            EXPECT_GT(*failed_after, 30s);
            EXPECT_LT(*failed_after, 60s);
            EXPECT_EQ(std::get<update_phase::Failed>(poll.ui.phase).text, "The update was not installed. " + std::string(CANNOT_REACH_TEXT));
        }
    }
    // The inner parentheses keep the preprocessor from splitting the braces into two macro
    // arguments at their comma.
    EXPECT_EQ(DOWNLOAD_PROGRESS_FLOOR, (mirefold::update::RateFloor { 1024, 30s }));
}

TEST(UpdateState, DownloadLineShowsMegabytesUntilEverythingArrived)
{
    // A megabyte is 1,048,576 bytes here: 1,572,864 divided by that gives 1.5, and 10,485,760
    // gives 10.0. A total of 0 means that the size is not known, so no figures are shown even with
    // 5000 bytes received.
    struct Case {
        std::uint64_t received, total;
        std::string expected;
    } cases[] = {
        { 1572864, 10485760, "Downloading\xE2\x80\xA6 1.5 MB of 10.0 MB" },
        { 10485760, 10485760, "Downloading and checking the update\xE2\x80\xA6" },
        { 5000, 0, "Downloading and checking the update\xE2\x80\xA6" },
    };
    for (const auto& c : cases) {
        UpdateUi ui = new_update_ui();
        ui.phase = update_phase::Downloading {};
        ui.job_slot->job->received = c.received;
        ui.job_slot->job->total = c.total;
        EXPECT_EQ(update_status_text(ui), c.expected);
    }
    // Only the untouched section adds the sentence about going online; after a failure the line is
    // just the version.
    EXPECT_EQ(update_status_text(new_update_ui()), "You have version 0.4.1; Mirefold only goes online when you press this button.");
}

TEST(Startup, DevelopmentPassagePathsNeedFourRegularFiles)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the six X's, so it needs a string that can be changed.
    std::string tmpl = (fs::temp_directory_path() / "mirefold-passage-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    // One letter in each file is enough, because the lookup does not judge the content.
    for (const char* name : { "model.fp16-weights.onnx", "tokenizer.json", "passage.json", "libonnxruntime.so" })
        std::ofstream(dir / name) << "x";
    std::string folder = dir.string(), runtime = (dir / "libonnxruntime.so").string();

    auto paths = development_passage_paths(folder.c_str(), runtime.c_str());
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->tokenizer, dir / "tokenizer.json");
    EXPECT_FALSE(paths->runtime_digest);
    // A relative runtime path is made absolute against the working folder.
    const fs::path working = fs::current_path();
    // The working folder belongs to the whole process. It is put back before the ASSERT below,
    // which could otherwise leave the test with the wrong one.
    fs::current_path(dir);
    auto relative = development_passage_paths(folder.c_str(), "libonnxruntime.so");
    fs::current_path(working);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->runtime_library, dir / "libonnxruntime.so");
    EXPECT_FALSE(development_passage_paths(folder.c_str(), nullptr));
    EXPECT_FALSE(development_passage_paths(folder.c_str(), folder.c_str())) << "a folder is not the runtime library";
    fs::remove(dir / "passage.json");
    // The link leads to an existing regular file, so the refusal is due to the link itself and not
    // to a missing target.
    fs::create_symlink(dir / "tokenizer.json", dir / "passage.json");
    EXPECT_FALSE(development_passage_paths(folder.c_str(), runtime.c_str())) << "a link is not taken";
    fs::remove_all(dir);
}

namespace {

// Polls the way frames do until the section leaves `busy`, with a bounded number of tries.
template<class Busy>
std::optional<std::filesystem::path> poll_while(UpdateUi& ui)
{
    // 3000 tries with 10 milliseconds between them give a worker at least 30 seconds.
    for (int i = 0; i < 3000; ++i) {
        // The path is looked at before the phase, because a finished download leaves the phase at
        // Downloading and would otherwise go unnoticed.
        if (auto installer = poll_update_state(ui, {}))
            return installer;
        if (!std::holds_alternative<Busy>(ui.phase))
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the worker never posted";
    return std::nullopt;
}

}

TEST(UpdateWorkers, CheckDownloadAndHandOverAgainstALoopbackServer)
{
    using mirefold::update::signing::SigningKey;
    namespace platform = mirefold::platform;
    if (!mirefold::test_support::LoopbackHttps::available())
        GTEST_SKIP() << "python3 or openssl missing";
    const auto work = *platform::make_temp_dir("mirefold-update-workers-");
    mirefold::test_support::LoopbackHttps server(work / "server");
    ASSERT_TRUE(server.start());
    // The stub records its arguments, proving it ran with the hand-over's.
    const std::string program = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (work / "ran").string() + "\"\n";
    // The literal is split because a hex escape takes in every hex digit that follows, and E is
    // one.
    const std::string elf_stub = std::string("\x7f" "ELF", 4);
    const SigningKey key;
    ASSERT_TRUE(platform::write_file_synced(server.served() / "program", elf_stub));
    // The signature is made over the served bytes with the manifest's version in its text, so the
    // version has to be changed in both places together.
    const std::string manifest = R"({"version":"0.5.0","notes":"New.","platforms":{"linux-x86_64":{"signature":")"
        + key.signature_text(elf_stub, "version:0.5.0") + R"(","url":")" + server.base() + R"(program"}}})";
    ASSERT_TRUE(platform::write_file_synced(server.served() / "latest.json", manifest));
    // The old value is copied before setenv can make the pointer invalid. The new folder lies
    // under `work`, so what is put there goes with the final remove_all.
    const char* old_tmp = std::getenv("TMPDIR");
    const std::string saved_tmp = old_tmp ? old_tmp : "";
    ASSERT_TRUE(platform::create_directories(work / "tmp"));
    ::setenv("TMPDIR", (work / "tmp").c_str(), 1);

    // Atomic because the workers raise it from their own threads while the test reads it.
    std::atomic<int> wakes { 0 };
    // The server's certificate, the manifest's address and the test key are passed in here, so the
    // workers run their normal course against the loopback server.
    const UpdateWorkerSetup setup { .hooks = { .ca_file = server.ca_file() }, .manifest_url = server.base() + "latest.json",
        .public_key = key.public_key_text(), .wake = [&] { ++wakes; } };
    UpdateUi ui = new_update_ui();
    start_update_check(ui, setup);
    EXPECT_EQ(update_status_text(ui), "Looking for a newer version\xE2\x80\xA6");
    // A check ends in a phase and never gives an installer path.
    EXPECT_FALSE(poll_while<update_phase::Checking>(ui));
    ASSERT_TRUE(std::holds_alternative<update_phase::Available>(ui.phase)) << update_status_text(ui);
    EXPECT_EQ(update_status_text(ui), "Version 0.5.0 is available (you have 0.4.1).");
    EXPECT_EQ(std::get<update_phase::Available>(ui.phase).release.notes, "New.");

    start_update_download(ui, setup);
    const auto installer = poll_while<update_phase::Downloading>(ui);
    ASSERT_TRUE(installer) << update_status_text(ui);
    // One wake for the check and one for the download.
    EXPECT_EQ(wakes.load(), 2);
    // The verified bytes were a stub that cannot run; a runnable one stands in for the hand-over.
    ASSERT_TRUE(platform::remove_file(*installer));
    // NewOnly goes with the removal above: the downloaded file has to be gone before this one is
    // created.
    ASSERT_TRUE(platform::write_file_synced(*installer, program, platform::FileCreation::NewOnly));
    ASSERT_TRUE(platform::make_executable(*installer));
    EXPECT_EQ(launch_installer(*installer), std::nullopt);
    std::string ran;
    // The launch does not wait for the started program to finish, so the test looks for its output
    // for up to about ten seconds. A file that cannot be read yet counts as empty.
    for (int i = 0; i < 2000 && ran.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ran = platform::read_file_capped(work / "ran", 1024).value_or("");
    }
    EXPECT_EQ(ran, "/P\n/UPDATE\n/R\n/ARGS\n");
    // On Linux, error 2 is ENOENT, which is what starting a file that does not exist gives.
    EXPECT_EQ(launch_installer(work / "missing"), "The installer could not be started (error 2).");

    ::setenv("TMPDIR", saved_tmp.c_str(), 1);
    if (saved_tmp.empty())
        ::unsetenv("TMPDIR");
    (void)platform::remove_all(work);
}

namespace {

// An open project with a change not yet written, as a finished download finds it.
class UpdateHandOver : public mirefold::test::SessionTest {
protected:
    // The path is worked out while the fixture still owns the store, which is then moved into the
    // state. The phase is the one in which poll_update_state returns an installer.
    void SetUp() override
    {
        SessionTest::SetUp();
        type("Written just before the update.");
        stored = root / "projects" / (store.project->id + ".json");
        state.data_dir = tmp.path();
        state.store = std::move(store);
        state.update_state.phase = update_phase::Downloading {};
    }
    // The marker makes a comparison fail with a readable text when the phase is not Failed, where
    // std::get would throw.
    std::string failure() const
    {
        const auto* failed = std::get_if<update_phase::Failed>(&state.update_state.phase);
        return failed ? failed->text : "<not failed>";
    }

    AppState state;
    std::filesystem::path stored;
    // Nothing has to exist at this path: each test passes its own start function, which runs no
    // program.
    const std::filesystem::path installer = "/tmp/Mirefold-0.5.0-updater-1/Mirefold-0.5.0-installer";
};

}

TEST_F(UpdateHandOver, TheWorkIsOnDiskBeforeTheInstallerStarts)
{
    // The words must not be on disk yet, or finding them later would prove nothing about the
    // hand-over.
    ASSERT_EQ(mirefold::test::read_bytes(stored).find("Written just before the update."), std::string::npos);
    std::optional<std::string> stored_at_start;
    // The file is read inside the start function, which catches its content at the moment the
    // installer would run. Returning an error keeps the hand-over from ending the test process.
    hand_over_update(state, installer, [&](const std::filesystem::path& started) -> std::optional<std::string> {
        EXPECT_EQ(started, installer);
        stored_at_start = mirefold::test::read_bytes(stored);
        return "The installer could not be started (error 13).";
    });
    ASSERT_TRUE(stored_at_start) << "the installer was not started";
    EXPECT_NE(stored_at_start->find("Written just before the update."), std::string::npos);
    // A refused start is recorded and the program goes on.
    EXPECT_EQ(failure(), "The update was not installed. The installer could not be started (error 13).");
}

TEST_F(UpdateHandOver, WorkThatCannotBeWrittenKeepsTheInstallerFromStarting)
{
    // A folder where the project's file is: the new revision cannot replace it.
    ASSERT_TRUE(mirefold::platform::remove_file(stored));
    ASSERT_TRUE(mirefold::platform::create_directories(stored / "in-the-way"));
    bool started = false;
    // If this were called, its empty result would count as a successful start and end the test
    // process with code 0.
    hand_over_update(state, installer, [&](const std::filesystem::path&) {
        started = true;
        return std::optional<std::string>();
    });
    EXPECT_FALSE(started);
    const std::string text = failure();
    // The reason in the middle comes from the failed save, so only the fixed start and end are
    // compared.
    EXPECT_TRUE(text.starts_with("The update was not installed. Your work could not be saved first (")) << text;
    EXPECT_TRUE(text.ends_with("), so the installer was not started.")) << text;
}

TEST_F(UpdateHandOver, AStartedInstallerEndsTheProgramWithCodeZero)
{
    // A successful start exits the process, so the statement runs in a child process of
    // googletest's. The empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(hand_over_update(state, installer, [](const std::filesystem::path&) { return std::optional<std::string>(); }),
        ::testing::ExitedWithCode(0), "");
}
