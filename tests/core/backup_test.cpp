/*
 * Pins the text that write_backup prints and what read_backup accepts or refuses. A text can fail
 * by its size, as JSON, by its envelope or by the project inside, and the exact error shows which
 * check stopped it. Most cases start from the same version 3 fixture, either written out by
 * write_backup or pasted into an envelope made by hand; bare project files must be readable as
 * well. The last test drives the same paths through the developer commands, with files in a
 * temporary directory.
 */
#include "core/backup.hpp"

#include "core/json_write.hpp"
#include "core/load.hpp"
#include "dev_run.hpp"
#include "generated_input.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace mirefold::core;
using nlohmann::json;

namespace {

using mirefold::core::testing::read_text;
using mirefold::core::testing::import_fixture_path;
using mirefold::core::testing::sequence_ids;

Project fixture_project()
{
    auto project = load_current_project(mirefold::core::testing::read_import_fixture("v3-project.json"));
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The message after << is evaluated only if the check fails, so error() is not
    // called on a good result.
    EXPECT_TRUE(project) << project.error();
    return *project;
}

// Pastes the fixture in as raw text, so the reader sees the file's own spelling and spacing. The
// members are given without a comma at either end; with none, the result is an object holding only
// the project.
std::string envelope(const std::string& members)
{
    std::string project = read_text(import_fixture_path("v3-project.json"));
    return "{" + members + (members.empty() ? "" : ",") + "\"project\":" + project + "}";
}

const std::string BOM = "\xEF\xBB\xBF";

}

TEST(Backup, WrittenAndReadBackGivesTheSameProject)
{
    Project project = fixture_project();
    auto text = write_backup(project);
    ASSERT_TRUE(text) << text.error();
    // Byte order of the keys puts backupVersion and exportedAt in front. The comparison stops at
    // the date because that changes with each run.
    EXPECT_TRUE(text->starts_with(R"({"backupVersion":1,"exportedAt":")")) << text->substr(0, 60);
    json parsed = json::parse(*text);
    EXPECT_EQ(parsed["format"], "mirefold-backup");
    EXPECT_TRUE(is_backup_date(parsed["exportedAt"].get<std::string>()));
    // The length of a date such as 2025-03-07T09:15:02.481Z: ten for the day, one for the T,
    // twelve for the time with milliseconds and one for the Z.
    EXPECT_EQ(parsed["exportedAt"].get<std::string>().size(), 24u);
    // Compact, with the keys of every object in byte order: exactly what a sorted writer prints.
    EXPECT_EQ(parsed.dump(), *text);

    auto read = read_backup(*text, sequence_ids());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->project, project);
    EXPECT_TRUE(read->report.empty());
}

TEST(Backup, EscapesOnlyQuotesBackslashesAndControlCharacters)
{
    Project project = fixture_project();
    // The space after \x7f is needed: a hex escape takes every hex digit that follows, and the c
    // of "caf" would be one. A zero byte cannot be added in this form, as the string is built from
    // a C string and would end there.
    project.project_name = std::string("A \"q\" \\ \x01\x1f\b\f\n\r\t \x7f caf\xC3\xA9 \xF0\x9F\x93\x96");
    auto text = write_backup(project);
    ASSERT_TRUE(text) << text.error();
    EXPECT_NE(text->find(R"("projectName":"A \"q\" \\ \u0001\u001f\b\f\n\r\t )"
                         "\x7f caf\xC3\xA9 \xF0\x9F\x93\x96\""),
        std::string::npos);
    auto read = read_backup(*text, sequence_ids());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->project.project_name, project.project_name);
}

TEST(Backup, WritingAnInvalidProjectGivesTheValidationText)
{
    Project project = fixture_project();
    // The writer validates before it prints. Its error is the bare validation text, without the
    // "Invalid project: " that read_backup puts in front.
    project.version = 4;
    auto text = write_backup(project);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), "unsupported schema version");
}

TEST(Backup, TwentyMebibytesIsTheLimitOfTheTextAsReceived)
{
    std::string backup = *write_backup(fixture_project());
    // White space after the value is valid JSON, so padding with spaces reaches the limit to the
    // byte without changing the content. The backup must be smaller than the limit, or the
    // unsigned difference wraps.
    std::string exact = backup + std::string(BACKUP_SIZE_LIMIT - backup.size(), ' ');
    ASSERT_EQ(exact.size(), 20'971'520u);
    EXPECT_TRUE(read_backup(exact, sequence_ids()));

    // Byte-order marks count towards the limit although they are skipped afterwards.
    std::string marked = BOM + BOM + exact.substr(0, exact.size() - 2 * BOM.size());
    // Two marks replace six spaces in marked, which is therefore exactly at the limit, and the
    // line feed puts it one byte over. If marks were not counted, the second and third texts would
    // pass.
    for (const std::string& over : { exact + " ", BOM + exact, marked + "\n" }) {
        auto read = read_backup(over, sequence_ids());
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "Backup exceeds 20 MiB.");
    }
}

TEST(Backup, TextFramingAndJsonErrors)
{
    std::string backup = *write_backup(fixture_project());
    std::string deep_128 = std::string(128, '[') + std::string(128, ']');
    // 127 levels get through the parser and are then refused by the project's own limit, so the
    // two depths give different errors.
    std::string deep_127 = std::string(127, '[') + std::string(127, ']');
    struct Case {
        const char* name;
        std::string text;
        std::string error; // empty: reads
    } cases[] = {
        { "one byte-order mark", BOM + backup, "" },
        { "several byte-order marks", BOM + BOM + BOM + backup, "" },
        { "trailing white space", backup + " \t\r\n", "" },
        { "mark after white space", " " + BOM + backup,
            "This file is not valid JSON: parse error at line 1, column 2: syntax error while parsing value "
            "- invalid literal; last read: ' \xEF'" },
        { "trailing character", "{}\nx",
            "This file is not valid JSON: parse error at line 2, column 1: syntax error while parsing value "
            "- invalid literal; last read: '{}<U+000A>x'; expected end of input" },
        { "trailing character after a backup", backup + "x", "This file is not valid JSON: " },
        { "number out of range", "[1e400]",
            "This file is not valid JSON: parse error at line 1, column 6: number overflow parsing '1e400'" },
        { "empty", "", "This file is not valid JSON: parse error at line 1, column 1: syntax error while "
                       "parsing value - unexpected end of input; expected '[', '{', or a literal" },
        { "truncated", backup.substr(0, backup.size() / 2), "This file is not valid JSON: " },
        { "two values", "{} {}", "This file is not valid JSON: " },
        { "127 levels parse", deep_127, "Invalid project: nesting or item limit exceeded" },
        { "128 levels do not", deep_128,
            "This file is not valid JSON: parse error at line 1, column 128: nesting deeper than 127 levels" },
        { "deep on a later line", "{\"a\":\n\"[{\",\"b\":" + deep_128 + "}",
            "This file is not valid JSON: parse error at line 2, column 136: nesting deeper than 127 levels" },
        { "a hundred thousand levels", std::string(100'000, '['), "This file is not valid JSON: " },
        { "bad UTF-8 in a string", "\"\xFF\"", "This file is not valid JSON: " },
        { "top-level array", "[1]", "Invalid project: project must be an object" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = read_backup(c.text, sequence_ids());
        if (c.error.empty()) {
            EXPECT_TRUE(read) << read.error();
        } else if (c.error.ends_with(": ")) {
            // An expected error ending in a colon and a space is only a prefix: the case pins the
            // framing and that a line and a column are named, and leaves the rest of the wording
            // open.
            ASSERT_FALSE(read);
            EXPECT_TRUE(read.error().starts_with(c.error)) << read.error();
            EXPECT_NE(read.error().find("line "), std::string::npos) << read.error();
            EXPECT_NE(read.error().find("column "), std::string::npos) << read.error();
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), c.error);
        }
    }
}

TEST(Backup, EnvelopeChecksRunInOrder)
{
    // These pieces are joined into member lists. Format, version and the set of keys are judged
    // before the date: with a wrong format and a bad date together, the format error wins. A
    // missing date still counts as a date error.
    const std::string format = R"("format":"mirefold-backup")";
    const std::string date = R"("exportedAt":"2025-03-07T09:15:02.481Z")";
    const std::string unsupported = "Unsupported backup format or version.";
    const std::string bad_date = "Invalid backup date.";
    // The version is compared as a number, so 1.0 passes and the text "1" does not. A date may be
    // a plain day or a day and time with a zone; a time without a zone, an impossible day and hour
    // 24 are refused.
    struct Case {
        const char* name;
        std::string members;
        std::string error; // empty: reads
    } cases[] = {
        { "complete", format + ",\"backupVersion\":1," + date, "" },
        { "version 1.0", format + ",\"backupVersion\":1.0," + date, "" },
        { "version 2", format + ",\"backupVersion\":2," + date, unsupported },
        { "version text", format + ",\"backupVersion\":\"1\"," + date, unsupported },
        { "no version", format + "," + date, unsupported },
        { "format in other case", R"("format":"Mirefold-Backup","backupVersion":1,)" + date, unsupported },
        { "format not a text", R"("format":null,"backupVersion":1,)" + date, unsupported },
        { "fifth key", format + ",\"backupVersion\":1,\"note\":\"x\"," + date, unsupported },
        { "wrong format before bad date", R"("format":"other","backupVersion":1,"exportedAt":"x")", unsupported },
        { "plain date", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07")", "" },
        { "numeric offset", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07T10:15:02+01:00")", "" },
        { "lower-case separators", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07t09:15:02.5z")", "" },
        { "space separator", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07 09:15:02Z")", "" },
        { "no date", format + ",\"backupVersion\":1", bad_date },
        { "date not a text", format + R"(,"backupVersion":1,"exportedAt":20250307)", bad_date },
        { "slashes", format + R"(,"backupVersion":1,"exportedAt":"2025/03/07")", bad_date },
        { "no zone", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07T09:15:02")", bad_date },
        { "thirtieth of February", format + R"(,"backupVersion":1,"exportedAt":"2025-02-30")", bad_date },
        { "hour 24", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07T24:00:00Z")", bad_date },
        { "empty fraction", format + R"(,"backupVersion":1,"exportedAt":"2025-03-07T09:15:02.Z")", bad_date },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // envelope adds the project as the fourth key, which is why one extra "note" makes five.
        auto read = read_backup(envelope(c.members), sequence_ids());
        if (c.error.empty()) {
            EXPECT_TRUE(read) << read.error();
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.error(), c.error);
        }
    }
}

TEST(Backup, ProjectErrorsAreFramed)
{
    // The envelope members are all good here, so reading gets as far as the project, and its
    // absence is reported as a project error.
    auto missing = read_backup(R"({"format":"mirefold-backup","backupVersion":1,"exportedAt":"2025-03-07"})",
        sequence_ids());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Invalid project: project must be an object");

    std::string floated = read_text(import_fixture_path("v3-project.json"));
    // The 12 is the length of "version": 3 with its quotes and one space. If the fixture were
    // spaced differently, find would give npos and replace would throw. Unlike the envelope's
    // version, the project's does not accept a whole number written as a float.
    floated.replace(floated.find("\"version\": 3"), 12, "\"version\": 3.0");
    auto refused = read_backup(floated, sequence_ids());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Invalid project: invalid type: floating point `3.0`, expected u32");
}

TEST(Backup, BareProjectFilesImportAsTheyAre)
{
    std::string bare = read_text(import_fixture_path("v3-project.json"));
    auto read = read_backup(bare, sequence_ids());
    ASSERT_TRUE(read) << read.error();
    // Reading a bare file must give what the plain import gives, with no envelope asked for.
    auto direct = import_project_json(json::parse(bare), sequence_ids());
    ASSERT_TRUE(direct);
    EXPECT_EQ(read->project, direct->project);

    auto legacy = read_backup(read_text(import_fixture_path("v2-no-board-tree.json")), sequence_ids());
    ASSERT_TRUE(legacy) << legacy.error();
    // The older file gets a new id from the sequence, and its import leaves two notes, where the
    // version 3 round trip leaves none.
    EXPECT_EQ(legacy->project.id, "new-4");
    EXPECT_EQ(legacy->report.size(), 2u);
}

TEST(Backup, DeveloperCommands)
{
    using mirefold::core::testing::DevRun;
    using mirefold::core::testing::run_dev;
    // The process id keeps test runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("mirefold-backup-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string out = (dir / "backup.json").string();

    DevRun written = run_dev("backup-write " + import_fixture_path("v3-project.json") + " " + out);
    EXPECT_EQ(written.status, 0);
    DevRun read = run_dev("backup-read " + out);
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "ok 3b0c4a52-7d6e-4f43-9a51-2c8e1f0d9b77\n");

    DevRun imported = run_dev("import " + import_fixture_path("v2-novel.json"));
    EXPECT_EQ(imported.status, 0);
    ASSERT_EQ(imported.out.substr(0, 3), "ok ");
    // The project id is new on each run, so it is cut off: "ok " is 3 characters and the id 36,
    // which puts the line break at 39.
    EXPECT_EQ(imported.out.substr(39), "\nnote " + std::string(REPORT_CLOUD_OMITTED) + "\nnote "
            + std::string(REPORT_DEFAULTS) + "\n");

    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the command reads it. The version is refused first, although date and project are
    // absent too.
    std::ofstream(dir / "bad.json") << "{\"format\":\"mirefold-backup\",\"backupVersion\":7}";
    DevRun refused = run_dev("import " + (dir / "bad.json").string());
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.out, "error Unsupported backup format or version.\n");
    std::filesystem::remove_all(dir);
}
