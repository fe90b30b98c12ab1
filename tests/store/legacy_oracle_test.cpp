/*
 * Runs a Python script to make a real browser profile, reads that profile with the legacy reader
 * and compares the records with the JSON the script printed. The records read are then imported
 * into a new library, so the second half depends on the first. A snapshot of the profile taken
 * beforehand is compared after the read and again after the import, since neither may change the
 * profile.
 */
#include "store/legacy_import.hpp"
#include "store/library_session.hpp"
#include "store/library_settings.hpp"
#include "store/recovery.hpp"
#include "store/side_files.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace mirefold;
using namespace mirefold::store;
using namespace mirefold::test;
namespace fs = std::filesystem;

namespace {

// The values of `actual` matched one for one with equal values of `expected`, in any order (the
// storage keeps none); numbers compare by value, whatever their JSON kind.
::testing::AssertionResult same_values(const std::vector<Json>& actual, const std::vector<Json>& expected)
{
    // An expected value can be claimed once only, so duplicates count: actual {1, 1} against
    // expected {1, 2} fails at the second 1.
    std::vector<bool> used(expected.size());
    for (const auto& value : actual) {
        std::size_t i = 0;
        while (i < expected.size() && (used[i] || !(expected[i] == value)))
            ++i;
        if (i == expected.size())
            return ::testing::AssertionFailure() << "unexpected value " << value.dump().substr(0, 400);
        used[i] = true;
    }
    // Each actual value has found a partner by now, so a difference in size means expected values
    // were left over.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values instead of " << expected.size();
    return ::testing::AssertionSuccess();
}

bool have_browser() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

}

// The browser writes the records itself; our reader must give back what the page's own JSON says.
TEST(OracleBrowserProfile, ReadsWhatTheBrowserWrote)
{
    if (!have_browser())
        GTEST_SKIP() << "chromium is not installed";
    TempFolder tmp;
    fs::path fixtures = fs::path(MIREFOLD_FIXTURES_DIR) / "store" / "browser-profile";
    fs::path expected_path = tmp / "expected.json";
    // The script's standard output becomes expected.json, so it must print nothing there but the
    // JSON.
    std::string command = "/usr/bin/python3 '" + (fixtures / "write_profile.py").string() + "' '" + (fixtures / "page.html").string()
        + "' '" + (tmp / "EBWebView").string() + "' > '" + expected_path.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Json expected = Json::parse(read_bytes(expected_path));

    DataFolderPlaces places { tmp.path(), std::nullopt };
    auto profile = find_legacy_browser_data(places);
    // An assertion that ends the test, because the optional is dereferenced from here on.
    ASSERT_EQ(profile, tmp / "EBWebView" / "Default");
    auto before = snapshot(*profile);
    auto read = read_legacy_browser_data(*profile);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(snapshot(*profile), before);

    // Points into `*read`, so `read` must stay alive and unchanged while `own` is used.
    const LegacyRecords* own = nullptr;
    for (const auto& record : *read)
        if (record.origin.starts_with("http_127.0.0.1_"))
            own = &record;
    ASSERT_NE(own, nullptr);
    const std::pair<const char*, const std::vector<Json>*> lists[] = {
        { "projects", &own->projects }, { "settings", &own->settings }, { "recovery", &own->recovery }, { "findings", &own->findings } };
    for (auto [name, list] : lists) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(same_values(*list, expected[name].get<std::vector<Json>>()));
    }
    EXPECT_TRUE(own->aliases.empty());
    std::map<std::string, std::string> local;
    // Other keys are left out of the expected map, so the equality below also fails if the reader
    // returns a key without this prefix.
    for (const auto& [key, value] : expected["local"].items())
        if (key.starts_with("mirefold-"))
            local[key] = value.get<std::string>();
    EXPECT_EQ(own->local_storage, local);
    // The large record went to a blob file beside the database folder.
    bool blob_folder = false;
    for (const auto& entry : fs::directory_iterator(*profile / "IndexedDB"))
        blob_folder |= entry.path().extension() == ".blob";
    EXPECT_TRUE(blob_folder);

    // And the records come into a library.
    auto root = tmp / "library";
    auto lock = lock_library(root);
    ASSERT_TRUE(lock);
    // The store takes over the lock, so `lock` must not be used after this.
    auto library = new_library_store(std::move(*lock), root, 20, 104'857'600);
    auto report = import_legacy_data(library, *read);
    ASSERT_TRUE(report) << report.error().to_string();
    // One project arrives and one fails: an unreadable project is reported in `failures` without
    // making the whole import an error.
    EXPECT_EQ(report->imported, (std::vector<std::string> { "Small" }));
    ASSERT_EQ(report->failures.size(), 1u);
    // Only the start is compared, which leaves the wording of the reason after the colon free.
    EXPECT_TRUE(report->failures[0].starts_with("\u201cCaf\u00e9 \u2603 \U0001F600\u201d could not be read: ")) << report->failures[0];
    EXPECT_EQ(report->earlier_settings, (Json { { "theme", "dark" }, { "fontSize", 17 } }));
    EXPECT_EQ(read_library_settings(root).progress.at("p1").goal, 750);
    auto copies = list_recovery_copies(library);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    EXPECT_EQ((*copies)[0].content, expected["recovery"][0]["content"].get<std::string>());
    EXPECT_EQ(read_layout(library, "p1"), (Json { { "panes", Json::array({ 1, 2 }) } }));
    EXPECT_EQ(snapshot(*profile), before);
}
