#pragma once

// The texts the pronoun linker reads, and the genders the text makes clear for each name.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storyreaders/linker_names.hpp"

namespace mirefold::storyreaders {

inline constexpr std::size_t LINKER_VOTE_WINDOW_CHARS = 400;
inline constexpr std::size_t LINKER_PRECEDING_CHARS = 800;
inline constexpr std::size_t LINKER_CONTEXT_BEFORE_CHARS = 450;
inline constexpr std::size_t LINKER_CONTEXT_AFTER_CHARS = 150;

enum class LinkerGender { male, female };

// Per name: male votes, then female votes.
using GenderTally = std::map<std::string, std::pair<std::uint32_t, std::uint32_t>, std::less<>>;
// The names whose gender the text makes clear: true for female, false for male.
using LinkerGenders = std::map<std::string, bool, std::less<>>;

// The genders that titles ("Mrs", "Captain") and the first pronoun after each mention suggest.
LinkerGenders gather_linker_names(std::string_view text);
void add_gender_vote(const std::vector<std::string_view>& single_words, GenderTally& tally, std::string_view mention,
                     LinkerGender gender, std::uint32_t weight);
// More than 2 votes, at least 0.8 of them for one gender.
LinkerGenders decide_name_genders(const GenderTally& tally);

// The end of a long earlier text, at most 800 characters, starting at a sentence where it can.
std::string linker_preceding_text(std::string_view text);
// The stretch [start, end) of the text with each span inside it marked "[[...]]"; spans reaching past
// the stretch or overlapping an earlier marked span are left unmarked.
std::string linker_join_spans(std::string_view text, std::size_t start, std::size_t end,
                              std::vector<std::pair<std::size_t, std::size_t>> spans);
// The window around a pronoun, marked "«...»": at most 450 characters before and 150 after, cut at
// spaces so no word is broken.
std::string linker_context(std::string_view before, std::string_view pronoun, std::string_view after);

}
