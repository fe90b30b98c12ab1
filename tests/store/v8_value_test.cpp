#include "store/v8_value.hpp"
#include "leveldb_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mirefold;
using namespace mirefold::store;
using namespace mirefold::test;

namespace {

Result<Json> decode(const std::string& bytes)
{
    StoredValueReader reader { {}, bytes, 0 };
    return decode_v8_value(reader, 0);
}

std::string nested_arrays(int depth)
{
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += "A" + varint(1);
    out += "0";
    for (int i = 0; i < depth; ++i)
        out += "$" + varint(0) + varint(1);
    return out;
}

}

TEST(V8Value, DecodesPlainDataTable)
{
    struct Case {
        const char* name;
        std::string bytes;
        Json expected;
    };
    const Case cases[] = {
        { "one-byte string, Latin-1", v8_string("caf\xE9"), "caf\u00e9" },
        { "two-byte string with a pair", "c" + varint(6) + std::string("A\0\x3D\xD8\x00\xDE", 6), "A\U0001F600" },
        { "two-byte string, unpaired surrogate, odd byte", "c" + varint(5) + std::string("\x00\xD8" "B\0" "x", 5), "\uFFFDB" },
        { "UTF-8 string, maximal invalid pieces", "S" + varint(6) + "a\xE2\x82" "b\xFF" "c", "a\uFFFDb\uFFFDc" },
        { "zigzag integers", "A" + varint(3) + v8_int(-1) + v8_int(7) + v8_int(-300) + "$" + varint(0) + varint(3), Json::array({ -1, 7, -300 }) },
        { "unsigned integer", "U" + varint(4000000000u), 4000000000u },
        { "whole double is an integer", v8_double(3.0), 3 },
        { "fraction stays a double", v8_double(2.5), 2.5 },
        { "2^53 stays a double", v8_double(9007199254740992.0), 9007199254740992.0 },
        { "negative zero", v8_double(-0.0), 0 },
        { "NaN is null", v8_double(std::nan("")), nullptr },
        { "constants", "A" + varint(5) + "T" + "F" + "_" + "0" + "-" + "$" + varint(0) + varint(5),
            Json::array({ true, false, nullptr, nullptr, nullptr }) },
        { "date", "D" + fixed(std::bit_cast<std::uint64_t>(1700000000123.9), 8), "2023-11-14T22:13:20.123Z" },
        { "date NaN is the epoch", "D" + fixed(std::bit_cast<std::uint64_t>(std::nan("")), 8), "1970-01-01T00:00:00.000Z" },
        { "object keys: integers and doubles become texts", "o" + v8_int(1) + v8_string("a") + v8_double(2.0) + "T" + "{" + varint(2),
            Json { { "1", "a" }, { "2", true } } },
        { "later member replaces", v8_object({ { "k", v8_int(1) }, { "k", v8_int(2) } }), Json { { "k", 2 } } },
        { "padding before tags and end tags", std::string("\0\0", 2) + "o" + std::string(1, '\0') + v8_string("x") + v8_int(1) + std::string(1, '\0') + "{" + varint(1),
            Json { { "x", 1 } } },
        { "dense array drops named properties", "A" + varint(1) + v8_int(5) + v8_string("extra") + "T" + "$" + varint(1) + varint(1), Json::array({ 5 }) },
        { "sparse array", "a" + varint(3) + v8_int(1) + v8_string("v") + v8_string("name") + "T" + v8_int(9) + "F" + "@" + varint(2) + varint(3),
            Json::array({ nullptr, "v", nullptr }) },
        { "back reference copies an earlier object", "A" + varint(2) + v8_object({ { "a", v8_int(1) } }) + "^" + varint(1) + "$" + varint(0) + varint(2),
            Json::array({ Json { { "a", 1 } }, Json { { "a", 1 } } }) },
        { "self reference is null", "o" + v8_string("me") + "^" + varint(0) + "{" + varint(1), Json { { "me", nullptr } } },
        { "strings take no slot", "A" + varint(3) + v8_string("s") + "D" + fixed(0, 8) + "^" + varint(1) + "$" + varint(0) + varint(3),
            Json::array({ "s", "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000Z" }) },
        { "depth 200 decodes", nested_arrays(200), [] {
             Json v = nullptr;
             for (int i = 0; i < 200; ++i)
                 v = Json::array({ v });
             return v;
         }() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode(c.bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, c.expected);
    }
}

TEST(V8Value, RefusesWithTheSentenceOfTheFault)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view error;
    };
    const Case cases[] = {
        { "only zero bytes", std::string(4, '\0'), VALUE_ENDS_EARLY_TEXT },
        { "string longer than the bytes", "\"" + varint(10) + "abc", VALUE_ENDS_EARLY_TEXT },
        { "object without end tag", "o" + v8_string("k") + "T", VALUE_ENDS_EARLY_TEXT },
        { "short double", "N" + fixed(0, 4), VALUE_ENDS_EARLY_TEXT },
        { "broken varint", "I" + std::string(10, '\xFF'), VALUE_BROKEN_NUMBER_TEXT },
        { "broken varint after end tag", "o{" + std::string("\x80"), VALUE_BROKEN_NUMBER_TEXT },
        { "missing object", "^" + varint(0), VALUE_MISSING_OBJECT_TEXT },
        { "depth 201", nested_arrays(201), VALUE_TOO_DEEP_TEXT },
        { "a Map", ";", "The stored value uses an unsupported type (0x3b)." },
        { "an array buffer", "B", "The stored value uses an unsupported type (0x42)." },
        { "false dense length", "A" + varint(1u << 30), VALUE_ENDS_EARLY_TEXT },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode(c.bytes);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), c.error);
    }
}

TEST(V8Value, HugeSparseLengthIsCapped)
{
    auto decoded = decode("a" + varint(5'000'000) + v8_int(2'000'000) + "T" + v8_int(4) + "T" + "@" + varint(2) + varint(5'000'000));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), MAX_SPARSE_ARRAY_LENGTH);
    EXPECT_EQ((*decoded)[4], true);
}
