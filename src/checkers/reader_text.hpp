#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "checkers/reader.hpp"

namespace mirefold::checkers {

// A text that is either the caller's own (borrowed) or a changed copy (owned).
class CowText {
public:
    explicit CowText(std::string_view borrowed) : borrowed_(borrowed) {}
    explicit CowText(std::string owned) : owned_(std::move(owned)) {}
    std::string_view view() const { return owned_ ? std::string_view(*owned_) : borrowed_; }
    bool borrowed() const { return !owned_.has_value(); }

private:
    std::string_view borrowed_;
    std::optional<std::string> owned_;
};

// Sentences in text order; a sentence after one ending in "Mr.", "Mrs.", "Dr.", "St.", "Messrs.",
// "Mme." or "Mlle." is joined to it.
std::vector<SentenceSpan> sentence_spans(std::string_view text);

// Same bytes and boundaries, with the engine's word characters made exactly the letters, numbers and "_".
CowText align_word_chars(std::string_view text);

// Longest first (bytes), ties in byte order, each escaped for the pattern engine, joined with "|".
std::string escaped_alternation(std::vector<std::string_view> words);
std::string word_alternation(std::vector<std::string_view> words);

bool contains_quotation_mark(std::string_view text);
// True when the sentence at `position` of the text is to be taken as quoted speech.
bool inside_quotation(std::string_view text, std::size_t position, std::string_view sentence);

// "İ" and "ı" as "i", borrowed when neither occurs.
CowText fold_dotted_i_cow(std::string_view text);

using ReasonCounts = std::map<std::string, std::size_t, std::less<>>;
void bump_reason_count(ReasonCounts* counts, std::string_view reason);

// The index's names mentioned in the text, one per mention in text order (views of the index's keys).
std::vector<std::string_view> known_names_in_text(std::string_view text, const PeopleIndex& people);

const std::unordered_set<std::string>& possession_nouns();

// The words as one alternation, longest first (then in byte order) so that a longer word wins
// over its prefix; with `escape`, pattern characters in the words are escaped.
std::string longest_first_alternation(std::vector<std::string_view> words, bool escape = false);

}
