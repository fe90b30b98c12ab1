/*
 * Checks the helpers of the legacy reader one by one, mostly on values built in memory: choosing
 * and ordering folders, listing names, building blob paths, splitting UTF-16, filtering stores and
 * collecting ids. Only the first test touches the disk; the paths in the others are just text. The
 * insert helpers follow one pattern, returning nothing for a new key and the former value when
 * they replace one.
 */
#include "store/legacy.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;
namespace fs = std::filesystem;

TEST(LegacyFolders, FindsIndexedDbFoldersByExactSuffix)
{
    TempFolder tmp;
    auto dir = tmp / "IndexedDB";
    for (auto name : { "a.indexeddb.leveldb", "a.indexeddb.blob", "A.INDEXEDDB.LEVELDB" })
        ASSERT_TRUE(platform::create_directories(dir / name));
    // A plain file whose whole name is the suffix is still found: the match goes by name, not by
    // entry kind, and needs nothing before the suffix.
    test::put_bytes(dir / ".indexeddb.leveldb", "");
    auto listing = open_folder_listing(dir);
    ASSERT_TRUE(listing);
    auto found = find_indexeddb_folders(std::move(*listing));
    // Folder listings come in no fixed order, so the result is sorted before it is compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<fs::path> { dir / ".indexeddb.leveldb", dir / "a.indexeddb.leveldb" }));

    ASSERT_TRUE(platform::create_directories(tmp / "empty"));
    EXPECT_TRUE(find_indexeddb_folders(*open_folder_listing(tmp / "empty")).empty());
}

TEST(LegacyFolders, OwnOriginFirstThenPathOrder)
{
    std::string own = std::string("https_") + std::string(LEGACY_APP_HOST) + "_0.indexeddb.leveldb";
    // The own-origin names carry an extra letter in front, "a" or "z", so that path order among
    // them can be seen; "/p/z" must still come before "/p/b".
    std::vector<fs::path> folders { "/p/c.indexeddb.leveldb", "/p/z" + own, "/p/b.indexeddb.leveldb", "/p/a" + own };
    sort_indexeddb_folders(folders);
    EXPECT_EQ(folders, (std::vector<fs::path> { "/p/a" + own, "/p/z" + own, "/p/b.indexeddb.leveldb", "/p/c.indexeddb.leveldb" }));
    // Component by component: "/p/a/x" is before "/p/a-b", though '-' is below '/' as a byte.
    std::vector<fs::path> nested { "/p/a-b", "/p/a/x" };
    sort_indexeddb_folders(nested);
    EXPECT_EQ(nested, (std::vector<fs::path> { "/p/a/x", "/p/a-b" }));
}

TEST(LegacyFolders, LevelDbNamesSkipErrorsAndInvalidUtf8)
{
    // Built by hand so that it can hold a failed entry, which is dropped without ending the list.
    // "sub" stays because entry kinds are not looked at, and the last name stays because its bytes
    // are a valid U+FFFD, not a decoding error.
    FolderListing listing { "/db",
        {
            platform::DirEntry { "CURRENT", platform::EntryKind::File },
            std::unexpected(platform::io_error(5)),
            platform::DirEntry { "000005.ldb", platform::EntryKind::File },
            platform::DirEntry { "bad\xFFname", platform::EntryKind::File },
            platform::DirEntry { "sub", platform::EntryKind::Directory },
            platform::DirEntry { "ok\xEF\xBF\xBD", platform::EntryKind::File },
        } };
    EXPECT_EQ(leveldb_list_file_names(std::move(listing)),
        (std::vector<std::string> { "CURRENT", "000005.ldb", "sub", "ok\xEF\xBF\xBD" }));
    // Here invalid bytes are replaced, one U+FFFD for each, where the listing above drops the
    // whole name.
    EXPECT_EQ(path_text(fs::path("/a/b\xFF\xFE")), "/a/b\xEF\xBF\xBD\xEF\xBF\xBD");
    // Valid characters and a real U+FFFD stay; each byte of a cut-off sequence becomes one U+FFFD.
    EXPECT_EQ(path_text(fs::path("/\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x93\x96\xE2\x82")),
        "/\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x93\x96\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(LegacyBlobs, PathsPerBlobNumber)
{
    fs::path blob = "/x/blob";
    // Database 27 is 1b in hexadecimal and blob 4660 is 1234. The middle folder is the number's
    // second-lowest byte in two digits, so 1234 goes under "12" and 5 under "00", while the file
    // name itself is not padded.
    EXPECT_EQ(collect_blob_file_paths(std::vector<std::uint64_t> { 4660, 5 }, blob, 27),
        (std::vector<fs::path> { blob / "1b" / "12" / "1234", blob / "1b" / "00" / "5" }));
    EXPECT_TRUE(collect_blob_file_paths(std::nullopt, blob, 27).empty());
    EXPECT_EQ(indexeddb_blob_path(blob, 0, 0), blob / "0" / "00" / "0");
}

TEST(LegacyText, Utf16Units)
{
    // The length is given because a string made from the bare literal would end at its first zero
    // byte.
    EXPECT_EQ(legacy_utf16le_units(std::string("\x41\x00\x42\x00", 4)), (std::vector<char16_t> { 0x41, 0x42 }));
    // Three bytes make one unit; the odd byte at the end is dropped.
    EXPECT_EQ(legacy_utf16be_units(std::string("\x00\x41\x00", 3)), (std::vector<char16_t> { 0x41 }));
    // A surrogate without its partner is kept, since the result is code units and not checked
    // text.
    EXPECT_EQ(legacy_utf16le_units(std::string("\x00\xD8", 2)), (std::vector<char16_t> { 0xD800 }));
    EXPECT_TRUE(legacy_utf16le_units("").empty());
}

TEST(LegacyStores, KeepsOnlyNamedStoresOfTheirDatabase)
{
    LegacyDatabaseIds ids;
    EXPECT_TRUE(filter_legacy_store_groups({ { "projects", 1, 1 } }, ids).empty());
    EXPECT_FALSE(legacy_name_id_insert(ids, "mirefold-library-v1", 1));
    EXPECT_FALSE(legacy_name_id_insert(ids, "mirefold-assistant-memory", 2));
    // Replacing returns the former id. After 2, 3 and 2 again, the assistant memory database ends
    // as 2, which the filter below relies on.
    EXPECT_EQ(legacy_name_id_insert(ids, "mirefold-assistant-memory", 3), 2u);
    EXPECT_EQ(legacy_name_id_insert(ids, "mirefold-assistant-memory", 2), 3u);

    // Each group is a store name, a database id and a store id. Database 1 is the library and 2
    // the assistant memory, so "projects" in 2 and "findings" in 1 are dropped, as are "Projects"
    // for its case and "other" for its name. "recovery" and "settings" share the key {1, 15}, and
    // the later one wins.
    auto kept = filter_legacy_store_groups(
        {
            { "projects", 2, 10 },
            { "Projects", 1, 11 },
            { "projects", 1, 12 },
            { "findings", 1, 13 },
            { "findings", 2, 14 },
            { "recovery", 1, 15 },
            { "settings", 1, 15 },
            { "other", 1, 16 },
        },
        ids);
    EXPECT_EQ(kept, (LegacyStoreNames { { { 1, 12 }, "projects" }, { { 2, 14 }, "findings" }, { { 1, 15 }, "settings" } }));
}

TEST(LegacyStores, BlobEntriesAndOriginsReplaceOrCreate)
{
    LegacyBlobEntries blobs;
    EXPECT_FALSE(legacy_blob_entry_insert(blobs, { 1, 2, "key" }, { 7 }));
    EXPECT_EQ(legacy_blob_entry_insert(blobs, { 1, 2, "key" }, { 8, 9 }), (std::vector<std::uint64_t> { 7 }));
    // The explicit length keeps the zero byte in the key, which makes it a different key from
    // "key" and gives a second entry.
    EXPECT_FALSE(legacy_blob_entry_insert(blobs, { 1, 2, std::string("key\0", 4) }, { 1 }));
    EXPECT_EQ(blobs.size(), 2u);

    LocalStorageOrigins origins;
    local_storage_origin_entry(origins, "https://Host")["k"] = "v";
    // Origins are compared with their case, and asking for an absent one creates it empty, which
    // is why two are counted at the end.
    EXPECT_TRUE(local_storage_origin_entry(origins, "https://host").empty());
    EXPECT_EQ(local_storage_origin_entry(origins, "https://Host").at("k"), "v");
    EXPECT_EQ(origins.size(), 2u);
}

TEST(LegacyIds, SetsOfExistingIds)
{
    // The id "a" appears twice and collapses to one member of the set; the titles play no part.
    std::vector<ProjectSummary> rows { { "a", "A", {}, 1 }, { "b", "Unreadable project", {}, 0 }, { "a", "A again", {}, 2 } };
    EXPECT_EQ(legacy_project_ids(rows), (IdSet { "a", "b" }));
    EXPECT_TRUE(legacy_project_ids({}).empty());
    std::vector<RecoveryCopy> copies(2);
    copies[0].id = "c1";
    copies[1].id = "c2";
    EXPECT_EQ(legacy_recovery_copy_keys(copies), (IdSet { "c1", "c2" }));
    EXPECT_TRUE(legacy_recovery_copy_keys({}).empty());
}
