/*
 * Starts real programs through ChildProcess::spawn and checks what they receive, what is captured
 * of their error output and how their end is reported. Most tests run a small shell script that
 * writes what it sees to standard error, wait for it, then compare error_output and the exit code.
 * A program ended by a signal is reported as 128 plus the signal's number. The signal tests hold
 * signals back in the calling process before spawning, since a child would otherwise inherit that
 * state.
 */
#include "platform/process.hpp"

#include "child_signals.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

using namespace mirefold::platform;
using namespace std::chrono_literals;

namespace {

// wait_for can fail, can find the program still running or can give its exit code; the first two
// are recorded as failures and returned as -1. The 60 seconds keep a hanging program from stalling
// the whole run.
int run_to_end(ChildProcess& p)
{
    auto ended = p.wait_for(60s);
    EXPECT_TRUE(ended && *ended);
    return ended && *ended ? **ended : -1;
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedAndStandardErrorIsCaptured)
{
    // The second "sh" becomes $0 and the rest become "$@". printf repeats its format for each
    // argument, so every one ends in a bar, and "$(echo x)" must come out as typed because no
    // shell may expand it on the way.
    auto p = ChildProcess::spawn({ "sh", "-c", "printf '%s|' \"$@\" >&2; exit 3", "sh", "a b", "$(echo x)", ";", "" });
    ASSERT_TRUE(p) << p.error().text;
    EXPECT_EQ(run_to_end(*p), 3);
    EXPECT_EQ(p->error_output(), "a b|$(echo x)|;||");
}

TEST(ChildProcess, StandardInputAndOutputAreTheNullDevice)
{
    // cat returns at once only if standard input is at its end. $$ stays the number of the outer
    // shell even inside $(...), so readlink looks at that shell's descriptors and not at the pipe
    // of its own substitution.
    auto p = ChildProcess::spawn({ "sh", "-c", "cat; printf '%s %s' \"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/1)\" >&2; true" });
    ASSERT_TRUE(p);
    EXPECT_EQ(run_to_end(*p), 0);
    EXPECT_EQ(p->error_output(), "/dev/null /dev/null");
}

// The program writes into the very file the caller holds, appending, whatever its name holds by
// then: here the name has been given to another file before the program starts.
TEST(ChildProcess, StandardOutputCanBeAFileTheCallerHoldsOpen)
{
    const std::filesystem::path dir = *make_temp_dir("mirefold-process-test-");
    const std::filesystem::path name = dir / "held";
    UniqueFd held(::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    ASSERT_TRUE(held);
    ASSERT_EQ(::write(held.get(), "ab", 2), 2);
    // Removing the name leaves the open file alive through held. A new file then takes the name,
    // so a program given the name instead of the descriptor would write to the wrong one.
    ASSERT_TRUE(mirefold::platform::remove_file(name));
    ASSERT_TRUE(write_file_synced(name, "other"));

    auto p = ChildProcess::spawn({ "sh", "-c", "printf cd; printf '%s' \"$(readlink /proc/$$/fd/0)\" >&2" }, &held);
    ASSERT_TRUE(p) << p.error().text;
    EXPECT_EQ(run_to_end(*p), 0);
    EXPECT_EQ(p->error_output(), "/dev/null");
    // The writes have left the descriptor's position past the start, so it is moved back before
    // reading. "ab" from the test and "cd" from the program make "abcd".
    ASSERT_EQ(::lseek(held.get(), 0, SEEK_SET), 0);
    EXPECT_EQ(read_descriptor_capped(held, 100).value_or("<unread>"), "abcd");
    EXPECT_EQ(read_file_capped(name, 100).value_or("<missing>"), "other");
    (void)mirefold::platform::remove_all(dir);
}

// A pipe on Linux holds 64 KiB by default, far less than these 300000 bytes. Output collected only
// after the program ended would leave it stuck in a write, and the wait would run out.
TEST(ChildProcess, ALongErrorOutputNeverBlocksTheProgram)
{
    auto p = ChildProcess::spawn({ "sh", "-c", "head -c 300000 /dev/zero | tr '\\0' e >&2" });
    ASSERT_TRUE(p);
    EXPECT_EQ(run_to_end(*p), 0);
    EXPECT_EQ(p->error_output(), std::string(300000, 'e'));
}

TEST(ChildProcess, ARunningProgramIsReportedAsRunningAndCanBeKilled)
{
    auto p = ChildProcess::spawn({ "sleep", "600" });
    ASSERT_TRUE(p);
    // A wait of zero only asks: the call succeeds and the empty value inside means still running.
    auto running = p->wait_for(0ms);
    ASSERT_TRUE(running);
    EXPECT_FALSE(*running);
    auto killed = p->kill_and_wait();
    ASSERT_TRUE(killed);
    EXPECT_EQ(*killed, 128 + 9);
}

// The pack download's curl is started from the window thread, which blocks SIGTERM and SIGINT:
// the program starts with nothing blocked or ignored all the same.
TEST(ChildProcess, StartsWithNoSignalBlockedOrIgnored)
{
    mirefold::test::SignalsHeldBack held;
    auto p = ChildProcess::spawn({ "sh", "-c", std::string(mirefold::test::REPORT_SIGNAL_SETS) + " >&2" });
    ASSERT_TRUE(p) << p.error().text;
    EXPECT_EQ(run_to_end(*p), 0);
    mirefold::test::expect_no_signal_held_back(p->error_output());
}

// A SIGTERM, or the SIGINT of Ctrl+C, ends such a program.
TEST(ChildProcess, ASignalThatEndsByDefaultEndsAProgramStartedWhileItWasBlocked)
{
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(strsignal(signal));
        mirefold::test::SignalsHeldBack held;
        auto p = ChildProcess::spawn({ "sh", "-c", "echo $$ >&2; exec sleep 600" });
        ASSERT_TRUE(p) << p.error().text;
        // The shell's own number is the sleeping program's: exec keeps it.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // Waits for the whole line, since a number read before its line break could be cut short.
        // The 20 ms wait in the body paces the loop and notices a program that ended early.
        while (p->error_output().find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            auto running = p->wait_for(20ms);
            ASSERT_TRUE(running);
            ASSERT_FALSE(*running) << p->error_output();
        }
        const pid_t pid = static_cast<pid_t>(std::stol(p->error_output()));
        // kill treats zero and negative numbers as process groups, so a bad number must stop the
        // test before the call.
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, signal), 0);
        auto ended = p->wait_for(60s);
        ASSERT_TRUE(ended);
        ASSERT_TRUE(*ended) << "still running after the signal";
        // SIGTERM is 15 and gives 143; SIGINT is 2 and gives 130.
        EXPECT_EQ(**ended, 128 + signal);
    }
}

// The failure has to come from spawn itself, with the system's reason, and not later as an exit
// code.
TEST(ChildProcess, AMissingProgramIsAnError)
{
    auto p = ChildProcess::spawn({ "mirefold-no-such-program" });
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().text, "No such file or directory");
}

}
