#pragma once

// The facts the checks read, as the continuity panel lists them beside their evidence.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "continuity/facts/facts.hpp"
#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t MAX_STORY_FACTS = 250;

// One fact the checks read, as the continuity panel lists it beside its evidence.
struct StoryFact {
    // "F" and the running number from 1.
    std::string id;
    std::string subject;
    // The kind; the topic of a knowledge or possession kind is left out.
    std::string kind;
    std::string value;
    std::string time;
    std::string content_modified;
    Evidence evidence;
    std::vector<Evidence> context_evidence;
    bool interpreted_reference = false;
    friend bool operator==(const StoryFact&, const StoryFact&) = default;
};

// The facts worth showing, in order: names and bare roles only support other checks.
std::vector<const Fact*> eligible_story_facts(std::span<const Fact> facts);

// The first `cap` facts as numbered records, numbers counted on from `start_after`.
std::vector<StoryFact> facts_to_numbered_records(std::span<const Fact* const> facts, std::size_t cap,
                                                 std::size_t start_after, const ScanInput& input);

}
