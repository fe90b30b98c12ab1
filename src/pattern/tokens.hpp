#pragma once

// Word tokens, lower case and edit distance as the story readers compare words.

#include <cstdint>
#include <string>
#include <string_view>

namespace mirefold::pattern {

// The key of a text: its normalised word tokens joined by single spaces; empty without a token.
std::string word_tokens(std::string_view text);
// Full Unicode lower case in the root locale.
std::string unicode_lower(std::string_view text);
// Full Unicode lower case, "’" as "'", and one trailing "'s" removed.
std::string normalize_word_token(std::string_view word);
// Edit distance over the lower-cased UTF-16 code units; limit + 1 as soon as it must exceed the limit.
std::uint64_t bounded_edit_distance(std::string_view a, std::string_view b, std::uint64_t limit);
// UTF-16 for the ICU calls; a malformed byte becomes U+FFFD.
std::u16string to_utf16(std::string_view text);

}
