/*
 * Compares SHA-256 digests of bytes in memory and of the same bytes read from files with fixed
 * values, then checks the hex encoding used to print bytes.
 */
#include "platform/sha256.hpp"
#include "../store/temp_folder.hpp"

#include "platform/fs.hpp"
#include "platform/hex.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace mirefold::platform;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view SHA_EMPTY = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr std::string_view SHA_ABC = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// 1 MiB and 3 bytes of "a" with a "b" as the first byte of the second block, so the digest depends on
// the block seam being fed in order.
std::string over_one_block()
{
    // Index 1048576 is the first byte after the first 1 MiB, so the tail is "baa". Dropping,
    // repeating or swapping blocks would change the digest.
    std::string big(1024 * 1024 + 3, 'a');
    big[1024 * 1024] = 'b';
    return big;
}

constexpr std::string_view SHA_OVER_ONE_BLOCK = "6378aa2d296d64dd7b04a7101dde9d95e3105ab8f133dad7d7fd203d717ecec7";

}

TEST(Sha256, DigestOfBytes)
{
    EXPECT_EQ(sha256_hex(""), SHA_EMPTY);
    EXPECT_EQ(sha256_hex("abc"), SHA_ABC);
    EXPECT_EQ(sha256_hex(over_one_block()), SHA_OVER_ONE_BLOCK);
}

TEST(Sha256, HashesWholeFilesBlockByBlock)
{
    mirefold::test::TempFolder tmp;
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view want;
    };
    // The name is both the trace text and the file name, so the names must differ and be usable as
    // file names.
    const Case cases[] = {
        { "empty", "", SHA_EMPTY },
        { "abc", "abc", SHA_ABC },
        { "over one block", over_one_block(), SHA_OVER_ONE_BLOCK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file_synced(tmp.path() / c.name, c.bytes));
        auto digest = file_sha256_hex(tmp.path() / c.name);
        ASSERT_TRUE(digest) << digest.error();
        EXPECT_EQ(*digest, c.want);
    }
    auto missing = file_sha256_hex(tmp.path() / "missing");
    ASSERT_FALSE(missing);
    // The error is the system's text alone, without the path.
    EXPECT_EQ(missing.error(), "No such file or directory");
}

TEST(Sha256, HexEncodingIsLowerCaseHighNibbleFirst)
{
    std::string out = "x";
    // The length is given because the first byte is zero; a view made from the pointer alone would
    // end there. The digits are appended, so the "x" already in out must remain.
    hex_encode(std::string_view("\x00\x0f\xa0\xff", 4), out);
    EXPECT_EQ(out, "x000fa0ff");
}
