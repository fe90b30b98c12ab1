/*
 * Builds serialized V8 values byte by byte and checks the JSON, or the error sentence, that the
 * decoder gives for them. Two tables drive most checks: one pairs bytes with expected JSON, the
 * other pairs bytes with the sentence of the fault, and both go through a helper that runs two
 * decoder entries on the same input. Separate tests cover a sparse array's capped length and deep
 * data holding a back reference. The inputs are assembled from a tag character, varints and
 * payload, so the byte order in each expression is the format itself.
 */
#include "store/v8_value.hpp"
#include "leveldb_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mirefold;
using namespace mirefold::store;
using namespace mirefold::test;

namespace {

// Decodes with one plain reader and through the stored-value entry; both must agree.
Result<Json> decode(const std::string& bytes)
{
    StoredValueReader reader { {}, bytes, 0 };
    auto direct = decode_v8_value(reader, 0);
    auto stored = decode_stored_value(bytes, 0);
    // Whole results are compared, so the two entries have to agree on failures as well as on
    // values. The check is non-fatal: on a mismatch the caller still gets the stored-value result
    // and tests it too.
    EXPECT_EQ(direct, stored);
    return stored;
}

// The text given for dates that are NaN or outside the range that has a text. It is also the true
// text of date 0, so a row expecting it does not by itself show that the fallback was taken.
const std::string EPOCH = "1970-01-01T00:00:00.000Z";

// Writes the opening tags first, then one null, then the end tags, since an array's end tag
// follows its elements. Depth 2 gives A1 A1 0 $0,1 $0,1, which is [[null]]. An end tag carries the
// count of named properties, here 0, and then the length, here 1, which has to repeat the length
// after the opening tag.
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
    // String lengths count bytes, not characters: in the 6-byte row 41 00 is "A" and 3D D8 00 DE
    // is the pair D83D DE00, U+1F600. In the 5-byte row D800 stands alone and becomes U+FFFD, 42
    // 00 is "B", and the odd last byte is dropped. Back references count objects from 0 in the
    // order they open: the outer array is 0 and the object in it 1, so "^1" names that object.
    // Dates take a number as well, strings do not. Fractions of a millisecond are cut, so 123.9
    // ends in .123.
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
        { "earliest date with a text", v8_date(-8334601228800000.0), "-262143-01-01T00:00:00.000Z" },
        { "a millisecond earlier is the epoch", v8_date(-8334601228800001.0), EPOCH },
        { "latest date with a text", v8_date(8210266876799999.0), "+262142-12-31T23:59:59.999Z" },
        { "a millisecond later is the epoch", v8_date(8210266876800000.0), EPOCH },
        { "date -2^63 is the epoch", v8_date(-9223372036854775808.0), EPOCH },
        { "date far below -2^63 is the epoch", v8_date(-1e300), EPOCH },
        { "date -infinity is the epoch", v8_date(-std::numeric_limits<double>::infinity()), EPOCH },
        { "date 2^63 is the epoch", v8_date(9223372036854775808.0), EPOCH },
        { "date infinity is the epoch", v8_date(std::numeric_limits<double>::infinity()), EPOCH },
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
        { "back references to values holding back references", v8_doubling(2), [] {
             // Mirrors two doublings: [true, true] holds 2 leaves, the first round gives 4 and the
             // second 8. Building it in a loop keeps the expected value independent of the
             // decoder's handling of back references.
             Json v = Json::array({ true, true });
             for (int i = 0; i < 2; ++i)
                 v = Json::array({ v, v });
             return v;
         }() },
        { "self reference is null", "o" + v8_string("me") + "^" + varint(0) + "{" + varint(1), Json { { "me", nullptr } } },
        { "strings take no slot", "A" + varint(3) + v8_string("s") + "D" + fixed(0, 8) + "^" + varint(1) + "$" + varint(0) + varint(3),
            Json::array({ "s", "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00.000Z" }) },
        { "depth 200 decodes", nested_arrays(200), [] {
             // 200 arrays around a null is the deepest nesting accepted; the refusal table holds
             // the same shape with 201, so the two rows pin both sides of the limit.
             Json v = nullptr;
             for (int i = 0; i < 200; ++i)
                 v = Json::array({ v });
             return v;
         }() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode(c.bytes);
        // Fatal because the next line reads the value, which a failed result does not have. It
        // leaves the whole test, so the rows after a failing one do not run.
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
    // Which sentence is given depends on where reading stops. A varint whose bytes keep the
    // continuation bit set is a broken number, even when the input simply ends after 0x80, while a
    // missing tag or payload means the value ends early. A dense array claiming 2^30 elements with
    // no bytes behind them also ends early, so the claimed length is not taken on trust. Forty
    // doublings take few bytes but would unfold to 2^41 leaves, which the size bound stops.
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
        { "40 doublings through back references", v8_doubling(40), VALUE_TOO_LARGE_TEXT },
        { "many sparse arrays of the longest length", [] {
             // One such array takes a handful of bytes yet stands for the longest allowed run of
             // nulls. A single one is within the per-array cap; 300 of them exceed the bound on
             // the total, so this row needs that bound to count array slots and not input bytes.
             std::string sparse = "a" + varint(MAX_SPARSE_ARRAY_LENGTH) + "@" + varint(0) + varint(MAX_SPARSE_ARRAY_LENGTH);
             std::string out = "A" + varint(300);
             for (int i = 0; i < 300; ++i)
                 out += sparse;
             return out + "$" + varint(0) + varint(300);
         }(), VALUE_TOO_LARGE_TEXT },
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
    // A declared length above the cap shortens the array instead of refusing the value. The keys
    // come as 2'000'000 and then 4, so entries need not be in ascending order, and the one at 4
    // must still land in its place.
    auto decoded = decode("a" + varint(5'000'000) + v8_int(2'000'000) + "T" + v8_int(4) + "T" + "@" + varint(2) + varint(5'000'000));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), MAX_SPARSE_ARRAY_LENGTH);
    EXPECT_EQ((*decoded)[4], true);
}

TEST(V8Value, DeepDataWithABackReferenceCopiesOnlyWhatIsNamed)
{
    // 150 arrays around a 512 KiB text and a date named again: a copy of every array for back
    // references would take 150 times the text, past the bound; only the date needs one.
    std::string text(1 << 19, 't');
    std::string bytes;
    for (int i = 0; i < 150; ++i)
        bytes += "A" + varint(1);
    // The outer arrays take numbers 0 to 149 and this inner array 150. The text takes none, so the
    // date is 151, the number named by the back reference. Changing the nesting count means
    // changing that number too.
    bytes += "A" + varint(3) + v8_string(text) + v8_date(0) + "^" + varint(151) + "$" + varint(0) + varint(3);
    for (int i = 0; i < 150; ++i)
        bytes += "$" + varint(0) + varint(1);

    auto decoded = decode_stored_value(bytes, 0);
    ASSERT_TRUE(decoded) << decoded.error();
    const Json* inner = &*decoded;
    for (int i = 0; i < 150; ++i) {
        // The shape is checked before indexing, because reading element 0 of an empty constant
        // array is undefined. The pointer moves inside the decoded value without copying the large
        // text.
        ASSERT_TRUE(inner->is_array() && inner->size() == 1);
        inner = &(*inner)[0];
    }
    EXPECT_EQ(*inner, Json::array({ text, EPOCH, EPOCH }));
}
