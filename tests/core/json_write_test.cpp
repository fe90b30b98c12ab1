/*
 * Pins down how numbers and project records turn into JSON, mostly by comparing exact compact
 * text. The number test fixes both the stored kind and the printed form, and the record tests
 * start from the shared sample project, whose values the expected strings repeat. A change to the
 * sample therefore has to be carried into these strings.
 */
#include "core/json_write.hpp"
#include "sample_project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirefold::core {
namespace {

TEST(FloatToJsonNumber, WholeFloatsBecomeIntegers)
{
    // Whole values become integers up to 9007199254740991 (2^53 - 1) on either side of zero; one
    // more, 9007199254740992, stays a float. Negative zero loses its sign and prints as 0.
    struct Case {
        double value;
        const char* dump;
        Json::value_t kind;
    } const cases[] = {
        { 120.0, "120", Json::value_t::number_unsigned },
        { -35.0, "-35", Json::value_t::number_integer },
        { 160.5, "160.5", Json::value_t::number_float },
        { -0.0, "0", Json::value_t::number_unsigned },
        { 9007199254740991.0, "9007199254740991", Json::value_t::number_unsigned },
        { -9007199254740991.0, "-9007199254740991", Json::value_t::number_integer },
        { 9007199254740992.0, "9.007199254740992e+15", Json::value_t::number_float },
        { std::numeric_limits<double>::quiet_NaN(), "null", Json::value_t::null },
        { std::numeric_limits<double>::infinity(), "null", Json::value_t::null },
        { -std::numeric_limits<double>::infinity(), "null", Json::value_t::null },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.dump);
        Json j = float_to_json_number(c.value);
        // The text cannot stand in for this check: nlohmann prints a float holding NaN or infinity
        // as null too, so the kind alone tells a real null apart.
        EXPECT_EQ(j.type(), c.kind);
        EXPECT_EQ(j.dump(), c.dump);
    }
}

TEST(ProjectToJson, MembersComeInKeyOrder)
{
    Json j = project_to_json(testing::sample_project());
    EXPECT_TRUE(j.dump().starts_with("{\"contentModified\":"));
    std::vector<std::string> keys;
    for (auto const& [key, value] : j.items())
        keys.push_back(key);
    // The order is by bytes, so `wbFolderTree` comes before `whiteboards` because 'b' sorts before
    // 'h'.
    EXPECT_EQ(keys, (std::vector<std::string> { "contentModified", "created", "id", "links", "projectName",
                        "tree", "version", "wbFolderTree", "whiteboards" }));
    EXPECT_TRUE(j["version"].is_number_unsigned());
    auto const& card = j["whiteboards"][0]["nodes"][0];
    // Coordinates go through the whole-number rule: 240 has no fraction part in the text, while
    // 160.5 keeps its own.
    EXPECT_EQ(card.dump(), R"({"content":"Lead","h":160.5,"id":"c1","tags":["main"],"title":"Anna","type":"character","w":240,"x":120,"y":-35})");
    auto const& part = j["tree"]["children"][0];
    EXPECT_EQ(part["type"], "folder");
    EXPECT_EQ(part["publication"].dump(), R"({"author":"A. Writer","footer":"{page}","header":"{project}","includeNotes":false,"suppressFirst":true})");
    EXPECT_EQ(j["wbFolderTree"]["children"][0]["children"][0].dump(), R"({"id":"ref1","type":"board","wbId":"wb1"})");
}

TEST(ProjectToJson, AbsentOptionalsLeaveNoMember)
{
    Project p = testing::sample_project();
    // This is a reference into `p`, so the edits below change the project itself and `p` has to
    // outlive it.
    File& file = testing::first_file(p);
    Json with_notes = file_to_json(file);
    EXPECT_TRUE(with_notes.contains("notes"));
    EXPECT_FALSE(with_notes["versions"][0].contains("notes"));
    // An engaged but empty list is written as [], and a reset one leaves no member; a reader can
    // tell the two states apart.
    file.notes = std::vector<Note> {};
    EXPECT_EQ(file_to_json(file)["notes"].dump(), "[]");
    file.notes.reset();
    EXPECT_FALSE(file_to_json(file).contains("notes"));
    EXPECT_FALSE(block_to_json(file.blocks[1]).contains("typography"));
    // Zero is a value and not an absence: `before` and `indent` are written as 0.
    EXPECT_EQ(block_to_json(file.blocks[0])["typography"].dump(), R"({"after":12,"align":"center","before":0,"indent":0,"line":1.5})");

    Link link = p.links[0];
    link.created.reset();
    EXPECT_EQ(link_to_json(link).dump(), R"({"from":{"id":"file1","type":"file"},"id":"l1","label":"features","to":{"id":"c1","type":"node"}})");

    // An empty `children` list still appears, while the disengaged last field leaves no trace in
    // the object.
    Folder empty { "f", "Empty", testing::T0, testing::T0, {}, std::nullopt };
    EXPECT_EQ(folder_to_json(empty).dump(), R"({"children":[],"created":"2024-03-01T10:00:00.000Z","id":"f","modified":"2024-03-01T10:00:00.000Z","title":"Empty","type":"folder"})");
}

}
}
