#include "app/startup.hpp"
#include "app/update_state.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace mirefold::app;
using namespace std::chrono_literals;

namespace {

struct Poll {
    UpdateUi ui = new_update_ui();
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point(1000s);
    int repaints = 0;

    std::optional<std::filesystem::path> operator()()
    {
        return poll_update_state(
            ui, [&](double after) { EXPECT_EQ(after, 0.25); ++repaints; }, UpdateClock { [&] { return now; } });
    }
    UpdateJob& job() { return *ui.job_slot->job; }
};

}

TEST(UpdateState, PollTurnsTheCurrentJobsOutcomeIntoThePhase)
{
    Poll poll;
    EXPECT_FALSE(poll());
    EXPECT_EQ(poll.repaints, 0) << "an idle section is not polled";

    poll.ui.phase = update_phase::Checking {};
    poll.ui.job_number = 3;
    post_update_outcome(poll.job(), 2, update_outcome::Latest {});
    EXPECT_FALSE(poll());
    EXPECT_TRUE(std::holds_alternative<update_phase::Checking>(poll.ui.phase)) << "another job's outcome is dropped";
    EXPECT_EQ(poll.repaints, 1);

    post_update_outcome(poll.job(), 3, update_outcome::Available { { "0.5.0", "", "https://x", "sig" } });
    EXPECT_FALSE(poll());
    EXPECT_EQ(update_status_text(poll.ui), "Version 0.5.0 is available (you have 0.4.1).");

    poll.ui.phase = update_phase::Downloading {};
    post_update_outcome(poll.job(), 3, update_outcome::DownloadFinished { std::filesystem::path("/tmp/setup.exe") });
    EXPECT_EQ(poll(), std::filesystem::path("/tmp/setup.exe"));
    EXPECT_TRUE(std::holds_alternative<update_phase::Downloading>(poll.ui.phase));

    post_update_outcome(poll.job(), 3, update_outcome::DownloadFinished { std::string("The download does not match its signature, so it was not installed.") });
    EXPECT_FALSE(poll());
    ASSERT_TRUE(std::holds_alternative<update_phase::Failed>(poll.ui.phase));
    EXPECT_EQ(std::get<update_phase::Failed>(poll.ui.phase).text,
        "The update was not installed. The download does not match its signature, so it was not installed.");
    EXPECT_EQ(poll.ui.job_number, 4u) << "a recorded failure retires the running job";
    EXPECT_EQ(update_status_text(poll.ui), "You have version 0.4.1.");
}

TEST(UpdateState, DownloadFailsOnlyAfterMoreThanThirtyQuietSeconds)
{
    Poll poll;
    poll.ui.phase = update_phase::Downloading {};
    poll.job().last_progress = poll.now - 30s;
    EXPECT_FALSE(poll());
    EXPECT_TRUE(std::holds_alternative<update_phase::Downloading>(poll.ui.phase));
    poll.now += 1ms;
    EXPECT_FALSE(poll());
    ASSERT_TRUE(std::holds_alternative<update_phase::Failed>(poll.ui.phase));
    EXPECT_EQ(std::get<update_phase::Failed>(poll.ui.phase).text, "The update was not installed. " + std::string(CANNOT_REACH_TEXT));

    Poll checking;
    checking.ui.phase = update_phase::Checking {};
    checking.job().last_progress = checking.now - 300s;
    EXPECT_FALSE(checking());
    EXPECT_TRUE(std::holds_alternative<update_phase::Checking>(checking.ui.phase)) << "the check has no time limit of its own";
}

TEST(UpdateState, DownloadLineShowsMegabytesUntilEverythingArrived)
{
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
    EXPECT_EQ(update_status_text(new_update_ui()), "You have version 0.4.1; Mirefold only goes online when you press this button.");
}

TEST(Startup, DevelopmentPassagePathsNeedFourRegularFiles)
{
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "mirefold-passage-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    for (const char* name : { "model.fp16-weights.onnx", "tokenizer.json", "passage.json", "libonnxruntime.so" })
        std::ofstream(dir / name) << "x";
    std::string folder = dir.string(), runtime = (dir / "libonnxruntime.so").string();

    auto paths = development_passage_paths(folder.c_str(), runtime.c_str());
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->tokenizer, dir / "tokenizer.json");
    EXPECT_FALSE(paths->runtime_digest);
    // A relative runtime path is made absolute against the working folder.
    const fs::path working = fs::current_path();
    fs::current_path(dir);
    auto relative = development_passage_paths(folder.c_str(), "libonnxruntime.so");
    fs::current_path(working);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->runtime_library, dir / "libonnxruntime.so");
    EXPECT_FALSE(development_passage_paths(folder.c_str(), nullptr));
    EXPECT_FALSE(development_passage_paths(folder.c_str(), folder.c_str())) << "a folder is not the runtime library";
    fs::remove(dir / "passage.json");
    fs::create_symlink(dir / "tokenizer.json", dir / "passage.json");
    EXPECT_FALSE(development_passage_paths(folder.c_str(), runtime.c_str())) << "a link is not taken";
    fs::remove_all(dir);
}
