#pragma once

// The people of the manuscript as the readers find them, each with the gender the text suggests.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// From this many manuscript words on, a name needs more mentions and speaker tags.
inline constexpr std::size_t LARGE_MANUSCRIPT_WORDS = 20'000;

using NameSet = std::set<std::string, std::less<>>;

// The people of the manuscript: capitalised words used often enough away from sentence starts,
// tagged as speakers often enough, each with the gender its following he/she pronouns suggest.
PeopleIndex people_in_passages(const std::vector<ReaderChapter>& chapters, std::size_t manuscript_words,
                               std::size_t large_manuscript_words = LARGE_MANUSCRIPT_WORDS);

// Capitalised words counted at least `minimum_mentions` times where no sentence starts, rarely
// written in lower case, and not a stop word or title.
NameSet collect_people_names(const std::vector<ReaderChapter>& chapters, std::size_t minimum_mentions);

// The candidates tagged as speakers in at least `minimum_tags` sentences, with their genders.
PeopleIndex attribute_speakers(const std::vector<ReaderChapter>& chapters, const NameSet& candidates,
                               std::size_t minimum_tags);

}
