/*
 * Checks how the projects folder of a library is listed and how single project files are found and
 * read, using real files in a temporary folder. Listing is lenient: a damaged file still gives a
 * row, with a substitute name when its contents cannot be used. Reading one project by id is
 * strict and gives an error instead. The tests put raw bytes into the folder through
 * ProjectListLibrary and compare rows or error texts.
 */
#include "store/project_files.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

using namespace mirefold;
using namespace mirefold::store;
using mirefold::test::TempFolder;
using mirefold::test::stored;

namespace {

struct ProjectListLibrary {
    TempFolder tmp;
    LibraryStore store;

    ProjectListLibrary()
    {
        store.root = tmp.path();
        EXPECT_TRUE(platform::create_directories(tmp.path() / "projects"));
    }

    void put(const std::string& name, const std::string& bytes) { test::put_bytes(tmp / "projects" / name, bytes); }

    std::vector<ProjectSummary> rows() const
    {
        auto listed = list_projects(store);
        EXPECT_TRUE(listed) << listed.error().to_string();
        return listed ? *listed : std::vector<ProjectSummary> {};
    }
};

std::string project(const std::string& name, const std::string& modified)
{
    return "{\"projectName\":\"" + name + "\",\"contentModified\":\"" + modified + "\"}";
}

}

TEST(ProjectList, EmptyFolderAndMissingFolder)
{
    ProjectListLibrary lib;
    EXPECT_TRUE(lib.rows().empty());
    ASSERT_TRUE(platform::remove_all(lib.tmp / "projects"));
    auto listed = list_projects(lib.store);
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().to_string().starts_with("Could not read or write the library: "));
}

TEST(ProjectList, OnlyJsonEntriesBecomeRows)
{
    ProjectListLibrary lib;
    const std::string file = stored("a", "1", project("A", "2026-01-01T00:00:00.000Z"));
    // These names all get the same good record, so it is the name alone that keeps them out: a
    // wrong or differently cased ending, nothing before the ending, or bytes that are not UTF-8.
    for (auto name : { "a.txt", "a.JSON", ".json", "a.json.bak", "tmp-0123456789abcdef0123456789abcdef", "bad\xFF.json" })
        lib.put(name, file);
    lib.put("a.json", file);
    EXPECT_EQ(lib.rows(), (std::vector<ProjectSummary> { { "a", "A", "2026-01-01T00:00:00.000Z", 1 } }));
}

TEST(ProjectList, UnreadableFilesAreRowsOfTheirOwn)
{
    ProjectListLibrary lib;
    // This record is good, but a space is not allowed in an id, so the row counts as unreadable.
    lib.put("with space.json", stored("with space", "1", project("Spaced", "t")));
    lib.put("array.json", "[1,2]");
    lib.put("broken.json", "{\"id\":");
    ASSERT_TRUE(platform::create_directories(lib.tmp / "projects" / "folder.json"));
    lib.put("invalid.json", stored("invalid", "3", "{\"projectName\":\"Kept name\",\"version\":99}"));
    // A revision counts only when it is written as a whole, non-negative number: 2.0, the string
    // "2" and -1 all list as 0, while the largest unsigned 64-bit value is kept exactly.
    lib.put("float.json", stored("float", "2.0", "{\"projectName\":\"Float\"}"));
    lib.put("text.json", stored("text", "\"2\"", "{\"projectName\":\"\"}"));
    lib.put("max.json", stored("max", "18446744073709551615", "{\"projectName\":\"Max\",\"contentModified\":5}"));
    lib.put("negative.json", stored("negative", "-1", "{\"projectName\":\"Neg\"}"));
    auto rows = lib.rows();
    // Rows without contentModified go by name; the unreadable rows share one name and keep listing order.
    std::vector<ProjectSummary> expected {
        { "text", "", std::nullopt, 0 },
        { "float", "Float", std::nullopt, 0 },
        { "invalid", "Kept name", std::nullopt, 3 },
        { "max", "Max", std::nullopt, 18446744073709551615ull },
        { "negative", "Neg", std::nullopt, 0 },
    };
    // Must stop the test on a mismatch, since the iterators below step five rows in. Nine rows are
    // five named ones and four unreadable ones.
    ASSERT_EQ(rows.size(), 9u);
    std::vector<ProjectSummary> named(rows.begin(), rows.begin() + 5);
    EXPECT_EQ(named, expected);
    std::vector<std::string> unreadable;
    for (auto it = rows.begin() + 5; it != rows.end(); ++it) {
        EXPECT_EQ(it->name, "Unreadable project");
        EXPECT_EQ(it->revision, 0u);
        EXPECT_FALSE(it->content_modified);
        unreadable.push_back(it->id);
    }
    std::sort(unreadable.begin(), unreadable.end());
    EXPECT_EQ(unreadable, (std::vector<std::string> { "array", "broken", "folder", "with space" }));
}

TEST(ProjectList, NewestFirstThenNameByBytes)
{
    ProjectListLibrary lib;
    lib.put("p1.json", stored("p1", "1", project("apple", "2026-01-01T00:00:00.000Z")));
    lib.put("p2.json", stored("p2", "1", project("Zebra", "2026-01-01T00:00:00.000Z")));
    lib.put("p3.json", stored("p3", "1", project("old", "2025-12-31T23:59:59.999Z")));
    lib.put("p4.json", stored("p4", "1", project("new", "2026-02-01T00:00:00.000Z")));
    lib.put("p5.json", stored("p5", "1", "{\"projectName\":\"b\"}"));
    lib.put("p6.json", stored("p6", "1", "{\"projectName\":\"B\"}"));
    std::vector<std::string> ids;
    for (const auto& row : lib.rows())
        ids.push_back(row.id);
    // p4 is newest. p2 and p1 share a time, and Z (0x5A) sorts before a (0x61); p3 is a
    // millisecond older. p6 and p5 have no time, so they come last, again by bytes.
    EXPECT_EQ(ids, (std::vector<std::string> { "p4", "p2", "p1", "p3", "p6", "p5" }));
}

TEST(ProjectFiles, IdsThatCannotNameAFileAreNotFound)
{
    ProjectListLibrary lib;
    lib.put("ok.json", stored("ok", "1", "{}"));
    // The second id would lead to the real ok.json if it were joined to the path, so it has to be
    // refused by its form.
    for (std::string id : std::vector<std::string> { "", "../projects/ok", "ok.json", std::string(129, 'a'), "a b" }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(project_file_path(lib.store.root, id).error().to_string(), "Project not found.");
        EXPECT_EQ(read_project_json(lib.store.root, id).error().to_string(), "Project not found.");
    }
    EXPECT_EQ(read_project_json(lib.store.root, "missing").error().to_string(), "Project not found.");
    EXPECT_TRUE(read_project_json(lib.store.root, "ok"));
}

TEST(ProjectFiles, RawReadingRules)
{
    ProjectListLibrary lib;
    // The outer object counts as a nesting level: 126 arrays inside it make 127 levels and are
    // read, while 127 make 128 and are refused. A byte order mark, a second value or an array at
    // the top is refused too.
    struct Case {
        std::string bytes;
        bool readable;
    } cases[] = {
        { "{\"id\":\"p\",\"id\":\"q\"} \r\n\t", true },
        { "\xEF\xBB\xBF{}", false },
        { "{} {}", false },
        { "[]", false },
        { std::string(127, '[') + std::string(127, ']'), false },
        { "{\"a\":" + std::string(126, '[') + std::string(126, ']') + "}", true },
        { "{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 30));
        lib.put("p.json", c.bytes);
        auto read = read_project_json(lib.store.root, "p");
        if (c.readable)
            EXPECT_TRUE(read);
        else
            EXPECT_EQ(read.error().to_string(), "Local record metadata is unreadable. Export its stored original.");
    }
    // The last of two equal keys wins, and the id inside need not match the file name p.
    lib.put("p.json", "{\"id\":\"p\",\"id\":\"q\"}");
    EXPECT_EQ(read_project_json(lib.store.root, "p")->at("id"), "q");
}
