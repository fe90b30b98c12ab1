#pragma once

// The compiled patterns of the time and kin readers, with their kind tags.

#include "storyreaders/reader_text.hpp"

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// An ordered list of (kind tag, compiled pattern); the tag is stored in the reader's hits.
using PatternList = std::vector<std::pair<std::string_view, pattern::RegexPtr>>;
using PatternTexts = std::vector<std::pair<std::string_view, std::string>>;

// A failure to compile stops the program with "the reader's patterns compile".
PatternList compile_year_patterns(const PatternTexts& texts);
PatternList compile_relation_patterns(const PatternTexts& texts);
PatternList compile_day_patterns(const PatternTexts& texts);
PatternList compile_age_patterns(const PatternTexts& texts);
PatternList compile_place_patterns(const PatternTexts& texts);
PatternList compile_limit_patterns(const PatternTexts& texts);
PatternList compile_object_pattern_texts(const PatternTexts& texts);

// Every "i" widened to "[iİı]", the whole wrapped as "(?i:...)".
std::string widen_dotted_i(std::string_view text);

struct PersonNoun {
    std::string_view noun;
    Gender gender;
};
const std::vector<PersonNoun>& person_noun_genders();

struct HedgeLabel {
    std::string_view label;
    std::vector<std::string_view> words;
};
const std::vector<HedgeLabel>& age_hedge_labels();

// Pattern texts spliced into other patterns.
const std::string& age_number_words();
const std::string& age_number();
const std::string& person_nouns();
const std::string& age_hedge_words();
const std::string& age_phrase();
const std::string& day_count_words();
const std::string& next_day_phrase();
const std::string& years_count();
const std::string& kin_words();
// The opener piece shared by the weekday and years lists.
const std::string& clause_opener();
// "Mr ", "Dr. " and the like before a name.
const std::string& optional_title_prefix();
// The opener before a sentence-initial he or she.
const std::string& pronoun_sentence_opener();

// Ages.
const Regex& age_hedge_pattern();
const Regex& compound_age_pattern();
const Regex& age_next_word_pattern();
const Regex& age_comparison_pattern();
const Regex& age_unit_after_pattern();
const Regex& age_clause_separator_pattern();
const Regex& age_subordinator_pattern();
// Weekdays and day counts.
const Regex& day_count_pattern();
const Regex& next_day_pattern();
const Regex& weekday_pattern();
const Regex& single_digit_pattern();
const Regex& weekday_possessive_pattern();
const Regex& lower_word_pattern();
const Regex& day_intention_pattern();
const Regex& day_habit_pattern();
const Regex& day_subordinator_pattern();
const Regex& pluperfect_clause_pattern();
const Regex& weekday_suffix_pattern();
const Regex& day_once_more_pattern();
const PatternList& weekday_patterns();
// Years.
const Regex& years_next_word_pattern();
const Regex& years_clause_separator_pattern();
const Regex& years_comma_clause_pattern();
const Regex& years_possessive_pattern();
const Regex& years_condition_pattern();
const Regex& years_intention_pattern();
const Regex& years_then_pattern();
const Regex& years_hedge_before_pattern();
const Regex& years_since_pattern();
const Regex& years_unit_pattern();
const PatternList& years_patterns();
// Names.
const Regex& name_run_pattern();
const Regex& name_char_pattern();
const Regex& lowercase_letter_pattern();
// Relations.
const Regex& kin_alternation_pattern();
const Regex& in_law_suffix_pattern();
// People index.
const Regex& people_word_pattern();
const Regex& long_capitalised_word_pattern();
const Regex& he_she_pattern();
const Regex& sentence_start_context_pattern();

struct NamedSource {
    std::string_view name;
    std::string source;
};
// Every compiled-once source above, the two pattern lists included.
std::vector<NamedSource> time_kin_pattern_sources();

}
