/*
 * Checks that project records become exactly the expected JSON bytes by two routes:
 * write_ordered_project_json, which starts from a Json value, and write_project_records, which
 * starts from the model. The first is pinned to a golden file and the second is compared with the
 * first, so a change to the stored form has to reach both. Later tests go down to
 * append_json_text, which prints one string, and compare it with the JSON library. Text that is
 * not UTF-8 has to come back as an error result with one common wording.
 */
#include "core/ids.hpp"
#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "store/library_settings.hpp"
#include "store/project_json.hpp"
#include "store/recovery.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace mirefold;
using namespace mirefold::store;

TEST(OrderedProjectJson, EveryRecordInDeclarationOrder)
{
    const std::string golden = test::fixture("project-file.json");
    const std::string prefix = "{\"id\":\"proj-1\",\"revision\":7,\"project\":";
    ASSERT_TRUE(golden.starts_with(prefix));
    // The fixture wraps the project in an envelope, so the prefix and the one closing brace are
    // cut off. A newline at the end of the fixture would break this: the newline would be cut and
    // the brace would stay.
    const std::string project_text = golden.substr(prefix.size(), golden.size() - prefix.size() - 1);
    // The in-memory value sorts members by key; the writer puts them back in declaration order.
    Json sorted = Json::parse(project_text);
    // Starting from "x" shows that the writer appends to the string it is given; one that cleared
    // it first would fail the comparison.
    std::string out = "x";
    ASSERT_TRUE(write_ordered_project_json(sorted, out));
    EXPECT_EQ(out, "x" + project_text);
}

TEST(OrderedProjectJson, UndeclaredMembersFollowInKeyOrder)
{
    // The declared members version and id come first, in declared order and not in that of the
    // input, then alpha and zeta by key. Inside alpha the members b and a also come out by key.
    Json value = Json::parse(R"({"zeta":1,"id":"p","alpha":{"b":1,"a":2},"version":3})");
    std::string out;
    ASSERT_TRUE(write_ordered_project_json(value, out));
    EXPECT_EQ(out, R"({"version":3,"id":"p","alpha":{"a":2,"b":1},"zeta":1})");
}

TEST(OrderedProjectJson, TextThatIsNotUtf8FailsWithoutThrowing)
{
    Json value = Json::object();
    value["projectName"] = std::string("\xFF");
    std::string out;
    EXPECT_FALSE(write_ordered_project_json(value, out));
}

TEST(OrderedProjectJson, ModelValueGivesTheStoredForm)
{
    const std::string golden = test::fixture("project-file.json");
    auto project = core::project_from_json_ref(Json::parse(golden).at("project"));
    ASSERT_TRUE(project) << project.error();
    std::string out;
    ASSERT_TRUE(write_ordered_project_json(core::project_to_json(*project), out));
    EXPECT_EQ("{\"id\":\"proj-1\",\"revision\":7,\"project\":" + out + "}", golden);
}

namespace {

// Every member the records can have, with texts and numbers the printer treats specially.
core::Project project_with_every_member()
{
    // Mixes short escapes, control bytes, DEL and a slash with characters of three and four bytes.
    // The last one is a genuine U+FFFD, which is valid text and must not be taken for a decoding
    // failure.
    std::string awkward = std::string("tab\tnew\nline \"quoted\" back\\slash \x01\x1f\x7f / ") + "\xE2\x80\x9C\xF0\x9F\x93\x96\xEF\xBF\xBD";
    core::Project p;
    p.id = "proj";
    p.project_name = awkward;
    p.created = "2026-01-02T03:04:05.000Z";
    p.content_modified = "2026-01-02T03:04:06.000Z";
    p.publication = core::PublicationLayout { "A", "H", "F", true, false };
    p.tree.id = "root";
    p.tree.title = "Manuscript";
    p.tree.publication = core::PublicationLayout { "", "", awkward, false, true };
    core::File file;
    file.id = "f1";
    file.title = awkward;
    file.tags = { "one", awkward };
    file.meta = { "pov", "place", "draft", awkward };
    core::Block block { "b1", "p", "<p>" + awkward + "</p>", core::Typography { "justify", 1.5, 0.1, 1e300, -0.0 } };
    file.blocks = { block, { "b2", "hr", "", std::nullopt } };
    file.notes = std::vector<core::Note> { { "n1", "footnote", awkward } };
    file.versions = { { "s1", "2026-01-02T03:04:05.000Z", "label", { block }, std::nullopt },
        { "s2", "2026-01-02T03:04:05.000Z", "", {}, std::vector<core::Note> {} } };
    core::Folder sub;
    sub.id = "sub";
    sub.children = { core::new_file_node("", "f2") };
    p.tree.children = { file, sub };
    // 9007199254740992 is 2 to the power 53, the end of the range in which a double holds every
    // integer exactly. JSON has no number for NaN, so both writers must choose the same
    // replacement.
    core::Card card { "c1", "note", awkward, awkward, 9007199254740992.0, -3.0, std::nan(""), 0.5, { "t" } };
    p.whiteboards = { { "w1", "Board", "x", "y", { card, core::new_card("lore", "", "c2", 0, 0) }, { { "e1", "c1", "c2", awkward } } } };
    p.wb_folder_tree.id = "wbroot";
    p.wb_folder_tree.children = { core::BoardRef { "r1", "w1" }, core::BoardFolder { "wsub", "Sub", {} } };
    p.links = { { "l1", { "file", "f1" }, { "node", "c1" }, awkward, std::nullopt },
        { "l2", { "folder", "sub" }, { "whiteboard", "w1" }, "", "2026-01-02T03:04:05.000Z" } };
    return p;
}

}

TEST(ProjectRecordsText, EqualsTheOrderedValueText)
{
    core::Project every = project_with_every_member();
    core::Project bare;
    for (const core::Project* project : { &every, &bare }) {
        std::string expected = "x";
        ASSERT_TRUE(write_ordered_project_json(core::project_to_json(*project), expected));
        std::string out = "x";
        ASSERT_TRUE(write_project_records(*project, out));
        EXPECT_EQ(out, expected);
    }
}

// The cache gives back a file's text only while the file is equal to the one it was written from:
// after each change, written through the cache and written afresh give the same bytes.
TEST(ProjectRecordsText, ACachedWriteEqualsAFreshOneAfterEveryKindOfChange)
{
    core::Project project = project_with_every_member();
    core::Folder part;
    part.id = "part";
    part.title = "Part";
    part.children = { core::new_file_node("Inner", "inner") };
    part.children.push_back(core::new_file_node("Second", "second"));
    project.tree.children.push_back(part);
    // Looks the file up again at each call, since later steps reshape the list that holds it. It
    // needs part to stay the last child of the tree, and it means whichever file is first there,
    // so no step after the swap uses it.
    auto inner = [&]() -> core::File& { return std::get<core::File>(std::get<core::Folder>(project.tree.children.back()).children[0]); };
    // The steps build on each other and must run in this order: the tag step needs the block set
    // before it. The swap turns Inner, Second into Second, Inner, so the removal drops Inner, and
    // the last step adds a different file under the same id. A cache that matched by id alone
    // would then return the old text.
    const std::vector<std::pair<std::string, std::function<void()>>> changes {
        { "nothing", [] {} },
        { "a block's markup", [&] { inner().blocks = { core::new_block("p", "Fog on the <em>marsh</em>", "b1") }; } },
        { "a block's tag", [&] { inner().blocks[0].tag = "blockquote"; } },
        { "a block's typography", [&] { inner().blocks[0].typography = core::Typography { "center", 1.5, 0, 6, 0 }; } },
        { "the title", [&] { inner().title = "Inner \"quoted\""; } },
        { "a tag", [&] { inner().tags.push_back("fog"); } },
        { "the metadata", [&] { inner().meta.pov = "Ann"; } },
        { "a version", [&] { inner().versions.push_back(core::Snapshot { "v1", "2024-01-01T00:00:00.000Z", "first", inner().blocks, {} }); } },
        { "notes", [&] { inner().notes = std::vector<core::Note> { core::Note { "n1", "comment", "look again" } }; } },
        { "files swapped", [&] { auto& children = std::get<core::Folder>(project.tree.children.back()).children; std::swap(children[0], children[1]); } },
        { "a file removed", [&] { std::get<core::Folder>(project.tree.children.back()).children.pop_back(); } },
        { "a file added back under the removed id", [&] { std::get<core::Folder>(project.tree.children.back()).children.push_back(core::new_file_node("Back", "inner")); } },
    };
    // One cache lives through all the steps, so it can still hold text from earlier states when a
    // file changes. The first step, which changes nothing, starts with it empty.
    FileTextCache cache;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        std::string fresh;
        ASSERT_TRUE(write_project_records(project, fresh));
        std::string cached = "x";
        ASSERT_TRUE(write_project_records(project, cached, &cache));
        EXPECT_EQ(cached, "x" + fresh);
    }
}

TEST(ProjectRecordsText, TextThatIsNotUtf8FailsWithTheJsonComponentsWordsInTheOneForm)
{
    // In turn: a byte that UTF-8 never uses, a sequence cut short by the end of the text, an
    // encoded surrogate, an overlong slash, and a stray continuation byte at index 16, just after
    // sixteen plain bytes.
    for (std::string bad : { "\xFF", "ok \xC3", "\xED\xA0\x80 surrogate", "\xC0\xAF overlong", "0123456789abcdef\x80" }) {
        SCOPED_TRACE(bad);
        core::Project project;
        project.tree.children = { core::new_file_node(bad, "f") };
        std::string expected_error;
        try {
            (void)Json(bad).dump();
        } catch (const std::exception& ex) {
            expected_error = json_write_failure("project", ex);
        }
        // If the library accepted the text, nothing would be caught and the string would stay
        // empty; this stops the test before it compares with nothing.
        ASSERT_FALSE(expected_error.empty());
        std::string out;
        auto written = write_project_records(project, out);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), expected_error);
    }
}

// The text printer jumps over runs of plain bytes sixteen at a time, so every character that needs
// a look is put at every offset around those blocks, among plain bytes and next to another one.
TEST(ProjectRecordsText, TextAtEveryOffsetPrintsAsTheJsonComponentPrintsIt)
{
    // The NUL entry is built with a length because a plain literal would end at that byte and give
    // an empty string.
    const std::string specials[] = { "\"", "\\", "\n", std::string(1, '\0'), "\x1f", "\x7f", "\xC3\xA9", "\xE2\x80\x9C",
        "\xF0\x9F\x93\x96", "\xEF\xBF\xBD" };
    // The lengths lie around multiples of sixteen. With length 16 and offset 15, a two-byte
    // character lands at 15 and 16, on both sides of a block edge.
    for (std::size_t length : { 15u, 16u, 17u, 31u, 33u, 47u }) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const auto& special : specials) {
                for (const auto& second : { std::string(), special, std::string("\t") }) {
                    std::string text(length, 'a');
                    text.insert(at, special + second);
                    SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at << ": " << Json(text).dump());
                    std::string out = "x";
                    ASSERT_TRUE(append_json_text(text, out));
                    ASSERT_EQ(out, "x" + Json(text).dump());
                }
            }
        }
    }
}

TEST(ProjectRecordsText, TextNotUtf8AtEveryOffsetFails)
{
    for (std::string bad : { "\xFF", "\xC3", "\xE2\x80", "\xED\xA0\x80", "\xC0\xAF" }) {
        for (std::size_t at = 0; at <= 33; ++at) {
            std::string text(33, 'a');
            text.insert(at, bad);
            SCOPED_TRACE(testing::Message() << "at " << at);
            std::string out = "x";
            EXPECT_FALSE(append_json_text(text, out));
        }
    }
}

// Every writer gives the JSON library's complaint in one form, without the library's bracketed tag.
TEST(JsonWriteFailure, EveryWriterReportsInOneForm)
{
    const std::string bad = "\xFF";
    Json project = Json::object();
    project["projectName"] = bad;
    std::string out;
    RecoveryCopy copy;
    copy.name = bad;
    LibrarySettings settings;
    settings.active = bad;
    auto error_of = [](const auto& result) { return result ? std::string("no error") : result.error(); };
    struct Case {
        const char* subject;
        std::string error;
    } cases[] = {
        { "project", error_of(write_ordered_project_json(project, out)) },
        { "JSON", error_of(compact_json_text(Json(bad))) },
        { "recovery copy", error_of(recovery_copy_text(copy)) },
        { "settings", error_of(library_settings_text(settings)) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.subject);
        // The index counts from the start of the bad string and not of the whole output, so it is
        // 0 even for the strings that sit inside a record.
        EXPECT_EQ(c.error, std::string(c.subject) + " serialize: invalid UTF-8 byte at index 0: 0xFF");
    }
}
