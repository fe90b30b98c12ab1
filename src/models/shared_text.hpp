#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mirefold::models {

// The text rules that the story readers and the models both apply, so that a pair a reader builds
// is accepted by its checker and the passage finder cuts sentences where the readers do.

// Unicode White_Space, or U+001C to U+001F.
bool reader_space(char32_t c);

// Pieces between reader space characters (U+001C to U+001F included).
std::vector<std::string_view> collect_whitespace_words(std::string_view text);
// Pieces between Unicode White_Space characters only.
std::vector<std::string_view> collect_name_words(std::string_view text);

const std::unordered_set<std::string>& title_words();

const std::unordered_set<std::string>& possession_nouns();
// The same nouns in table order.
const std::vector<std::string_view>& object_nouns();

bool is_linker_pronoun(std::string_view word);

}
