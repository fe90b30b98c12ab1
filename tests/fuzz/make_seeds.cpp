// fuzz_seeds OUT FIXTURES: writes the seed inputs of the binary readers' fuzz targets into
// OUT/leveldb_log, OUT/leveldb_table, OUT/indexeddb and OUT/v8_value, built with the same writers
// the store tests use, with stored values made from the JSON fixtures in FIXTURES. Every seed is a
// sound input: each target starts from what the browser writes and mutates from there.
#include "leveldb_writer.hpp"
#include "store/legacy.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace mirefold::test;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and replaces a seed of the same name, so the generator can run
// again over an earlier output. Binary mode keeps newline bytes in the seeds unchanged.
void put(const fs::path& folder, const std::string& name, const std::string& bytes)
{
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
}

// A fixture that cannot be opened leaves the text empty, and parsing that throws. Nothing here
// catches it, so the run stops instead of writing a seed without its content.
nlohmann::json fixture(const fs::path& fixtures, const char* name)
{
    std::ifstream in(fixtures / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// The number's 64-bit pattern is written as 8 bytes, so no precision is lost on the way.
std::string v8_date(double ms) { return "D" + fixed(std::bit_cast<std::uint64_t>(ms), 8); }
// The length counts bytes, not UTF-16 units: one surrogate pair is written with length 4.
std::string v8_two_byte(const std::string& utf16le) { return "c" + varint(utf16le.size()) + utf16le; }
std::string v8_utf8(const std::string& text) { return "S" + varint(text.size()) + text; }

// The stored values: whole projects and settings from the fixtures, and each tag on its own.
std::vector<std::pair<std::string, std::string>> stored_values(const fs::path& fixtures)
{
    // Keep "project-v3" first, because indexeddb_seeds takes it as values[0]. The hand-built
    // values carry their own counts, which must change along with their contents: "scalars"
    // announces 9 elements, holds 9, and repeats the 9 after its "$" and a property count of 0.
    // "sparse-array" has length 5 but only indexes 1 and 4, hence 2 properties before the closing
    // 5. In "back-reference", objects are numbered from 0 as they open, so "^" with 1 points at
    // the object under "a", not at the outer one.
    return {
        { "project-v3", v8_from_json(fixture(fixtures, "import/v3-project.json")) },
        { "project-file", v8_from_json(fixture(fixtures, "store/project-file.json")) },
        { "settings-ledgers", v8_from_json(fixture(fixtures, "store/settings-ledgers.json")) },
        { "recovery-copy", v8_from_json(fixture(fixtures, "store/recovery-copy.json")) },
        { "scalars", "A" + varint(9) + "0" + "_" + "T" + "F" + v8_int(-7) + "U" + varint(4000000000u) + v8_double(0.1)
                + v8_double(-0.0) + v8_double(1e300) + "$" + varint(0) + varint(9) },
        { "texts", v8_object({ { "latin", v8_string("caf\xE9") }, { "wide", v8_two_byte(std::string("\x3D\xD8\x00\xDE", 4)) },
                                 { "lone", v8_two_byte(std::string("\x00\xD8", 2)) }, { "utf8", v8_utf8("na\xC3\xAFve \xFF") } }) },
        { "date", v8_object({ { "createdAt", v8_date(1.7e12) }, { "epoch", v8_date(0) } }) },
        { "sparse-array", "a" + varint(5) + v8_int(1) + v8_string("one") + v8_int(4) + "T" + "@" + varint(2) + varint(5) },
        { "back-reference", v8_object({ { "a", v8_object({ { "x", v8_int(1) } }) }, { "b", "^" + varint(1) } }) },
        { "array-with-names", "A" + varint(1) + v8_int(1) + v8_string("name") + v8_string("x") + "$" + varint(1) + varint(1) },
        { "number-keys", "o" + v8_int(3) + v8_string("three") + v8_double(1.5) + "T" + "{" + varint(2) },
        { "nested", v8_from_json(nlohmann::json::parse(R"({"a":[[[{"b":[1,[2,[3]]]}]]],"c":{"d":{"e":{}}}})")) },
    };
}

// The first argument of write_batch is the sequence number of its first operation, and each
// operation takes the next one. In "put-and-delete" the two puts use 5 and 6, so the second batch
// starts at 7. An operation without a value is a deletion.
void leveldb_log_seeds(const fs::path& out)
{
    put(out, "one-put", log_file({ write_batch(1, { { "key", "value" } }) }));
    put(out, "put-and-delete",
        log_file({ write_batch(5, { { "a", "1" }, { "b", "2" } }), write_batch(7, { { "a", std::nullopt }, { "c", "3" } }) }));
    put(out, "empty-value", log_file({ write_batch(1, { { "", "" } }) }));
    // One record in FIRST, MIDDLE and LAST pieces; a writer splits only at a block's end, the
    // reader joins pieces wherever they lie, and a small seed keeps the fuzzer's inputs small.
    const std::string split = write_batch(2, { { "split", std::string(60, 'x') } });
    // The pieces are 20 bytes, 20 bytes and the rest. The value alone is 60 bytes long, so the
    // last piece is never empty.
    put(out, "fragmented", log_physical(2, split.substr(0, 20)) + log_physical(3, split.substr(20, 20)) + log_physical(4, split.substr(40)));
    // A LevelDB manifest has the same record framing as a log, so log_file can wrap version edits
    // too.
    put(out, "manifest", log_file({ version_edit(3, { 5, 6 }), version_edit(9, {}) }));
    // Only the second record is cut. Its 7-byte header survives and announces 5 bytes, but just 2
    // of them follow, as when a write is interrupted.
    put(out, "torn-tail", log_file({ write_batch(1, { { "whole", "yes" } }) }) + log_physical(1, "short").substr(0, 9));
}

// Each inner list is one block of key, sequence number and value, and the flag chooses Snappy
// compression. Keys must ascend within a block and from one block to the next, since a LevelDB
// table is sorted; "b" therefore comes before "ba".
void leveldb_table_seeds(const fs::path& out)
{
    put(out, "one-block", table_file({ { { "a", 1, "1" }, { "b", 2, "2" } } }, false));
    put(out, "one-block-snappy", table_file({ { { "a", 1, "1" }, { "b", 2, "2" } } }, true));
    put(out, "deletions", table_file({ { { "a", 3, std::nullopt }, { "b", 4, "kept" } } }, false));
    put(out, "three-blocks", table_file({ { { "a", 1, "x" } }, { { "b", 2, "y" }, { "ba", 3, "z" } }, { { "c", 4, std::nullopt } } }, false));
    put(out, "three-blocks-snappy",
        table_file({ { { "key-1", 1, std::string(300, 'r') } }, { { "key-2", 2, "s" } }, { { "key-3", 9, "t" } } }, true));
    // Neighbouring keys have 10 and then 7 leading bytes in common, the case that prefix sharing
    // in table blocks exists for.
    put(out, "shared-prefixes", table_file({ { { "prefix-aaaa", 1, "1" }, { "prefix-aaab", 2, "2" }, { "prefix-b", 3, "3" } } }, false));
    put(out, "empty", table_file({}, false));
}

std::string idb_number_key(double x) { return std::string(1, '\x03') + fixed(std::bit_cast<std::uint64_t>(x), 8); }

void indexeddb_seeds(const fs::path& out, const fs::path& fixtures)
{
    using mirefold::store::LEGACY_LIBRARY_DATABASE;
    using mirefold::store::LEGACY_MEMORY_DATABASE;
    // These records assign the numbers that the seeds below use: database 1 has stores 1 projects,
    // 2 settings and 3 findings, while database 2 has 1 findings and 2 projects. Renumbering one
    // means changing the idb_value and idb_prefix calls as well.
    const std::vector<BatchOp> databases { idb_database(std::string(LEGACY_LIBRARY_DATABASE), 1),
        idb_database(std::string(LEGACY_MEMORY_DATABASE), 2), idb_store(1, 1, "projects"), idb_store(1, 2, "settings"),
        idb_store(1, 3, "findings"), idb_store(2, 1, "findings"), idb_store(2, 2, "projects") };
    // Puts the naming records ahead of the seed's own operations in a single batch. The list is
    // taken by value, so the insertion changes only this copy.
    auto with = [&](std::vector<BatchOp> ops) {
        ops.insert(ops.begin(), databases.begin(), databases.end());
        return write_batch(1, ops);
    };
    const auto values = stored_values(fixtures);
    put(out, "databases-only", write_batch(1, databases));
    put(out, "project", with({ idb_value(1, 1, "p1", values[0].second) }));
    put(out, "settings", with({ idb_value(1, 2, "active", v8_object({ { "id", v8_string("active") }, { "value", v8_string("p1") } })) }));
    put(out, "findings", with({ idb_value(2, 1, "f1", v8_object({ { "projectId", v8_string("p1") }, { "kind", v8_string("age") } })) }));
    // The keys are spelled out byte by byte to cover a number, an array of a string and a number,
    // and a date. The array's 2 is its element count.
    put(out, "number-and-array-keys",
        with({ { idb_prefix(1, 3, 1) + idb_number_key(42), varint(1) + "\xFF\x0F" + v8_int(1) },
            { idb_prefix(1, 3, 1) + "\x04" + varint(2) + idb_string_key("a") + idb_number_key(-1.5), varint(1) + "\xFF\x0F" + v8_int(2) },
            { idb_prefix(1, 3, 1) + "\x02" + fixed(std::bit_cast<std::uint64_t>(1.7e12), 8), varint(1) + "\xFF\x0F" + v8_int(3) } }));
    // The deletion must come after the put: in one batch the later operation has the higher
    // sequence number and wins.
    put(out, "deleted-value", with({ idb_value(1, 1, "p1", v8_int(1)), { idb_prefix(1, 1, 1) + idb_string_key("p1"), std::nullopt } }));
    // Bypasses the helper so that the only database in the folder has a name other than the two
    // legacy ones.
    put(out, "other-database", write_batch(1, { idb_database("other", 1), idb_store(1, 1, "projects"), idb_value(1, 1, "p", v8_int(1)) }));
    put(out, "envelope-only", with({ idb_value(1, 1, "p2", "") }));
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: fuzz_seeds OUT FIXTURES\n", stderr);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path fixtures = argv[2];
    // These seeds are bare serialised values, with no batch, key or log framing around them. The
    // fixtures are all read before the first file is written, so a missing one leaves the output
    // folder untouched.
    for (const auto& [name, bytes] : stored_values(fixtures))
        put(out / "v8_value", name, bytes);
    leveldb_log_seeds(out / "leveldb_log");
    leveldb_table_seeds(out / "leveldb_table");
    indexeddb_seeds(out / "indexeddb", fixtures);
    return 0;
}
