#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "continuity/facts/fact_reading.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "scan_fixture.hpp"

namespace mirefold::continuity::testing {

// The cast every fact test shares; the card texts decide the guessed genders.
inline std::vector<core::Card> story_cards()
{
    return {
        card("mara", "character", "Mara", "She forges blades."),
        card("ilse", "character", "Ilse", "She keeps the inn."),
        card("anna", "character", "Anna", "She is a scout."),
        card("bell", "character", "Bell", "She is a singer."),
        card("tomas", "character", "Tomas", "He is a carter."),
        card("karl", "character", "Karl", "He is a smith."),
        card("orren", "character", "Orren", "He teaches."),
        card("elias", "character", "Elias Thornbury", "He is a clerk."),
        card("veldra", "location", "Veldra"),
        card("harrowgate", "location", "Harrowgate"),
        card("ashguard", "lore", "Ashguard"),
        card("siege", "timeline", "The Siege of Harrow"),
    };
}

// A scan's facts over the given paragraphs (one block each, one file) and cards; kept alive together
// because the fact context refers to the input and the registry.
struct FactReading {
    ScanInput input;
    ScanPreparation scan;
    std::optional<FactContext> context;

    const std::vector<Fact>& facts() const { return context->facts; }
};

inline std::unique_ptr<FactReading> read_facts(core::Project project, const Preferences& preferences = {})
{
    auto reading = std::make_unique<FactReading>();
    reading->input = build_card_scan_input(project);
    reading->scan = prepare_scan_passages(reading->input, {}, preferences, nullptr);
    reading->context.emplace(read_scan_facts(reading->scan.registry, reading->input, reading->scan.passages, preferences));
    return reading;
}

inline core::Project story(const std::vector<std::string>& paragraphs, std::vector<core::Card> cards = story_cards())
{
    std::vector<core::Block> blocks;
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        blocks.push_back(block("b" + std::to_string(i + 1), paragraphs[i]));
    core::Project p = project_with({file("f1", "Chapter", std::move(blocks))});
    p.whiteboards = {board("w1", "Cast", std::move(cards))};
    return p;
}

// Only the facts read from manuscript blocks.
inline std::vector<Fact> manuscript_facts(const FactReading& reading)
{
    std::vector<Fact> out;
    for (const Fact& fact : reading.facts())
        if (fact.evidence.source_type == "manuscript")
            out.push_back(fact);
    return out;
}

}
