#pragma once

// Factoring long alternations of literal words into prefix trees, so that name lists of thousands stay fast
// to match.

#include <cstddef>
#include <string>
#include <string_view>

#include "pattern/js_regex.hpp"

namespace mirefold::pattern {

// Groups with at least this many alternatives of plain characters are factored.
inline constexpr std::size_t FACTOR_MIN_ALTERNATIVES = 8;

// Rewrites long alternations of literal words in an engine pattern (name lists, word lists) into a
// prefix tree that keeps the first-match order: alternatives are only moved past others that cannot
// match at the same place, so "Mary Ann|Mary|Al" still prefers "Mary Ann". The engine otherwise tries
// every alternative at every position, which makes lists of thousands of names unusably slow. Groups
// inside look-behinds and the like are left alone; no capture group is added or renumbered.
std::string factor_alternations(std::string_view pattern);

// Compiles an engine pattern of the readers' dialect with or without factoring (for comparisons).
[[nodiscard]] Result<RegexPtr> compile_engine_pattern(std::string pattern, bool factor);

}
