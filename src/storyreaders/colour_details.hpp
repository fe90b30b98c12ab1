#pragma once

// The pair of eye or hair colour statements that a checker is asked to compare.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/reader.hpp"

namespace mirefold::storyreaders {

// One evidence item of an eye or hair colour candidate.
struct ColourEvidenceItem {
    std::string passage_text;
    std::string matched;
    std::optional<std::string> value_key;
    bool context = false;
};

// "dark", "red", "light", "blue", "grey" or "green" for a colour word of "eyes" or "hair".
std::optional<std::string_view> normalize_colour_word(std::string_view attribute_word, std::string_view colour);
// The first item and the first later item that reports another value, for "eye colour" or "hair colour".
std::optional<models::ScorerPair> read_colour_details(std::string_view subject, std::string_view attribute,
                                              const std::vector<ColourEvidenceItem>& items);

}
