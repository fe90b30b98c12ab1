#include "core/json_parse.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

namespace mirefold::core {
namespace {

Json nested_arrays(std::size_t levels, Json innermost = Json::array())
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
    EXPECT_EQ(limits_error(nested_arrays(100)), "<ok>");
    EXPECT_EQ(limits_error(nested_arrays(100, Json::array({ 1 }))), "nesting or item limit exceeded");
    EXPECT_EQ(limits_error(nested_arrays(101)), "nesting or item limit exceeded");

    Json items = Json::array();
    for (int i = 0; i < 499999; ++i)
        items.push_back(i);
    EXPECT_EQ(limits_error(items), "<ok>");
    items.push_back(1);
    EXPECT_EQ(limits_error(items), "nesting or item limit exceeded");

    Json members = Json::object();
    for (int i = 0; i < 499999; ++i)
        members[std::to_string(i)] = i;
    EXPECT_EQ(limits_error(members), "<ok>");
}

TEST(CheckJsonInputLimits, RefusesUnsafeKeysAnywhere)
{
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
    Json past = Json::array({ std::string(MAX_JSON_COMPACT_BYTES - 3, 'x') });
    EXPECT_EQ(limits_error(past), "16 MiB input limit exceeded");

    // An escape in the source counts as the bytes it stands for.
    Json e = parse_json_text(R"(["\u00e9"])").value();
    EXPECT_EQ(compact_json_length(e), 6u);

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
    { Json built = nested_arrays(100000); }
}

TEST(ParseJsonText, KeepsTheLastDuplicateAndNumberKinds)
{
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
    EXPECT_TRUE(error.error().starts_with("parse error at line 1, column 2")) << error.error();
}

TEST(LoadCurrentProject, RunsLimitsReaderAndValidationInOrder)
{
    Json sample = project_to_json(testing::sample_project());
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
        EXPECT_EQ(c.value, before);
    }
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
    EXPECT_EQ(again, text);
    EXPECT_EQ(to_compact_json(project_to_json(load_project_json_text(again).value())), again);
}

TEST(BackupHasUnknownKeys, AllowsOnlyTheFourKeys)
{
    EXPECT_FALSE(backup_has_unknown_keys({}));
    EXPECT_FALSE(backup_has_unknown_keys({ "format", "backupVersion", "exportedAt", "project" }));
    EXPECT_FALSE(backup_has_unknown_keys({ "project" }));
    EXPECT_TRUE(backup_has_unknown_keys({ "format", "Project" }));
    EXPECT_TRUE(backup_has_unknown_keys({ "formats" }));
    EXPECT_EQ(validation_error_of(testing::sample_project()), std::nullopt);
}

}
}
