/*
 * Answers from a fixed table compiled into the program: the word is lower-cased, compared with the
 * headwords one by one, and the matching row is copied into strings the caller owns.
 */
#include "research/thesaurus.hpp"

#include <algorithm>
#include <array>

#include "pattern/tokens.hpp"

namespace mirefold::research {

namespace {

// The views point at string literals, which live as long as the program. A row given fewer than
// four alternatives would still compile and return empty strings for the rest.
struct ThesaurusRow {
    std::string_view headword;
    std::string_view sense;
    std::array<std::string_view, 4> alternatives;
};

// Headwords must be in lower case, since the lookup lowers only the word it is given. With a
// repeated headword the first row wins. Keep the array size equal to the number of rows: a larger
// size leaves rows with an empty headword, which an empty word would match.
constexpr std::array<ThesaurusRow, 22> THESAURUS{{
    {"quiet", "low sound or little activity", {"hushed", "silent", "still", "muted"}},
    {"loud", "strong sound", {"deafening", "resounding", "boisterous", "raucous"}},
    {"dark", "little light", {"dim", "shadowy", "unlit", "gloomy"}},
    {"bright", "giving or reflecting light", {"radiant", "luminous", "brilliant", "gleaming"}},
    {"cold", "low temperature", {"chilly", "icy", "frigid", "cool"}},
    {"hot", "high temperature", {"warm", "scorching", "sweltering", "heated"}},
    {"happy", "feeling pleasure", {"glad", "joyful", "content", "delighted"}},
    {"sad", "feeling sorrow", {"sorrowful", "dejected", "melancholy", "downcast"}},
    {"angry", "feeling anger", {"irate", "furious", "indignant", "resentful"}},
    {"afraid", "feeling fear", {"fearful", "alarmed", "frightened", "apprehensive"}},
    {"small", "limited physical size", {"tiny", "compact", "minute", "slight"}},
    {"large", "great physical size", {"vast", "immense", "substantial", "enormous"}},
    {"fast", "moving quickly", {"swift", "rapid", "brisk", "speedy"}},
    {"slow", "moving with little speed", {"unhurried", "leisurely", "sluggish", "gradual"}},
    {"walk", "travel on foot", {"stroll", "stride", "trudge", "amble"}},
    {"look", "direct the eyes", {"gaze", "glance", "peer", "stare"}},
    {"said", "spoke words; alternatives add manner or intent", {"remarked", "replied", "stated", "observed"}},
    {"rough", "uneven texture", {"coarse", "rugged", "abrasive", "jagged"}},
    {"smooth", "even texture", {"sleek", "polished", "silky", "glassy"}},
    {"smell", "an odor", {"scent", "aroma", "odor", "fragrance"}},
    {"strange", "unfamiliar or unusual", {"odd", "peculiar", "uncanny", "unfamiliar"}},
    {"beautiful", "aesthetically pleasing", {"lovely", "elegant", "graceful", "exquisite"}},
}};

}

// "Dark" becomes "dark" and returns "little light" with dim, shadowy, unlit and gloomy. "Dim"
// finds nothing, because alternatives are not searched.
ThesaurusEntry lookup_thesaurus(std::string_view word)
{
    const std::string lower = pattern::unicode_lower(word);
    const auto row = std::ranges::find(THESAURUS, std::string_view(lower), &ThesaurusRow::headword);
    // A miss is not an error: the sense carries the message to show, and the empty list tells it
    // apart from a hit.
    if (row == THESAURUS.end())
        return {std::string(NO_THESAURUS_ENTRY), {}};
    return {std::string(row->sense), {row->alternatives.begin(), row->alternatives.end()}};
}

}
