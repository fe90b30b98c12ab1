/*
 * Turns a written name into an entity reference by cleaning it, reducing it to a word key and
 * looking that key up among the registered names. A single matching entry gives a reference under
 * the card's id, while several give nothing. When no entry fits, the name becomes an unconfirmed
 * reference, and a separate pass over the entries looks for one entity whose title or name differs
 * by a small slip in one word. The registry is only read, so repeated calls do not affect one
 * another.
 */
#include "continuity/entities/name_resolution.hpp"

#include <algorithm>

#include "storyreaders/reader.hpp"
#include "continuity/scan/source_records.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// The words are views into the key, so the key must outlive them. An empty key gives one empty
// word, not an empty list.
std::vector<std::string_view> split_key(std::string_view key)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = key.find(' ', start);
        words.push_back(key.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

std::string clean_name(std::string_view name)
{
    std::string_view text = core::trim_unicode_white(name);
    // Closing punctuation is cut from where it starts, and the second trim then takes off white
    // space that stood in front of it.
    if (const auto closing = pattern::trailing_punctuation_pattern().find_at(text))
        text = text.substr(0, closing->start);
    return std::string(core::trim_unicode_white(text));
}

enum class WordMatch { exact, near, mismatch };

WordMatch compare_words(std::string_view a, std::string_view b)
{
    if (a == b)
        return WordMatch::exact;
    std::size_t pa = 0, pb = 0;
    const char32_t ca = core::decode_utf8(a, pa);
    const char32_t cb = core::decode_utf8(b, pb);
    // Compares as UTF-16 does: a character above U+FFFF counts by its high surrogate, so U+10400
    // and U+10428 both give 0xD801 and pass as the same first unit.
    const auto first_unit = [](char32_t c) { return c > 0xFFFF ? 0xD800 + ((c - 0x10000) >> 10) : c; };
    if (core::utf16_length(a) >= 5 && core::utf16_length(b) >= 5 && first_unit(ca) == first_unit(cb) &&
        pattern::bounded_edit_distance(a, b, 1) == 1)
        return WordMatch::near;
    return WordMatch::mismatch;
}

// Title first, then each name; a later pair with a present key replaces that pair's name in place.
std::vector<std::pair<std::string, std::string>> candidate_pairs(const EntityEntry& entry)
{
    // An entry keeps word keys for its names only, so the title's key is worked out here.
    std::vector<std::pair<std::string, std::string>> pairs{{pattern::word_tokens(entry.title), entry.title}};
    for (const auto& name : entry.names) {
        const auto present = std::ranges::find(pairs, name.key, &std::pair<std::string, std::string>::first);
        if (present != pairs.end())
            present->second = name.name;
        else
            pairs.emplace_back(name.key, name.name);
    }
    return pairs;
}

std::optional<NearCanonical> near_entity(const EntityRegistry& registry, const std::string& key,
                                         const std::optional<std::string_view>& kind)
{
    const auto words = split_key(key);
    // A near match needs one exact word beside the misspelt one, so a one-word key can never have
    // any.
    if (words.size() < 2)
        return std::nullopt;
    std::optional<NearCanonical> found;
    for (const auto& entry : registry.entries) {
        if (kind && entry.kind != *kind)
            continue;
        const auto name = near_canonical_name(candidate_pairs(entry), words);
        if (!name)
            continue;
        // A second entity that is just as near leaves no ground for choosing, so the result is
        // nothing and not the first one found.
        if (found)
            return std::nullopt;
        found = NearCanonical{entry.id, entry.title, entry.kind, name->second};
    }
    return found;
}

// A note, plain card or image card only carries a title: writers keep such cards about anyone and
// anything, so its name claims no kind and must not hide a character, place or event of that name.
bool named_by_typed_entity(const EntityRegistry& registry, const std::string& key)
{
    const auto found = registry.name_index.find(key);
    return found != registry.name_index.end() &&
           std::ranges::any_of(found->second, [](const RegistryEntity& e) { return !is_reference_card_type(e.kind); });
}

}

std::vector<const EntityEntry*> registry_entries_with_key(const EntityRegistry& registry, std::string_view key,
                                                          const std::optional<std::string_view>& kind)
{
    std::vector<const EntityEntry*> out;
    // The index rules out unknown keys without a walk over the entries. It holds no EntityEntry,
    // so a known key still needs the walk. The pointers returned lead into registry.entries and
    // last only while that vector is unchanged.
    if (!registry.name_index.contains(std::string(key)))
        return out;
    for (const auto& entry : registry.entries) {
        if (kind && entry.kind != *kind)
            continue;
        if (std::ranges::find(entry.names, key, &EntityName::key) != entry.names.end())
            out.push_back(&entry);
    }
    return out;
}

std::optional<std::pair<std::string, std::string>>
near_canonical_name(const std::vector<std::pair<std::string, std::string>>& candidates,
                    const std::vector<std::string_view>& query_words)
{
    for (const auto& [key, name] : candidates) {
        const auto words = split_key(key);
        if (words.size() != query_words.size())
            continue;
        // Words are compared by position. The query "anna morow" against the key "anna morrow"
        // counts one exact and one near word and is accepted; "morrow anna" fails at its first
        // word, and an equal key fails because it has no near word.
        std::size_t exact = 0, near = 0;
        bool mismatch = false;
        for (std::size_t i = 0; i < words.size() && !mismatch; ++i) {
            switch (compare_words(words[i], query_words[i])) {
            case WordMatch::exact: ++exact; break;
            case WordMatch::near: ++near; break;
            case WordMatch::mismatch: mismatch = true; break;
            }
        }
        if (!mismatch && near == 1 && exact >= 1)
            return std::pair{key, name};
    }
    return std::nullopt;
}

std::optional<EntityRef> entity_ref_for_name(const EntityRegistry& registry, std::string_view name,
                                             const std::optional<std::string_view>& kind)
{
    const std::string cleaned = clean_name(name);
    // The length limit applies to the cleaned name, so outer white space and closing punctuation
    // do not count towards it.
    if (cleaned.empty() || core::utf16_length(cleaned) > MAX_NAME_UNITS)
        return std::nullopt;
    std::string key = pattern::word_tokens(cleaned);
    if (key.empty() || pattern::never_a_name_words().contains(key))
        return std::nullopt;
    const auto candidates = registry_entries_with_key(registry, key, kind);
    if (candidates.size() > 1)
        return std::nullopt;
    if (candidates.size() == 1) {
        // The reference takes the card's id and title, not the spelling that was asked for, so
        // different names of one entity lead to the same key.
        EntityRef ref = entity_ref_with_key(candidates[0]->id, candidates[0]->title);
        ref.kind = candidates[0]->kind;
        return ref;
    }
    // A name of an entity of another kind (a place called like the character asked for) is no one's.
    if (kind && named_by_typed_entity(registry, key))
        return std::nullopt;
    // The whole name is not registered for this kind, but a registered name may stand inside it.
    // If such a part is ambiguous, no reference is made.
    const auto inner = match_registry_names(registry, cleaned);
    if (std::ranges::any_of(inner, &RegistryMatch::ambiguous))
        return std::nullopt;
    // The "name:" key is built from the words alone, so spellings with the same word key share one
    // unconfirmed reference. The nearly equal entity is only attached to it and does not replace
    // the key.
    EntityRef ref = entity_ref_new("name:" + key, cleaned);
    ref.unconfirmed = true;
    ref.near_canonical = near_entity(registry, key, kind);
    return ref;
}

}
