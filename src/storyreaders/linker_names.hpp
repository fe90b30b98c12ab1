#pragma once

// The names the pronoun linker chooses among, with the places each person is named.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// A name found in a text: its words joined by single spaces, from its first kept word.
struct NameMention {
    std::string name;
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const NameMention&, const NameMention&) = default;
};

// One person for the pronoun linker, with the places where that person is named.
struct LinkerNameEntry {
    std::string key;
    std::vector<std::pair<std::size_t, std::size_t>> mentions;
    friend bool operator==(const LinkerNameEntry&, const LinkerNameEntry&) = default;
};

inline constexpr std::size_t LINKER_NAME_ENTRIES = 4;

// Runs of one to four capitalised words that do not start inside a word.
std::vector<Span> find_name_candidates(std::string_view text);
// Names among the candidates before `limit`, cleaned of sentence openers, stop words and possessives.
std::vector<NameMention> extract_names(std::string_view text, std::size_t limit);
std::string normalize_word(std::string_view word);
// The mention texts that hold no space.
std::vector<std::string_view> single_word_names(const std::vector<NameMention>& mentions);
// The key a mention counts under: its first word when that word is also named alone and is no title,
// so a shortened form and the full name it begins are one person; else the whole name.
std::string_view linker_name_key(std::string_view name, const std::vector<std::string_view>& single_words);
// The most recently named people, a shortened form joining the full name it begins.
std::vector<LinkerNameEntry> index_linker_names(const std::vector<NameMention>& mentions);

}
