/*
 * Runs import_project_json on version 2 and version 3 documents and checks the project, the report
 * or the exact error text that comes back. Most documents are fixtures, often changed in one
 * place; the size test builds its own. New ids come from a generator that the test passes in, so a
 * test can predict an id or count the calls. Converted projects are mostly compared after
 * project_to_json has written them out, which lets their members be set against those of the
 * legacy JSON.
 */
#include "core/import.hpp"

#include "core/json_write.hpp"
#include "core/load.hpp"
#include "generated_input.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace mirefold::core;
using nlohmann::json;

namespace {

using mirefold::core::testing::read_import_fixture;
using mirefold::core::testing::sequence_ids;

// Makes a std::string of the constant, the type of the error column in the table below.
std::string unsupported() { return std::string(UNSUPPORTED_VERSION); }

// Wraps an empty array from the inside out. The innermost array counts as one level, so the loop
// starts at 1: depth 3 wraps twice and gives [[[]]]. A depth of 1 or less gives [].
json arrays_of_depth(int depth)
{
    json value = json::array();
    for (int i = 1; i < depth; ++i)
        value = json::array({ std::move(value) });
    return value;
}

}

// The table also pins down the order of the checks. Size and depth are judged before the kind of
// document, so 102 nested arrays give the limit error and not "project must be an object". Unsafe
// keys are judged before the version, so an object with such a key and no version gives the unsafe
// property error.
TEST(Import, DispatchesOnTheVersionNumberOnly)
{
    json v3 = read_import_fixture("v3-project.json");
    json v2 = read_import_fixture("v2-no-board-tree.json");
    // Takes the document by value, so the fixture it is given stays as it was for the other cases.
    auto with_version = [](json document, json version) {
        document["version"] = std::move(version);
        return document;
    };
    json without_version = v3;
    without_version.erase("version");
    json v2_constructor = v2;
    // The unsafe keys sit below the top level, here in an item's metadata and further down on a
    // board card, so a search of the outermost keys would miss them.
    v2_constructor["tree"]["children"][0]["meta"] = { { "constructor", "x" } };
    json v3_prototype = v3;
    v3_prototype["whiteboards"][0]["nodes"][0]["prototype"] = 1;

    // The version is compared as a number, so 2.0 imports as 2. 3.0 passes the dispatch as well,
    // but the reader then refuses a float, which is why its error is not the unsupported one. The
    // large string has 16,777,215 characters and gains two quotes when written: 16,777,217 bytes,
    // one more than 16 MiB.
    struct Case {
        const char* name;
        json document;
        std::string error; // empty: imports
    } cases[] = {
        { "version 3", v3, "" },
        { "version 2", v2, "" },
        { "version 2.0 is version 2", with_version(v2, 2.0), "" },
        { "version 3.0 reaches the reader", with_version(v3, 3.0),
            "invalid type: floating point `3.0`, expected u32" },
        { "version text", with_version(v3, "3"), unsupported() },
        { "version null", with_version(v3, nullptr), unsupported() },
        { "version 1", with_version(v3, 1), unsupported() },
        { "version 2.5", with_version(v2, 2.5), unsupported() },
        { "version 4", with_version(v3, 4), unsupported() },
        { "version -3", with_version(v3, -3), unsupported() },
        { "no version", without_version, unsupported() },
        { "array", json::array({ 3, "p" }), "project must be an object" },
        { "null", nullptr, "project must be an object" },
        { "unsafe key in version 2", v2_constructor, "unsafe property" },
        { "unsafe key in version 3", v3_prototype, "unsafe property" },
        { "unsafe key before the version", json { { "constructor", 1 } }, "unsafe property" },
        { "too deep, not an object", arrays_of_depth(102), "nesting or item limit exceeded" },
        { "too large, not an object", json(std::string(16'777'215, 'a')), "16 MiB input limit exceeded" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept to show that the import leaves the caller's document as it was, on success and on
        // refusal.
        const json before = c.document;
        auto outcome = import_project_json(c.document, sequence_ids());
        EXPECT_EQ(c.document, before);
        if (c.error.empty()) {
            EXPECT_TRUE(outcome) << outcome.error();
        } else {
            // Ends the test if the import succeeded, since there would be no error to read on the
            // next line.
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.error);
        }
    }
}

// The generator counts its calls, and the count must stay 0: a version 3 document brings its own
// id, so none is drawn.
TEST(Import, VersionThreeKeepsItsIdAndHasNoReport)
{
    json document = read_import_fixture("v3-project.json");
    int calls = 0;
    auto outcome = import_project_json(document, [&] { return "x" + std::to_string(++calls); });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->project.id, document["id"]);
    EXPECT_TRUE(outcome->report.empty());
    EXPECT_EQ(calls, 0);
    // Writing the project out again must give the input document, so nothing was lost, added or
    // given a default on the way.
    EXPECT_EQ(project_to_json(outcome->project), document);
}

TEST(Import, VersionThreeErrorsPassUnchanged)
{
    json document = read_import_fixture("v3-project.json");
    // Gives this card an id that the fixture already uses. The reader's message must come through
    // word for word, with nothing put in front of it by the import.
    document["whiteboards"][0]["nodes"][1]["id"] = "cd-1";
    auto outcome = import_project_json(document, sequence_ids());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "duplicate ID cd-1");
}

TEST(Import, VersionTwoConvertsToAValidProjectWithAFreshId)
{
    json legacy = read_import_fixture("v2-novel.json");
    // Filled by the library's own collector, so the check below uses the same idea of a legacy id
    // as that function.
    std::set<std::string, std::less<>> legacy_ids;
    collect_legacy_ids(legacy, legacy_ids);
    // The first candidate is a legacy id and must be passed over.
    std::vector<std::string> candidates = { "f-ch1", "c-ada", "d3c0b7f0-0a52-4a8e-9a0e-6f5d1c2b3a49" };
    std::size_t next = 0;
    // at() throws once the three candidates are used up, so the test also fails if the import
    // draws a fourth id.
    auto outcome = import_project_json(legacy, [&] { return candidates.at(next++); });
    ASSERT_TRUE(outcome) << outcome.error();
    const Project& project = outcome->project;

    // The third candidate is expected, which means that the two before it were drawn and not taken
    // as the project id.
    EXPECT_EQ(project.id, candidates[2]);
    EXPECT_FALSE(legacy_ids.contains(project.id));
    EXPECT_FALSE(validation_error_of(project));
    // Compares the whole vector: these two notes, in this order, and no others.
    EXPECT_EQ(outcome->report, (std::vector<std::string> { std::string(REPORT_CLOUD_OMITTED),
                                   std::string(REPORT_DEFAULTS) }));

    // What the writer kept arrives intact: texts, tags, metadata, boards, relationships.
    json written = project_to_json(project);
    const json& chapter = written["tree"]["children"][0]["children"][0];
    const json& legacy_chapter = legacy["tree"]["children"][0]["children"][0];
    EXPECT_EQ(project.project_name, "The Salt Road");
    EXPECT_EQ(chapter["blocks"], legacy_chapter["blocks"]);
    EXPECT_EQ(chapter["tags"], legacy_chapter["tags"]);
    EXPECT_EQ(chapter["meta"], legacy_chapter["meta"]);
    // Index 0 after the conversion is set against index 1 before it: the snapshot list is not
    // carried over position for position, so a test must not assume equal indexes.
    EXPECT_EQ(chapter["versions"][0]["blocks"], legacy_chapter["versions"][1]["blocks"]);
    EXPECT_EQ(written["wbFolderTree"], legacy["wbFolderTree"]);
    EXPECT_EQ(written["whiteboards"][0]["nodes"][2], legacy["whiteboards"][0]["nodes"][2]);
    EXPECT_EQ(written["whiteboards"][0]["edges"][0], legacy["whiteboards"][0]["edges"][0]);
    EXPECT_EQ(written["links"].size(), 2u);
    EXPECT_EQ(written["contentModified"], legacy["contentModified"]);
}

TEST(Import, VersionTwoWithoutBoardTreeGetsOneReferencePerBoard)
{
    auto outcome = import_project_json(read_import_fixture("v2-no-board-tree.json"), sequence_ids());
    ASSERT_TRUE(outcome) << outcome.error();
    json written = project_to_json(outcome->project);
    // The ids fix the order of drawing. The rebuilt tree's root takes new-1 and the project takes
    // new-4, which leaves new-2 and new-3 in between, as many as there are board references.
    // Drawing the project id earlier would break both checks.
    EXPECT_EQ(written["wbFolderTree"]["id"], "new-1");
    EXPECT_EQ(written["wbFolderTree"]["children"].size(), 2u);
    EXPECT_EQ(outcome->project.id, "new-4");
    // Must hold before the first note is read by index.
    ASSERT_EQ(outcome->report.size(), 2u);
    EXPECT_EQ(outcome->report[0], REPORT_BOARDS_REBUILT);
}

// Conversion does not excuse a document from the checks on a version 3 project. Faults that stem
// from the legacy data come back with the reader's or the validation's own text.
TEST(Import, ConvertedDocumentsAreJudgedByTheVersionThreeRules)
{
    // Builds a document whose second manuscript child has exactly `count` snapshots, named s0, s1
    // and so on, to test both sides of the limit: 25 import and 26 do not.
    auto snapshots = [](int count) {
        json legacy = read_import_fixture("v2-no-board-tree.json");
        json& versions = legacy["tree"]["children"][1]["versions"];
        // Drops the snapshots the fixture may hold, so that the count is exact.
        versions = json::array();
        for (int i = 0; i < count; ++i)
            versions.push_back({ { "id", "s" + std::to_string(i) }, { "at", "2023-01-05T10:00:00.000Z" },
                { "blocks", json::array() } });
        return legacy;
    };
    json unnamed_block = read_import_fixture("v2-no-board-tree.json");
    // The expected text speaks of a null and not of a missing field, although the key is erased
    // here.
    unnamed_block["tree"]["children"][0]["blocks"][0].erase("id");
    json loose_edge = read_import_fixture("v2-novel.json");
    loose_edge["whiteboards"][0]["edges"][0]["to"] = "c-point";
    json bad_time = read_import_fixture("v2-novel.json");
    bad_time["contentModified"] = "2024-11-02";
    json folder_as_file = read_import_fixture("v2-no-board-tree.json");
    // The JSON library's assignment takes its right side by value, so the child is copied before
    // the tree that holds it is replaced. A file has the key `blocks`, which sorts before `type`,
    // so the unknown field is reported and not the wrong type.
    folder_as_file["tree"] = folder_as_file["tree"]["children"][0];

    struct Case {
        const char* name;
        json document;
        // Null means that the document imports.
        const char* error;
    } cases[] = {
        { "25 snapshots", snapshots(25), nullptr },
        { "26 snapshots", snapshots(26), "snapshot retention limit exceeded" },
        { "block without id", unnamed_block, "invalid type: null, expected a string" },
        { "edge to another board", loose_edge, "invalid board edge endpoints" },
        { "timestamp of another form", bad_time, "expected ISO timestamp" },
        { "manuscript root that is a file", folder_as_file,
            "unknown field `blocks`, expected one of `id`, `type`, `title`, `created`, `modified`, "
            "`children`, `publication`" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = import_project_json(c.document, sequence_ids());
        if (!c.error) {
            EXPECT_TRUE(outcome) << outcome.error();
        } else {
            ASSERT_FALSE(outcome);
            EXPECT_EQ(outcome.error(), c.error);
        }
    }
}

// Every converted item gains defaults (times, tags, metadata, a tag per block), so a document
// inside the input limits can convert into one that a stored project could never be opened from.
TEST(Import, RefusesAConvertedProjectBeyondTheStoredProjectLimits)
{
    // Seventeen blocks of near a million characters: each within the block limit, together near
    // 16 MiB; the last block's length sets the document's size.
    auto legacy_with_last_block = [](std::size_t last_length) {
        // Sixteen texts of 999,000 characters make 15,984,000 bytes. That leaves less than 793,216
        // of the 16,777,216 bytes for the last text, so it too stays shorter than the others.
        json blocks = json::array();
        for (int i = 0; i < 16; ++i)
            blocks.push_back({ { "id", "b" + std::to_string(i) }, { "html", std::string(999'000, 'a') } });
        // The letter a needs no escape, so one more character makes the document exactly one byte
        // longer. The sums below rely on this.
        blocks.push_back({ { "id", "last" }, { "html", std::string(last_length, 'a') } });
        json file = { { "id", "f" }, { "type", "file" }, { "title", "F" }, { "blocks", std::move(blocks) } };
        return json { { "version", 2 }, { "projectName", "Big" }, { "whiteboards", json::array() },
            { "contentModified", "2024-01-01T00:00:00.000Z" },
            { "tree", { { "id", "root" }, { "type", "folder" }, { "title", "M" },
                          { "children", json::array({ std::move(file) }) } } } };
    };
    // Gives the size of the converted project as compact JSON. A refused import is recorded as a
    // failure and gives 0, so that no project is read from it.
    auto converted_size = [](const json& legacy) {
        auto outcome = import_project_json(legacy, sequence_ids());
        EXPECT_TRUE(outcome) << outcome.error();
        return outcome ? compact_json_length(project_to_json(outcome->project)) : 0;
    };
    // `base` is the size with an empty last text, and `growth` is what conversion adds to that.
    // Growth does not depend on the length of the text, so it can be measured once on the short
    // document.
    const std::size_t base = compact_json_length(legacy_with_last_block(0));
    const std::size_t growth = converted_size(legacy_with_last_block(0)) - base;
    // Without growth the two documents below would have the same size, and the refusal could not
    // be put down to the conversion.
    ASSERT_GT(growth, 0u);

    // With a last text of L characters the input has base + L bytes and the result base + growth +
    // L. Solving for the limit gives this L, and the result lands on the limit to the byte, which
    // is still allowed.
    json largest_that_fits = legacy_with_last_block(MAX_JSON_COMPACT_BYTES - base - growth);
    EXPECT_EQ(converted_size(largest_that_fits), MAX_JSON_COMPACT_BYTES);

    json at_the_input_limit = legacy_with_last_block(MAX_JSON_COMPACT_BYTES - base);
    // Shows that the input is within the limit by itself, so the error below comes from the
    // converted project, which is larger by `growth` bytes.
    ASSERT_EQ(compact_json_length(at_the_input_limit), MAX_JSON_COMPACT_BYTES);
    auto refused = import_project_json(at_the_input_limit, sequence_ids());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "16 MiB input limit exceeded");
}
