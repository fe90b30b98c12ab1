#pragma once

// Small text helpers every story reader uses.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// Prints the message and aborts: for a fault in the readers' own fixed patterns or logic, never in
// the text they read.
[[noreturn]] void stop(const char* message);

// The part of the text that the span covers.
inline std::string_view slice(std::string_view text, Span s) { return text.substr(s.start, s.end - s.start); }

// The number of characters (code points) of UTF-8 text.
std::size_t char_count(std::string_view text);

// The text without the reader space at its start.
std::string_view trim_leading_space(std::string_view text);

// Pattern source: up to four words, as few as match, between a verb and the words a reader looks for.
extern const std::string& WORD_GAP;

// Compiled-once patterns shared by the readers, the pronoun linker and the passage finder.
const Regex& linker_sentence_end_pattern();
const Regex& linker_sentence_break_pattern();
const Regex& linker_pronoun_pattern();
const Regex& word_char_pattern();
const Regex& abbreviation_end_pattern();
const Regex& word_class_mismatch_pattern();
const Regex& known_name_word_pattern();

// Index keys of at least two bytes: an ASCII capital followed only by ASCII small letters.
std::vector<std::string_view> collect_name_keys_for_ages(const PeopleIndex& people);
std::vector<std::string_view> collect_name_keys_for_relations(const PeopleIndex& people);
std::vector<std::string_view> capitalised_people_names(const PeopleIndex& people);

std::vector<std::size_t> collect_match_ends(const Regex& re, std::string_view text);

struct ReaderPosition {
    std::size_t chapter = 0;
    std::size_t passage = 0;
    std::size_t offset = 0;
};

// Indexes of the statements (fields chapter, passage, start, sentence_start) at or after `earlier` and
// before `later`, or in later's passage with their sentence starting at later's offset.
template<class Statement>
std::vector<std::size_t> hits_between_positions(const std::vector<Statement>& statements, ReaderPosition earlier,
                                                ReaderPosition later)
{
    auto key = [](std::size_t c, std::size_t p, std::size_t o) { return std::tuple(c, p, o); };
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const auto& s = statements[i];
        const auto at = key(s.chapter, s.passage, s.start);
        if (at < key(earlier.chapter, earlier.passage, earlier.offset))
            continue;
        const bool before = at < key(later.chapter, later.passage, later.offset);
        const bool in_sentence =
            s.chapter == later.chapter && s.passage == later.passage && s.sentence_start == later.offset;
        if (before || in_sentence)
            out.push_back(i);
    }
    return out;
}

struct ChecksumEntry {
    std::string file_name;
    std::string digest;
    friend bool operator==(const ChecksumEntry&, const ChecksumEntry&) = default;
};

// The entries of a checksums.txt text: "digest  file name" lines; lines without two spaces are skipped.
std::vector<ChecksumEntry> checksum_entries(std::string_view text);

using CountMap = std::map<std::string, std::size_t, std::less<>>;

// Names of the candidate map (in key order) whose qualifying count reaches the threshold, each with the
// gender its "he" and "she" counts decide.
std::vector<std::pair<std::string, Gender>> name_stats(const CountMap& candidates, const CountMap& qualifying,
                                                       const CountMap& he, const CountMap& she, std::size_t threshold);

// Each range trimmed of reader space; empty results are left out. Ranges must be ordered and lie on
// character boundaries of the text.
std::vector<Span> trimmed_ranges(std::string_view text, const std::vector<Span>& ranges);

// Moves each listed key's entry out of the map, in list order. Every key must be in the map.
template<class Map>
std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>>
entries_in_key_order(Map& map, const std::vector<typename Map::key_type>& keys)
{
    std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> out;
    out.reserve(keys.size());
    for (const auto& key : keys) {
        auto node = map.extract(key);
        if (node.empty()) {
            std::fputs("entries_in_key_order: key missing from the map\n", stderr);
            std::abort();
        }
        out.emplace_back(key, std::move(node.mapped()));
    }
    return out;
}

struct BuiltInReaderPattern {
    std::string_view name;
    std::string source;
};
// Every fixed reader pattern source of the story readers, for the check that all of them compile.
std::vector<BuiltInReaderPattern> reader_pattern_sources();

}
