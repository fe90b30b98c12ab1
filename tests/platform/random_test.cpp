/*
 * Checks the form and uniqueness of uuid_v4 over 200 calls, and that a failing random source ends
 * the process.
 */
#include "platform/random.hpp"

#include <gtest/gtest.h>
#include <cerrno>
#include <set>

using namespace mirefold::platform;

TEST(Random, UuidHasVersion4Form)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = uuid_v4();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_EQ(id[8], '-');
        EXPECT_EQ(id[13], '-');
        EXPECT_EQ(id[14], '4');
        EXPECT_EQ(id[18], '-');
        // The variant is held in the top two bits of this digit, fixed at 10, which leaves 8, 9, a
        // or b.
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
        EXPECT_EQ(id[23], '-');
        for (char c : id)
            EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

namespace {

// Fails the way getrandom does, with -1 and the reason in errno.
ssize_t failing_source(void*, std::size_t, unsigned)
{
    errno = ENOSYS;
    return -1;
}

}

TEST(RandomDeathTest, AFailingSourceEndsTheProcessWithItsSentence)
{
    // The call runs in a child process, and the text is matched against what that child writes to
    // standard error.
    EXPECT_DEATH(uuid_v4(failing_source), "could not retrieve random bytes for uuid: Function not implemented\n");
}
