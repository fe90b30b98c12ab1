#pragma once

#include "platform/result.hpp"
#include "store/json_read.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Decodes the script engine's structured-clone form of plain data (the values the earlier edition
// kept in its browser database) into JSON.
namespace mirefold::store {

inline constexpr std::size_t MAX_STORED_VALUE_DEPTH = 200;
inline constexpr std::size_t MAX_SPARSE_ARRAY_LENGTH = 1'048'576;

inline constexpr std::string_view VALUE_TOO_DEEP_TEXT = "The stored value is nested too deeply.";
inline constexpr std::string_view VALUE_ENDS_EARLY_TEXT = "The stored value ends early.";
inline constexpr std::string_view VALUE_BROKEN_NUMBER_TEXT = "The stored value has a broken number.";
inline constexpr std::string_view VALUE_MISSING_OBJECT_TEXT = "The stored value refers to a missing object.";
inline constexpr std::string_view VALUE_TOO_LARGE_TEXT = "The stored value is too large to decode.";

// What a decoded value may take, counted as 16 bytes for each value plus the bytes of its texts:
// this much, and this many times the bytes it is decoded from. Plain data takes at most 35 times
// its bytes; back references, which copy whole values, and sparse arrays, which make many
// elements out of a few bytes, can take far more and are cut off here.
inline constexpr std::uint64_t STORED_VALUE_SIZE_ALLOWANCE = std::uint64_t { 32 } << 20;
inline constexpr std::uint64_t STORED_VALUE_SIZE_PER_BYTE = 64;

// The state of decoding one value: objects, arrays and dates met so far (what back references
// name), the bytes and the read position.
struct StoredValueReader {
    std::vector<Json> objects;
    std::string_view bytes;
    std::size_t position = 0;
    // Whether back references can occur at all; without one, the table keeps only placeholders.
    bool keep_objects = true;
    // The slots back references named, noted while decoding. With `only_referenced`, the table
    // keeps copies of these slots only (a second decoding, once a first one has found them).
    std::vector<bool> referenced {};
    bool only_referenced = false;
    // The size of each slot's value, of the values built so far (back-reference copies included),
    // and of everything decoding holds: the values, the table's copies and room reserved ahead.
    std::vector<std::uint64_t> object_sizes {};
    std::uint64_t value_size = 0;
    std::uint64_t decoded_size = 0;
};

// Decodes one value at the reader's position; bytes after it are not looked at.
[[nodiscard]] Result<Json> decode_v8_value(StoredValueReader& reader, std::size_t depth = 0);

// Decodes the value at `position` in `bytes` with a new reader. Objects are copied for back
// references only when the value holds any, and then only those that back references name.
[[nodiscard]] Result<Json> decode_stored_value(std::string_view bytes, std::size_t position);

// A whole double up to 2^53 - 1 in magnitude is an integer, other finite doubles stay doubles,
// NaN and the infinities are null.
Json json_number_from_double(double x);

std::string latin1_to_text(std::string_view bytes);
// Each maximal invalid subsequence becomes one U+FFFD.
std::string utf8_to_text_lossy(std::string_view bytes);
// Each unpaired surrogate becomes U+FFFD.
std::string utf16_to_text_lossy(const std::vector<char16_t>& units);
// Nothing when a surrogate is unpaired.
std::optional<std::string> utf16_to_text_strict(const std::vector<char16_t>& units);

}
