#pragma once

// Turning matched words into fact values: dates, seasons, colours, roles and actions in the forms that
// compare.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "continuity/entities/entity_ref.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

// Leftmost non-overlapping matches replaced by a literal text: the first one only, or all of them.
// An engine failure leaves the rest of the text as it is.
std::string replace_first_match(const pattern::Regex& re, std::string_view text, std::string_view replacement);
std::string replace_every_match(const pattern::Regex& re, std::string_view text, std::string_view replacement);

// A calendar date, story day or year; nothing for a text that is none of them or not a real date.
std::optional<EntityRef> parse_date_value(std::string_view text);
// A season or month with a year ("the late summer of 850"): the year's reference keyed "season:".
std::optional<EntityRef> parse_season_value(std::string_view text);

std::optional<EntityRef> eye_colour_value(std::string_view text);
std::optional<EntityRef> hair_colour_value(std::string_view text);

using WordPair = std::pair<std::string_view, std::string_view>;
// Every whole-word occurrence of each word replaced, pair after pair, each on the previous result.
std::string replace_listed_words(std::string_view text, std::span<const WordPair> table);

// Plural role names made singular, so "Wizards" and "wizard" compare equal.
std::string role_key(std::string_view text);
// An action phrase without its infinitive marker, inflections and articles ("To cast the spell" is
// "cast spell").
std::string normalize_action_key(std::string_view text);

// Whether the text holds the cue words of the attribute; an attribute without a cue always passes.
bool attribute_cue_matches(std::string_view attribute, std::string_view text);

// The text as a pattern that matches it in any letter case without the "i" flag, so that one name
// alternation serves templates compiled with and without it.
std::string caseless_char_pattern(std::string_view text);

// Texts that read like orders to an assistant never become facts, rules or plot threads.
bool looks_like_assistant_instructions(std::string_view text);

}
