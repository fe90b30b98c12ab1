/*
 * Checks the writer of JSON strings byte by byte, first against a table of fixed results and then
 * against nlohmann's own output over the whole ASCII range. Both tests go through one helper,
 * which also shows that the writer adds to the text it is given.
 */
#include "core/json_string.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace mirefold::core {
namespace {

std::string json_string_of(std::string_view text)
{
    // Starting from a non-empty text matters: a writer that cleared `out` first would lose its
    // leading bytes to substr(7) and fail the comparison.
    std::string out = "prefix:";
    append_json_string(out, text);
    return out.substr(7);
}

TEST(JsonString, WritesTheContractBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::string json;
    } const cases[] = {
        { "empty", "", R"("")" },
        { "quote and reverse solidus", R"(say "a\b")", R"("say \"a\\b\"")" },
        { "short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")" },
        { "other controls in lower-case hex", std::string("\0\x01\x1f\x0b", 4), R"("\u0000\u0001\u001f\u000b")" },
        { "solidus, DEL and markup unchanged", "</a>\x7f&", "\"</a>\x7f&\"" },
        { "UTF-8 kept", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80\"" },
        { "bytes that are not UTF-8 pass through", "\xFF\xC3(\x80", "\"\xFF\xC3(\x80\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_string_of(c.text), c.json);
    }
}

// Stored files are read back by the JSON component: for every ASCII byte the form is the one its
// printer writes.
TEST(JsonString, EveryAsciiByteAsTheJsonComponentPrintsIt)
{
    // The range stops at 0x7F because dump() throws by default on a lone higher byte, which is not
    // valid UTF-8.
    for (int c = 0; c < 0x80; ++c) {
        SCOPED_TRACE(c);
        const std::string text(1, static_cast<char>(c));
        EXPECT_EQ(json_string_of(text), nlohmann::json(text).dump());
        // A byte kept as it is dumps as three bytes with its quotes; the shortest escape, such as
        // \n, makes four.
        EXPECT_EQ(needs_json_escape(static_cast<unsigned char>(c)), nlohmann::json(text).dump().size() > 3);
    }
}

}
}
