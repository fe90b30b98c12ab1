#include "platform/process.hpp"

#include <gtest/gtest.h>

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
