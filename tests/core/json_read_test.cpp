/*
 * Feeds JSON values to project_from_json_value and compares the project or the exact error text.
 * Most cases start from sample_json(), the written form of the sample project, and change one
 * place in it, so the error can be traced to that change. The later tests check the helpers that
 * word those errors: the description of a JSON value, the shortest form of a float and the check
 * of a type tag. Because the starting value comes from the writer, a change to the writer can make
 * reader tests fail here.
 */
#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace mirefold::core {
namespace {

// Builds a new value on each call, so a caller may change it freely.
Json sample_json()
{
    return project_to_json(testing::sample_project());
}

// Folds both results into one string, so that a table can expect success with "<read>" in the same
// column as the error texts.
std::string read_error(const Json& j)
{
    auto result = project_from_json_value(j);
    return result ? std::string("<read>") : result.error();
}

// Reading undoes writing: the project that comes back must equal the one that was written, in all
// the members its comparison covers.
TEST(ProjectFromJson, ReadsWhatTheWriterWrites)
{
    auto project = project_from_json_value(sample_json());
    ASSERT_TRUE(project) << project.error();
    EXPECT_EQ(*project, testing::sample_project());
}

// A value may have several faults, and one is reported. Keys are taken in byte order, so with a
// bad `id` and a bad `version` the id is named. Renaming `x` to `X` leaves an unknown key and a
// missing one, and the unknown one is named.
TEST(ProjectFromJson, ReportsTheFirstFaultWithItsText)
{
    using Mutate = std::function<void(Json&)>;
    // The version is checked for the range of a u32 and not for its meaning: 4294967295 reads and
    // 4294967296 does not. A whole number is accepted where a float is expected, as for a card's
    // x, but 3.0 is refused where an integer is expected. The manuscript root may be given as an
    // array, while a child may not, because its `type` has to be found by key before its kind is
    // known. For the same reason a child with a missing or odd type gives "unknown manuscript
    // type", where the root gives a more exact error.
    struct Case {
        const char* name;
        // Changes the sample in place, or replaces it as a whole.
        Mutate mutate;
        const char* error;
    } const cases[] = {
        { "empty object", [](Json& j) { j = Json::object(); }, "missing field `version`" },
        { "extra member", [](Json& j) { j["extra"] = 1; },
            "unknown field `extra`, expected one of `version`, `id`, `projectName`, `created`, `contentModified`, `tree`, `whiteboards`, `wbFolderTree`, `links`, `publication`" },
        { "card key case", [](Json& j) { auto& c = j["whiteboards"][0]["nodes"][0]; c["X"] = c["x"]; c.erase("x"); },
            "unknown field `X`, expected one of `id`, `type`, `title`, `content`, `x`, `y`, `w`, `h`, `tags`" },
        { "endpoint extra key", [](Json& j) { j["links"][0]["from"]["kind"] = "x"; }, "unknown field `kind`, expected `type` or `id`" },
        { "first key in byte order wins", [](Json& j) { j["id"] = 7; j["version"] = "3"; }, "invalid type: integer `7`, expected a string" },
        { "version float", [](Json& j) { j["version"] = 3.0; }, "invalid type: floating point `3.0`, expected u32" },
        { "version negative", [](Json& j) { j["version"] = -1; }, "invalid value: integer `-1`, expected u32" },
        { "version too large", [](Json& j) { j["version"] = 4294967296ULL; }, "invalid value: integer `4294967296`, expected u32" },
        { "version largest u32", [](Json& j) { j["version"] = 4294967295ULL; }, "<read>" },
        { "card w boolean", [](Json& j) { j["whiteboards"][0]["nodes"][0]["w"] = true; }, "invalid type: boolean `true`, expected f64" },
        { "card x integer", [](Json& j) { j["whiteboards"][0]["nodes"][0]["x"] = 12; }, "<read>" },
        { "link created integer", [](Json& j) { j["links"][0]["created"] = 5; }, "invalid type: integer `5`, expected a string" },
        { "suppressFirst integer", [](Json& j) { j["tree"]["children"][0]["publication"]["suppressFirst"] = 1; },
            "invalid type: integer `1`, expected a boolean" },
        { "whiteboards object", [](Json& j) { j["whiteboards"] = Json::object(); }, "invalid type: map, expected a sequence" },
        { "project number", [](Json& j) { j = 3; }, "invalid type: integer `3`, expected struct Project" },
        { "project null", [](Json& j) { j = nullptr; }, "invalid type: null, expected struct Project" },
        { "meta integer", [](Json& j) { j["tree"]["children"][0]["children"][0]["meta"] = 5; }, "invalid type: integer `5`, expected struct Meta" },
        { "publication null", [](Json& j) { j["publication"] = nullptr; }, "<read>" },
        { "root as array", [](Json& j) { auto& t = j["tree"]; t = Json::array({ t["id"], t["type"], t["title"], t["created"], t["modified"], t["children"] }); }, "<read>" },
        { "child as array", [](Json& j) { auto& c = j["tree"]["children"][0]; c = Json::array({ c["id"], "folder" }); }, "unknown manuscript type" },
        { "child type case", [](Json& j) { j["tree"]["children"][0]["type"] = "Folder"; }, "unknown manuscript type" },
        { "child without type", [](Json& j) { j["tree"]["children"][0].erase("type"); }, "unknown manuscript type" },
        { "child type number", [](Json& j) { j["tree"]["children"][0]["type"] = 1; }, "unknown manuscript type" },
        { "root type file", [](Json& j) { j["tree"]["type"] = "file"; }, "expected type folder but found file" },
        { "root type number", [](Json& j) { j["tree"]["type"] = 1; }, "invalid type: integer `1`, expected a string" },
        { "root without type", [](Json& j) { j["tree"].erase("type"); }, "missing field `type`" },
        { "root is a file", [](Json& j) { j["tree"] = j["tree"]["children"][0]["children"][0]; },
            "unknown field `blocks`, expected one of `id`, `type`, `title`, `created`, `modified`, `children`, `publication`" },
        { "board child without wbId", [](Json& j) { j["wbFolderTree"]["children"][0]["children"][0].erase("wbId"); }, "missing field `wbId`" },
        { "board child unknown", [](Json& j) { j["wbFolderTree"]["children"][0]["type"] = "folder"; }, "unknown board tree type" },
        { "board root type", [](Json& j) { j["wbFolderTree"]["type"] = "board"; }, "expected type wbfolder but found board" },
        { "file type mismatch in text", [](Json& j) { j["tree"]["children"][0]["children"][0]["children"] = Json::array(); },
            "unknown field `children`, expected one of `id`, `type`, `title`, `created`, `modified`, `blocks`, `tags`, `meta`, `versions`, `notes`" },
        { "tags hold number", [](Json& j) { j["tree"]["children"][0]["children"][0]["tags"][1] = 2.5; }, "invalid type: floating point `2.5`, expected a string" },
        { "note text null", [](Json& j) { j["tree"]["children"][0]["children"][0]["notes"][0]["text"] = nullptr; }, "invalid type: null, expected a string" },
        { "block list of strings", [](Json& j) { j["tree"]["children"][0]["children"][0]["blocks"][0] = "p"; }, "invalid type: string \"p\", expected struct Block" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that one case's change does not reach the next.
        Json j = sample_json();
        c.mutate(j);
        EXPECT_EQ(read_error(j), c.error);
    }
}

// An array is read as the fields in their declared order, the order in which the unknown field
// error lists them, and not in the byte order of the keys.
TEST(ProjectFromJson, ArrayFormTakesFieldsByPosition)
{
    Json j = sample_json();
    // Nine elements leave out the last field, `publication`. It is optional, so the project reads
    // and has no layout.
    Json nine = Json::array({ j["version"], j["id"], j["projectName"], j["created"], j["contentModified"], j["tree"],
        j["whiteboards"], j["wbFolderTree"], j["links"] });
    auto read = project_from_json_value(nine);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->publication);

    Json layout = Json::array({ "A", "h", "f", false, true });
    Json ten = nine;
    // Appends the layout as one nested array, the tenth element. It is itself read by position.
    ten.push_back(layout);
    read = project_from_json_value(ten);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->publication, (PublicationLayout { "A", "h", "f", false, true }));

    // One element more than the fields is refused, even though the first ten are good.
    Json eleven = ten;
    eleven.push_back(1);
    EXPECT_EQ(read_error(eleven), "invalid length 11, expected fewer elements in array");
    // The message gives the number of elements found and asks for 10, although nine are enough
    // when the optional last one is left out.
    EXPECT_EQ(read_error(Json::array({ 3, "id", "name" })), "invalid length 3, expected struct Project with 10 elements");
    EXPECT_EQ(read_error(Json::array()), "invalid length 0, expected struct Project with 10 elements");
    Json short_layout = ten;
    // Index 9 is `publication`. The nested array is counted against its own five fields, so the
    // error names the layout and not the project.
    short_layout[9] = Json::array({ "A" });
    EXPECT_EQ(read_error(short_layout), "invalid length 1, expected struct PublicationLayout with 5 elements");
}

// Absent notes and an empty list of notes are two states that the project keeps apart: null gives
// an empty optional, [] gives an optional that holds an empty list. Merging them would change what
// is written back.
TEST(ProjectFromJson, NullAndEmptyNotesDiffer)
{
    Json j = sample_json();
    j["tree"]["children"][0]["children"][0]["notes"] = nullptr;
    j["tree"]["children"][0]["children"][0]["blocks"][1]["html"] = "plain";
    auto read = project_from_json_value(j);
    ASSERT_TRUE(read);
    EXPECT_FALSE(testing::first_file(*read).notes);
    j["tree"]["children"][0]["children"][0]["notes"] = Json::array();
    read = project_from_json_value(j);
    ASSERT_TRUE(read);
    // Must hold before the optional is dereferenced on the next line.
    ASSERT_TRUE(testing::first_file(*read).notes);
    EXPECT_TRUE(testing::first_file(*read).notes->empty());
}

// The text has the fewest digits that still read back to the same double, so 0.1 stays 0.1. Plain
// notation runs from 0.00001 up to below 1e16; 0.000001 becomes 1e-6. A whole number in plain
// notation gets ".0", which sets it apart from an integer, while 1e16 gets none. Negative zero
// keeps its sign.
TEST(DescribeJsonValue, FloatsTakeTheShortestDecimal)
{
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        { 3.0, "3.0" }, { 0.25, "0.25" }, { -2.0, "-2.0" }, { 0.0, "0.0" }, { -0.0, "-0.0" },
        { 1e16, "1e16" }, { 1.5e-7, "1.5e-7" }, { 0.00001, "0.00001" }, { 0.000001, "1e-6" },
        { 9999999999999998.0, "9999999999999998.0" }, { 123456.789, "123456.789" }, { 0.1, "0.1" },
        { 1.2345e20, "1.2345e20" }, { -2.5e-10, "-2.5e-10" }, { 1e300, "1e300" }, { 5e-324, "5e-324" },
        { 100.0, "100.0" }, { 0.000123, "0.000123" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_float_shortest(c.value), c.text);
        // A Json made from a double stays a float even for 3.0, so the description says floating
        // point and not integer.
        EXPECT_EQ(describe_json_value(Json(c.value)), std::string("floating point `") + c.text + "`");
    }
}

TEST(DescribeJsonValue, StringsAreQuotedWithEscapes)
{
    struct Case {
        // A std::string, because one case holds a NUL: its length of 14 is given so that the text
        // does not end at that byte. Some literals are split because a \x escape would otherwise
        // take in the following letter, as the e after \x07.
        std::string text;
        const char* shown;
    } const cases[] = {
        { "plain", "string \"plain\"" },
        { "say \"hi\"", "string \"say \\\"hi\\\"\"" },
        { "back\\slash", "string \"back\\\\slash\"" },
        { std::string("nul\0tab\tlf\ncr\r", 14), "string \"nul\\0tab\\tlf\\ncr\\r\"" },
        { "bell\x07" "esc\x1b" "del\x7f", "string \"bell\\u{7}esc\\u{1b}del\\u{7f}\"" },
        { "it's", "string \"it's\"" },
        { "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "string \"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80\"" },
        { "e\xcc\x81", "string \"e\\u{301}\"" },
        { "nb\xc2\xa0sp", "string \"nb\\u{a0}sp\"" },
        { "zw\xe2\x80\x8bsp", "string \"zw\\u{200b}sp\"" },
        { "ls\xe2\x80\xa8", "string \"ls\\u{2028}\"" },
        { "pua\xee\x80\x80", "string \"pua\\u{e000}\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(describe_json_value(Json(c.text)), c.shown);
    }
    EXPECT_EQ(describe_json_value(Json(false)), "boolean `false`");
    EXPECT_EQ(describe_json_value(Json(-1)), "integer `-1`");
    // Containers are named by kind, without their contents, so an error text stays short whatever
    // they hold.
    EXPECT_EQ(describe_json_value(Json::array()), "sequence");
    EXPECT_EQ(describe_json_value(Json::object()), "map");
}

// The comparison is exact in letter case, so "File" is not a file.
TEST(ExpectType, AcceptsOnlyTheExactTag)
{
    EXPECT_TRUE(expect_type_folder(Json("folder")));
    EXPECT_EQ(expect_type_folder(Json("file")).error(), "expected type folder but found file");
    EXPECT_EQ(expect_type_file(Json("File")).error(), "expected type file but found File");
    // The tag that was found is put in as it is, without the quotes and escapes that
    // describe_json_value would add.
    EXPECT_EQ(expect_type_wbfolder(Json("a \"q\"")).error(), "expected type wbfolder but found a \"q\"");
    // A value that is no string fails on its type, before any tag is compared.
    EXPECT_EQ(expect_type_board(Json(nullptr)).error(), "invalid type: null, expected a string");
    EXPECT_TRUE(expect_type_board(Json("board")));
}

}
}
