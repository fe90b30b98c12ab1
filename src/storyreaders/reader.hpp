#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The readers build the pairs that the models score, by the text rules both sides share.
#include "models/scorer_pair.hpp"
#include "models/shared_text.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::storyreaders {

using pattern::Regex;
using pattern::Span;

// The passage texts of one chapter, in manuscript order.
struct ReaderChapter {
    std::vector<std::string> passages;
};

enum class Gender { male, female, unknown };

// The people named in the manuscript, by name exactly as written, iterated in byte order.
using PeopleIndex = std::map<std::string, Gender, std::less<>>;

// Indexes of two hits that may contradict each other, the earlier statement first.
struct CandidatePair {
    std::size_t first = 0;
    std::size_t second = 0;
    friend bool operator==(const CandidatePair&, const CandidatePair&) = default;
};

// One sentence of a passage: its byte offset and its text.
struct SentenceSpan {
    std::size_t start = 0;
    std::string_view text;
    friend bool operator==(const SentenceSpan&, const SentenceSpan&) = default;
};

inline constexpr std::size_t EXCERPT_BUDGET = 450;

inline constexpr std::string_view READER_SENTENCE_SOURCE = R"re([^.!?]+[.!?]*['"”’]*[\s\x1c-\x1f]*)re";
inline constexpr std::string_view JUDGE_SENTENCE_SOURCE = R"re([^.!?]+[.!?]*['"”’]*\s*)re";

// A run of non-terminal characters, its terminal marks, closing quotes and trailing space.
const Regex& reader_sentence_pattern();
// The same without U+001C to U+001F in the trailing run.
const Regex& judge_sentence_pattern();

// Whole sentences around the one holding `position`, one to the left then one to the right per pass,
// while the stretch stays within `budget` characters; trimmed of reader space.
std::string_view cut_excerpt(std::string_view text, std::size_t position, std::size_t budget, const Regex& sentence);
// The same with the judge's sentence pattern and a trim of Unicode white space only.
std::string_view judge_excerpt(std::string_view text, std::size_t position, std::size_t budget);

std::string_view reader_trim(std::string_view text);

// "İ" and "ı" as "i".
std::string fold_dotted_i(std::string_view text);

// Lower-case words that the name extraction never takes for names.
const std::unordered_set<std::string>& name_stop_words();

// The sentence of the passage holding the byte offset, or the whole passage when none holds it.
Span hit_sentence_range(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                        std::size_t offset);
std::string_view hit_sentence_text(const std::vector<ReaderChapter>& chapters, std::size_t chapter,
                                   std::size_t passage, std::size_t offset);

// Words over every passage of every chapter: maximal runs of characters that are not reader space.
std::size_t chapter_word_count(const std::vector<ReaderChapter>& chapters);

// A pair's excerpt: the standard cut around a hit's first offset, as an owned text.
std::string pair_excerpt(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                         std::size_t offset);

}
