#include "core/json_parse.hpp"
#include "core/json_read.hpp"
#include "core/json_write.hpp"
#include "core/load.hpp"
#include "core/project_text.hpp"
#include "generated_input.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace mirefold::core {
namespace {

using OrderedJson = nlohmann::ordered_json;
using KeyOrder = std::function<void(std::vector<std::string>&)>;

OrderedJson in_key_order(const Json& value, const KeyOrder& order)
{
    if (value.is_object()) {
        std::vector<std::string> keys;
        for (auto const& [key, member] : value.items())
            keys.push_back(key);
        order(keys);
        OrderedJson out = OrderedJson::object();
        for (auto const& key : keys)
            out[key] = in_key_order(value.at(key), order);
        return out;
    }
    if (value.is_array()) {
        OrderedJson out = OrderedJson::array();
        for (auto const& element : value)
            out.push_back(in_key_order(element, order));
        return out;
    }
    return OrderedJson::parse(value.dump());
}

// The compact text of a value with every object's members in the order `order` leaves them.
std::string text_in_key_order(const Json& value, const KeyOrder& order)
{
    return in_key_order(value, order).dump();
}

void type_first(std::vector<std::string>& keys)
{
    std::stable_partition(keys.begin(), keys.end(), [](const std::string& key) { return key == "type"; });
}

void type_last(std::vector<std::string>& keys)
{
    std::stable_partition(keys.begin(), keys.end(), [](const std::string& key) { return key != "type"; });
}

void reversed_keys(std::vector<std::string>& keys)
{
    std::reverse(keys.begin(), keys.end());
}

// `text` with its first `from` replaced by `to`; a fixture that no longer holds `from` fails.
std::string with_replaced(std::string text, std::string_view from, std::string_view to)
{
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

Json mutated_sample(const std::function<void(Json&)>& mutate)
{
    Json j = project_to_json(testing::sample_project());
    mutate(j);
    return j;
}

// A chain of `depth` folders, each the only child of the one before, under the sample's tree.
Json with_nested_folders(std::size_t depth)
{
    return mutated_sample([depth](Json& j) {
        Json* children = &j["tree"]["children"];
        for (std::size_t i = 0; i < depth; ++i) {
            Json folder = { { "id", "deep" + std::to_string(i) }, { "type", "folder" }, { "title", "Deep" },
                { "created", testing::T0 }, { "modified", testing::T0 }, { "children", Json::array() } };
            children->push_back(std::move(folder));
            children = &children->back()["children"];
        }
    });
}

// What the loader answers through the JSON value: the parse, the limits, the reader, validation.
Result<Project> value_path_load(std::string_view text)
{
    auto value = parse_json_text(text);
    if (!value)
        return fail(value.error());
    return load_current_project(*value);
}

std::string answer_of(const Result<Project>& loaded)
{
    return loaded ? "<ok> " + to_compact_json(project_to_json(*loaded)) : loaded.error();
}

enum class Direct : bool { StepsAside, Reads };

// Every text gets the value path's answer from the text loader, and the direct reading, whenever it
// answers, reads the project the value reader reads; the texts marked Reads must be read directly.
TEST(ReadProjectText, AnswersAsTheValuePathForEveryText)
{
    const Json sample = project_to_json(testing::sample_project());
    const std::string text = to_compact_json(sample);
    const std::size_t sample_items = [&] {
        std::size_t items = 0;
        EXPECT_TRUE(check_json_nesting(sample, 0, items));
        return items;
    }();
    auto mutated = [](const std::function<void(Json&)>& mutate) { return to_compact_json(mutated_sample(mutate)); };
    auto first_file = [](Json& j) -> Json& { return j["tree"]["children"][0]["children"][0]; };
    struct Case {
        const char* name;
        std::string text;
        Direct direct;
    } const cases[] = {
        { "the sample", text, Direct::Reads },
        { "type first in every record", text_in_key_order(sample, type_first), Direct::Reads },
        { "type last in every record", text_in_key_order(sample, type_last), Direct::Reads },
        { "members reversed", text_in_key_order(sample, reversed_keys), Direct::Reads },
        { "indented", sample.dump(2), Direct::Reads },
        { "byte-order mark", "\xEF\xBB\xBF" + text, Direct::Reads },
        { "escapes in a title", with_replaced(text, "\"Chapter One\"", R"("Caf\u00e9 \ud83d\ude00 \"q\" \\ \n")"), Direct::Reads },
        { "optional members null", mutated([&](Json& j) {
              j["publication"] = nullptr;
              j["tree"]["children"][0]["publication"] = nullptr;
              first_file(j)["blocks"][0]["typography"] = nullptr;
              first_file(j)["versions"][0]["notes"] = nullptr;
              j["links"][0]["created"] = nullptr;
          }),
            Direct::Reads },
        { "optional members absent", mutated([&](Json& j) {
              j["tree"]["children"][0].erase("publication");
              first_file(j)["blocks"][0].erase("typography");
              first_file(j)["blocks"][1]["html"] = "plain";
              first_file(j).erase("notes");
              j["links"][0].erase("created");
          }),
            Direct::Reads },
        { "empty lists", mutated([&](Json& j) {
              first_file(j)["tags"] = Json::array();
              first_file(j)["versions"] = Json::array();
              j["links"] = Json::array();
          }),
            Direct::Reads },
        { "numbers of every kind", with_replaced(with_replaced(text, "\"x\":120", "\"x\":-0"), "\"y\":-35", "\"y\":-3.5e1"), Direct::Reads },
        { "largest version", mutated([](Json& j) { j["version"] = 4294967295ULL; }), Direct::Reads },
        { "refused by validation", with_replaced(text, "\"id\":\"b2\"", "\"id\":\"b1\""), Direct::Reads },
        { "folders nested to the depth limit", to_compact_json(with_nested_folders(49)), Direct::Reads },
        { "folders nested past the depth limit", to_compact_json(with_nested_folders(50)), Direct::StepsAside },
        { "repeated project member", "{\"projectName\":\"Old\"," + text.substr(1), Direct::StepsAside },
        { "repeated block member", with_replaced(text, "\"tag\":\"h1\"", "\"tag\":\"p\",\"tag\":\"h1\""), Direct::StepsAside },
        { "repeated entry type", with_replaced(text, "\"title\":\"Chapter One\",\"type\":\"file\"", "\"title\":\"Chapter One\",\"type\":\"folder\",\"type\":\"file\""), Direct::StepsAside },
        { "unknown member", mutated([](Json& j) { j["extra"] = 1; }), Direct::StepsAside },
        { "unsafe key in a block", mutated([&](Json& j) { first_file(j)["blocks"][0]["__proto__"] = 1; }), Direct::StepsAside },
        { "unknown member before a syntax error", "{\"extra\":1," + text.substr(1, text.size() - 2), Direct::StepsAside },
        { "missing member", mutated([&](Json& j) { first_file(j).erase("meta"); }), Direct::StepsAside },
        { "file with children", mutated([&](Json& j) { first_file(j)["children"] = Json::array(); }), Direct::StepsAside },
        { "folder with blocks, type first", text_in_key_order(mutated_sample([](Json& j) { j["tree"]["children"][0]["blocks"] = Json::array(); }), type_first), Direct::StepsAside },
        { "folder with blocks, type last", text_in_key_order(mutated_sample([](Json& j) { j["tree"]["children"][0]["blocks"] = Json::array(); }), type_last), Direct::StepsAside },
        { "entry without type", mutated([&](Json& j) { first_file(j).erase("type"); }), Direct::StepsAside },
        { "entry type number", mutated([&](Json& j) { first_file(j)["type"] = 1; }), Direct::StepsAside },
        { "entry type case", mutated([&](Json& j) { first_file(j)["type"] = "File"; }), Direct::StepsAside },
        { "root tree type file", mutated([](Json& j) { j["tree"]["type"] = "file"; }), Direct::StepsAside },
        { "board folder with wbId", mutated([](Json& j) { j["wbFolderTree"]["children"][0]["wbId"] = "wb1"; }), Direct::StepsAside },
        { "board with title", mutated([](Json& j) { j["wbFolderTree"]["children"][0]["children"][0]["title"] = "t"; }), Direct::StepsAside },
        { "board entry type", mutated([](Json& j) { j["wbFolderTree"]["children"][0]["type"] = "folder"; }), Direct::StepsAside },
        { "block by position", mutated([&](Json& j) { first_file(j)["blocks"][1] = Json::array({ "b2", "p", "x" }); }), Direct::StepsAside },
        { "project by position", Json::array({ sample["version"], sample["id"], sample["projectName"], sample["created"],
                                       sample["contentModified"], sample["tree"], sample["whiteboards"], sample["wbFolderTree"], sample["links"] })
                                       .dump(),
            Direct::StepsAside },
        { "version float", mutated([](Json& j) { j["version"] = 3.0; }), Direct::StepsAside },
        { "version negative", mutated([](Json& j) { j["version"] = -1; }), Direct::StepsAside },
        { "version past u32", mutated([](Json& j) { j["version"] = 4294967296ULL; }), Direct::StepsAside },
        { "version past u64", with_replaced(text, "\"version\":3", "\"version\":18446744073709551616"), Direct::StepsAside },
        { "version text", mutated([](Json& j) { j["version"] = "3"; }), Direct::StepsAside },
        { "card x text", mutated([](Json& j) { j["whiteboards"][0]["nodes"][0]["x"] = "1"; }), Direct::StepsAside },
        { "card x overflowing", with_replaced(text, "\"x\":120", "\"x\":1e400"), Direct::StepsAside },
        { "bool as number", mutated([](Json& j) { j["tree"]["children"][0]["publication"]["suppressFirst"] = 1; }), Direct::StepsAside },
        { "required text null", mutated([&](Json& j) { first_file(j)["notes"][0]["text"] = nullptr; }), Direct::StepsAside },
        { "list as object", mutated([](Json& j) { j["whiteboards"] = Json::object(); }), Direct::StepsAside },
        { "unknown member nested too deep", mutated([](Json& j) { j["extra"] = Json::parse(std::string(101, '[') + std::string(101, ']')); }), Direct::StepsAside },
        { "nesting past the parser's limit", with_replaced(text, "\"x\":120", "\"x\":" + std::string(200, '[') + std::string(200, ']')), Direct::StepsAside },
        { "not UTF-8", with_replaced(text, "Chapter One", "Chapter \xff"), Direct::StepsAside },
        { "lone surrogate", with_replaced(text, "Chapter One", "\\ud800"), Direct::StepsAside },
        { "control character", with_replaced(text, "Chapter One", "a\tb"), Direct::StepsAside },
        { "numbers at the edges of their kinds", with_replaced(with_replaced(with_replaced(text, "\"x\":120", "\"x\":18446744073709551615"),
                                                       "\"y\":-35", "\"y\":-9223372036854775808"), "\"h\":160.5", "\"h\":1.5e-3"),
            Direct::Reads },
        { "whole numbers past their kinds", with_replaced(with_replaced(text, "\"x\":120", "\"x\":18446744073709551616"), "\"y\":-35", "\"y\":-9223372036854775809"),
            Direct::Reads },
        { "exponents and zeros", with_replaced(with_replaced(with_replaced(text, "\"x\":120", "\"x\":1E5"), "\"y\":-35", "\"y\":-0.0e0"), "\"w\":240", "\"w\":0.0"),
            Direct::Reads },
        { "card x underflowing", with_replaced(text, "\"x\":120", "\"x\":1e-400"), Direct::StepsAside },
        { "card x overflowing below", with_replaced(text, "\"x\":120", "\"x\":-1e400"), Direct::StepsAside },
        { "card x with a leading zero", with_replaced(text, "\"x\":120", "\"x\":0120"), Direct::StepsAside },
        { "card x with no fraction digits", with_replaced(text, "\"x\":120", "\"x\":120."), Direct::StepsAside },
        { "long block text of every kind of character", mutated([&](Json& j) {
              std::string html;
              for (int i = 0; i < 40; ++i)
                  html += std::string(static_cast<std::size_t>(i % 9), 'a') + "\xC3\xA9\"<\\>\n\x01\xE2\x80\xA0\xF0\x9F\x98\x80";
              first_file(j)["blocks"][1]["html"] = html;
          }),
            Direct::Reads },
        { "escapes of every kind in a block", with_replaced(text, "late.", R"(\" \\ \/ \b \f \n \r \t \u00e9 \uD83D\uDE00 \u0000)"), Direct::Reads },
        { "encoded surrogate", with_replaced(text, "Chapter One", "Chapter \xED\xA0\x80"), Direct::StepsAside },
        { "overlong character", with_replaced(text, "Chapter One", "Chapter \xC0\xAF"), Direct::StepsAside },
        { "character past U+10FFFF", with_replaced(text, "Chapter One", "Chapter \xF4\x90\x80\x80"), Direct::StepsAside },
        { "truncated character", with_replaced(text, "Chapter One", "Chapter \xE2\x80"), Direct::StepsAside },
        { "high surrogate alone", with_replaced(text, "Chapter One", "\\ud83d!"), Direct::StepsAside },
        { "white space around", " \r\n\t" + text + "\n ", Direct::Reads },
        { "NUL after the project", text + std::string(1, '\0') + "x", Direct::StepsAside },
        { "truncated", text.substr(0, text.size() - 1), Direct::StepsAside },
        { "trailing comma", with_replaced(text, R"("tags":["draft","opening"])", R"("tags":["draft","opening",])"), Direct::StepsAside },
        { "trailing text", text + " x", Direct::StepsAside },
        { "two values", text + text, Direct::StepsAside },
        { "empty", "", Direct::StepsAside },
        { "null", "null", Direct::StepsAside },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = value_path_load(c.text);
        const auto loaded = load_project_json_text(c.text);
        EXPECT_EQ(answer_of(loaded), answer_of(expected));
        if (loaded && expected) {
            EXPECT_TRUE(*loaded == *expected);
        }
        auto direct = read_project_text(c.text);
        EXPECT_EQ(direct.has_value(), c.direct == Direct::Reads);
        if (direct) {
            auto read = project_from_json_value(parse_json_text(c.text).value());
            ASSERT_TRUE(read) << read.error();
            EXPECT_TRUE(*direct == *read);
        }
    }
    // The sample's two tags make way for tags enough to pass the item limit by one value, where
    // the reader would take every one; the value path's answer to that is the limit's sentence.
    const std::string over_limit = with_replaced(text, R"("tags":["draft","opening"])",
        "\"tags\":[" + testing::repeated("\"t\"", MAX_JSON_ITEMS - sample_items + 3, ",") + "]");
    EXPECT_FALSE(read_project_text(over_limit));
}

// Cut anywhere, the sample is no project: the loader answers as the value path does, and the direct
// reading never answers.
TEST(ReadProjectText, ReadsNoCutText)
{
    const std::string text = to_compact_json(project_to_json(testing::sample_project()));
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string_view part = std::string_view(text).substr(0, cut);
        EXPECT_FALSE(read_project_text(part));
        EXPECT_EQ(answer_of(load_project_json_text(part)), answer_of(value_path_load(part)));
    }
}

// A loaded project keeps its strings for the whole run: each is read to its own length, also those
// of 16 to 29 bytes that a copy into an empty string would give room for 30.
TEST(ReadProjectText, ReadsStringsToTheirLength)
{
    Project project = testing::sample_project();
    File& file = testing::first_file(project);
    file.blocks[0].html = "Twenty bytes of text";
    file.blocks[1].html = std::string(300, 'x');
    auto read = read_project_text(to_compact_json(project_to_json(project)));
    ASSERT_TRUE(read);
    const File& loaded = testing::first_file(*read);
    for (const std::string* s : { &loaded.blocks[0].html, &loaded.blocks[1].html, &loaded.created }) {
        SCOPED_TRACE(*s);
        EXPECT_EQ(s->capacity(), s->size());
    }
}

// A library's project file reads in one pass when it is the wrapper and nothing else, in any order.
TEST(ReadProjectText, ReadsALibraryProjectFileWrapper)
{
    const Project project = testing::sample_project();
    const std::string inner = to_compact_json(project_to_json(project));
    const std::string id = project.id;
    auto read = read_stored_project_text("{\"id\":\"" + id + "\",\"revision\":42,\"project\":" + inner + "}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, id);
    EXPECT_EQ(read->revision, 42u);
    EXPECT_TRUE(read->project == project);
    EXPECT_TRUE(read_stored_project_text("{\"project\":" + inner + ",\"revision\":1,\"id\":\"x\"}"));
    for (const std::string& odd : std::vector<std::string> {
             "{\"id\":\"x\",\"revision\":-1,\"project\":" + inner + "}",
             "{\"id\":\"x\",\"revision\":1.0,\"project\":" + inner + "}",
             "{\"id\":\"x\",\"revision\":1,\"revision\":2,\"project\":" + inner + "}",
             "{\"id\":\"x\",\"revision\":1,\"other\":1,\"project\":" + inner + "}",
             std::string("{\"id\":\"x\",\"revision\":1}"),
             "{\"id\":1,\"revision\":1,\"project\":" + inner + "}",
             inner,
         }) {
        SCOPED_TRACE(odd.substr(0, 60));
        EXPECT_FALSE(read_stored_project_text(odd));
    }
}

}
}
