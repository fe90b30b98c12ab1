#pragma once

// The pair of statements a checker model scores.

#include <string>

namespace mirefold::models {

// What a checker model scores: subject, kind word, excerpt around the earlier and the later statement.
struct ScorerPair {
    std::string subject;
    std::string kind;
    std::string excerpt_a;
    std::string excerpt_b;
    friend bool operator==(const ScorerPair&, const ScorerPair&) = default;
};

}
