/*
 * Checks how a project is written to its file, read back, imported, made active and copied for
 * recovery. Most tests start from the project in a shared fixture file, place files either through
 * the store's writer or as raw bytes, and compare the result with exact bytes or error texts. The
 * rules that recur are that a file must agree with its own name and that a refused call leaves
 * what was stored before as it was.
 */
#include "core/load.hpp"
#include "store/library_settings.hpp"
#include "store/project_files.hpp"
#include "store/recovery.hpp"
#include "store/stored_project.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;
using mirefold::test::stored;

namespace {

// Takes the project out of the golden file through the normal loader. On failure it records the
// error and returns an empty project, so the caller can go on without reading a missing value.
core::Project fixture_project()
{
    auto value = Json::parse(test::fixture("project-file.json")).at("project");
    auto project = core::load_current_project(value);
    EXPECT_TRUE(project) << project.error();
    return project ? *project : core::Project {};
}

struct StoredProjectLibrary {
    TempFolder tmp;
    LibraryStore store;

    StoredProjectLibrary() { store.root = tmp.path(); }

    // Writes raw bytes past the store's own writer, which lets a test plant files that the writer
    // would not produce.
    void put(const std::string& id, const std::string& bytes) { test::put_bytes(tmp / "projects" / (id + ".json"), bytes); }
};

std::string project_text(const core::Project& project)
{
    std::string text;
    EXPECT_TRUE(write_project_json(project, text));
    return text;
}

}

TEST(ProjectFile, WrittenFormMatchesGoldenFileAndReadsBack)
{
    StoredProjectLibrary lib;
    auto project = fixture_project();
    ASSERT_TRUE(write_project_file(lib.store.root, project, 7));
    // The golden file is also the source of the project, so loading it and writing it at revision
    // 7 must give back the same bytes.
    EXPECT_EQ(test::read_bytes(lib.tmp / "projects" / "proj-1.json"), test::fixture("project-file.json"));
    // The project file must be the only name in the folder: no temporary file may stay behind.
    EXPECT_EQ(test::names_in(lib.tmp / "projects"), std::vector<std::string> { "proj-1.json" });
    auto read = read_stored_project(lib.store, "proj-1");
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(read->project, project);
    EXPECT_EQ(read->revision, 7u);
}

TEST(ProjectFile, ProjectWhoseIdCannotNameAFileIsNotWritten)
{
    StoredProjectLibrary lib;
    auto project = fixture_project();
    // Joined to the projects folder, this id would climb out of the library. The write must fail
    // before it creates even that folder.
    project.id = "../../escape";
    auto written = write_project_file(lib.store.root, project, 1);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().to_string(), "Project not found.");
    EXPECT_TRUE(test::names_in(lib.tmp.path()).empty());
}

TEST(ProjectFile, OpeningChecks)
{
    StoredProjectLibrary lib;
    const core::Project project = fixture_project();
    const std::string good = project_text(project);
    const std::string invalid = R"({"version":99})";
    // The expected texts come from the loader itself, so the test checks that its error is passed
    // on and does not depend on the wording.
    const auto invalid_text = store_error_to_string(core::load_current_project(Json::parse(invalid)).error());
    // A file without a "project" key must give the same error as a project that is null.
    const auto missing_text = store_error_to_string(core::load_current_project(Json(nullptr)).error());
    // Well-formed records that break a rule of the whole project: read in full, then refused.
    core::Project unruly = project;
    unruly.created = "not a time";
    const std::string unruly_json = project_text(unruly);
    const auto unruly_text = store_error_to_string(core::load_current_project(Json::parse(unruly_json)).error());
    const std::string unreadable = "Local record metadata is unreadable. Export its stored original.";
    // An empty error means the file must open with the given revision. Key order and unknown keys
    // do not matter, the last of two "revision" keys wins, and the largest 64-bit value is
    // accepted, while 0, -1, 2.0 and a quoted "2" are refused. When both the project and the
    // metadata are bad, the project's error is the one reported: revision 0 around an invalid
    // project gives invalid_text, not the unreadable text.
    struct Case {
        std::string bytes;
        std::optional<std::string> error;
        std::uint64_t revision = 1;
    } cases[] = {
        { stored("proj-1", "18446744073709551615", good), std::nullopt, std::numeric_limits<std::uint64_t>::max() },
        { stored("proj-1", "1", good) + "\n", std::nullopt },
        { "{\"project\":" + good + ",\"revision\":7,\"id\":\"proj-1\"}", std::nullopt, 7 },
        { "{\"id\":\"proj-1\",\"revision\":1,\"revision\":3,\"project\":" + good + "}", std::nullopt, 3 },
        { "{\"id\":\"proj-1\",\"kept\":true,\"revision\":2,\"project\":" + good + "}", std::nullopt, 2 },
        { "\xEF\xBB\xBF" + stored("proj-1", "1", good), unreadable },
        { "[1]", unreadable },
        { stored("proj-1", "0", good), unreadable },
        { stored("proj-1", "2.0", good), unreadable },
        { stored("proj-1", "\"2\"", good), unreadable },
        { stored("proj-1", "-1", good), unreadable },
        { stored("other", "1", good), unreadable },
        { "{\"revision\":1,\"project\":" + good + "}", unreadable },
        { stored("proj-1", "1", good).substr(0, 200), unreadable },
        { stored("proj-1", "1", invalid), invalid_text },
        { stored("proj-1", "0", invalid), invalid_text },
        { stored("proj-1", "1", unruly_json), unruly_text },
        { stored("other", "0", unruly_json), unruly_text },
        { "{\"id\":\"proj-1\",\"revision\":1}", missing_text },
    };
    for (const auto& c : cases) {
        // The first 60 bytes are enough to tell the cases apart without printing whole projects.
        SCOPED_TRACE(c.bytes.substr(0, 60));
        lib.put("proj-1", c.bytes);
        auto read = read_stored_project(lib.store, "proj-1");
        if (c.error) {
            EXPECT_EQ(read.error().to_string(), *c.error);
        } else {
            ASSERT_TRUE(read) << read.error().to_string();
            EXPECT_EQ(read->project, project);
            EXPECT_EQ(read->revision, c.revision);
        }
    }
    EXPECT_EQ(read_stored_project(lib.store, "absent").error().to_string(), "Project not found.");

    // A file named for another id than the one it holds opens neither way: its next save would
    // write a second file of the same project beside it.
    lib.put("renamed", stored("proj-1", "1", good));
    EXPECT_EQ(read_stored_project(lib.store, "renamed").error().to_string(), unreadable);
    // The same mismatch with the id as the last key, where it is met only after the whole project,
    // must be caught as well.
    lib.put("renamed", "{\"project\":" + good + ",\"revision\":1,\"id\":\"proj-1\"}");
    EXPECT_EQ(read_stored_project(lib.store, "renamed").error().to_string(), unreadable);
}

TEST(ProjectFile, ImportedProjectsNeverReplaceAFile)
{
    StoredProjectLibrary lib;
    auto project = fixture_project();
    auto first = store_imported_project(lib.store, project, 0);
    ASSERT_TRUE(first);
    // True means a file was written. The 0 passed in is stored as revision 1, since a file with
    // revision 0 would not open.
    EXPECT_TRUE(*first);
    EXPECT_EQ(read_stored_project(lib.store, "proj-1")->revision, 1u);
    auto bytes = test::read_bytes(lib.tmp / "projects" / "proj-1.json");

    // Same id, new name and a higher revision: the answer is false rather than an error, and the
    // bytes on disk stay as they were.
    project.project_name = "Changed";
    auto second = store_imported_project(lib.store, project, 5);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    EXPECT_EQ(test::read_bytes(lib.tmp / "projects" / "proj-1.json"), bytes);

    project.id = "proj-2";
    // The new id is free, so the refusal comes from the version and not from an existing file.
    project.version = 2;
    auto invalid = store_imported_project(lib.store, project, 1);
    ASSERT_FALSE(invalid);
    EXPECT_TRUE(invalid.error().to_string().starts_with("Invalid project: "));
    EXPECT_FALSE(std::filesystem::exists(lib.tmp / "projects" / "proj-2.json"));
}

TEST(ProjectFile, ActiveProjectIsRecordedOnlyForAProjectThatOpens)
{
    StoredProjectLibrary lib;
    ASSERT_TRUE(write_project_file(lib.store.root, fixture_project(), 3));
    ASSERT_TRUE(set_active_project(lib.store, "proj-1"));
    EXPECT_EQ(read_library_settings(lib.store.root).active, "proj-1");

    // Revision 0 makes this file unreadable, so the call must fail and leave proj-1 recorded as
    // active.
    lib.put("broken", stored("broken", "0", project_text(fixture_project())));
    auto failed = set_active_project(lib.store, "broken");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().to_string(), "Local record metadata is unreadable. Export its stored original.");
    EXPECT_EQ(read_library_settings(lib.store.root).active, "proj-1");
}

TEST(RecoveryFromProject, ContentIsTheProjectFilesProjectText)
{
    StoredProjectLibrary lib;
    ASSERT_TRUE(platform::create_directories(lib.tmp / "recovery"));
    auto project = fixture_project();
    auto id = create_recovery_copy(lib.store, project, "Kept before a revision", false);
    ASSERT_TRUE(id) << id.error().to_string();
    auto copies = list_recovery_copies(lib.store);
    ASSERT_TRUE(copies);
    ASSERT_EQ(copies->size(), 1u);
    const auto& copy = copies->front();
    EXPECT_EQ(copy.id, *id);
    EXPECT_EQ(copy.id.size(), 36u);
    EXPECT_EQ(copy.project_id, "proj-1");
    EXPECT_EQ(copy.name, "My Novel");
    // The copy holds the bare project text, without the id and revision that surround it in a
    // project file.
    EXPECT_EQ(copy.content, project_text(project));
    EXPECT_EQ(copy.created.size(), 24u);
    // Asking again for the same content returns the first copy's id, even though the reason given
    // is different.
    EXPECT_EQ(create_recovery_copy(lib.store, project, "Before project switch", false), id);

    // An invalid project is refused here too, so a recovery copy is not made of something that
    // could not be loaded again.
    project.version = 2;
    auto invalid = create_recovery_copy(lib.store, project, "Kept before a revision", false);
    ASSERT_FALSE(invalid);
    EXPECT_TRUE(invalid.error().to_string().starts_with("Invalid project: "));
}
