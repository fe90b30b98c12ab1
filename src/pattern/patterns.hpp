#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pattern/js_regex.hpp"

namespace mirefold::pattern {

// The scan's fixed patterns and word lists, each built once on first use and shared read-only.

// A word token: a letter or digit, then letters, marks, digits, apostrophes and hyphens.
const Regex& word_pattern();
const Regex& trailing_punctuation_pattern();
const Regex& white_space_pattern();
const Regex& leading_article_pattern();
const Regex& trailing_stops_pattern();
const Regex& alias_separator_pattern();
// Through the ECMAScript-syntax layer, flags "iu".
const Regex& kin_words_pattern();

// Word keys that are never taken for a name.
const std::unordered_set<std::string>& never_a_name_words();
// Word keys of the titles that never count as a first name and that join a following name token.
const std::unordered_set<std::string>& honorific_words();
// Word keys that do not make a capitalised word name-like.
const std::unordered_set<std::string>& question_words();

// A learning verb followed within 40 characters, in the same sentence, by a word of the skill.
// The skills are "read", "write" and "swim", in that order.
const std::vector<std::pair<std::string, RegexPtr>>& learning_patterns();
// The pattern of one skill, or null for a skill without one.
const Regex* learning_pattern(std::string_view skill);

struct BuiltInPattern {
    std::string_view name;
    std::string source;
};
// The plain-engine sources above, for the check that every built-in pattern compiles.
std::vector<BuiltInPattern> scan_pattern_sources();

// The words of a space-separated list, as a set.
std::unordered_set<std::string> split_words(std::string_view text);

}
