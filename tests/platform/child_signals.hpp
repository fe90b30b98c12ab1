#pragma once

// What a program started from a thread like the window's is given: that thread blocks SIGTERM and
// SIGINT, and the process may ignore signals of its own.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <string_view>

namespace mirefold::test {

// While it lives, the calling thread blocks SIGTERM and SIGINT, as the window thread does for the
// thread that takes them, and the process ignores SIGHUP and SIGPIPE.
class SignalsHeldBack {
public:
    SignalsHeldBack()
    {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGINT);
        EXPECT_EQ(pthread_sigmask(SIG_BLOCK, &held, &m_old_mask), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        EXPECT_EQ(sigaction(SIGHUP, &ignore, &m_old_hup), 0);
        EXPECT_EQ(sigaction(SIGPIPE, &ignore, &m_old_pipe), 0);
    }
    ~SignalsHeldBack()
    {
        sigaction(SIGPIPE, &m_old_pipe, nullptr);
        sigaction(SIGHUP, &m_old_hup, nullptr);
        pthread_sigmask(SIG_SETMASK, &m_old_mask, nullptr);
    }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t m_old_mask {};
    struct sigaction m_old_hup {};
    struct sigaction m_old_pipe {};
};

// A shell command that writes the blocked and ignored signal sets of the program that was
// started, as the system keeps them ("SigBlk:" and "SigIgn:" lines of /proc/self/status); a
// redirection of its output may follow. The report comes from a program the shell turns into by
// exec, keeping what it was started with: one the shell forks is no witness, as the shell unblocks
// signals for those.
inline constexpr std::string_view REPORT_SIGNAL_SETS = "exec grep -E '^Sig(Blk|Ign):' /proc/self/status";

// Whether a report written into a file is whole: the program writes it in one go as it ends.
inline bool report_is_whole(const std::string& report)
{
    return report.find("SigIgn:") != std::string::npos && report.ends_with('\n');
}

// The set on the report's line with this name ("SigBlk", "SigIgn"); nothing without that line.
inline std::optional<std::uint64_t> signal_set(const std::string& report, std::string_view name)
{
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':')
            continue;
        try {
            return std::stoull(line.substr(name.size() + 1), nullptr, 16);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The signals the C library keeps for its own threads, between the standard ones and SIGRTMIN:
// no program may use them, and the library's spawn leaves them ignored in the child.
inline std::uint64_t library_signals()
{
    std::uint64_t set = 0;
    for (int signal = 32; signal < SIGRTMIN && signal <= 64; ++signal)
        set |= std::uint64_t(1) << (signal - 1);
    return set;
}

// The report's program was started with no signal blocked and none ignored (but the library's
// own): any signal that ends a program by default ends it.
inline void expect_no_signal_held_back(const std::string& report)
{
    SCOPED_TRACE(report);
    EXPECT_EQ(signal_set(report, "SigBlk"), std::optional<std::uint64_t>(0)) << "blocked";
    auto ignored = signal_set(report, "SigIgn");
    ASSERT_TRUE(ignored);
    EXPECT_EQ(*ignored & ~library_signals(), 0u) << "ignored";
}

}
