/*
 * Prepares what a scan needs before it reads facts, going over the card texts twice. The first
 * reading, straight from the sources, gives the narrator names that marking the passages needs;
 * the second takes the texts from the finished passages for the registry.
 */
#include "continuity/scan/scan_preparation.hpp"

#include "core/text.hpp"

namespace mirefold::continuity {

namespace {

// Asking for a card id leaves out dossier notes, which share the group.
std::vector<CardText> card_texts_of_sources(const std::vector<ScanSource>& sources)
{
    std::vector<CardText> out;
    for (const auto& source : sources)
        if (source.group == GROUP_CARD && source.card_id)
            out.push_back({*source.card_id, core::html_to_plain_text(source.text), source.tags});
    return out;
}

}

ScanPreparation prepare_scan_passages(const ScanInput& input, const std::vector<SavedAlias>& saved,
                                      const Preferences& preferences, const PassageReuseMap* earlier)
{
    const std::vector<CardText> cards = card_texts_of_sources(input.sources);
    const AliasReading reading = read_alias_and_narrator_lines(cards, input.cards, preferences.include_cards);
    ScanPreparation out{mark_passage_modes(input.sources, earlier, reading.narrator_names), {}};
    out.registry = build_entity_registry(input, card_texts_of_passages(out.passages.passages), saved,
                                         preferences.include_cards);
    return out;
}

}
