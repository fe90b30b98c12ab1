#pragma once

// Reading the cards' alias and narrator lines: the further names of each entity and the narrators whose point
// of view may not be trusted.

#include <string>
#include <unordered_set>
#include <vector>

#include "continuity/scan/passage.hpp"
#include "continuity/scan/scan_input.hpp"

namespace mirefold::continuity {

// One accepted card source as plain text.
struct CardText {
    std::string card_id;
    std::string text;
    std::vector<std::string> tags;
};

// Further names of one entity (the card id).
struct AliasGroup {
    std::string entity_id;
    std::vector<std::string> names;
    friend bool operator==(const AliasGroup&, const AliasGroup&) = default;
};

struct AliasReading {
    // One group per card with accepted aliases, in the order the cards were first given one.
    std::vector<AliasGroup> alias_groups;
    std::unordered_set<std::string> narrator_card_ids;
    // Lower-case names under which the unreliable narrators may appear as a point of view.
    std::unordered_set<std::string> narrator_names;
};

// The card texts of the passages that stand for cards (dossier notes and relationships are not).
std::vector<CardText> card_texts_of_passages(const std::vector<Passage>& passages);

// Alias lines ("Aliases: Kit, the Captain") and unreliable-narrator lines or tags of the cards;
// nothing at all when the cards are not read.
AliasReading read_alias_and_narrator_lines(const std::vector<CardText>& texts, const std::vector<CardEntry>& cards,
                                           bool include_cards);

}
