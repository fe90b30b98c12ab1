/*
 * Changes and reads the saved decisions, source reviews and aliases, and compares saved aliases
 * with the current entities. Each save validates first and returns an error with the lists
 * untouched, then replaces the entry with the same identity or adds a new one. Identity is the
 * fingerprint for a decision, the ref for a source review, and the entity id together with the
 * word key for an alias. Saved aliases reach the entity list through resolve_memory_entity, which
 * groups them with the cards before building the entries.
 */
#include "continuity/memory/memory_edits.hpp"

#include <algorithm>

#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// Trims the ends and leaves one space between words: "  Anna   Lee " becomes "Anna Lee". Blank
// input gives an empty text, which save_alias_correction refuses.
std::string normalise_name(std::string_view name)
{
    std::string out;
    for (std::string_view piece : split_on_whitespace(name)) {
        if (piece.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += piece;
    }
    return out;
}

// Points into `entities`, so the result lasts only as long as that vector is unchanged; null means
// no such id.
const EntityEntry* entity_by_id(const std::vector<EntityEntry>& entities, std::string_view id)
{
    const auto found = std::find_if(entities.begin(), entities.end(), [&](const EntityEntry& e) { return e.id == id; });
    return found == entities.end() ? nullptr : &*found;
}

}

Status save_decision(std::vector<Decision>& decisions, Decision decision)
{
    if (!decision_is_valid(decision))
        return std::unexpected(std::string("Invalid continuity review decision."));
    const auto same = std::find_if(decisions.begin(), decisions.end(),
                                   [&](const Decision& d) { return d.fingerprint == decision.fingerprint; });
    // Replacing in place keeps the decision's position in the list.
    if (same != decisions.end())
        *same = std::move(decision);
    else
        decisions.push_back(std::move(decision));
    return {};
}

Status save_review_decision(std::vector<Decision>& decisions, const Finding& finding, std::string_view decision,
                            std::string_view note, std::string_view updated_at)
{
    return save_decision(decisions, {finding.fingerprint, finding.title, finding.content_modified, std::string(decision),
                                     std::string(note), evidence_to_saved(finding.evidence), std::string(updated_at)});
}

std::vector<SavedEvidence> evidence_to_saved(const std::vector<Evidence>& evidence)
{
    std::vector<SavedEvidence> out;
    out.reserve(evidence.size());
    // A scan's excerpt takes a last character above U+FFFF whole and may hold one unit more than a
    // saved excerpt may; the saved copy leaves that character out so the decision still validates.
    for (const Evidence& item : evidence) {
        // `end` is a byte offset although the limit counts UTF-16 units, so the cut by substr
        // falls between whole characters.
        const auto end = core::utf16_advance_leaving_out_straddler(item.excerpt, core::ByteOffset{0}, MAX_SAVED_EXCERPT_UNITS);
        out.push_back({item.ref, item.excerpt.substr(0, static_cast<std::size_t>(end)), item.source_digest});
    }
    return out;
}

// Points into `memory.findings`; saving or removing a decision there can leave the pointer
// dangling.
const Decision* find_decision(const AssistantMemory& memory, std::string_view fingerprint)
{
    const auto found = std::find_if(memory.findings.begin(), memory.findings.end(),
                                    [&](const Decision& d) { return d.fingerprint == fingerprint; });
    return found == memory.findings.end() ? nullptr : &*found;
}

void remove_review_decision(std::vector<Decision>& decisions, std::string_view fingerprint)
{
    std::erase_if(decisions, [&](const Decision& d) { return d.fingerprint == fingerprint; });
}

Status save_source_review(std::vector<Review>& reviews, const ReviewSource& source, std::string_view decision,
                          std::string_view note, std::string_view updated_at)
{
    Review review{source.ref,           source.source_digest, source.excerpt,    source.label,
                  source.revision,      std::string(decision), std::string(note), std::string(updated_at)};
    if (!review_is_valid(review))
        return std::unexpected(std::string("Invalid source review."));
    // The list must be sorted by ref: the binary search depends on it, and inserting at the found
    // place keeps it so. In an unsorted list an existing entry could be missed and saved twice.
    const auto at = std::lower_bound(reviews.begin(), reviews.end(), review.ref,
                                     [](const Review& r, const std::string& ref) { return r.ref < ref; });
    if (at != reviews.end() && at->ref == review.ref)
        *at = std::move(review);
    else
        reviews.insert(at, std::move(review));
    return {};
}

void remove_source_review(std::vector<Review>& reviews, std::string_view ref)
{
    std::erase_if(reviews, [&](const Review& r) { return r.ref == ref; });
}

Status save_alias_correction(AssistantMemory& memory, const std::vector<EntityEntry>& entities, std::string_view entity_id,
                             std::string_view name, std::string_view decision,
                             const std::optional<std::string>& previous_key, std::string_view updated_at)
{
    const EntityEntry* entity = entity_by_id(entities, entity_id);
    const std::string normalised = normalise_name(name);
    const std::string key = pattern::word_tokens(normalised);
    // A name can be non-empty and still yield no word key, and the key is half of an alias's
    // identity, so both are tested.
    if (!entity || normalised.empty() || core::utf16_length(normalised) > MAX_ALIAS_NAME_UNITS || key.empty() ||
        (decision != "confirmed" && decision != "ignored"))
        return std::unexpected(std::string("Choose an available entity and a name of 1–120 characters."));
    // Compared by word key, so a spelling that differs from the title only in ways the key drops
    // is refused too.
    if (pattern::word_tokens(normalise_name(entity->title)) == key)
        return std::unexpected(std::string("The card title is already a name."));
    SavedAlias alias{entity->id, entity->title, entity->kind, normalised, key, std::string(decision), std::string(updated_at)};
    // Renaming drops the entry under the old key, after all checks have passed so that a refused
    // edit keeps it. With an unchanged key nothing is removed and the entry is replaced in place
    // below.
    if (previous_key && *previous_key != key)
        remove_saved_alias(memory.aliases, alias.entity_id, *previous_key);
    const auto same = std::find_if(memory.aliases.begin(), memory.aliases.end(), [&](const SavedAlias& a) {
        return a.entity_id == alias.entity_id && a.key == alias.key;
    });
    if (same != memory.aliases.end())
        *same = std::move(alias);
    else
        memory.aliases.push_back(std::move(alias));
    return {};
}

void remove_saved_alias(std::vector<SavedAlias>& aliases, std::string_view entity_id, std::string_view key)
{
    // Neither view may refer to a string inside `aliases`, because erasing shifts the elements
    // while the comparison is still running.
    std::erase_if(aliases, [&](const SavedAlias& a) { return a.entity_id == entity_id && a.key == key; });
}

std::vector<SavedAlias> list_saved_aliases(const AssistantMemory& memory)
{
    std::vector<SavedAlias> rows;
    rows.reserve(memory.aliases.size());
    // The key and the update time are left empty in these rows, so they serve for grouping and not
    // for saving back.
    for (const SavedAlias& alias : memory.aliases)
        rows.push_back({alias.entity_id, alias.entity_title, alias.entity_kind, alias.name, {}, alias.decision, {}});
    return rows;
}

std::vector<EntityEntry> resolve_memory_entity(const AssistantMemory& memory, const std::vector<CardEntry>& cards)
{
    const SavedAliasGroups groups = group_saved_aliases(list_saved_aliases(memory), cards);
    return build_entity_entries(cards, groups.confirmed, groups.ignored);
}

// A change of kind alone also counts as changed, and the title returned is the current one, not
// the saved one.
SavedEntityState check_saved_entity(const SavedAlias& alias, const std::vector<EntityEntry>& entities)
{
    const EntityEntry* entity = entity_by_id(entities, alias.entity_id);
    if (!entity)
        return {SavedEntityState::Kind::missing, {}};
    if (entity->title == alias.entity_title && entity->kind == alias.entity_kind)
        return {SavedEntityState::Kind::unchanged, {}};
    return {SavedEntityState::Kind::changed, entity->title};
}

}
