#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace mirefold::checkers {

// Counts of the words of the manuscript that may be names, by word as written.
using CapitalisedCounts = std::unordered_map<std::string_view, std::size_t>;
using LowerCaseCounts = std::unordered_map<std::string, std::size_t>;

// Capitalised words that are never people's names, compared byte for byte.
const std::unordered_set<std::string_view>& people_stop_words();
// Titles that are never names themselves, in the order the speaker patterns try them.
std::span<const std::string_view> people_titles();

// A capitalised word seen `count` times is a name when it is seen at least `minimum` times, is no
// stop word or title, has at least 3 bytes, and its lower-case form is written at most 0.05 times
// as often (an empty lower-case map lets every word pass that test).
bool is_name_candidate(std::string_view word, std::size_t count, const LowerCaseCounts& lower, std::size_t minimum);

// The capitalised words that are names, in byte order.
std::set<std::string, std::less<>> names_from_word_counts(const CapitalisedCounts& capitalised,
    const LowerCaseCounts& lower, std::size_t minimum);

}
