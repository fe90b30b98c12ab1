#include <gtest/gtest.h>

#include "platform/channel.hpp"

namespace mirefold::platform {
namespace {

// A worker's repaint request goes through the outcome channel, which the window closes before it
// goes: from then on the request reaches nothing.
TEST(Channel, WhileOpenRunsNothingOnceClosed)
{
    Channel<int> channel;
    int runs = 0;
    EXPECT_TRUE(channel.while_open([&runs] { ++runs; }));
    EXPECT_EQ(runs, 1);
    channel.close();
    EXPECT_FALSE(channel.while_open([&runs] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

}
}
