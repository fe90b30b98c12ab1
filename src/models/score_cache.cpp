/*
 * Hashes the four texts of a pair in a fixed order, so that swapping the two excerpts normally
 * gives a different hash.
 */
#include "models/score_cache.hpp"

#include <string_view>

namespace mirefold::models {

std::size_t ScorerPairHash::operator()(const ScorerPair& pair) const
{
    std::size_t seed = 0;
    for (const std::string* text : { &pair.subject, &pair.kind, &pair.excerpt_a, &pair.excerpt_b }) {
        const std::size_t h = std::hash<std::string_view>()(*text);
        seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

}
