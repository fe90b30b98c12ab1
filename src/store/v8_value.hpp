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

// The state of decoding one value: objects, arrays and dates met so far (what back references
// name), the bytes and the read position.
struct StoredValueReader {
    std::vector<Json> objects;
    std::string_view bytes;
    std::size_t position = 0;
    // Whether back references can occur at all; without one, the table keeps only placeholders.
    bool keep_objects = true;
};

// Decodes one value at the reader's position; bytes after it are not looked at.
[[nodiscard]] Result<Json> decode_v8_value(StoredValueReader& reader, std::size_t depth = 0);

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
