#pragma once

// The eye and hair colour check, with pronouns tied to the characters the pronoun linker chooses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storyreaders/pronoun_linker.hpp"
#include "continuity/entities/entity_registry.hpp"
#include "continuity/facts/facts.hpp"
#include "continuity/findings/findings.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "continuity/scoring/pronoun_links.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t COLOUR_PAIRS_PER_RECORD = 6;
inline constexpr std::size_t MAX_COLOUR_CANDIDATES = 80;

// A colour fact whose pronoun owner the linker tied to a named character.
struct LinkedColourFact {
    Fact fact;
    // The name as the linker chose it, and its probability.
    std::string name;
    float score = 0.0F;
};

// The facts of the pronoun-link requests, each given the character the linker's scores choose; none
// without a scorer or when it gives no scores. `genders` may be empty, which lets every name through.
std::vector<LinkedColourFact> link_colour_pronouns(const std::vector<PronounMention>& requests,
                                                   const LinkScorer& scorer, const storyreaders::LinkerGenders& genders,
                                                   const EntityRegistry& registry);

// The texts of the manuscript passages, in passage order.
std::vector<std::string_view> manuscript_passage_texts(const PassageSet& passages);

// The scan's "eye colour" and "hair colour" facts, then the free-phrase colour facts, then the linked
// ones, in manuscript order: by passage (unknown passages last), then by where the matched words
// first occur (words not found first); equal keys keep their order.
std::vector<Fact> ordered_colour_candidates(const std::vector<Fact>& facts, const std::vector<Fact>& colour_facts,
                                            const std::vector<LinkedColourFact>& linked, const PassageSet& passages);

// Each person's later colour statements against the first one of the same kind, by colour class:
// at most `per_record` candidates per person and kind, and the check stops at `total`.
std::vector<CandidateFinding> check_attribute_colours(const std::vector<Fact>& facts, std::size_t per_record,
                                                      std::size_t total);

// Gives each eye or hair colour finding the colour checker's pair when its evidence shows two
// different colours with excerpts; every other finding keeps none.
void attach_colour_pairs(std::vector<Finding>& findings, const PassageSet& passages);

struct ColourStepInput {
    const PassageSet& passages;
    const EntityRegistry& registry;
    const std::vector<Fact>& facts;
    const std::vector<Fact>& colour_facts;
    const std::vector<PronounMention>& pronoun_requests;
    const LinkScorer& link_scorer;
    std::string_view content_modified;
    const Preferences& preferences;
    // Set only while a pack runtime is held: without it nothing here runs.
    bool colour_network = false;
    // Restricts the linker's names to those whose gender the manuscript shows.
    bool link_names = false;
};

// The colour findings of the scan (pronoun links resolved first), with the colour checker's pairs
// attached to them and to the built-in findings. Nothing happens when `colour_network` is clear.
std::vector<Finding> colour_step(const ColourStepInput& input, std::vector<Finding>& built_in_findings);

}
