/*
 * Builds small LevelDB folders by hand and checks what read_indexeddb_folder and
 * decode_indexeddb_key make of them. A folder test collects BatchOps, writes them as a single log
 * file through write_folder, reads the folder back and compares the kept records with the list of
 * failures. A record whose value can't be decoded is expected as one line in failures, while its
 * neighbours still arrive. The tests share no state, since each folder test works in its own
 * TempFolder.
 */
#include "store/indexeddb_read.hpp"
#include "store/legacy.hpp"
#include "leveldb_writer.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mirefold;
using namespace mirefold::store;
using namespace mirefold::test;

namespace {

// Both databases have stores numbered 1 and 2, under different names, so a store number means
// nothing without its database number.
constexpr int LIBRARY_DB = 1;
constexpr int MEMORY_DB = 2;

// Names both databases and their stores. Each also gets a store whose name counts only in the
// other one, findings in the library and projects in the memory database, so a reader that went by
// store name alone would pick up wrong records.
std::vector<BatchOp> both_databases()
{
    return { idb_database(std::string(LEGACY_LIBRARY_DATABASE), LIBRARY_DB), idb_database(std::string(LEGACY_MEMORY_DATABASE), MEMORY_DB),
        idb_store(LIBRARY_DB, 1, "projects"), idb_store(LIBRARY_DB, 2, "settings"), idb_store(LIBRARY_DB, 3, "findings"),
        idb_store(MEMORY_DB, 1, "findings"), idb_store(MEMORY_DB, 2, "projects") };
}

// The log is the only file in the folder: there is no CURRENT and no manifest, so the reader has
// to find the log by itself.
void write_folder(const std::filesystem::path& folder, const std::vector<BatchOp>& ops)
{
    put_bytes(folder / "000003.log", log_file({ write_batch(1, ops) }));
}

// Puts the three bytes that mark a compressed value in front of the Snappy data. The payload must
// bring its own inner header, which is why callers prepend one to the V8 data.
std::string wrapped_snappy(const std::string& payload)
{
    std::string compressed;
    snappy::Compress(payload.data(), payload.size(), &compressed);
    return "\xFF\x11\x02" + compressed;
}

}

TEST(IndexedDbKeys, DecodeToTheirTexts)
{
    // An empty text means that the key must be refused.
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> text;
    };
    // The bits of the double go in unchanged, so 2.5 and 1e21 test the decoder's number text and
    // not a rounding done here.
    auto number = [](double x) { return std::string(1, '\x03') + fixed(std::bit_cast<std::uint64_t>(x), 8); };
    std::string array70 = "\x04" + varint(70);
    for (int i = 0; i < 70; ++i)
        array70 += idb_string_key("s");
    // Only the first 64 of the 70 elements are expected, and the bracket is still closed after
    // them.
    std::string expected70 = "[";
    for (int i = 0; i < 64; ++i)
        expected70 += std::string(i ? "," : "") + "\"s\"";
    expected70 += "]";
    // An array states its length up front and needs no closing byte: nested(2, inner) is 04 01 04
    // 01 followed by inner.
    auto nested = [](int depth, const std::string& inner) {
        std::string out;
        for (int i = 0; i < depth; ++i)
            out += "\x04" + varint(1);
        return out + inner;
    };
    // An inner array enters the outer one as a string holding its text, not as a nested array: the
    // array of "a" becomes the text ["a"], which is then quoted and escaped. The odd string claims
    // two UTF-16 units, which take four bytes, but has three.
    const Case cases[] = {
        { "string", idb_string_key("p1"), "p1" },
        { "array in an array", "\x04" + varint(2) + "\x04" + varint(1) + idb_string_key("a") + idb_string_key("b"), R"(["[\"a\"]","b"])" },
        // Each level escapes the text below it once more, doubling it.
        { "30 nested arrays", nested(30, idb_string_key("s")), std::nullopt },
        { "400,000 nested arrays", nested(400'000, idb_string_key("s")), std::nullopt },
        { "number one", number(1), "1" },
        { "fraction", number(2.5), "2.5" },
        { "ten to the 21st", number(1e21), "1000000000000000000000" },
        { "date millis", "\x02" + fixed(std::bit_cast<std::uint64_t>(1700000000000.0), 8), "1700000000000" },
        { "array of 70 keeps 64", array70, expected70 },
        { "unknown type", "\x05", std::nullopt },
        { "odd string bytes", "\x01" + varint(2) + "abc", std::nullopt },
        { "unpaired surrogate", "\x01" + varint(1) + std::string("\xD8\x00", 2), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t pos = 0;
        EXPECT_EQ(decode_indexeddb_key(c.bytes, pos), c.text);
    }
}

// Projects and settings count only in the library database, findings only in the memory database.
// The two wrong-db records give neither a record nor a failure.
TEST(IndexedDbFolder, KeepsOnlyTheEarlierEditionsStores)
{
    TempFolder tmp;
    auto folder = tmp / "http_x_0.indexeddb.leveldb";
    auto ops = both_databases();
    ops.push_back(idb_value(LIBRARY_DB, 1, "p1", v8_object({ { "revision", v8_int(3) } })));
    ops.push_back(idb_value(LIBRARY_DB, 2, "active", v8_object({ { "id", v8_string("active") }, { "value", v8_string("p1") } })));
    ops.push_back(idb_value(LIBRARY_DB, 3, "f-wrong-db", v8_int(1)));
    ops.push_back(idb_value(MEMORY_DB, 1, "f1", v8_object({ { "projectId", v8_string("p1") } })));
    ops.push_back(idb_value(MEMORY_DB, 2, "p-wrong-db", v8_int(1)));
    ops.push_back(idb_value(LIBRARY_DB, 1, "p2", "")); // the envelope alone: decoding fails
    // A value with no bytes at all is passed over without a failure, unlike p2 above, which has
    // its envelope and then nothing.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("empty"), "" });
    // Records are written under 1 as the last prefix number; this entry is under 2 and must not be
    // taken for one.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 2) + "index entry", "x" });
    write_folder(folder, ops);

    auto outcome = read_indexeddb_folder(folder);
    ASSERT_FALSE(outcome.unreadable);
    ASSERT_TRUE(outcome.known_database);
    EXPECT_EQ(outcome.records.projects, (std::vector<Json> { Json { { "revision", 3 } } }));
    EXPECT_EQ(outcome.records.settings, (std::vector<Json> { Json { { "id", "active" }, { "value", "p1" } } }));
    EXPECT_EQ(outcome.records.findings, (std::vector<Json> { Json { { "projectId", "p1" } } }));
    EXPECT_TRUE(outcome.records.recovery.empty());
    EXPECT_EQ(outcome.failures, (std::vector<std::string> { "projects record p2: The stored value ends early." }));
}

TEST(IndexedDbFolder, UnwrapsCompressedAndBlobValues)
{
    TempFolder tmp;
    auto folder = tmp / "http_x_0.indexeddb.leveldb";
    auto blob_folder = tmp / "http_x_0.indexeddb.blob";
    // The same object is stored twice, once compressed in the value itself and once in a blob
    // file, so two equal records are expected below.
    std::string big = v8_object({ { "text", v8_string(std::string(5000, 'q')) } });
    auto ops = both_databases();
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("snappy"), varint(1) + wrapped_snappy("\xFF\x0F" + big) });
    // Blob list: a blob entry of number 5, then a file entry of number 0x1234.
    std::string blob_list = varint(0) + varint(5) + idb_text("") + varint(10) + varint(1) + varint(0x1234) + idb_text("") + idb_text("f") + varint(0);
    // The list has the same key as its record but lies under 3 instead of 1, which is how the two
    // are matched.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 3) + idb_string_key("blob"), blob_list });
    // The last number picks the entry of the blob list, counted from zero: 1 is the file entry
    // with number 0x1234, not the blob entry with number 5.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("blob"), varint(1) + "\xFF\x11\x01" + varint(9999) + varint(1) });
    // The path is the database number, then the blob number without its low byte as two hex
    // digits, then the whole number in hex: 0x1234 gives 1/12/1234, and 5 would give 1/00/5.
    put_bytes(blob_folder / "1" / "12" / "1234", wrapped_snappy("\xFF\x15\xFF\x0F" + big));
    // No list was written for this key, so the reference leads nowhere and is reported like a
    // missing file.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("noblob"), varint(1) + "\xFF\x11\x01" + varint(10) + varint(0) });
    // Ends right after the wrapper bytes, before the numbers a reference needs.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("short"), varint(1) + "\xFF\x11\x01" });
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("wrapper"), varint(1) + "\xFF\x11\x03" });
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("badsnappy"), varint(1) + "\xFF\x11\x02" + "\xFF\xFF\xFF" });
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key("envelope"), varint(1) + "\xFE" + "12345" });
    write_folder(folder, ops);

    auto outcome = read_indexeddb_folder(folder);
    Json expected { { "text", std::string(5000, 'q') } };
    EXPECT_EQ(outcome.records.projects, (std::vector<Json> { expected, expected }));
    // The checks below go by index, so they need a fixed order; the texts share their start and
    // therefore sort by key.
    std::sort(outcome.failures.begin(), outcome.failures.end());
    ASSERT_EQ(outcome.failures.size(), 5u);
    EXPECT_TRUE(outcome.failures[0].starts_with("projects record badsnappy: Could not decompress a stored value: "));
    EXPECT_EQ(outcome.failures[1], "projects record envelope: The stored value ends early.");
    EXPECT_EQ(outcome.failures[2], "projects record noblob: A large value's blob file is missing.");
    EXPECT_EQ(outcome.failures[3], "projects record short: Broken blob reference.");
    EXPECT_EQ(outcome.failures[4], "projects record wrapper: Unsupported stored value wrapper (0x03).");
}

TEST(IndexedDbFolder, WithoutTheDatabasesNothingIsKept)
{
    TempFolder tmp;
    auto folder = tmp / "a.indexeddb.leveldb";
    write_folder(folder, { idb_database("other", 1), idb_store(1, 1, "projects"), idb_value(1, 1, "p", v8_int(1)) });
    auto outcome = read_indexeddb_folder(folder);
    EXPECT_FALSE(outcome.unreadable);
    EXPECT_FALSE(outcome.known_database);

    // A folder that can't be read is told apart from one that merely lacks the known databases.
    auto missing = read_indexeddb_folder(tmp / "missing.indexeddb.leveldb");
    ASSERT_TRUE(missing.unreadable);
    EXPECT_TRUE(missing.unreadable->starts_with("Could not read " + (tmp / "missing.indexeddb.leveldb").string() + ": "));
}

TEST(IndexedDbFolder, OneOversizedOrStrangeValueCostsOnlyItself)
{
    TempFolder tmp;
    auto folder = tmp / "http_x_0.indexeddb.leveldb";
    auto blob_folder = tmp / "http_x_0.indexeddb.blob";
    auto ops = both_databases();
    auto value = [](const std::string& key, const std::string& stored) {
        return BatchOp { idb_prefix(LIBRARY_DB, 1, 1) + idb_string_key(key), varint(1) + stored };
    };
    // A record need not be an object: the bare number 7 is kept as it is.
    ops.push_back(idb_value(LIBRARY_DB, 1, "sound", v8_int(7)));
    ops.push_back(idb_value(LIBRARY_DB, 1, "doubling", v8_doubling(40)));
    // A Snappy header claiming 500 MiB in front of one literal byte.
    ops.push_back(value("claims", "\xFF\x11\x02" + varint(std::uint64_t { 500 } << 20) + std::string("\x00x", 2)));
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 3) + idb_string_key("fifo"), varint(0) + varint(5) + idb_text("") + varint(10) });
    ops.push_back(value("fifo", "\xFF\x11\x01" + varint(10) + varint(0)));
    std::string deep_key;
    for (int i = 0; i < 30; ++i)
        deep_key += "\x04" + varint(1);
    // The value is sound, but a key nested 30 deep does not decode, so this record vanishes
    // without a line in failures.
    ops.push_back({ idb_prefix(LIBRARY_DB, 1, 1) + deep_key + idb_string_key("s"), varint(1) + "\xFF\x0F" + v8_int(1) });
    write_folder(folder, ops);
    ASSERT_TRUE(platform::create_directories(blob_folder / "1" / "00"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A reader that
    // didn't check the file type would hang; the expected result is the same as for a missing blob
    // file.
    ASSERT_EQ(::mkfifo((blob_folder / "1" / "00" / "5").c_str(), 0600), 0);

    auto outcome = read_indexeddb_folder(folder);
    EXPECT_EQ(outcome.records.projects, (std::vector<Json> { 7 }));
    std::sort(outcome.failures.begin(), outcome.failures.end());
    EXPECT_EQ(outcome.failures, (std::vector<std::string> {
        "projects record claims: Could not decompress a stored value: the compressed data is damaged.",
        "projects record doubling: The stored value is too large to decode.",
        "projects record fifo: A large value's blob file is missing.",
    }));
}
