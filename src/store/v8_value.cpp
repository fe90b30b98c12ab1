/*
 * Decodes values in V8's serialized form into JSON. decode_v8_value reads a tag and passes it to a
 * decoder, which calls back into it for nested keys, elements and values. The reader carries the
 * shared state: the position, the bytes charged so far and a table of slots for back references.
 * Containers and dates claim their slots in the order they are met, since a reference names a slot
 * by number alone. decode_stored_value runs one pass, and a second only if the first met a back
 * reference.
 */
#include "store/v8_value.hpp"

#include "core/ids.hpp"
#include "core/utf8.hpp"
#include "store/leveldb_read.hpp"
#include "store/legacy.hpp"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace mirefold::store {

namespace {

// Up to this size whole doubles convert to integers exactly, with no neighbouring integers sharing
// one double.
constexpr double MAX_SAFE_INTEGER = 9'007'199'254'740'991.0;
constexpr std::size_t DENSE_RESERVE_LIMIT = 65'536;
// A flat charge for each value whatever its content, so a long run of nulls counts too: 1,000 of
// them cost 16,000 bytes.
constexpr std::uint64_t VALUE_COST = 16;

// The bound grows with the input, so a small text cannot unfold into a huge value through repeated
// back references.
std::uint64_t decoded_size_limit(const StoredValueReader& reader)
{
    return STORED_VALUE_SIZE_ALLOWANCE + STORED_VALUE_SIZE_PER_BYTE * static_cast<std::uint64_t>(reader.bytes.size());
}

// Counts bytes of memory that decoding is about to hold, failing before it takes them when they
// would pass the bound.
Status charge_held(StoredValueReader& reader, std::uint64_t bytes)
{
    // Written as a subtraction so that a huge `bytes` cannot wrap a sum around, with the minimum
    // keeping the subtraction from going below zero.
    if (bytes > decoded_size_limit(reader) - std::min(reader.decoded_size, decoded_size_limit(reader)))
        return fail(std::string(VALUE_TOO_LARGE_TEXT));
    reader.decoded_size += bytes;
    return {};
}

// Counts bytes that become part of the value being decoded.
Status charge_value(StoredValueReader& reader, std::uint64_t bytes)
{
    MF_TRY_STATUS(charge_held(reader, bytes));
    reader.value_size += bytes;
    return {};
}

// Zero bytes before a tag are padding and are skipped. Running out of bytes while skipping is an
// error.
Result<unsigned char> next_value_tag(StoredValueReader& reader)
{
    while (reader.position < reader.bytes.size()) {
        auto tag = static_cast<unsigned char>(reader.bytes[reader.position++]);
        if (tag != 0)
            return tag;
    }
    return fail(std::string(VALUE_ENDS_EARLY_TEXT));
}

// The position is put back even when no tag is found, so the padding is skipped again by the next
// read.
Result<unsigned char> peek_value_tag(StoredValueReader& reader)
{
    std::size_t saved = reader.position;
    auto tag = next_value_tag(reader);
    reader.position = saved;
    return tag;
}

Result<std::string_view> take_value_bytes(StoredValueReader& reader, std::uint64_t n)
{
    if (n > reader.bytes.size() - reader.position)
        return fail(std::string(VALUE_ENDS_EARLY_TEXT));
    auto out = reader.bytes.substr(reader.position, static_cast<std::size_t>(n));
    reader.position += static_cast<std::size_t>(n);
    return out;
}

// The reader moves its position in place, so the next read starts just after the number.
Result<std::uint64_t> read_value_varint(StoredValueReader& reader)
{
    auto value = read_legacy_varint(reader.bytes, reader.position);
    if (!value)
        return fail(std::string(VALUE_BROKEN_NUMBER_TEXT));
    return *value;
}

Result<double> read_double(StoredValueReader& reader)
{
    return std::bit_cast<double>(read_legacy_little_endian(MF_TRY(take_value_bytes(reader, 8))));
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. The upper literal rounds to 2^63 as a double, hence `>=`. NaN becomes 0, and
// fractions are cut toward zero: -1.5 gives -1.
std::string date_text(double millis)
{
    std::int64_t count = 0;
    if (std::isnan(millis))
        count = 0;
    else if (millis >= 9'223'372'036'854'775'807.0)
        count = std::numeric_limits<std::int64_t>::max();
    else if (millis <= -9'223'372'036'854'775'808.0)
        count = std::numeric_limits<std::int64_t>::min();
    else
        count = static_cast<std::int64_t>(std::trunc(millis));
    return core::iso_timestamp_from_millis(count);
}

// JSON objects take only text keys, so a key of another kind becomes its JSON text: the number 7
// becomes "7".
std::string key_text(Json key)
{
    if (key.is_string())
        return key.get<std::string>();
    return key.dump();
}

Result<Json> decode_string(StoredValueReader& reader, unsigned char tag)
{
    // The count is in bytes for all three encodings, so a two-letter UTF-16 string has a count of
    // 4.
    auto count = MF_TRY(read_value_varint(reader));
    auto bytes = MF_TRY(take_value_bytes(reader, count));
    std::string text = tag == 0x22 ? latin1_to_text(bytes)
        : tag == 0x63              ? utf16_to_text_lossy(legacy_utf16le_units(bytes))
                                   : utf8_to_text_lossy(bytes);
    MF_TRY_STATUS(charge_value(reader, text.size()));
    return Json(std::move(text));
}

struct Slot {
    std::size_t index = 0;
    std::uint64_t value_size_before = 0; // the size of what was built before the slot's value
};

// Claims the table slot that back references name the container by, before its contents take
// the slots after it.
Slot claim_slot(StoredValueReader& reader)
{
    // The null is what a reference from inside the container to itself will get, and its size of 0
    // makes that reference cost nothing extra.
    reader.objects.emplace_back(nullptr);
    reader.object_sizes.push_back(0);
    return { reader.objects.size() - 1, reader.value_size };
}

bool keeps_copy(const StoredValueReader& reader, std::size_t slot)
{
    if (!reader.keep_objects)
        return false;
    return !reader.only_referenced || (slot < reader.referenced.size() && reader.referenced[slot]);
}

// Fills the slot with a copy of the finished value, when a back reference may want it.
Result<Json> remember(StoredValueReader& reader, Slot slot, Json value)
{
    if (!keeps_copy(reader, slot.index))
        return value;
    // Covers what was charged since the slot was claimed, not the container's own VALUE_COST,
    // which was charged before. For an array of two integers this is 32; a later reference pays 16
    // for its own tag plus these 32.
    std::uint64_t size = reader.value_size - slot.value_size_before;
    // The copy is charged as held memory only: it is not part of the result, and counting it in
    // value_size would inflate the sizes of the containers around it.
    MF_TRY_STATUS(charge_held(reader, size));
    reader.objects[slot.index] = value;
    reader.object_sizes[slot.index] = size;
    return value;
}

// A copy of the slot's value as it was when it was filled (null while it is being decoded).
Result<Json> refer_back(StoredValueReader& reader, std::uint64_t id)
{
    // A reference can only name a slot already claimed, so an id at or past the table's end is
    // refused.
    if (id >= reader.objects.size())
        return fail(std::string(VALUE_MISSING_OBJECT_TEXT));
    auto slot = static_cast<std::size_t>(id);
    if (reader.referenced.size() <= slot)
        reader.referenced.resize(slot + 1);
    // Marked in the first pass too, where no copies are kept; these marks decide whether a second
    // pass runs and which slots it fills.
    reader.referenced[slot] = true;
    MF_TRY_STATUS(charge_value(reader, reader.object_sizes[slot]));
    return reader.objects[slot];
}

// Reads key and value pairs up to `end_tag`, hands each to `take`, then passes over the end tag and
// the `counts` numbers after it.
template<class Take>
Status read_properties(StoredValueReader& reader, std::size_t depth, unsigned char end_tag, int counts, Take take)
{
    while (MF_TRY(peek_value_tag(reader)) != end_tag) {
        auto key = decode_v8_value(reader, depth + 1);
        if (!key)
            return std::unexpected(std::move(key).error());
        auto value = decode_v8_value(reader, depth + 1);
        if (!value)
            return std::unexpected(std::move(value).error());
        take(std::move(*key), std::move(*value));
    }
    // The end tag was just peeked, so taking it cannot fail.
    (void)next_value_tag(reader);
    // The counts are not compared with what was read, but they must be passed over or the next
    // value would start in the middle of them.
    for (int i = 0; i < counts; ++i)
        MF_TRY(read_value_varint(reader));
    return {};
}

Result<Json> decode_object(StoredValueReader& reader, std::size_t depth)
{
    Slot slot = claim_slot(reader);
    Json object = Json::object();
    // A key that occurs twice keeps its last value.
    MF_TRY_STATUS(read_properties(reader, depth, 0x7B, 1,
        [&](Json key, Json value) { object[key_text(std::move(key))] = std::move(value); }));
    return remember(reader, slot, std::move(object));
}

Result<Json> decode_dense_array(StoredValueReader& reader, std::size_t depth)
{
    Slot slot = claim_slot(reader);
    auto length = MF_TRY(read_value_varint(reader));
    Json array = Json::array();
    // Every element takes at least one byte, so no more room is reserved than the bytes left.
    auto reserved = std::min<std::uint64_t>({ length, DENSE_RESERVE_LIMIT, reader.bytes.size() - reader.position });
    // Charged before the reservation is made. With a length of 1,000,000 but 50 bytes left, room
    // for 50 elements is reserved and 800 bytes are charged.
    MF_TRY_STATUS(charge_held(reader, reserved * VALUE_COST));
    array.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(reserved));
    for (std::uint64_t i = 0; i < length; ++i) {
        // Unwrapped by hand: the value of MF_TRY's statement expression is a copy, which at every
        // level of nesting would copy everything below it.
        auto element = decode_v8_value(reader, depth + 1);
        if (!element)
            return std::unexpected(std::move(element).error());
        array.push_back(std::move(*element));
    }
    // Named properties beside the elements are read past.
    MF_TRY_STATUS(read_properties(reader, depth, 0x24, 2, [](Json, Json) {}));
    return remember(reader, slot, std::move(array));
}

// Builds the array at its full length with nulls, then places the listed elements by index. The
// length is capped first because a few bytes can state an enormous one; elements past the cap, and
// keys that are not unsigned integers, are dropped.
Result<Json> decode_sparse_array(StoredValueReader& reader, std::size_t depth)
{
    Slot slot = claim_slot(reader);
    auto length = MF_TRY(read_value_varint(reader));
    auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, MAX_SPARSE_ARRAY_LENGTH));
    MF_TRY_STATUS(charge_value(reader, size * VALUE_COST));
    Json array = Json::array();
    array.get_ref<Json::array_t&>().assign(size, Json(nullptr));
    MF_TRY_STATUS(read_properties(reader, depth, 0x40, 2, [&](Json key, Json value) {
        if (key.is_number_unsigned() && key.get<std::uint64_t>() < size)
            array[static_cast<std::size_t>(key.get<std::uint64_t>())] = std::move(value);
    }));
    return remember(reader, slot, std::move(array));
}

}

// Whole numbers become JSON integers, so 3.0 is written as 3 and can serve as a sparse array
// index. Negative zero becomes 0, and NaN and the infinities, which JSON lacks, become null.
Json json_number_from_double(double x)
{
    if (!std::isfinite(x))
        return nullptr;
    if (std::trunc(x) == x && std::fabs(x) <= MAX_SAFE_INTEGER) {
        if (x < 0)
            return static_cast<std::int64_t>(x);
        return static_cast<std::uint64_t>(x);
    }
    return x;
}

std::string latin1_to_text(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Each Latin-1 byte is its own code point, so 0xE9 becomes the two UTF-8 bytes C3 A9. The cast
    // matters where char is signed, as such a byte would otherwise turn negative.
    for (char c : bytes)
        core::append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string utf8_to_text_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++pos;
            continue;
        }
        // A length of 0 marks a byte that cannot start a sequence; it is replaced by itself, one
        // byte at a time.
        std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        // The narrower range for the second byte refuses overlong forms (E0 80), surrogates (ED
        // A0) and code points above U+10FFFF (F4 90).
        unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        std::size_t taken = 1;
        while (length != 0 && taken < length && pos + taken < bytes.size()) {
            auto next = static_cast<unsigned char>(bytes[pos + taken]);
            if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF))
                break;
            ++taken;
        }
        if (length != 0 && taken == length)
            out.append(bytes.substr(pos, length));
        else
            core::append_utf8(out, 0xFFFD);
        // A broken sequence gives one replacement character for the bytes that fitted, and the
        // byte that broke it is read afresh: E2 82 41 gives U+FFFD and then "A".
        pos += taken;
    }
    return out;
}

namespace {

// Joins surrogate pairs into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A
// surrogate without its partner ends the strict form with nothing and becomes U+FFFD in the lossy
// one.
template<bool Strict>
std::optional<std::string> utf16_to_text(const std::vector<char16_t>& units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            core::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            if (Strict)
                return std::nullopt;
            core::append_utf8(out, 0xFFFD);
        } else {
            core::append_utf8(out, unit);
        }
    }
    return out;
}

}

// The lossy form has no path that returns nothing, so the result can be dereferenced unchecked.
std::string utf16_to_text_lossy(const std::vector<char16_t>& units) { return *utf16_to_text<false>(units); }
std::optional<std::string> utf16_to_text_strict(const std::vector<char16_t>& units) { return utf16_to_text<true>(units); }

Result<Json> decode_v8_value(StoredValueReader& reader, std::size_t depth)
{
    // Nested values are decoded by recursion, so this limit also bounds the stack used.
    if (depth > MAX_STORED_VALUE_DEPTH)
        return fail(std::string(VALUE_TOO_DEEP_TEXT));
    auto tag = MF_TRY(next_value_tag(reader));
    MF_TRY_STATUS(charge_value(reader, VALUE_COST));
    switch (tag) {
    case 0x22:
    case 0x63:
    case 0x53:
        return decode_string(reader, tag);
    case 0x49: {
        // Zigzag form: even numbers are non-negative and odd ones negative, so 4 gives 2 and 3
        // gives -2. Non-negative results stay unsigned, which decode_sparse_array needs of its
        // keys.
        auto z = MF_TRY(read_value_varint(reader));
        if (z & 1)
            return Json(static_cast<std::int64_t>((z >> 1) ^ ~std::uint64_t { 0 }));
        return Json(z >> 1);
    }
    case 0x55:
        return Json(MF_TRY(read_value_varint(reader)));
    case 0x4E:
        return json_number_from_double(MF_TRY(read_double(reader)));
    // Undefined, null and an array hole all become null, so elements after a hole keep their
    // index.
    case 0x5F:
    case 0x30:
    case 0x2D:
        return Json(nullptr);
    case 0x54:
        return Json(true);
    case 0x46:
        return Json(false);
    case 0x44: {
        // A date takes a slot as containers do; without it, later back references would name the
        // wrong object.
        Slot slot = claim_slot(reader);
        std::string text = date_text(MF_TRY(read_double(reader)));
        MF_TRY_STATUS(charge_value(reader, text.size()));
        return remember(reader, slot, Json(std::move(text)));
    }
    case 0x6F:
        return decode_object(reader, depth);
    case 0x41:
        return decode_dense_array(reader, depth);
    case 0x61:
        return decode_sparse_array(reader, depth);
    case 0x5E:
        return refer_back(reader, MF_TRY(read_value_varint(reader)));
    default:
        return fail(fmt::format("The stored value uses an unsupported type (0x{:02x}).", tag));
    }
}

Result<Json> decode_stored_value(std::string_view bytes, std::size_t position)
{
    // Copying every object for back references that plain data seldom holds would cost as much
    // again as the value for each level of nesting; a first decoding finds the slots they name.
    StoredValueReader first { {}, bytes, position, false };
    auto value = decode_v8_value(first, 0);
    // Without back references the first result is already complete. Otherwise it holds nulls where
    // they stood and is thrown away.
    if (!value || first.referenced.empty())
        return value;
    // The same bytes claim the same slots in the same order, so the marks from the first pass
    // still fit. The second pass can fail on size where the first did not, since references now
    // bring the sizes of their copies.
    StoredValueReader second { {}, bytes, position, true, std::move(first.referenced), true };
    return decode_v8_value(second, 0);
}

}
