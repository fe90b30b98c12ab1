/*
 * Holds the rules a decision, review or alias must meet to be kept, and maps a finding group to
 * its preference switch. The checks only answer yes or no and change nothing; reading the stored
 * memory uses them to decide which records to drop. Text limits count UTF-16 units, not bytes.
 */
#include "continuity/memory/memory_records.hpp"

#include <algorithm>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

bool within_units(std::string_view text, std::size_t limit)
{
    // UTF-8 never takes fewer bytes than UTF-16 units, so a text within the limit in bytes passes
    // without being counted. With a limit of 1,000, a text of 1,500 bytes made of three-byte
    // characters is counted, comes to 500 units and passes.
    return text.size() <= limit || core::utf16_length(text) <= limit;
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool saved_evidence_is_valid(const SavedEvidence& evidence)
{
    return within_units(evidence.excerpt, MAX_SAVED_EXCERPT_UNITS) && core::is_lower_hex64(evidence.source_digest);
}

}

bool decision_is_valid(const Decision& decision)
{
    return core::is_lower_hex64(decision.fingerprint) && one_of(decision.decision, {"intentional", "dismissed", "pending"}) &&
           within_units(decision.title, MAX_DECISION_TITLE_UNITS) && within_units(decision.note, MAX_NOTE_UNITS) &&
           decision.evidence.size() <= MAX_SAVED_EVIDENCE &&
           std::all_of(decision.evidence.begin(), decision.evidence.end(), saved_evidence_is_valid);
}

bool review_is_valid(const Review& review)
{
    const std::string_view ref = review.ref;
    // Confirmed is accepted here but not for a decision on a finding. Label and revision are not
    // checked.
    return (ref.starts_with("block:") || ref.starts_with("card:") || ref.starts_with("link:")) &&
           core::is_lower_hex64(review.source_digest) && within_units(review.excerpt, MAX_REVIEW_EXCERPT_UNITS) &&
           one_of(review.decision, {"intentional", "confirmed", "dismissed", "pending"}) &&
           within_units(review.note, MAX_NOTE_UNITS);
}

bool alias_is_valid(const SavedAlias& alias)
{
    if (alias.entity_id.empty() || !within_units(alias.name, MAX_ALIAS_NAME_UNITS))
        return false;
    // The key is derived again from the name, so an alias whose stored key no longer matches the
    // tokeniser is refused, as is a name that yields no tokens.
    const std::string key = pattern::word_tokens(alias.name);
    return !key.empty() && key == alias.key && one_of(alias.decision, {"confirmed", "ignored"});
}

bool preferences_flag_for_group(const Preferences& preferences, std::string_view group)
{
    if (group == "parentNames")
        return preferences.parent_names;
    if (group == "birthplaces")
        return preferences.birthplaces;
    if (group == "relationships")
        return preferences.relationships;
    if (group == "attributes")
        return preferences.attributes;
    if (group == "timeline")
        return preferences.timeline;
    if (group == "plotStates")
        return preferences.plot_states;
    if (group == "openThreads")
        return preferences.open_threads;
    return false;
}

}
