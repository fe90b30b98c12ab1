#pragma once

// Tying facts whose subject is only a pronoun to the person it most likely means.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/linker_names.hpp"
#include "storyreaders/pronoun_linker.hpp"
#include "storyreaders/reader.hpp"
#include "continuity/facts/facts.hpp"
#include "models/scorer.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t MAX_PRONOUN_LINK_REQUESTS = 2'000;

// The two texts the pronoun linker reads for one candidate name: the earlier context with the
// candidate's mentions marked, and the window around the pronoun.
struct LinkerTexts {
    std::string before;
    std::string context;
    friend bool operator==(const LinkerTexts&, const LinkerTexts&) = default;
};

// A fact whose subject is only a pronoun, with the people it may mean and the linker texts of each.
struct PronounMention {
    Fact fact;
    std::string pronoun;
    std::vector<std::string> candidate_names;
    std::vector<LinkerTexts> texts;
};

// One accepted link: the mention, the chosen name and the linker's probability that it is meant.
struct PronounLink {
    PronounMention mention;
    std::string name;
    float score = 0.0F;
};

// The linker's answer, as the pack's scoring entries give it.
using PairScores = models::PairScores;

// Scores pronoun-link pairs with the pack's linker; empty means no score (no pack, or it failed).
using LinkScorer = std::function<std::optional<PairScores>(const std::vector<models::ScorerPair>&)>;

// For each candidate: the earlier context (the `combined` text up to `prior_length`) with its mentions
// marked, or "…" when that is empty; and the window around the pronoun over the rest.
std::vector<LinkerTexts> linker_candidate_texts(const std::vector<storyreaders::LinkerNameEntry>& candidates,
                                                std::string_view combined, std::size_t prior_length,
                                                std::string_view pronoun, std::string_view after);

// The people named before the pronoun at byte `offset` of `passage_text` (in the cut prior text or
// the passage), or nothing when no one is.
std::optional<PronounMention> link_passage_pronouns(std::string_view prior_text, std::string_view passage_text,
                                                    std::size_t offset, std::string_view pronoun, Fact fact);

// The best-scored candidate of each mention whose gender does not contradict the pronoun, kept when
// its score reaches the threshold. Scores are read in send order; missing ones count as 0.
std::vector<PronounLink> choose_pronoun_antecedents(const std::vector<PronounMention>& mentions,
                                                    const PairScores& scores,
                                                    const storyreaders::LinkerGenders& genders);

// One pair per candidate of each mention, in order, as the linker scores them.
std::vector<models::ScorerPair> build_link_pairs(const std::vector<PronounMention>& mentions);

}
