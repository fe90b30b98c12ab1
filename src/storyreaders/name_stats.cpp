/*
 * Tells names from ordinary words by how often a word is written with a capital and how often
 * without, after ruling out short words, stop words and titles. The remaining functions are small
 * collectors that turn matches or separators into lists, in text order.
 */
#include "storyreaders/name_stats.hpp"

#include "core/chars.hpp"

#include <algorithm>

namespace mirefold::storyreaders {

namespace {

// Matched exactly, without a full stop. The same list serves `people_titles` and the name test, so
// a change here affects both.
constexpr std::string_view PEOPLE_TITLES[] = { "Mr", "Mrs", "Miss", "Ms", "Dr", "Sir", "Lady", "Lord", "Captain",
    "Colonel", "Madame", "Monsieur", "Mademoiselle" };

// Shorter words are initials and particles more often than names.
constexpr std::size_t MIN_NAME_BYTES = 3;
// The limit is inclusive: a word seen 40 times may appear twice in lower case but not three times,
// and one seen 19 times not even once.
constexpr double LOWER_CASE_SHARE = 0.05;

}

const std::unordered_set<std::string_view>& people_stop_words()
{
    // Allocated once and not freed, so the set stays usable while other static objects are
    // destroyed.
    static const std::unordered_set<std::string_view>& words = *new const std::unordered_set<std::string_view>{ "I", "God", "Lord", "Heaven", "Christmas", "Sunday",
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "January", "February", "March", "April",
        "May", "June", "July", "August", "September", "October", "November", "December", "English", "England",
        "French", "France", "London", "Chapter", "King", "Queen", "Majesty", "Christian", "Bible", "Providence",
        "Heavens", "Indeed", "Yes", "No", "Oh", "Ah", "Well", "Good", "Dear", "Pray" };
    return words;
}

std::span<const std::string_view> people_titles()
{
    return PEOPLE_TITLES;
}

bool is_name_candidate(std::string_view word, std::size_t count, const LowerCaseCounts& lower, std::size_t minimum)
{
    // Length is in bytes, so a two-letter word with one accented letter can reach three.
    if (count < minimum || word.size() < MIN_NAME_BYTES || people_stop_words().contains(word)
        || std::ranges::find(PEOPLE_TITLES, word) != std::end(PEOPLE_TITLES))
        return false;
    if (lower.empty())
        return true;
    // A word with no lower-case entry counts as zero and passes.
    const auto found = lower.find(core::ascii_lower(word));
    const std::size_t lower_count = found == lower.end() ? 0 : found->second;
    return static_cast<double>(lower_count) <= LOWER_CASE_SHARE * static_cast<double>(count);
}

std::set<std::string, std::less<>> names_from_word_counts(const CapitalisedCounts& capitalised,
    const LowerCaseCounts& lower, std::size_t minimum)
{
    // The ordered set makes the result independent of the hash map's order, and its strings are
    // copies that outlive the map's views.
    std::set<std::string, std::less<>> names;
    for (const auto& [word, count] : capitalised)
        if (is_name_candidate(word, count, lower, minimum))
            names.emplace(word);
    return names;
}

std::vector<Span> collect_match_spans(const Regex& re, std::string_view text)
{
    return re.find_all(text);
}

std::vector<std::string_view> collect_split_pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    // "a,,b" gives "a", "" and "b"; a trailing separator gives a last empty piece, and empty text
    // gives one empty piece.
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

std::vector<std::string_view> collect_known_word_values(const Regex& re, std::string_view text,
    const PeopleIndex& people)
{
    // The values point into the index, not into `text`, so they must not outlive the index.
    std::vector<std::string_view> values;
    for (const Span& m : re.find_all(text))
        if (const auto it = people.find(text.substr(m.start, m.end - m.start)); it != people.end())
            values.push_back(it->first);
    return values;
}

}
