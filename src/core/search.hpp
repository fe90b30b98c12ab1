#pragma once

// Searching the project's text: the entries each item gives, the matches of a query and their excerpts.

#include "core/model.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::core {

struct SearchEntry {
    std::string id;
    std::string title;
    std::string text;
    // For a link: (title, id) of the entries found for its endpoints, from-end first.
    std::vector<std::pair<std::string, std::string>> endpoints;
    std::optional<std::string> file_id;
    std::optional<std::string> board_id;
    // "folder", "file", "block", "note", "wbfolder", "whiteboard", "node" or "link".
    std::string_view kind;

    bool operator==(const SearchEntry&) const = default;
};

struct SearchHit : SearchEntry {
    std::string excerpt;
    std::uint64_t match_count = 0;

    bool operator==(const SearchHit&) const = default;
};

// A byte range [start, end) of UTF-8 text.
struct MatchRange {
    std::size_t start = 0;
    std::size_t end = 0;

    bool operator==(const MatchRange&) const = default;
};

// Calls `visit` with each entry a search reads, in the order `collect_search_entries` lists them.
// One entry is refilled for every visit, and a visit may move from it.
void for_each_search_entry(const Project& project, const std::function<void(SearchEntry&)>& visit);
std::vector<SearchEntry> collect_search_entries(const Project& project);

// Calls `hit` with the entry, the excerpt and the number of matches for each hit that
// `search_project_text` gives, in the same order, without copying the entries.
void for_each_search_hit(const std::vector<SearchEntry>& entries, std::string_view query, bool match_case,
    bool whole_words, const std::function<void(const SearchEntry&, std::string, std::uint64_t)>& hit);

// As `for_each_search_hit` with the first match's range in place of its excerpt: for a caller that
// shows the excerpts of only some hits, an excerpt costs an allocation per hit.
void for_each_search_match(const std::vector<SearchEntry>& entries, std::string_view query, bool match_case,
    bool whole_words, const std::function<void(const SearchEntry&, MatchRange, std::uint64_t)>& hit);

// As `for_each_search_hit` over the project's entries, gathering each only while it is searched and
// counting no matches, each entry's search ending at its first: for a search that keeps no entry and
// shows no count, such as one from the command line.
void for_each_project_search_hit(const Project& project, std::string_view query, bool match_case, bool whole_words,
    const std::function<void(const SearchEntry&, std::string_view)>& hit);

std::vector<SearchHit> search_project_text(const std::vector<SearchEntry>& entries, std::string_view query,
    bool match_case, bool whole_words);

// Literal, non-overlapping matches from left to right; without `match_case` characters are equal
// under simple case folding.
std::vector<MatchRange> find_query_matches(std::string_view text, std::string_view query, bool match_case,
    bool whole_words);

// Underscore, or a letter, mark or number.
bool is_word_char(char32_t c);

// The text around a match: up to 45 bytes before and 100 after, cut at character starts, with
// "…" where text was left out.
std::string match_excerpt(std::string_view text, MatchRange match);
// The same into `out`, whose storage is kept.
void match_excerpt_into(std::string_view text, MatchRange match, std::string& out);

}
