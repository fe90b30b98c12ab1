#pragma once

// The bundled English thesaurus.

#include <string>
#include <string_view>
#include <vector>

namespace mirefold::research {

struct ThesaurusEntry {
    std::string sense;
    // Four alternatives in table order; empty for a word without an entry.
    std::vector<std::string> alternatives;
    friend bool operator==(const ThesaurusEntry&, const ThesaurusEntry&) = default;
};

inline constexpr std::string_view NO_THESAURUS_ENTRY = "No entry in the bundled English lexicon.";

// The bundled entry of the word in any letter case; the word is not trimmed.
ThesaurusEntry lookup_thesaurus(std::string_view word);

}
