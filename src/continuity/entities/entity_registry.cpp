/*
 * Turns cards, alias lines and saved decisions into an index of names, and finds those names in
 * text. Each eligible card yields candidate names, which are folded by word key into one entry and
 * then indexed by that key. Matching splits the text into words, joins their keys in the same form
 * and looks up the longest runs first. The index and the matcher must therefore build keys alike,
 * or names would stop being found. The signature is taken from the entries, their names and the
 * names' sources.
 */
#include "continuity/entities/entity_registry.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "storyreaders/reader.hpp"
#include "continuity/text/text_hash.hpp"
#include "core/chars.hpp"
#include "core/json_string.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// Cards of any other type get no entry and do not count towards shared surnames.
constexpr std::array<std::string_view, 7> ENTITY_KINDS = {"character", "location", "timeline", "lore",
                                                           "note",      "card",     "image"};

bool eligible(const CardEntry& card)
{
    return std::ranges::find(ENTITY_KINDS, card.type) != ENTITY_KINDS.end() &&
           !core::trim_unicode_white(card.title).empty();
}

// Judges the first code point, so accented and non-Latin capitals count too. Empty text gives
// false.
bool starts_upper(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t pos = 0;
    const char32_t c = core::decode_utf8(text, pos);
    return (c >= 'A' && c <= 'Z') || u_isUUppercase(static_cast<UChar32>(c));
}

// Counts the spaces between words, so "edith vane" gives 2. An empty key would also give 1, so the
// caller skips those first.
std::size_t key_words(std::string_view key)
{
    return static_cast<std::size_t>(std::ranges::count(key, ' ')) + 1;
}

struct Candidate {
    std::string name;
    // One of "title", "derived" or "author". It views a literal, so it stays valid when the
    // candidate is moved.
    std::string_view source;
};

// The order matters to fold_names, where a later candidate replaces an earlier one with the same
// key: title first, then derived names, then the author's own aliases.
std::vector<Candidate> candidate_names(const CardEntry& card, const std::unordered_map<std::string, std::size_t>& surnames,
                                       const AliasGroup* aliases)
{
    const std::string_view title = core::trim_unicode_white(card.title);
    std::vector<Candidate> out{{std::string(title), "title"}};
    const std::string_view bare = remove_leading_article(title);
    if (bare != title)
        out.push_back({std::string(bare), "derived"});
    const auto words = split_on_whitespace(bare);
    // Single names are taken from characters alone; a word out of a place or lore title would
    // match far too much text.
    if (card.type == "character" && words.size() >= 2) {
        // An honorific at the front, as in "Dr. Vane", names nobody by itself.
        if (!pattern::honorific_words().contains(pattern::word_tokens(words.front())))
            out.push_back({std::string(words.front()), "derived"});
        const auto surname = surname_key(card);
        const auto count = surname ? surnames.find(*surname) : surnames.end();
        // The count includes this card, so 1 means that no other character shares the surname; a
        // shared one would point to several people. The capital keeps out endings such as "marsh"
        // in "Anna of the marsh".
        if (count != surnames.end() && count->second == 1 && starts_upper(words.back()))
            out.push_back({std::string(words.back()), "derived"});
    }
    if (aliases)
        for (const auto& name : aliases->names)
            out.push_back({name, "author"});
    return out;
}

// A later candidate with a kept name's key takes that name's place; ignored keys drop derived names.
std::vector<EntityName> fold_names(std::vector<Candidate> candidates, const std::unordered_set<std::string>& ignored)
{
    std::vector<EntityName> names;
    for (auto& candidate : candidates) {
        std::string key = pattern::word_tokens(candidate.name);
        // Ignoring a name removes only what was derived; the title and the author's aliases stay
        // even under an ignored key.
        if (candidate.source == "derived" && ignored.contains(key))
            continue;
        const auto kept = std::ranges::find(names, key, &EntityName::key);
        // The name keeps its place and key and takes the later spelling and source, so keys are
        // unique within one entry.
        if (kept != names.end()) {
            kept->name = std::move(candidate.name);
            kept->source = candidate.source;
        } else {
            names.push_back({std::move(candidate.name), std::string(candidate.source), std::move(key)});
        }
    }
    return names;
}

std::unordered_map<std::string, std::size_t> surname_counts(const std::vector<CardEntry>& cards)
{
    std::unordered_map<std::string, std::size_t> counts;
    for (const auto& card : cards)
        if (eligible(card))
            if (const auto key = surname_key(card); key && !key->empty())
                ++counts[*key];
    return counts;
}

// Names are compared by exact text here; different spellings of one word key are folded later by
// fold_names.
void merge_confirmed(std::vector<AliasGroup>& groups, const std::vector<AliasGroup>& confirmed)
{
    for (const auto& group : confirmed) {
        auto target = std::ranges::find(groups, group.entity_id, &AliasGroup::entity_id);
        if (target == groups.end()) {
            groups.push_back({group.entity_id, {}});
            // push_back may move the groups, so the iterator is taken anew.
            target = groups.end() - 1;
        }
        for (const auto& name : group.names)
            if (std::ranges::find(target->names, name) == target->names.end())
                target->names.push_back(name);
    }
}

// Covers the straight apostrophe and U+2019, each with a small or capital S.
bool ends_with_possessive(std::string_view token)
{
    return token.ends_with("'s") || token.ends_with("'S") || token.ends_with("\u2019s") || token.ends_with("\u2019S");
}

// Also true for empty text, so tokens_adjacent checks separately that there is a gap.
bool only_spaces_and_tabs(std::string_view text)
{
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Keeps the first entity for each id. Keys are unique within an entry, so repeats arise only when
// several cards share an id; without this, such a match would look ambiguous.
std::vector<RegistryEntity> distinct_entities(const std::vector<RegistryEntity>& entities)
{
    std::vector<RegistryEntity> out;
    for (const auto& entity : entities)
        if (std::ranges::find(out, entity.id, &RegistryEntity::id) == out.end())
            out.push_back(entity);
    return out;
}

// The token texts, their word keys and which neighbours may join, worked out once per text.
struct TokenView {
    // A view of the caller's text, which must outlive this object. It is declared before `spans`
    // and `keys`, whose setup relies on it.
    std::string_view text;
    std::vector<pattern::Span> spans;
    std::vector<std::string> keys;
    // Entry a tells whether words a and a + 1 may belong to one name, so there is one entry fewer
    // than there are words.
    std::vector<bool> adjacent;

    explicit TokenView(std::string_view t) : text(t), spans(pattern::word_pattern().find_all(t))
    {
        keys.reserve(spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i)
            keys.push_back(pattern::normalize_word_token(token(i)));
        // Written as a + 1 < size because size - 1 would wrap round for a text without words.
        for (std::size_t a = 0; a + 1 < spans.size(); ++a)
            adjacent.push_back(tokens_adjacent(text, spans, a));
    }
    std::string_view token(std::size_t i) const { return text.substr(spans[i].start, spans[i].end - spans[i].start); }
};

// The name-like word beside a window blocks it, unless the window or the word is a possessive.
bool boundaries_pass(const TokenView& view, std::size_t s, std::size_t w)
{
    const std::size_t n = view.spans.size();
    // A capitalised word directly before suggests a longer, different name: in "Edith Vane" a
    // registry that knows only "Vane" gets no match. After "Edith's" the window is free.
    if (s > 0 && view.adjacent[s - 1] && !ends_with_possessive(view.token(s - 1)) && is_name_like_word(view.token(s - 1)))
        return false;
    const std::size_t last = s + w - 1;
    // The same test on the right, where the window's own last word may be the possessive: "Vane"
    // is blocked before "Harbour", but "Vane's" is not.
    return !(s + w < n && view.adjacent[last] && !ends_with_possessive(view.token(last)) &&
             is_name_like_word(view.token(last + 1)));
}

}

SavedAliasGroups group_saved_aliases(const std::vector<SavedAlias>& saved, const std::vector<CardEntry>& cards)
{
    SavedAliasGroups groups;
    for (const auto& decision : saved) {
        const auto card = std::ranges::find(cards, decision.entity_id, &CardEntry::id);
        // A decision holds only while the card still has the title and type it was made for; after
        // a change it has no effect.
        if (card == cards.end() || card->title != decision.entity_title || card->type != decision.entity_kind)
            continue;
        // Every decision other than "confirmed" counts as ignored.
        if (decision.decision != "confirmed") {
            groups.ignored[decision.entity_id].push_back(decision.name);
            continue;
        }
        auto group = std::ranges::find(groups.confirmed, decision.entity_id, &AliasGroup::entity_id);
        if (group == groups.confirmed.end()) {
            groups.confirmed.push_back({decision.entity_id, {}});
            group = groups.confirmed.end() - 1;
        }
        group->names.push_back(decision.name);
    }
    return groups;
}

std::vector<EntityEntry> build_entity_entries(const std::vector<CardEntry>& cards, const std::vector<AliasGroup>& aliases,
                                              const std::map<std::string, std::vector<std::string>>& ignored)
{
    const auto surnames = surname_counts(cards);
    std::vector<EntityEntry> entries;
    for (const auto& card : cards) {
        if (!eligible(card))
            continue;
        const auto group = std::ranges::find(aliases, card.id, &AliasGroup::entity_id);
        // Compared by word key, so an ignored name also covers other spellings with the same key.
        std::unordered_set<std::string> ignored_keys;
        if (const auto it = ignored.find(card.id); it != ignored.end())
            for (const auto& name : it->second)
                ignored_keys.insert(pattern::word_tokens(name));
        entries.push_back({card.id, card.title, card.type,
                           fold_names(candidate_names(card, surnames, group == aliases.end() ? nullptr : &*group),
                                      ignored_keys)});
    }
    return entries;
}

// Nested arrays without spaces, such as [["c1","Edith Vane","character",[["Edith
// Vane","title"],["Edith","derived"]]]]. The word keys are left out, as they follow from the
// names. The order of entries and names is part of the text.
std::string registry_signature_json(const std::vector<EntityEntry>& entries)
{
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntityEntry& entry = entries[i];
        out += i > 0 ? ",[" : "[";
        core::append_json_string(out, entry.id);
        out += ',';
        core::append_json_string(out, entry.title);
        out += ',';
        core::append_json_string(out, entry.kind);
        out += ",[";
        for (std::size_t k = 0; k < entry.names.size(); ++k) {
            out += k > 0 ? ",[" : "[";
            core::append_json_string(out, entry.names[k].name);
            out += ',';
            core::append_json_string(out, entry.names[k].source);
            out += ']';
        }
        out += "]]";
    }
    return out + "]";
}

std::string registry_signature(const std::vector<EntityEntry>& entries)
{
    return hex8(utf16_fnv1a(registry_signature_json(entries)));
}

EntityRegistry index_registry_names(std::vector<EntityEntry> entries)
{
    EntityRegistry registry;
    for (const auto& entry : entries)
        for (const auto& name : entry.names) {
            // Such a name stays in its entry, but without words it could not be matched in text.
            if (name.key.empty())
                continue;
            // The longest name sets the widest window that match_registry_names has to try.
            registry.max_name_words = std::max(registry.max_name_words, key_words(name.key));
            // Several entities may stand under one key; the matcher reports these as ambiguous.
            registry.name_index[name.key].push_back({entry.id, entry.title, entry.kind});
        }
    // Must come before the move on the next line, which empties `entries`.
    registry.signature = registry_signature(entries);
    registry.entries = std::move(entries);
    return registry;
}

// Confirmed aliases are merged in even when `include_cards` is false and the card texts give
// nothing. The narrator names come from the reading alone, so a confirmed alias does not add to
// them.
EntityRegistry build_entity_registry(const ScanInput& input, const std::vector<CardText>& card_texts,
                                     const std::vector<SavedAlias>& saved, bool include_cards)
{
    const SavedAliasGroups decisions = group_saved_aliases(saved, input.cards);
    AliasReading reading = read_alias_and_narrator_lines(card_texts, input.cards, include_cards);
    std::vector<AliasGroup> groups = reading.alias_groups;
    merge_confirmed(groups, decisions.confirmed);
    EntityRegistry registry = index_registry_names(build_entity_entries(input.cards, groups, decisions.ignored));
    registry.narrator_card_ids = std::move(reading.narrator_card_ids);
    registry.narrator_names = std::move(reading.narrator_names);
    return registry;
}

// Greedy, longest window first: with "edith vane" and "vane" both known, "Edith Vane" gives one
// match of two words and "Vane" is not reported again. The matches are therefore ordered by
// falling word count, then by position, not in text order.
std::vector<RegistryMatch> match_registry_names(const EntityRegistry& registry, std::string_view text)
{
    std::vector<RegistryMatch> matches;
    if (registry.name_index.empty() || text.empty())
        return matches;
    const TokenView view(text);
    const std::size_t n = view.spans.size();
    std::vector<bool> taken(n, false);
    // With no words `w` starts at 0 and the loop does not run; otherwise it ends at 0, before the
    // unsigned value could wrap.
    for (std::size_t w = std::min(n, registry.max_name_words); w >= 1; --w) {
        for (std::size_t s = 0; s + w <= n; ++s) {
            bool free = true;
            for (std::size_t k = s; k < s + w && free; ++k)
                free = !taken[k] && (k + 1 == s + w || view.adjacent[k]);
            if (!free)
                continue;
            std::string key = view.keys[s];
            for (std::size_t k = s + 1; k < s + w; ++k)
                key.append(" ").append(view.keys[k]);
            const auto found = registry.name_index.find(key);
            // A window refused here leaves its words free, so shorter windows may still use them.
            if (found == registry.name_index.end() || !boundaries_pass(view, s, w))
                continue;
            RegistryMatch match;
            // Rebuilt with single spaces, so it can differ from the source where the gap was wider
            // or held a stop; `start` remains the byte offset in the source.
            for (std::size_t k = s; k < s + w; ++k)
                match.text.append(k > s ? " " : "").append(view.token(k));
            match.entities = distinct_entities(found->second);
            match.start = view.spans[s].start;
            match.ambiguous = match.entities.size() > 1;
            matches.push_back(std::move(match));
            std::fill(taken.begin() + static_cast<std::ptrdiff_t>(s), taken.begin() + static_cast<std::ptrdiff_t>(s + w), true);
        }
    }
    return matches;
}

std::string_view remove_leading_article(std::string_view title)
{
    // An article further inside the title is part of the name and stays.
    if (const auto m = pattern::leading_article_pattern().find_at(title); m && m->start == 0)
        return title.substr(m->end);
    return title;
}

// The lower-case last word of the title without its article: "Edith Vane" gives "vane". A title of
// one word has no surname, so a lone first name does not enter the counts.
std::optional<std::string> surname_key(const CardEntry& card)
{
    if (card.type != "character")
        return std::nullopt;
    const auto words = split_on_whitespace(remove_leading_article(core::trim_unicode_white(card.title)));
    if (words.size() < 2)
        return std::nullopt;
    return pattern::unicode_lower(words.back());
}

// The result always has at least one piece, so front() and back() are valid. White space at either
// end gives an empty piece there, which is why the callers trim the title first.
std::vector<std::string_view> split_on_whitespace(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t last = 0;
    for (const pattern::Span& m : pattern::white_space_pattern().find_all(text)) {
        pieces.push_back(text.substr(last, m.start - last));
        last = m.end;
    }
    pieces.push_back(text.substr(last));
    return pieces;
}

// Needs a + 1 to be a valid index. Blanks and tabs join two words; a line break or a comma keeps
// them apart.
bool tokens_adjacent(std::string_view text, const std::vector<pattern::Span>& tokens, std::size_t a)
{
    const std::string_view gap = text.substr(tokens[a].end, tokens[a + 1].start - tokens[a].end);
    if (!gap.empty() && only_spaces_and_tabs(gap))
        return true;
    const std::string key =
        pattern::normalize_word_token(text.substr(tokens[a].start, tokens[a].end - tokens[a].start));
    if (key.empty())
        return false;
    // An honorific or a single-letter initial may be followed by a stop: "Mr. Hale" and "J. Hale"
    // have the gap ". " and join. At least one blank must follow the stop, so a gap of "." alone
    // does not join.
    if (pattern::honorific_words().contains(key) || (core::utf16_length(key) == 1 && !gap.empty()))
        return gap.size() > 1 && gap[0] == '.' && only_spaces_and_tabs(gap.substr(1));
    return false;
}

// Question words are excluded because they are often capitalised just for opening a sentence; "Did
// Vane" must not block "Vane" if "did" is among them.
bool is_name_like_word(std::string_view token)
{
    return starts_upper(token) && !pattern::question_words().contains(pattern::word_tokens(token));
}

}
