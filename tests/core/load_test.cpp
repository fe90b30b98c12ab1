/*
 * Covers the way from JSON text to a loaded project: parsing, the input limits, the reader and the
 * validation. Many cases sit exactly on a limit and one step past it, so an off-by-one in the
 * counting shows up. Two loaders are compared, one taking a parsed value and one taking text, and
 * they have to give the same answer or the same error. Helpers fold results into plain strings so
 * that success and failure fit in one comparison.
 */
#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "generated_input.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

// Puts `levels` arrays around `innermost`, so the result has levels + 1 nested arrays when the
// innermost is itself an array. The value is moved at each step, since copying it would make deep
// inputs cost quadratic time.
Json wrapped_in_arrays(std::size_t levels, Json innermost = Json::array())
{
    Json value = std::move(innermost);
    for (std::size_t i = 0; i < levels; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

std::string limits_error(const Json& j)
{
    auto status = check_json_input_limits(j);
    return status ? std::string("<ok>") : status.error();
}

TEST(CheckJsonInputLimits, AtTheLimitsPassesAndOnePastFails)
{
    // 101 arrays: the innermost sits at depth 100.
    EXPECT_EQ(limits_error(wrapped_in_arrays(100)), "<ok>");
    // The number inside the innermost array counts as a level of its own: it sits at depth 101 and
    // is refused, although the same arrays without it pass.
    EXPECT_EQ(limits_error(wrapped_in_arrays(100, Json::array({ 1 }))), "nesting or item limit exceeded");
    EXPECT_EQ(limits_error(wrapped_in_arrays(101)), "nesting or item limit exceeded");

    Json items = Json::array();
    // The enclosing array counts as a value too: 499999 numbers plus the array make 500000, and
    // one more number goes past the limit.
    for (int i = 0; i < 499999; ++i)
        items.push_back(i);
    EXPECT_EQ(limits_error(items), "<ok>");
    items.push_back(1);
    EXPECT_EQ(limits_error(items), "nesting or item limit exceeded");

    // An object costs one value per member, and its keys add nothing; otherwise this input would
    // count nearly twice the limit.
    Json members = Json::object();
    for (int i = 0; i < 499999; ++i)
        members[std::to_string(i)] = i;
    EXPECT_EQ(limits_error(members), "<ok>");
}

TEST(CheckJsonInputLimits, RefusesUnsafeKeysAnywhere)
{
    // Names match exactly and with case, at any depth. The same word as a string value is
    // accepted.
    struct Case {
        const char* json;
        const char* error;
    } const cases[] = {
        { R"({"a":{"constructor":1}})", "unsafe property" },
        { R"({"__proto__":1})", "unsafe property" },
        { R"([{"prototype":null}])", "unsafe property" },
        { R"({"Constructor":1,"constructors":2,"x":"constructor"})", "<ok>" },
        // Pre-order: a fault inside an earlier member comes before a later member's key.
        { R"({"a":[[[[[]]]]],"constructor":1})", "unsafe property" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(limits_error(parse_json_text(c.json).value()), c.error);
    }
}

TEST(CheckJsonInputLimits, MeasuresTheCompactForm)
{
    // ["xxx..."] is the string's length plus 4 bytes.
    Json at_limit = Json::array({ std::string(MAX_JSON_COMPACT_BYTES - 4, 'x') });
    EXPECT_EQ(compact_json_length(at_limit), MAX_JSON_COMPACT_BYTES);
    EXPECT_EQ(limits_error(at_limit), "<ok>");
    // One more byte of text gives MAX_JSON_COMPACT_BYTES + 1, the smallest size that is refused.
    Json past = Json::array({ std::string(MAX_JSON_COMPACT_BYTES - 3, 'x') });
    EXPECT_EQ(limits_error(past), "16 MiB input limit exceeded");

    // An escape in the source counts as the bytes it stands for.
    Json e = parse_json_text(R"(["\u00e9"])").value();
    // The letter takes two bytes in UTF-8, and with two quotes and two brackets that makes 6; the
    // six-byte escape in the source does not count.
    EXPECT_EQ(compact_json_length(e), 6u);

    // Mixes escapes in keys and strings, literals, an empty object and integer and float forms,
    // because the length is computed apart from the printer and has to agree with it for each of
    // them.
    Json mixed = parse_json_text(R"({"k\n":[true,false,null,-12,18446744073709551615,1.5,1e300,"\u0001\"\\"],"z":{}})").value();
    EXPECT_EQ(compact_json_length(mixed), to_compact_json(mixed).size());
    Json sample = project_to_json(testing::sample_project());
    EXPECT_EQ(compact_json_length(sample), to_compact_json(sample).size());
}

TEST(ParseJsonText, RefusesDeepInputWithoutRecursing)
{
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto parsed = parse_json_text(deep);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "nesting deeper than 128 levels");
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    EXPECT_FALSE(parse_json_text(objects));

    // Deep enough for the loader to refuse in its own words.
    auto moderate = parse_json_text(std::string(120, '[') + std::string(120, ']'));
    ASSERT_TRUE(moderate);
    EXPECT_EQ(load_current_project(*moderate).error(), "nesting or item limit exceeded");

    // Large values built in code are torn down without recursion as well.
    { Json built = wrapped_in_arrays(100000); }
}

TEST(ParseJsonText, KeepsTheLastDuplicateAndNumberKinds)
{
    // The value of `d` is 2^64, one more than an unsigned 64-bit integer holds, so it falls back
    // to a float. `c` stays a float although it is whole, which the loader relies on to refuse a
    // version of 3.0.
    Json j = parse_json_text(R"({"a":1,"b":-1,"c":1.0,"d":18446744073709551616,"a":2})").value();
    EXPECT_EQ(j["a"], 2);
    EXPECT_TRUE(j["a"].is_number_unsigned());
    EXPECT_TRUE(j["b"].is_number_integer());
    EXPECT_TRUE(j["c"].is_number_float());
    EXPECT_TRUE(j["d"].is_number_float());
    EXPECT_FALSE(parse_json_text(""));
    EXPECT_FALSE(parse_json_text("{\"a\":1} x"));
    EXPECT_FALSE(parse_json_text("[\"\xff\"]"));
    auto error = parse_json_text("{");
    ASSERT_FALSE(error);
    // The position is just after the single brace, where the input ends.
    EXPECT_TRUE(error.error().starts_with("parse error at line 1, column 2")) << error.error();
}

TEST(LoadCurrentProject, RunsLimitsReaderAndValidationInOrder)
{
    Json sample = project_to_json(testing::sample_project());
    // The rows tell the stages apart by their errors. Null and 3.0 fail in the reader, version 4
    // is readable but fails validation, and the unsafe key is reported by the limits check. Each
    // lambda edits its own copy, so the rows do not affect one another.
    struct Case {
        const char* name;
        Json value;
        const char* error;
    } const cases[] = {
        { "null", Json(nullptr), "invalid type: null, expected struct Project" },
        { "version 3.0", [&] { Json j = sample; j["version"] = 3.0; return j; }(), "invalid type: floating point `3.0`, expected u32" },
        { "version 4", [&] { Json j = sample; j["version"] = 4; return j; }(), "unsupported schema version" },
        { "constructor inside a record", [&] { Json j = sample; j["tree"]["constructor"] = 1; return j; }(), "unsafe property" },
        { "missing name", [&] { Json j = sample; j.erase("projectName"); return j; }(), "missing field `projectName`" },
        { "text constructor passes", [&] { Json j = sample; j["projectName"] = "constructor"; return j; }(), "<ok>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Json before = c.value;
        auto loaded = load_current_project(c.value);
        EXPECT_EQ(loaded ? std::string("<ok>") : loaded.error(), c.error);
        // Loading must leave the caller's value as it was.
        EXPECT_EQ(c.value, before);
    }
    // A record may also come as an array of its fields. They are then matched by position, so the
    // order here is significant.
    Json as_array = Json::array({ sample["version"], sample["id"], sample["projectName"], sample["created"],
        sample["contentModified"], sample["tree"], sample["whiteboards"], sample["wbFolderTree"], sample["links"] });
    EXPECT_TRUE(load_current_project(as_array));
}

TEST(LoadCurrentProject, WriteOfALoadedProjectRoundTrips)
{
    std::string text = to_compact_json(project_to_json(testing::sample_project()));
    auto loaded = load_project_json_text(text);
    ASSERT_TRUE(loaded) << loaded.error();
    std::string again = to_compact_json(project_to_json(*loaded));
    // Equal text shows that no member was lost, added or reprinted differently on the way through
    // the loader.
    EXPECT_EQ(again, text);
    EXPECT_EQ(to_compact_json(project_to_json(load_project_json_text(again).value())), again);
}

// Gives the whole outcome as one string: the project written back on success, the error otherwise.
// The "<ok> " mark keeps the two from being confused.
std::string load_answer(const Result<Project>& loaded)
{
    return loaded ? "<ok> " + to_compact_json(project_to_json(*loaded)) : loaded.error();
}

using testing::repeated;

// The text loader settles the limits from what its parse counted; next to every limit, and where a
// repeated key hides a value from the counts, it must answer exactly as the loader of the value.
TEST(LoadProjectJsonText, AnswersAsTheValueLoaderNextToEveryLimit)
{
    const std::string project = to_compact_json(project_to_json(testing::sample_project()));
    // Puts the new member first. If its name is repeated later in the project, as with `links`,
    // the later one wins and the added value is dropped by the parse.
    auto with_member = [&](const std::string& member) { return "{" + member + "," + project.substr(1); };
    std::size_t project_items = 0;
    // Counts the values of the plain project from depth 0, so that the table can fill up exactly
    // what is left.
    ASSERT_TRUE(check_json_nesting(parse_json_text(project).value(), 0, project_items));
    // An "extra" array of n numbers adds n + 1 values.
    const std::size_t numbers_to_limit = MAX_JSON_ITEMS - project_items - 1;
    // Written back compactly, each 1e2 grows from three bytes to five ("100.0").
    auto strings_and_floats = [](std::size_t compact_size, std::size_t floats) {
        // Four bytes go to brackets and quotes, and each float takes six once written as ",100.0".
        // With 1000 floats the source is 2000 bytes shorter than its compact form, so measuring
        // the source text would give the wrong answer.
        std::string text = "[\"" + std::string(compact_size - 4 - 6 * floats, 'x') + "\"";
        text += repeated(",1e2", floats, "");
        return text + "]";
    };
    struct Case {
        const char* name;
        std::string text;
    } const cases[] = {
        { "the project", project },
        { "a dropped member holding an unsafe key", with_member("\"links\":[{\"constructor\":1}]") },
        { "an unsafe key", with_member("\"extra\":{\"constructor\":1}") },
        { "a dropped member holding too many values", with_member("\"links\":[" + repeated("0", MAX_JSON_ITEMS, ",") + "]") },
        { "values up to the limit", with_member("\"extra\":[" + repeated("0", numbers_to_limit, ",") + "]") },
        { "one value past the limit", with_member("\"extra\":[" + repeated("0", numbers_to_limit + 1, ",") + "]") },
        { "nesting to the limit", with_member("\"extra\":" + std::string(100, '[') + std::string(100, ']')) },
        { "nesting past the limit", with_member("\"extra\":" + std::string(101, '[') + std::string(101, ']')) },
        { "floats growing to the size limit", strings_and_floats(MAX_JSON_COMPACT_BYTES, 1000) },
        { "floats growing past the size limit", strings_and_floats(MAX_JSON_COMPACT_BYTES + 1, 1000) },
        { "white space past the size limit", project.substr(0, 1) + std::string(MAX_JSON_COMPACT_BYTES, ' ') + project.substr(1) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = parse_json_text(c.text);
        ASSERT_TRUE(value) << value.error();
        EXPECT_EQ(load_answer(load_project_json_text(c.text)), load_answer(load_current_project(*value)));
    }
    // Agreement alone would also hold if both loaders were wrong in the same way, so these rows
    // have their answers fixed. They are picked by position: inserting or moving rows above means
    // changing these indexes.
    EXPECT_TRUE(load_project_json_text(cases[1].text));
    EXPECT_EQ(load_project_json_text(cases[5].text).error(), "nesting or item limit exceeded");
    EXPECT_EQ(load_project_json_text(cases[7].text).error(), "nesting or item limit exceeded");
    EXPECT_EQ(load_project_json_text(cases[9].text).error(), "16 MiB input limit exceeded");
}

TEST(BackupHasUnknownKeys, AllowsOnlyTheFourKeys)
{
    // Missing keys are no concern of this check, which looks for extra ones. Names are compared
    // whole and with case, so both "Project" and "formats" count as unknown.
    EXPECT_FALSE(backup_has_unknown_keys({}));
    EXPECT_FALSE(backup_has_unknown_keys({ "format", "backupVersion", "exportedAt", "project" }));
    EXPECT_FALSE(backup_has_unknown_keys({ "project" }));
    EXPECT_TRUE(backup_has_unknown_keys({ "format", "Project" }));
    EXPECT_TRUE(backup_has_unknown_keys({ "formats" }));
    EXPECT_EQ(validation_error_of(testing::sample_project()), std::nullopt);
}

}
}
