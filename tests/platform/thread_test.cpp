#include "platform/thread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirefold::platform;

namespace {

// Bytes of address space this process has mapped, from the kernel's status file.
std::size_t mapped_bytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

bool listed(const std::string& name)
{
    auto names = running_thread_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}

// A thread that cannot start is an error value with the system's reason, never an exception out
// of the library, and leaves no name listed. The start fails in a child process whose address
// space is capped just above what it uses, so a new thread finds no room for its stack.
TEST(SpawnNamed, AThreadThatCannotStartIsAnErrorValue)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit cap { mapped_bytes() + (1u << 20), RLIM_INFINITY };
        if (cap.rlim_cur <= (1u << 20) || setrlimit(RLIMIT_AS, &cap) != 0)
            _exit(2);
        int code = 3;
        try {
            auto started = spawn_named("capped-worker", [] { });
            code = !started && !started.error().empty() && !listed("capped-worker") ? 0 : 1;
        } catch (...) {
            code = 4;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: started or listed, 2: no cap, 4: threw";
}

TEST(CurrentExceptionText, KeepsTheCause)
{
    auto text_of = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return current_exception_text();
        }
    };
    EXPECT_EQ(text_of(std::runtime_error("the disk went away")), "the disk went away");
    EXPECT_EQ(text_of(42), "an exception of an unknown kind");
}

TEST(ExceptionWhat, OnlyAStandardExceptionHasText)
{
    EXPECT_EQ(exception_what(std::make_exception_ptr(std::runtime_error("the disk went away"))), "the disk went away");
    EXPECT_EQ(exception_what(std::make_exception_ptr(std::runtime_error(""))), "");
    EXPECT_EQ(exception_what(std::make_exception_ptr(42)), std::nullopt);
    EXPECT_EQ(exception_what(nullptr), std::nullopt);
}
