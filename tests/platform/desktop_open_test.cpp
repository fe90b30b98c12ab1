#include "platform/desktop_open.hpp"

#include "child_signals.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace mirefold::platform;
using namespace std::chrono_literals;

namespace {

// PATH starts with the given folder while the guard lives, so the opener found is the test's;
// alone, it holds nothing else either.
class OpenerPath {
public:
    OpenerPath(const std::filesystem::path& folder, bool alone)
    {
        if (const char* old = std::getenv("PATH"))
            m_old = old;
        std::string path = folder.string();
        if (!alone && !m_old.empty())
            path += ":" + m_old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~OpenerPath() { ::setenv("PATH", m_old.c_str(), 1); }
    OpenerPath(const OpenerPath&) = delete;
    OpenerPath& operator=(const OpenerPath&) = delete;

private:
    std::string m_old;
};

// The process's state letter from /proc ('Z' for a zombie), or 0 once it is gone.
char opener_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Polls a state with a generous deadline; the state, not the time, ends the wait.
template<class Test>
bool eventually(Test test)
{
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!test()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}

// The opener stays blocked on a pipe the test holds: the call returns while it still runs, and
// once the test lets it go it ends and is reaped, leaving no zombie.
TEST(DesktopOpen, ReturnsBeforeTheOpenerEndsAndTheOpenerIsReaped)
{
    auto dir = std::filesystem::path(testing::TempDir()) / "opener-blocks";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto gate = dir / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\necho $$ > '" << (dir / "pid.tmp").string() << "'\nmv '" << (dir / "pid.tmp").string() << "' '"
               << (dir / "pid").string() << "'\nread line < '" << gate.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);

    // However the test ends, an opener still waiting at the gate is let go.
    struct GateOpener {
        std::filesystem::path gate;
        ~GateOpener()
        {
            int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    } let_go { gate };
    std::future<std::optional<int>> opened;
    {
        OpenerPath path(dir, false);
        opened = std::async(std::launch::async, [] { return desktop_open("/tmp/preview.html"); });
        bool returned = opened.wait_for(30s) == std::future_status::ready;
        if (!returned) {
            // Let the opener go, so a call that waits for it still ends and the test can fail.
            int fd = ::open(gate.c_str(), O_WRONLY);
            ::close(fd);
        }
        ASSERT_TRUE(returned) << "the call waited for the opener";
    }
    EXPECT_EQ(opened.get(), std::nullopt);

    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir / "pid"); }));
    pid_t pid = 0;
    std::ifstream(dir / "pid") >> pid;
    ASSERT_GT(pid, 0);
    char running = opener_state(pid);
    EXPECT_TRUE(running != 0 && running != 'Z') << running;

    int fd = ::open(gate.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(eventually([&] { return opener_state(pid) == 0; })) << "state " << opener_state(pid);
    std::filesystem::remove_all(dir);
}

TEST(DesktopOpen, AnOpenerThatCannotStartGivesTheSystemsErrorNumber)
{
    auto dir = std::filesystem::path(testing::TempDir()) / "opener-missing";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    OpenerPath path(dir, true);
    EXPECT_EQ(desktop_open("/tmp/preview.html"), ENOENT);
}

// An opener that starts but then fails (no browser, nothing that opens the file) is recorded when it
// ends, with its status, and the hook wakes whoever shows it; one that succeeds leaves no record.
TEST(DesktopOpen, AnOpenerThatEndsWithAFailureIsRecordedWithItsStatus)
{
    auto dir = std::filesystem::path(testing::TempDir()) / "opener-fails";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\ncase \"$1\" in *fails*) exit 3 ;; esac\nexit 0\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    (void)take_opener_failures();
    std::promise<void> woken;
    std::atomic<int> wakes = 0;
    set_opener_failure_hook([&] {
        if (wakes++ == 0)
            woken.set_value();
    });
    {
        OpenerPath path(dir, false);
        EXPECT_EQ(desktop_open("/tmp/opens.html"), std::nullopt);
        EXPECT_EQ(desktop_open("/tmp/fails.html"), std::nullopt) << "started: the failure comes later";
        ASSERT_EQ(woken.get_future().wait_for(30s), std::future_status::ready);
    }
    // The succeeding opener may end after the failing one; it is reaped without a record.
    EXPECT_EQ(take_opener_failures(), (std::vector<OpenerFailure> { { "/tmp/fails.html", 3 } }));
    set_opener_failure_hook({});
    std::filesystem::remove_all(dir);
}

// The browser's opener and the update installer are started from the window thread, which blocks
// SIGTERM and SIGINT: each starts with nothing blocked or ignored all the same.
TEST(DesktopOpen, OpenersAndProgramsStartWithNoSignalBlockedOrIgnored)
{
    auto dir = std::filesystem::path(testing::TempDir()) / "opener-signals";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto reporter = [&](const std::string& name) {
        return std::string(mirefold::test::REPORT_SIGNAL_SETS) + " > '" + (dir / name).string() + "'";
    };
    auto report_of = [&](const std::string& name) {
        std::ifstream in(dir / name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\n" << reporter("opener") << "\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    {
        mirefold::test::SignalsHeldBack held;
        OpenerPath path(dir, false);
        EXPECT_EQ(desktop_open("/tmp/preview.html"), std::nullopt);
        EXPECT_EQ(start_program({ "/bin/sh", "-c", reporter("program") }), std::nullopt);
    }
    for (const char* name : { "opener", "program" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(eventually([&] { return mirefold::test::report_is_whole(report_of(name)); })) << report_of(name);
        mirefold::test::expect_no_signal_held_back(report_of(name));
    }
    std::filesystem::remove_all(dir);
}
