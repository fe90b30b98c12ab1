#pragma once

// The counts of capitalised words by which the readers tell people's names from other words.

#include "storyreaders/reader.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mirefold::storyreaders {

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

// Every word of every list, in table order and then list order, each viewing the table's text.
template<class Lists>
std::vector<std::string_view> flatten_word_lists(const Lists& lists)
{
    std::vector<std::string_view> words;
    for (const auto& list : lists)
        for (std::string_view word : list)
            words.push_back(word);
    return words;
}

// A name of the speaker pass with its gender.
using NameStat = std::pair<std::string, Gender>;

// The records `next` yields, in order, until it yields none.
template<class Next>
std::vector<NameStat> collect_name_stats(Next&& next)
{
    std::vector<NameStat> records;
    while (std::optional<NameStat> record = next())
        records.push_back(std::move(*record));
    return records;
}

// The byte spans of the pattern's matches, each the leftmost one after the previous, in text order.
std::vector<Span> collect_match_spans(const Regex& re, std::string_view text);

// The pieces between separators, empty ones included: n separators give n + 1 pieces.
std::vector<std::string_view> collect_split_pieces(std::string_view text, char separator);

// For each match that is a name of the index, the index's own text of it; a name mentioned again
// is listed again.
std::vector<std::string_view> collect_known_word_values(const Regex& re, std::string_view text,
    const PeopleIndex& people);

}
