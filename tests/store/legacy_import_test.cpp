/*
 * Follows old browser data on its way into the library: finding the profile, reading its IndexedDB
 * and Local Storage folders into one LegacyRecords per origin, and merging those into the library.
 * The reading tests write LevelDB files by hand, while the import tests pass LegacyRecords
 * straight to the import functions. The merge tests share one rule: what the library already holds
 * stays, and among several records the first one met wins. The last test runs the developer
 * command as a separate process and parses the JSON it prints.
 */
#include "store/legacy_import.hpp"
#include "store/legacy.hpp"

#include "core/ids.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"
#include "store/side_files.hpp"
#include "store/stored_project.hpp"
#include "leveldb_writer.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <map>

using namespace mirefold;
using namespace mirefold::store;
using namespace mirefold::test;
namespace fs = std::filesystem;

namespace {

// The leading byte 1 marks one byte per character; the text goes in as it is.
std::string latin1_text(const std::string& text) { return "\x01" + text; }

// The leading byte 0 marks UTF-16 with the low byte first. Each character becomes itself and a
// zero byte, which is right for ASCII only: "da" gives 0, d, 0, a, 0.
std::string utf16le_text(const std::string& ascii)
{
    // A plain "\0" literal would give an empty string here, because it is read as ending at its
    // first zero byte.
    std::string out(1, '\0');
    for (char c : ascii)
        out += std::string(1, c) + '\0';
    return out;
}

// A row's key is an underscore, the origin, a zero byte and the encoded key. Keys are written as
// Latin-1 and values as UTF-16, so reading a row back exercises both decodings.
BatchOp local_storage(const std::string& origin, const std::string& key, const std::string& value)
{
    return { "_" + origin + std::string(1, '\0') + latin1_text(key), utf16le_text(value) };
}

// Goes through the core's own types and writer, so the JSON follows the current project format.
// The id is set by hand so that tests can look the project up or make two records collide on it.
Json current_project(const std::string& id, const std::string& name, const std::string& html = "Marsh.")
{
    core::Project project = core::new_project(name, core::new_uuid_text);
    project.id = id;
    project.tree.children.push_back(core::ManuscriptNode(core::new_file_node("One")));
    std::get<core::File>(project.tree.children.back()).blocks.push_back(core::new_block("p", html));
    return core::project_to_json(project);
}

// The name is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
// project itself carries no id, which makes it the hard case for noticing a repeated import.
Json legacy_project(const std::string& name)
{
    return Json::parse(R"({"version": 2, "projectName": ")" + name + R"(",
        "tree": {"id": "root", "type": "folder", "title": "Manuscript", "children": [
            {"id": "f1", "type": "file", "title": "One", "blocks": [{"id": "b1", "tag": "p", "html": "Hi."}]}]},
        "whiteboards": []})");
}

// Gives each test an empty library of its own, with the lock held by the store.
class LegacyImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tmp.path() / "library";
        // The lock has to be taken before the store is made, since the store takes it over.
        auto lock = lock_library(root);
        ASSERT_TRUE(lock);
        library = new_library_store(std::move(*lock), root, 20, 104'857'600);
    }

    // An import that fails is recorded as a test failure and gives an empty report, so the
    // caller's checks still run. ASSERT can't be used here, as it returns without a value.
    LegacyImportReport run(const std::vector<LegacyRecords>& records)
    {
        auto report = import_legacy_data(library, records);
        EXPECT_TRUE(report) << (report ? "" : report.error().to_string());
        return report ? std::move(*report) : LegacyImportReport {};
    }

    std::vector<std::string> stored_names()
    {
        std::vector<std::string> names;
        auto rows = list_projects(library);
        EXPECT_TRUE(rows);
        for (const auto& row : rows.value_or(std::vector<ProjectSummary> {}))
            names.push_back(row.name);
        // Sorted so that the tests don't depend on the order in which the library lists its
        // projects.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first and so destroyed last: the store and its lock are gone before the folder is.
    TempFolder tmp;
    fs::path root;
    LibraryStore library;
};

}

TEST(LegacyLocalStorage, TextsAndOriginIds)
{
    // The literal is split because c, a and f are hex digits and would otherwise be read as part
    // of the \x01 escape.
    EXPECT_EQ(decode_local_storage_text("\x01" "caf\xE9"), "caf\u00e9");
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(decode_local_storage_text(std::string("\0d\0a\0", 5)), "da");
    EXPECT_EQ(decode_local_storage_text(std::string("\0d\0", 4)), std::nullopt); // odd UTF-16 bytes
    EXPECT_EQ(decode_local_storage_text(std::string("\0\x00\xD8", 3)), std::nullopt); // unpaired surrogate
    EXPECT_EQ(decode_local_storage_text("\x02x"), std::nullopt);
    EXPECT_EQ(decode_local_storage_text(""), std::nullopt);

    // Scheme, host and port are joined by underscores, with 0 for a missing port. The part after
    // the colon counts as a port only if it has nothing but digits: 80x stays in the host and gets
    // a 0 after it, while an empty port stays empty. A text without a scheme comes back unchanged.
    const std::pair<const char*, const char*> origins[] = {
        { "s://h", "s_h_0" }, { "s://h:8080", "s_h_8080" }, { "s://h:80x", "s_h:80x_0" }, { "s://h:", "s_h_" }, { "plain", "plain" },
    };
    for (auto [origin, id] : origins)
        EXPECT_EQ(local_storage_origin_id(origin), id) << origin;
}

TEST(LegacyDiscovery, NeedsAnIndexedDbOrLocalStorageFolder)
{
    TempFolder tmp;
    DataFolderPlaces places { tmp.path(), std::nullopt };
    auto profile = tmp / "EBWebView" / "Default";
    ASSERT_TRUE(platform::create_directories(profile));
    EXPECT_FALSE(find_legacy_browser_data(places));
    // The right name is not enough: a plain file called IndexedDB must not count as browser data.
    put_bytes(profile / "IndexedDB", "a file, not a folder");
    EXPECT_FALSE(find_legacy_browser_data(places));
    ASSERT_TRUE(platform::create_directories(profile / "Local Storage"));
    // One of the two folders is enough; IndexedDB is still a plain file here.
    EXPECT_EQ(find_legacy_browser_data(places), profile);
    // With no places to look in, the search finds nothing.
    EXPECT_FALSE(find_legacy_browser_data(DataFolderPlaces {}));
}

TEST(LegacyBrowserRead, OwnOriginFirstWithItsLocalStorageAndNothingChanged)
{
    TempFolder tmp;
    auto profile = tmp / "Default";
    std::string own = "https_" + std::string(LEGACY_APP_HOST) + "_0";
    auto database = [](const std::string& project) {
        return std::vector<BatchOp> { idb_database(std::string(LEGACY_LIBRARY_DATABASE), 1), idb_store(1, 1, "projects"),
            idb_value(1, 1, "k", v8_object({ { "name", v8_string(project) } })) };
    };
    // This name sorts before the app's own origin, so the own record coming first below can't be
    // the result of sorting by name.
    put_bytes(profile / "IndexedDB" / "a_other_0.indexeddb.leveldb" / "000003.log", log_file({ write_batch(1, database("other")) }));
    put_bytes(profile / "IndexedDB" / (own + ".indexeddb.leveldb") / "000003.log", log_file({ write_batch(1, database("own")) }));
    // Part of the snapshot, so the check at the end also shows that reading leaves a LOCK file as
    // it was.
    put_bytes(profile / "IndexedDB" / (own + ".indexeddb.leveldb") / "LOCK", "");
    // Only keys that start with "mirefold-" are kept. "mirefold" lacks the dash and is dropped,
    // while "mirefold-" with nothing after it stays. The row without a leading underscore belongs
    // to no origin and is passed over.
    put_bytes(profile / "Local Storage" / "leveldb" / "000003.log",
        log_file({ write_batch(1,
            { local_storage("https://" + std::string(LEGACY_APP_HOST), "mirefold-theme", "dark"),
                local_storage("https://" + std::string(LEGACY_APP_HOST), "other-key", "x"),
                local_storage("https://" + std::string(LEGACY_APP_HOST), "mirefold", "x"),
                local_storage("http://solo:81", "mirefold-", "empty rest"), { "no-underscore", "x" } }) }));
    auto before = snapshot(profile);

    auto read = read_legacy_browser_data(profile);
    ASSERT_TRUE(read) << read.error().to_string();
    ASSERT_EQ(read->size(), 3u);
    EXPECT_EQ((*read)[0].origin, own);
    EXPECT_EQ((*read)[0].projects, (std::vector<Json> { Json { { "name", "own" } } }));
    EXPECT_EQ((*read)[0].local_storage, (std::map<std::string, std::string> { { "mirefold-theme", "dark" } }));
    EXPECT_EQ((*read)[1].origin, "a_other_0");
    EXPECT_TRUE((*read)[1].local_storage.empty());
    EXPECT_EQ((*read)[2].origin, "http_solo_81");
    EXPECT_EQ((*read)[2].local_storage, (std::map<std::string, std::string> { { "mirefold-", "empty rest" } }));
    EXPECT_TRUE((*read)[2].projects.empty());

    // Reading must neither add, remove nor change a file in the profile, which belongs to the
    // browser.
    EXPECT_EQ(snapshot(profile), before);
}

TEST(LegacyBrowserRead, FailuresReachTheCallerOnlyWhenNothingWasRead)
{
    TempFolder tmp;
    auto profile = tmp / "Default";
    // The semicolon is byte 0x3b, which stands where a value's type is expected and is none that
    // the decoder supports, hence the 0x3b in the error.
    auto failing = [](const std::string& key) {
        return log_file({ write_batch(1, { idb_database(std::string(LEGACY_LIBRARY_DATABASE), 1), idb_store(1, 2, "settings"),
                                          { idb_prefix(1, 2, 1) + idb_string_key(key), varint(1) + ";" } }) });
    };
    put_bytes(profile / "IndexedDB" / "a.indexeddb.leveldb" / "000003.log", failing("s1"));
    put_bytes(profile / "IndexedDB" / "b.indexeddb.leveldb" / "000003.log", failing("s2"));
    auto read = read_legacy_browser_data(profile);
    // Neither folder gave a record, so the failures become the error itself, joined by a space in
    // folder order.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(),
        "settings record s1: The stored value uses an unsupported type (0x3b). "
        "settings record s2: The stored value uses an unsupported type (0x3b).");

    TempFolder empty;
    // A profile without either folder is no failure: there was nothing to read, and the list is
    // empty.
    auto nothing = read_legacy_browser_data(empty.path());
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->empty());
}

TEST(LegacyBrowserRead, FifosUnderStorageNamesDoNotHoldTheReadUp)
{
    TempFolder tmp;
    auto profile = tmp / "Default";
    auto idb = profile / "IndexedDB" / "s_h_0.indexeddb.leveldb";
    auto local = profile / "Local Storage" / "leveldb";
    put_bytes(idb / "000003.log", log_file({ write_batch(1, { idb_database(std::string(LEGACY_LIBRARY_DATABASE), 1), idb_store(1, 1, "projects"),
                                                               idb_value(1, 1, "k", v8_object({ { "name", v8_string("kept") } })) }) }));
    put_bytes(local / "000003.log", log_file({ write_batch(1, { local_storage("s://h", "mirefold-theme", "dark") }) }));
    // CURRENT and 000005.ldb are names a LevelDB reader would open. With no writer on the other
    // end, a plain open of either FIFO would wait for ever.
    ASSERT_EQ(::mkfifo((idb / "CURRENT").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((local / "000005.ldb").c_str(), 0600), 0);

    auto read = read_legacy_browser_data(profile);
    ASSERT_TRUE(read) << read.error().to_string();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].projects, (std::vector<Json> { Json { { "name", "kept" } } }));
    EXPECT_EQ((*read)[0].local_storage, (std::map<std::string, std::string> { { "mirefold-theme", "dark" } }));
}

// Unpacking the block each time it is named would mean 27 times 500 MiB, over 13 GiB, from a file
// of 224 bytes. The theme in the log next to it must still be read.
TEST(LegacyBrowserRead, TableBlockClaimingHundredsOfMebibytesIsPassedOverQuickly)
{
    // 224 bytes: one Snappy block whose header claims 500 MiB for three literal bytes, which the
    // index names 27 times.
    std::string claim = varint(std::uint64_t { 500 } << 20) + "\x08xyz";
    std::string table = table_file_naming(claim, '\x01', 27);
    // Guards the sizes given above: if the table writer changed its layout, the file would no
    // longer be the one described.
    ASSERT_EQ(table.size(), 224u);
    TempFolder tmp;
    auto profile = tmp / "Default";
    auto local = profile / "Local Storage" / "leveldb";
    put_bytes(local / "CURRENT", "MANIFEST-000001\n");
    // The numbers match the files below: log 6 and table 5.
    put_bytes(local / "MANIFEST-000001", log_file({ version_edit(6, { 5 }) }));
    put_bytes(local / "000005.ldb", table);
    put_bytes(local / "000006.log", log_file({ write_batch(1, { local_storage("s://h", "mirefold-theme", "dark") }) }));

    // A steady clock, because a change of the system time would spoil the measurement.
    auto started = std::chrono::steady_clock::now();
    auto read = read_legacy_browser_data(profile);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(read) << read.error().to_string();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].local_storage, (std::map<std::string, std::string> { { "mirefold-theme", "dark" } }));
    EXPECT_LT(took, std::chrono::milliseconds(500));
}

// Covers a new project, one whose id the library already has, an earlier form and two unreadable
// ones in a single import. One bad record must not stop those after it.
TEST_F(LegacyImportTest, BringsProjectsOverOnceKeepingIds)
{
    // In the library before the import, so the record with the same id below must not replace it.
    ASSERT_TRUE(write_project_file(root, *core::load_current_project(current_project("here", "Already here")), 1));
    LegacyRecords first;
    // The revision 7 is taken over, and a negative one does not stop the import. The fourth has a
    // version that can't be read, and the last has no project at all, so its failure uses the name
    // "Untitled project".
    first.projects = {
        Json { { "revision", 7 }, { "project", current_project("p1", "Fen", "<p onclick=\"x()\">Fen</p><script>bad()</script>") } },
        Json { { "project", current_project("here", "Changed elsewhere") } },
        Json { { "revision", -2 }, { "project", legacy_project("Old form") } },
        Json { { "project", Json { { "version", 9 }, { "projectName", "Future" } } } },
        Json { { "revision", 1 } },
    };
    LegacyRecords second;
    // The same id from another origin: p1 came in with the first record, so "Fen again" is neither
    // imported nor reported.
    second.projects = { Json { { "project", current_project("p1", "Fen again") } } };

    auto report = run({ first, second });
    EXPECT_EQ(report.imported, (std::vector<std::string> { "Fen", "Old form" }));
    EXPECT_EQ(report.failures,
        (std::vector<std::string> {
            "\u201cFuture\u201d could not be read: unsupported legacy version; only original version 2 and current version 3 are supported",
            "\u201cUntitled project\u201d could not be read: project must be an object" }));
    EXPECT_EQ(stored_names(), (std::vector<std::string> { "Already here", "Fen", "Old form" }));

    auto fen = read_stored_project(library, "p1");
    ASSERT_TRUE(fen);
    EXPECT_EQ(fen->revision, 7u);
    // The import cleans the markup: neither the script element nor the onclick handler may reach
    // the stored project.
    const auto& html = std::get<core::File>(fen->project.tree.children[0]).blocks[0].html;
    EXPECT_EQ(html.find("script"), std::string::npos) << html;
    EXPECT_EQ(html.find("onclick"), std::string::npos) << html;

    // A second run finds everything, the earlier-form project included.
    auto again = run({ first, second });
    // The earlier form has no id to compare, yet it must be recognised too, or each run would add
    // another copy.
    EXPECT_TRUE(again.imported.empty());
    EXPECT_EQ(stored_names().size(), 3u);
}

TEST_F(LegacyImportTest, ActiveProgressRecoveryAndLayouts)
{
    // What progress:p1 must turn into: the goal, then one day with its date, net words and
    // sessions.
    core::Progress ledger { 750, { { "2024-03-01", 120, { "s1" } } } };
    LegacyRecords record;
    record.projects = { Json { { "project", current_project("p1", "Fen") } } };
    // Progress comes in two forms, an object with goal and days or an array of the two. The p2
    // entry, whose goal is written as 750.0, is not taken over. The one with an empty project id
    // is, under the empty key, although it has no days either.
    record.settings = {
        Json { { "id", "active" }, { "value", "missing" } },
        Json { { "id", "active" }, { "value", "p2" } },
        Json { { "id", "progress:p1" }, { "value", Json { { "goal", 750 }, { "days", Json::array({ Json::array({ "2024-03-01", 120, Json::array({ "s1" }) }) }) } } } },
        Json { { "id", "progress:p2" }, { "value", Json { { "goal", 750.0 }, { "days", Json::array() } } } },
        Json { { "id", "progress:" }, { "value", Json::array({ 9, Json::array() }) } },
        Json { { "value", "no id" } },
    };
    RecoveryCopy copy { "old-copy", "p1", "Fen", "{}", "Before project switch", true, "2024-01-01T00:00:00.000Z" };
    // Only the first is a usable copy. The id "../escape" would lead out of the recovery folder if
    // used as a file name, and the last entry is not an object.
    record.recovery = { Json { { "id", copy.id }, { "projectId", copy.project_id }, { "name", copy.name }, { "content", copy.content },
                            { "reason", copy.reason }, { "protected", true }, { "created", copy.created } },
        Json { { "id", "../escape" }, { "projectId", "p" }, { "name", "" }, { "content", "" }, { "reason", "" }, { "protected", false }, { "created", "" } },
        Json("not a copy") };
    // Only the p1 layout is written. The second key names no project, the third value is not JSON,
    // and the fourth is an array for a project that already has a layout.
    record.local_storage = { { "mirefold-layout:p1", R"({"panes":2})" }, { "mirefold-layout:", "{}" }, { "mirefold-layout:p3", "not json" },
        { "mirefold-layout:p4", R"([1])" } };
    ASSERT_TRUE(write_layout(library, "p4", Json { { "kept", true } }));

    // Its active id p1 names a project that exists, but it comes second and so is not used.
    LegacyRecords later;
    later.projects = { Json { { "project", current_project("p2", "Mere") } } };
    later.settings = { Json { { "id", "active" }, { "value", "p1" } } };

    run({ record, later });
    // "missing" is the first active id met; it names no project, so nothing becomes active.
    EXPECT_EQ(read_library_settings(root).active, std::nullopt);
    auto settings = read_library_settings(root);
    EXPECT_EQ(settings.progress.at("p1"), ledger);
    EXPECT_FALSE(settings.progress.contains("p2"));
    EXPECT_EQ(settings.progress.at("").goal, 9);
    auto copies = list_recovery_copies(library);
    ASSERT_TRUE(copies);
    EXPECT_EQ(*copies, (std::vector<RecoveryCopy> { copy }));
    EXPECT_EQ(read_layout(library, "p1"), (Json { { "panes", 2 } }));
    EXPECT_FALSE(read_layout(library, "p3"));
    EXPECT_EQ(read_layout(library, "p4"), (Json { { "kept", true } }));
    // The folder listing shows that the refused layouts left no file behind, not even one with an
    // empty name.
    EXPECT_EQ(names_in(root / "layouts"), (std::vector<std::string> { "p1.json", "p4.json" }));

    // With a readable first active id, it is recorded when none is.
    LegacyRecords active;
    active.settings = { Json { { "id", "active" }, { "value", "p2" } } };
    run({ active });
    EXPECT_EQ(read_library_settings(root).active, "p2");
    active.settings = { Json { { "id", "active" }, { "value", "p1" } } };
    // Once an active project is recorded, a later import doesn't change it, so p2 stays.
    run({ active });
    EXPECT_EQ(read_library_settings(root).active, "p2");
}

TEST_F(LegacyImportTest, EarlierSettingsValue)
{
    struct Case {
        const char* name;
        std::vector<std::map<std::string, std::string>> storage;
        std::optional<Json> expected;
    };
    // The settings value may be any JSON, not just an object. The theme is used only when the
    // settings are missing or can't be parsed, and becomes an object with the single key theme.
    // The choice is made record by record, so a theme in the first one beats settings in the
    // second.
    const Case cases[] = {
        { "settings object", { { { "mirefold-settings", R"({"theme":"dark","size":17})" } } }, Json { { "theme", "dark" }, { "size", 17 } } },
        { "theme alone", { { { "mirefold-theme", "dark" } } }, Json { { "theme", "dark" } } },
        { "settings win over the theme", { { { "mirefold-settings", "[1,2]" }, { "mirefold-theme", "dark" } } }, Json::array({ 1, 2 }) },
        { "unparsable settings leave room for the theme", { { { "mirefold-settings", "{oops" }, { "mirefold-theme", "light" } } },
            Json { { "theme", "light" } } },
        { "first record wins", { { { "mirefold-theme", "light" } }, { { "mirefold-settings", "3" } } }, Json { { "theme", "light" } } },
        { "neither", { { { "mirefold-other", "x" } } }, std::nullopt },
    };
    // All cases run against the same library, so the last one also shows that the value comes from
    // the records passed in and not from an earlier run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LegacyRecords> records;
        for (const auto& storage : c.storage) {
            records.emplace_back();
            records.back().local_storage = storage;
        }
        EXPECT_EQ(run(records).earlier_settings, c.expected);
    }
}

TEST_F(LegacyImportTest, ResearchMemoryMergesOnlyWhatIsMissing)
{
    // Research memory is merged only for projects in the library, so p1 and p2 must exist; "gone"
    // has no file and its finding is dropped.
    ASSERT_TRUE(write_project_file(root, *core::load_current_project(current_project("p1", "Fen")), 1));
    ASSERT_TRUE(write_project_file(root, *core::load_current_project(current_project("p2", "Mere")), 1));
    std::string fp(64, 'a');
    std::string other_fp(64, 'b');
    // p2 starts with a memory of its own: a finding marked kept and an alias without a key.
    ASSERT_TRUE(write_research_memory(library, "p2",
        Json { { "version", 1 }, { "findings", Json::array({ Json { { "fingerprint", fp }, { "status", "kept" } } }) },
            { "aliases", Json::array({ Json { { "entityId", "e1" } } }) } }));

    LegacyRecords record;
    // Of the two for p1 the first wins, and its id and projectId are left out of the file. p2
    // already has a memory, and it gets no preferences although it holds none.
    record.continuity_preferences = { Json { { "id", 1 }, { "projectId", "p1" }, { "quiet", true } },
        Json { { "projectId", "p1" }, { "quiet", false } }, Json { { "projectId", "p2" }, { "quiet", true } } };
    // The first has the fingerprint p2 already holds, so "kept" is not overwritten by "dismissed".
    // The second is new and is added. Upper-case letters or 63 characters make a fingerprint
    // unusable.
    record.findings = { Json { { "projectId", "p2" }, { "fingerprint", fp }, { "status", "dismissed" } },
        Json { { "projectId", "p2" }, { "fingerprint", other_fp }, { "status", "dismissed" } },
        Json { { "projectId", "p2" }, { "fingerprint", std::string(64, 'A') } },
        Json { { "projectId", "p2" }, { "fingerprint", std::string(63, 'a') } },
        Json { { "projectId", "gone" }, { "fingerprint", fp } } };
    // The same entity and key twice: the one with n 1 is added and the other dropped. The alias p2
    // already has differs by lacking a key, so it stays beside the new one.
    record.aliases = { Json { { "projectId", "p2" }, { "entityId", "e1" }, { "key", "k" }, { "n", 1 } },
        Json { { "projectId", "p2" }, { "entityId", "e1" }, { "key", "k" }, { "n", 2 } } };
    // A review without a ref is dropped.
    record.reviews = { Json { { "projectId", "p1" }, { "ref", "block:b1" } }, Json { { "projectId", "p1" }, { "noref", 1 } } };

    auto written = write_legacy_records(library, { record });
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, 2u);
    // Compared as bytes, which also fixes the compact form and the alphabetical order of the keys.
    EXPECT_EQ(read_bytes(root / "research" / "p1.json"),
        R"({"aliases":[],"findings":[],"preferences":{"quiet":true},"reviews":[{"ref":"block:b1"}],"version":1})");
    auto p2 = **read_research_memory(library, "p2");
    EXPECT_FALSE(p2.contains("preferences"));
    EXPECT_EQ(p2["findings"], Json::array({ Json { { "fingerprint", fp }, { "status", "kept" } },
                                  Json { { "fingerprint", other_fp }, { "status", "dismissed" } } }));
    EXPECT_EQ(p2["aliases"], Json::array({ Json { { "entityId", "e1" } }, Json { { "entityId", "e1" }, { "key", "k" }, { "n", 1 } } }));

    // Running again changes nothing; the reviews-only entry adds only reviews.
    EXPECT_EQ(*write_legacy_records(library, { record }), 0u);
    // With the file gone, p1's review is missing again, and the reviews-only entry has something
    // to write. The new file has no preferences, unlike the one the full merge wrote.
    ASSERT_TRUE(platform::remove_file(root / "research" / "p1.json"));
    EXPECT_EQ(*import_legacy_reviews(library, { record }), 1u);
    EXPECT_EQ(read_bytes(root / "research" / "p1.json"), R"({"aliases":[],"findings":[],"reviews":[{"ref":"block:b1"}],"version":1})");

    // The import reports the projects whose memory it wrote.
    ASSERT_TRUE(platform::remove_file(root / "research" / "p1.json"));
    // Only p1 counts, since p2 has had everything it can take from the first merge on.
    EXPECT_EQ(run({ record }).research_projects, 1u);
}

TEST(LegacyDevCommand, PrintsTheRecordsOfAProfile)
{
    TempFolder tmp;
    auto profile = tmp / "Default";
    put_bytes(profile / "Local Storage" / "leveldb" / "000003.log",
        log_file({ write_batch(1, { local_storage("s://h", "mirefold-theme", "dark") }) }));
    // The quotes let the paths contain spaces, though not a single quote. Error output is dropped
    // so that only the JSON is parsed.
    std::string command = std::string("'") + MIREFOLD_DEV_BIN + "' legacy-read '" + profile.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // Reads until the end before closing the pipe, or the command could fail while writing to it
    // and spoil the exit status checked below.
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    // With exceptions off, bad JSON gives a discarded value, which is not an array, so the next
    // check fails and shows the output.
    auto printed = Json::parse(out, nullptr, false);
    ASSERT_TRUE(printed.is_array()) << out;
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0]["origin"], "s_h_0");
    EXPECT_EQ(printed[0]["localStorage"], (Json { { "mirefold-theme", "dark" } }));
    // An empty list is printed as [] and not left out.
    EXPECT_EQ(printed[0]["projects"], Json::array());
}
