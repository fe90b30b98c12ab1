/*
 * Tests the archive writer by reading its output back through read_zip, which checks the layout
 * while the tests compare names, contents and checksums. Substitute compressors passed to
 * write_zip reach the error path and the entry limit without real compression.
 */
#include "export/zip.hpp"

#include "zip_reader.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mirefold::exporter {
namespace {

using testing::get16;
using testing::get32;
using testing::read_zip;

TEST(ZipWriter, EmptyListGivesOnlyTheEndRecord)
{
    auto zip = write_zip({});
    ASSERT_TRUE(zip);
    // The 4 signature bytes and 18 zeros make up the 22-byte end record, with counts, directory
    // size, offset and comment length all 0.
    EXPECT_EQ(*zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST(ZipWriter, EntriesRoundTripWithEveryFieldInPlace)
{
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "line " + std::to_string(i % 97) + "\n";
    const std::vector<ZipEntry> entries {
        { "a", "hello hello hello hello" },
        { "b", "" },
        { "word/r\xC3\xA9sum\xC3\xA9.xml", big },
    };
    auto zip = write_zip(entries);
    ASSERT_TRUE(zip);
    auto read = read_zip(*zip);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(read[i].name);
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_EQ(read[i].data, entries[i].data);
        EXPECT_EQ(read[i].crc, zip_crc32(entries[i].data));
    }
    EXPECT_EQ(read[0].offset, 0u);
    EXPECT_EQ(read[1].crc, 0u);
    // The empty entry still carries a final empty DEFLATE block.
    EXPECT_GT(get32(*zip, read[1].offset + 18), 0u);
    // The big text is 157,930 bytes, so the whole archive must stay under 39,482, which fails if
    // the data is merely stored.
    EXPECT_LT(zip->size(), big.size() / 4);
}

TEST(ZipWriter, SameEntriesGiveSameBytes)
{
    const std::vector<ZipEntry> entries { { "x.xml", "<a/>" }, { "y.xml", "<b/>" } };
    EXPECT_EQ(write_zip(entries), write_zip(entries));
}

TEST(ZipWriter, KnownCrc)
{
    EXPECT_EQ(zip_crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(zip_crc32(""), 0u);
}

TEST(ZipWriter, CompressorFailureIsASentence)
{
    const std::vector<ZipEntry> entries { { "a", "x" } };
    auto zip = write_zip(entries, [](std::string_view, std::string&) -> Status { return fail("broken"); });
    ASSERT_FALSE(zip);
    EXPECT_EQ(zip.error(), "broken");
}

TEST(ZipWriter, MoreEntriesThanTheCountHoldsAreRefused)
{
    std::vector<ZipEntry> entries(ZIP_MAX_ENTRIES + 1, ZipEntry { "e", "" });
    int calls = 0;
    auto zip = write_zip(entries, [&](std::string_view, std::string&) -> Status { ++calls; return {}; });
    ASSERT_FALSE(zip);
    EXPECT_EQ(zip.error(), "The archive would hold more than 65,535 files, more than a ZIP file can list.");
    // The limit has to be checked before any entry is compressed.
    EXPECT_EQ(calls, 0);

    entries.pop_back();
    // The two bytes are a complete empty DEFLATE block, the correct output for these empty
    // entries. They are appended singly because a string literal would end at the NUL.
    auto full = write_zip(entries, [](std::string_view, std::string& out) -> Status { out += '\x03'; out += '\0'; return {}; });
    ASSERT_TRUE(full);
    EXPECT_EQ(get16(*full, full->size() - 22 + 8), 0xFFFFu);
}

}
}
