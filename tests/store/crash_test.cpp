#include "core/load.hpp"
#include "store/project_files.hpp"
#include "store/stored_project.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;

namespace {

// The child reports with one byte on the pipe as each save begins; the parent kills it after a
// random number of reports and a spin of random length, at a random point of a save.
pid_t start_saving_child(const std::function<bool(std::uint64_t)>& save, std::uint64_t first_revision, int report_fd)
{
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (std::uint64_t revision = first_revision;; ++revision) {
        char starting = 1;
        if (::write(report_fd, &starting, 1) != 1)
            ::_exit(3);
        if (!save(revision))
            ::_exit(2);
    }
}

std::uint64_t wait_for_reports(int read_fd, int count)
{
    std::uint64_t seen = 0;
    for (int i = 0; i < count; ++i) {
        char byte = 0;
        if (::read(read_fd, &byte, 1) != 1)
            break;
        ++seen;
    }
    return seen;
}

void kill_and_reap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
}

}

// A project saved over and over and killed at random moments is always one complete revision, and
// temporary files left behind are never listed as projects.
TEST(CrashSafety, KilledSaveLeavesOneCompleteRevision)
{
    TempFolder tmp;
    LibraryStore store;
    store.root = tmp.path();
    auto project = core::load_current_project(Json::parse(test::fixture("project-file.json")).at("project"));
    ASSERT_TRUE(project) << project.error();
    project->whiteboards.at(0).nodes.at(0).content = std::string(16 * 1024, 'w');
    auto save = [&](std::uint64_t revision) {
        project->project_name = "revision " + std::to_string(revision);
        return bool(write_project_file(store.root, *project, revision));
    };
    ASSERT_TRUE(save(1));

    std::mt19937 random(std::random_device {}());
    std::uint64_t last = 1;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = start_saving_child(save, last + 1, fds[1]);
        ASSERT_GT(child, 0);
        ::close(fds[1]);
        wait_for_reports(fds[0], std::uniform_int_distribution<int>(1, 2)(random));
        for (volatile int spin = std::uniform_int_distribution<int>(0, 12'000'000)(random); spin > 0;)
            spin = spin - 1;
        kill_and_reap(child);
        ::close(fds[0]);

        auto stored = read_stored_project(store, project->id);
        ASSERT_TRUE(stored) << stored.error().to_string();
        auto revision = stored->revision;
        EXPECT_GE(revision, last);
        project->project_name = "revision " + std::to_string(revision);
        EXPECT_EQ(stored->project, *project);
        last = revision;

        auto rows = list_projects(store);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ(rows->front().id, project->id);
        EXPECT_EQ(rows->front().revision, revision);
    }
    std::size_t left = 0;
    for (const auto& name : test::names_in(tmp / "projects"))
        left += name.starts_with("tmp-");
    RecordProperty("temporary_files_left", static_cast<int>(left));
}
