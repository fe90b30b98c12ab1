#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace mirefold::platform;
using namespace std::chrono_literals;

namespace {

int run_to_end(ChildProcess& p)
{
    auto ended = p.wait_for(60s);
    EXPECT_TRUE(ended && *ended);
    return ended && *ended ? **ended : -1;
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedAndStandardErrorIsCaptured)
{
    auto p = ChildProcess::spawn({ "sh", "-c", "printf '%s|' \"$@\" >&2; exit 3", "sh", "a b", "$(echo x)", ";", "" });
    ASSERT_TRUE(p) << p.error().text;
    EXPECT_EQ(run_to_end(*p), 3);
    EXPECT_EQ(p->error_output(), "a b|$(echo x)|;||");
}

TEST(ChildProcess, StandardInputAndOutputAreTheNullDevice)
{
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
    ASSERT_TRUE(mirefold::platform::remove_file(name));
    ASSERT_TRUE(write_file_synced(name, "other"));

    auto p = ChildProcess::spawn({ "sh", "-c", "printf cd; printf '%s' \"$(readlink /proc/$$/fd/0)\" >&2" }, &held);
    ASSERT_TRUE(p) << p.error().text;
    EXPECT_EQ(run_to_end(*p), 0);
    EXPECT_EQ(p->error_output(), "/dev/null");
    ASSERT_EQ(::lseek(held.get(), 0, SEEK_SET), 0);
    EXPECT_EQ(read_descriptor_capped(held, 100).value_or("<unread>"), "abcd");
    EXPECT_EQ(read_file_capped(name, 100).value_or("<missing>"), "other");
    (void)mirefold::platform::remove_all(dir);
}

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
    auto running = p->wait_for(0ms);
    ASSERT_TRUE(running);
    EXPECT_FALSE(*running);
    auto killed = p->kill_and_wait();
    ASSERT_TRUE(killed);
    EXPECT_EQ(*killed, 128 + 9);
}

TEST(ChildProcess, AMissingProgramIsAnError)
{
    auto p = ChildProcess::spawn({ "mirefold-no-such-program" });
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().text, "No such file or directory");
}

}
