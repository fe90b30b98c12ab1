#include "store/leveldb_read.hpp"
#include "leveldb_writer.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mirefold;
using namespace mirefold::store;
using namespace mirefold::test;

namespace {

LevelDbRecords expect_read(const std::filesystem::path& folder)
{
    auto read = read_leveldb(folder);
    EXPECT_TRUE(read) << (read ? "" : read.error().text);
    return read ? *read : LevelDbRecords {};
}

}

TEST(LevelDbBytes, LittleEndianNumbersOfAnyWidth)
{
    EXPECT_EQ(read_legacy_little_endian(""), 0u);
    EXPECT_EQ(read_legacy_little_endian(fixed(0x1234, 2)), 0x1234u);
    EXPECT_EQ(read_legacy_little_endian(fixed(0xdb4775248b80fb57ULL, 8)), 0xdb4775248b80fb57ULL);
}

TEST(LevelDbLog, AssemblesFragmentsAndDropsTornPieces)
{
    std::string log = log_physical(1, "one") + log_physical(2, "tw") + log_physical(3, "o-") + log_physical(4, "two")
        + log_physical(9, "unknown type") + log_physical(2, "torn");
    EXPECT_EQ(read_leveldb_log(log), (std::vector<std::string> { "one", "tw" "o-" "two" }));

    // A record after the zero fill of a block starts in the next block.
    std::string padded = log_physical(1, "a") + std::string(7, '\0');
    padded.resize(32768, 'x');
    padded += log_physical(1, "b");
    EXPECT_EQ(read_leveldb_log(padded), (std::vector<std::string> { "a", "b" }));

    // A payload that runs past its block is dropped with the rest of the block.
    std::string overlong = fixed(0, 4) + fixed(50, 2) + '\x01' + "short";
    EXPECT_TRUE(read_leveldb_log(overlong).empty());
}

TEST(LevelDbTable, BlocksShareKeyPrefixesAndHandlesStayInsideTheFile)
{
    auto entries = parse_table_block(table_block({ { "apple", "1" }, { "applet", "2" }, { "b", "3" } }));
    EXPECT_EQ(entries, (std::vector<LevelDbEntry> { { "apple", "1" }, { "applet", "2" }, { "b", "3" } }));
    EXPECT_TRUE(parse_table_block("\x05\x00\x00").empty());
    EXPECT_TRUE(parse_table_block(fixed(9, 4)).empty()); // restart array longer than the block

    // The compression byte may be the file's last byte; contents reaching the end leave no room.
    std::string file = "abc" + std::string(1, '\0');
    EXPECT_EQ(read_table_block(file, 0, 3), "abc");
    EXPECT_FALSE(read_table_block(file, 0, 4));
    EXPECT_FALSE(read_table_block(file, UINT64_MAX, 2));
    EXPECT_FALSE(read_table_block("abc\x07", 0, 3)); // unknown compression
    EXPECT_FALSE(read_table_block("abc\x01", 0, 3)); // not Snappy data
}

TEST(LevelDbFolder, NewestSequenceWinsAcrossTablesAndLogs)
{
    TempFolder tmp;
    auto folder = tmp / "db";
    // Table 5 (Snappy) holds old values; the log holds a newer value and a deletion.
    put_bytes(folder / "000005.ldb",
        table_file({ { { "kept", 3, "table" }, { "newer", 4, "old" } }, { { "removed", 5, "gone soon" }, { "tomb", 9, std::nullopt } } },
            true));
    put_bytes(folder / "000007.log",
        log_file({ write_batch(10, { { "newer", "new" }, { "removed", std::nullopt } }), write_batch(2, { { "kept", "stale" } }) }));
    put_bytes(folder / "LOCK", "");
    put_bytes(folder / "LOG", "informational");

    auto records = expect_read(folder);
    EXPECT_EQ(records, (LevelDbRecords { { "kept", "table" }, { "newer", "new" } }));
}

TEST(LevelDbFolder, ManifestChoosesLiveTablesAndLogs)
{
    TempFolder tmp;
    auto folder = tmp / "db";
    put_bytes(folder / "CURRENT", "MANIFEST-000002\n");
    put_bytes(folder / "MANIFEST-000002", log_file({ version_edit(8, { 4, 6 }), varint(6) + varint(0) + varint(6) }));
    put_bytes(folder / "000004.sst", table_file({ { { "live", 1, "yes" } } }, false));
    put_bytes(folder / "000006.ldb", table_file({ { { "deleted-table", 1, "no" } } }, false));
    put_bytes(folder / "000003.ldb", table_file({ { { "stale", 1, "no" } } }, false));
    put_bytes(folder / "000007.log", log_file({ write_batch(5, { { "old-log", "no" } }) }));
    put_bytes(folder / "+0008.log", log_file({ write_batch(6, { { "current-log", "yes" } }) }));
    put_bytes(folder / "000009.LOG", log_file({ write_batch(7, { { "upper-case", "no" } }) }));
    put_bytes(folder / "000010.log.bak", log_file({ write_batch(7, { { "suffixed", "no" } }) }));

    EXPECT_EQ(expect_read(folder), (LevelDbRecords { { "live", "yes" }, { "current-log", "yes" } }));
}

TEST(LevelDbFolder, EmptyFolderMissingFolderAndUnreadableFile)
{
    TempFolder tmp;
    ASSERT_TRUE(platform::create_directories(tmp / "empty"));
    EXPECT_TRUE(expect_read(tmp / "empty").empty());
    EXPECT_FALSE(read_leveldb(tmp / "absent"));

    // A folder bearing a log file's name is chosen for reading and cannot be read.
    ASSERT_TRUE(platform::create_directories(tmp / "odd" / "000001.log"));
    EXPECT_FALSE(read_leveldb(tmp / "odd"));
}

TEST(LevelDbFolder, DamagedPiecesArePassedOver)
{
    TempFolder tmp;
    auto folder = tmp / "db";
    std::string table = table_file({ { { "good", 1, "v" } } }, false);
    std::string broken = table;
    broken[broken.size() - 1] ^= 0x01; // magic number
    put_bytes(folder / "000001.ldb", table);
    put_bytes(folder / "000002.ldb", broken);
    put_bytes(folder / "000003.ldb", "short");
    // The second record's value runs past the batch: the first stays applied.
    std::string batch = write_batch(20, { { "first", "1" } }) ;
    batch[8] = 2;
    batch += std::string(1, '\x01') + prefixed("second") + varint(99) + "x";
    put_bytes(folder / "000004.log", log_file({ batch, "tiny" }));
    EXPECT_EQ(expect_read(folder), (LevelDbRecords { { "good", "v" }, { "first", "1" } }));
}

TEST(LevelDbFolder, EqualSequenceNumbersLetTheLastAppliedWin)
{
    LatestValues latest;
    apply_leveldb_record(latest, "k", "first", 4);
    apply_leveldb_record(latest, "k", "second", 4);
    apply_leveldb_record(latest, "k", "older", 3);
    EXPECT_EQ(latest["k"].value, "second");
    apply_leveldb_record(latest, "k", std::nullopt, 5);
    EXPECT_FALSE(latest["k"].value);
}

TEST(LevelDbFolder, NonFilesUnderStorageNamesArePassedOver)
{
    TempFolder tmp;
    auto folder = tmp / "db";
    put_bytes(folder / "000004.ldb", table_file({ { { "table", 1, "t" } } }, false));
    put_bytes(folder / "000009.log", log_file({ write_batch(5, { { "log", "l" } }) }));
    // Opening a FIFO for reading waits for a writer; a device streams without end.
    ASSERT_EQ(::mkfifo((folder / "000005.ldb").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "000006.log").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "000007.log");
    EXPECT_EQ(expect_read(folder), (LevelDbRecords { { "table", "t" }, { "log", "l" } }));

    // A FIFO as CURRENT, or as the MANIFEST it names, leaves no live set: every file is read.
    ASSERT_EQ(::mkfifo((folder / "CURRENT").c_str(), 0600), 0);
    put_bytes(folder / "000003.ldb", table_file({ { { "not-live", 1, "n" } } }, false));
    EXPECT_EQ(expect_read(folder).size(), 3u);
    ASSERT_TRUE(platform::remove_file(folder / "CURRENT"));
    put_bytes(folder / "CURRENT", "MANIFEST-000002\n");
    ASSERT_EQ(::mkfifo((folder / "MANIFEST-000002").c_str(), 0600), 0);
    EXPECT_EQ(expect_read(folder).size(), 3u);
}

TEST(LevelDbTable, SnappyBlockMustMakeWhatItsHeaderClaims)
{
    // A header claiming 500 MiB in front of one literal byte.
    std::string claim = varint(std::uint64_t { 500 } << 20) + std::string("\x00x", 2);
    auto out = uncompress_snappy(claim, MAX_LEVELDB_FILE_BYTES);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "the compressed data is damaged.");
    EXPECT_FALSE(read_table_block(claim + '\x01', 0, claim.size()));
    EXPECT_EQ(uncompress_snappy(varint(1) + std::string("\x00x", 2), 1), "x");
    EXPECT_EQ(uncompress_snappy(varint(2) + std::string("\x04xy", 3), 1).error(), "the value is too large.");
    EXPECT_EQ(uncompress_snappy("\xFF", 10).error(), "the compressed length is unreadable.");
}

TEST(LevelDbTable, CompressedBlocksAtTheirDensestStillRead)
{
    // Runs of one byte compress about as far as Snappy goes; the table's own size bounds what it
    // may decode, and such a table stays inside that bound.
    TempFolder tmp;
    auto folder = tmp / "db";
    std::string run(1 << 20, 'a');
    put_bytes(folder / "000004.ldb", table_file({ { { "run", 1, run } }, { { "run2", 2, run } } }, true));
    auto records = expect_read(folder);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records["run"], run);
    EXPECT_EQ(records["run2"], run);
}
