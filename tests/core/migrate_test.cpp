/*
 * Converts legacy version 2 projects to version 3 documents and checks the result, the report to
 * the user and the ids handed out. Two tests run stored fixtures through the whole conversion, one
 * with a board tree and one without. The rest start from a small legacy project built here and
 * change one thing at a time. The id generator is passed in by each test, which makes new ids
 * predictable and lets the number of requests be checked along with the output.
 */
#include "core/migrate.hpp"

#include "test_files.hpp"

#include <gtest/gtest.h>

using namespace mirefold::core;
using nlohmann::json;

namespace {

using mirefold::core::testing::read_import_fixture;

// Hands out "gen-1", "gen-2", ... and remembers how often it was asked.
struct CountingGenerator {
    int calls = 0;
    // The returned function holds a pointer to this object, so the object has to outlive it.
    // Copies of the function share the one counter. Since the count is raised before use, the
    // first id is "gen-1".
    IdGenerator function()
    {
        return [this] { return "gen-" + std::to_string(++calls); };
    }
};

// A small legacy project that converts without error and has one of each kind of part: a file with
// a block and a snapshot, a board with a card, a board tree and a link. Tests below reach into it
// by path and by id, so moving or renaming a part here breaks their patches and candidate lists.
json minimal_legacy()
{
    return json::parse(R"({
        "version": 2, "projectName": "Small",
        "tree": {"id": "root", "type": "folder", "title": "Manuscript", "children": [
            {"id": "f1", "type": "file", "title": "One", "blocks": [{"id": "b1", "tag": "p", "html": "Hi."}],
             "versions": [{"id": "s1", "at": "2024-01-01T00:00:00.000Z", "words": 1, "blocks": []}]}]},
        "whiteboards": [{"id": "w1", "title": "Board", "nodes": [
            {"id": "c1", "type": "note", "title": "A", "content": "", "x": 0, "y": 0, "w": 100, "h": 100}],
            "edges": []}],
        "wbFolderTree": {"id": "bt", "type": "wbfolder", "title": "Boards", "children": [
            {"id": "r1", "type": "board", "wbId": "w1"}]},
        "links": [{"id": "l1", "fromType": "file", "fromId": "f1", "toType": "node", "toId": "c1"}]
    })");
}

}

TEST(Migrate, KeepsLegacyIdsAndCopiesAnExistingBoardTree)
{
    json legacy = read_import_fixture("v2-novel.json");
    CountingGenerator gen;
    auto converted = convert_legacy_project(legacy, gen.function());
    ASSERT_TRUE(converted) << converted.error();
    // The document is const, and reading a missing key from a const nlohmann value is undefined.
    // For that reason absence is tested with contains() below, and sizes are asserted before
    // indexing.
    const json& doc = converted->document;

    // The project itself is the one thing that needs a new id here; a second call would mean that
    // an existing id had been replaced or a board tree rebuilt.
    EXPECT_EQ(gen.calls, 1);
    EXPECT_EQ(doc["id"], "gen-1");
    // Needed beside the comparison with 3, because nlohmann compares numbers across kinds and a
    // float 3.0 would pass it.
    EXPECT_TRUE(doc["version"].is_number_unsigned());
    EXPECT_EQ(doc["version"], 3);
    EXPECT_EQ(doc["projectName"], "The Salt Road");
    // The legacy time of the last content change serves as the creation time too.
    EXPECT_EQ(doc["created"], legacy["contentModified"]);
    EXPECT_EQ(doc["contentModified"], legacy["contentModified"]);
    EXPECT_EQ(doc["wbFolderTree"], legacy["wbFolderTree"]);
    for (const char* key : { "cloudProjectId", "cloudRevision", "cloudSyncedContentModified" })
        EXPECT_FALSE(doc.contains(key)) << key;
    // The whole list is compared, so an extra line or another order fails as well. With the board
    // tree present there is no line about rebuilding.
    EXPECT_EQ(converted->report, (std::vector<std::string> { std::string(REPORT_CLOUD_OMITTED),
                                     std::string(REPORT_DEFAULTS) }));

    const json& chapter = doc["tree"]["children"][0]["children"][0];
    EXPECT_EQ(chapter["id"], "f-ch1");
    EXPECT_EQ(chapter["meta"], legacy["tree"]["children"][0]["children"][0]["meta"]);
    ASSERT_EQ(chapter["versions"].size(), 2u);
    EXPECT_EQ(chapter["versions"][0]["id"], "s-ch1-b");
    // A snapshot's legacy `at` becomes `created`.
    EXPECT_EQ(chapter["versions"][0]["created"], "2024-10-12T07:45:30.500Z");
    EXPECT_EQ(chapter["versions"][1]["id"], "s-ch1-a");
    for (const json& snapshot : chapter["versions"]) {
        // Legacy snapshots have no label, so a fixed one is filled in. Their word count is checked
        // during conversion and then dropped.
        EXPECT_EQ(snapshot["label"], "Imported snapshot");
        EXPECT_FALSE(snapshot.contains("words"));
        EXPECT_FALSE(snapshot.contains("notes"));
    }
    EXPECT_FALSE(chapter.contains("notes"));

    const json& cards = doc["whiteboards"][0]["nodes"];
    // A card that already has its fields comes through unchanged, while the next one gains an
    // empty tag list.
    EXPECT_EQ(cards[0], legacy["whiteboards"][0]["nodes"][0]);
    EXPECT_EQ(cards[1]["tags"], json::array());
    EXPECT_EQ(doc["whiteboards"][0]["edges"][1]["label"], "");

    // The flat fields `fromType`, `fromId`, `toType` and `toId` become two nested endpoints.
    EXPECT_EQ(doc["links"][0], json::parse(R"({"id": "l-1", "from": {"type": "file", "id": "f-ch1"},
        "to": {"type": "node", "id": "c-ada"}, "label": "introduces", "created": "2024-10-03T11:11:11.111Z"})"));
    // The missing label becomes an empty string, but no creation time is invented: the comparison
    // of the whole object would fail on an added `created`.
    EXPECT_EQ(doc["links"][1], json::parse(R"({"id": "l-2", "from": {"type": "file", "id": "f-ch2"},
        "to": {"type": "whiteboard", "id": "wb-places"}, "label": ""})"));
}

TEST(Migrate, FillsDefaultsAndRebuildsAMissingBoardTree)
{
    json legacy = read_import_fixture("v2-no-board-tree.json");
    // Kept to show that the conversion works on its own data and leaves the caller's value alone.
    const json before = legacy;
    CountingGenerator gen;
    auto converted = convert_legacy_project(legacy, gen.function());
    ASSERT_TRUE(converted) << converted.error();
    const json& doc = converted->document;
    EXPECT_EQ(legacy, before);

    // Root of the rebuilt tree first, then one reference per board, then the project.
    EXPECT_EQ(gen.calls, 4);
    // References follow the order of the boards, and they sit directly under the new root. Their
    // ids also fix the order of the generator calls, since changing it would shift the numbers.
    EXPECT_EQ(doc["wbFolderTree"], json::parse(R"({"id": "gen-1", "type": "wbfolder", "title": "Boards",
        "children": [{"id": "gen-2", "type": "board", "wbId": "wb-a"},
                     {"id": "gen-3", "type": "board", "wbId": "wb-b"}]})"));
    // Last of the four calls: one for the root, two for the references, one for the project.
    EXPECT_EQ(doc["id"], "gen-4");
    EXPECT_EQ(converted->report, (std::vector<std::string> { std::string(REPORT_BOARDS_REBUILT),
                                     std::string(REPORT_DEFAULTS) }));

    // The fallback for times that are not known. It is a fixed moment and not the current time, so
    // converting the same input again gives the same times.
    const std::string epoch = "1970-01-01T00:00:00.000Z";
    EXPECT_EQ(doc["created"], epoch);
    EXPECT_EQ(doc["contentModified"], epoch);
    EXPECT_EQ(doc["tree"]["created"], epoch);
    EXPECT_EQ(doc["tree"]["modified"], epoch);
    EXPECT_EQ(doc["whiteboards"][0]["created"], epoch);
    EXPECT_EQ(doc["links"], json::array());

    const json& opening = doc["tree"]["children"][0];
    EXPECT_EQ(opening["blocks"][0], json::parse(R"({"id": "b-1", "tag": "p", "html": "Snow on the orchard wall."})"));
    EXPECT_EQ(opening["tags"], json::array());
    EXPECT_EQ(opening["meta"], json::parse(R"({"pov": "", "location": "", "status": "draft", "notes": ""})"));
    EXPECT_EQ(opening["versions"], json::array());

    const json& versions = doc["tree"]["children"][1]["versions"];
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(versions[0]["id"], "s-3");
    // A snapshot without a usable time gets the same fallback and keeps its place in the list.
    EXPECT_EQ(versions[0]["created"], epoch);
    EXPECT_EQ(versions[1]["id"], "s-2");
    EXPECT_EQ(versions[2]["id"], "s-1");
    EXPECT_EQ(doc["whiteboards"][0]["nodes"][0]["tags"], json::array());
}

// Conversion does not fail on a missing required value, nor does it make one up. Some absent keys
// are written as null and others stay absent, and this test records which is which.
TEST(Migrate, AbsentKeysAreWrittenAsNullOrLeftOut)
{
    json legacy = minimal_legacy();
    legacy["tree"]["children"][0]["blocks"][0].erase("id");
    legacy["whiteboards"][0]["nodes"][0].erase("title");
    legacy.erase("projectName");
    CountingGenerator gen;
    auto converted = convert_legacy_project(legacy, gen.function());
    ASSERT_TRUE(converted) << converted.error();
    const json& doc = converted->document;
    EXPECT_TRUE(doc["projectName"].is_null());
    // The block gets null and not a generated id; new ids are made for the project and for a
    // rebuilt board tree.
    EXPECT_TRUE(doc["tree"]["children"][0]["blocks"][0]["id"].is_null());
    // Unlike the block's id, an absent card title is not turned into null.
    EXPECT_FALSE(doc["whiteboards"][0]["nodes"][0].contains("title"));
    // An absent link time is left out, in contrast to the times of folders and boards, which fall
    // back to the epoch.
    EXPECT_FALSE(doc["links"][0].contains("created"));
}

// Each row damages the small project with a JSON Patch and names the exact error. The table goes
// through the parts one by one: missing or wrongly typed lists, entities that are not objects, and
// keys outside the legacy set. Keys of the new format, such as a snapshot's `label`, are refused
// like any other unknown key, so a half-converted document does not get through.
TEST(Migrate, RefusesShapesOutsideTheLegacyForm)
{
    struct Case {
        const char* name;
        const char* patch;
        const char* error;
    } cases[] = {
        { "unknown top-level key", R"([{"op": "add", "path": "/theme", "value": "dark"}])",
            "unsupported legacy field theme" },
        { "project id is not a legacy key", R"([{"op": "add", "path": "/id", "value": "p"}])",
            "unsupported legacy field id" },
        { "no whiteboards", R"([{"op": "remove", "path": "/whiteboards"}])", "legacy whiteboards must be an array" },
        { "whiteboards object", R"([{"op": "replace", "path": "/whiteboards", "value": {}}])",
            "legacy whiteboards must be an array" },
        { "board not an object", R"([{"op": "replace", "path": "/whiteboards/0", "value": 7}])",
            "legacy entity must be an object" },
        { "board without nodes", R"([{"op": "remove", "path": "/whiteboards/0/nodes"}])", "legacy cards must be an array" },
        { "board without edges", R"([{"op": "remove", "path": "/whiteboards/0/edges"}])", "legacy edges must be an array" },
        { "card with extra key", R"([{"op": "add", "path": "/whiteboards/0/nodes/0/color", "value": "red"}])",
            "unsupported legacy field color" },
        { "edge not an object", R"([{"op": "add", "path": "/whiteboards/0/edges/-", "value": null}])",
            "legacy entity must be an object" },
        { "links null", R"([{"op": "replace", "path": "/links", "value": null}])", "legacy links must be an array" },
        { "link with extra key", R"([{"op": "add", "path": "/links/0/from", "value": "f1"}])",
            "unsupported legacy field from" },
        { "no tree", R"([{"op": "remove", "path": "/tree"}])", "legacy manuscript item must be an object" },
        { "child not an object", R"([{"op": "add", "path": "/tree/children/-", "value": "f2"}])",
            "legacy manuscript item must be an object" },
        { "folder without children", R"([{"op": "remove", "path": "/tree/children"}])",
            "legacy children must be an array" },
        { "folder with blocks", R"([{"op": "add", "path": "/tree/blocks", "value": []}])",
            "unsupported legacy field blocks" },
        { "file with children", R"([{"op": "add", "path": "/tree/children/0/children", "value": []}])",
            "unsupported legacy field children" },
        { "unknown item type", R"([{"op": "replace", "path": "/tree/children/0",
            "value": {"id": "x", "type": "scene", "title": "T"}}])", "unknown legacy manuscript type" },
        { "item without type", R"([{"op": "remove", "path": "/tree/children/0/type"}])",
            "unknown legacy manuscript type" },
        { "file without blocks", R"([{"op": "remove", "path": "/tree/children/0/blocks"}])",
            "legacy blocks must be an array" },
        { "block with extra key", R"([{"op": "add", "path": "/tree/children/0/blocks/0/typography", "value": {}}])",
            "unsupported legacy field typography" },
        { "meta null", R"([{"op": "add", "path": "/tree/children/0/meta", "value": null}])",
            "legacy entity must be an object" },
        { "meta with extra key", R"([{"op": "add", "path": "/tree/children/0/meta", "value": {"color": "x"}}])",
            "unsupported legacy field color" },
        { "versions object", R"([{"op": "replace", "path": "/tree/children/0/versions", "value": {}}])",
            "legacy snapshots must be an array" },
        { "snapshot without blocks", R"([{"op": "remove", "path": "/tree/children/0/versions/0/blocks"}])",
            "legacy blocks must be an array" },
        { "snapshot with label", R"([{"op": "add", "path": "/tree/children/0/versions/0/label", "value": "x"}])",
            "unsupported legacy field label" },
        { "negative word count", R"([{"op": "replace", "path": "/tree/children/0/versions/0/words", "value": -1}])",
            "invalid legacy snapshot word count" },
        { "text word count", R"([{"op": "replace", "path": "/tree/children/0/versions/0/words", "value": "12"}])",
            "invalid legacy snapshot word count" },
        { "null word count", R"([{"op": "replace", "path": "/tree/children/0/versions/0/words", "value": null}])",
            "invalid legacy snapshot word count" },
        { "boolean word count", R"([{"op": "replace", "path": "/tree/children/0/versions/0/words", "value": true}])",
            "invalid legacy snapshot word count" },
        // Boards are converted before links and links before the manuscript.
        { "board fault before manuscript fault", R"([{"op": "remove", "path": "/tree"},
            {"op": "remove", "path": "/whiteboards/0/edges"}])", "legacy edges must be an array" },
        { "link fault before manuscript fault", R"([{"op": "remove", "path": "/tree"},
            {"op": "replace", "path": "/links", "value": 1}])", "legacy links must be an array" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // patch() returns a changed copy and throws when a `replace` or `remove` path does not
        // exist, so the rows depend on the layout of the small project. A path ending in "/-"
        // appends to the array.
        json legacy = minimal_legacy().patch(json::parse(c.patch));
        CountingGenerator gen;
        auto converted = convert_legacy_project(legacy, gen.function());
        ASSERT_FALSE(converted);
        // Rows with two faults show the order of work. Without the tree alone the message would be
        // about the manuscript item; getting the edges or links message instead proves that those
        // parts are converted first.
        EXPECT_EQ(converted.error(), c.error);
    }
}

// Counterpart to the refused word counts above: any of these numbers is accepted, including zero
// and a fraction, and none of them reaches the new document.
TEST(Migrate, WordCountsThatPassAreDropped)
{
    for (json words : { json(0), json(12.5), json(3), json(1e9) }) {
        SCOPED_TRACE(words.dump());
        json legacy = minimal_legacy();
        legacy["tree"]["children"][0]["versions"][0]["words"] = words;
        CountingGenerator gen;
        auto converted = convert_legacy_project(legacy, gen.function());
        ASSERT_TRUE(converted) << converted.error();
        EXPECT_FALSE(converted->document["tree"]["children"][0]["versions"][0].contains("words"));
    }
}

TEST(Migrate, ReportsTheFirstUnknownKeyInByteOrder)
{
    // `zeta` is written first but `Alpha` is reported, as upper-case letters come before
    // lower-case ones in byte order. The message therefore does not depend on the order of keys in
    // the source.
    json entity = json::parse(R"({"zeta": 1, "Alpha": 2, "id": 3})");
    std::string_view allowed[] = { "id" };
    auto checked = check_legacy_entity(entity, allowed);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "unsupported legacy field Alpha");
}

// Presence of the key decides, not its value: a null revision still brings the line about omitted
// cloud data.
TEST(Migrate, CloudKeysAreReportedWhateverTheirValue)
{
    json legacy = minimal_legacy();
    legacy.erase("wbFolderTree");
    legacy["cloudRevision"] = nullptr;
    CountingGenerator gen;
    auto converted = convert_legacy_project(legacy, gen.function());
    ASSERT_TRUE(converted) << converted.error();
    // With everything to report at once, this fixes the order of the lines: rebuilt boards, then
    // cloud data, then defaults.
    EXPECT_EQ(converted->report, (std::vector<std::string> { std::string(REPORT_BOARDS_REBUILT),
                                     std::string(REPORT_CLOUD_OMITTED), std::string(REPORT_DEFAULTS) }));
    EXPECT_FALSE(converted->document.contains("cloudRevision"));
}

// Checks the rules for ids from the generator. A candidate must have 1 to 128 bytes and no
// character outside the permitted set; a bad one ends the conversion at the first call, with no
// second try. A well-formed one that is already taken is skipped and another is requested, up to
// 100 times for one id. This gives 100 calls for "root", and 101 for "same" in a rebuild: the
// first call succeeds for the tree's root, then the next id collides 100 times.
TEST(Migrate, FreshIdsAreCheckedAndNeverReuseALegacyId)
{
    struct Case {
        const char* name;
        bool keep_board_tree;
        std::vector<std::string> candidates; // the last one repeats
        const char* error; // nullptr: success with `project_id`
        const char* project_id;
        int calls;
    } cases[] = {
        { "one constant id suffices with a board tree", true, { "same" }, nullptr, "same", 1 },
        { "a constant id collides when the tree is rebuilt", false, { "same" },
            "migration ID generator repeatedly collided", nullptr, 101 },
        { "empty candidate", true, { "" }, "invalid migration ID generator", nullptr, 1 },
        { "over-long candidate", true, { std::string(129, 'a') }, "invalid migration ID generator", nullptr, 1 },
        { "128 bytes is a valid length", true, { std::string(128, 'a') }, nullptr, nullptr, 1 },
        { "bad character", true, { "a b" }, "invalid migration ID generator", nullptr, 1 },
        { "non-ASCII candidate", true, { "caf\xC3\xA9" }, "invalid migration ID generator", nullptr, 1 },
        { "legacy ids are skipped", true, { "c1", "r1", "fresh" }, nullptr, "fresh", 3 },
        { "a board-tree id counts as legacy", true, { "bt", "fresh" }, nullptr, "fresh", 2 },
        { "a wbId value is not collected", true, { "w9" }, nullptr, "w9", 1 },
        { "every legacy id collides", true, { "root" }, "migration ID generator repeatedly collided", nullptr, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json legacy = minimal_legacy();
        // Makes "w9" occur as a reference value and nowhere as an entity's id, which the row about
        // `wbId` needs. The reference now points to no board, and the conversion still succeeds,
        // so it does not check that boards exist.
        legacy["wbFolderTree"]["children"][0]["wbId"] = "w9";
        legacy["whiteboards"][0]["id"] = "w1";
        // Without the tree its ids are no longer taken, and the conversion has to ask for several
        // new ids instead of one. They must also differ from one another, not just from the legacy
        // ones.
        if (!c.keep_board_tree)
            legacy.erase("wbFolderTree");
        int calls = 0;
        auto generator = [&]() -> std::string {
            // The index stops at the last candidate while the count goes on. With { "bt", "fresh"
            // } the calls use positions 0, 1, 1 and so on, so a short list can feed the full run
            // of retries.
            std::size_t at = std::min<std::size_t>(calls++, c.candidates.size() - 1);
            return c.candidates[at];
        };
        auto converted = convert_legacy_project(legacy, generator);
        // Checked for failures too, because the number of calls is what tells an immediate refusal
        // from one after repeated collisions.
        EXPECT_EQ(calls, c.calls);
        if (c.error) {
            ASSERT_FALSE(converted);
            EXPECT_EQ(converted.error(), c.error);
        } else {
            ASSERT_TRUE(converted) << converted.error();
            // A success row may leave the expected id open, as the 128-byte one does; then only
            // the success and the call count are checked.
            if (c.project_id) {
                EXPECT_EQ(converted->document["id"], c.project_id);
            }
        }
    }
}
