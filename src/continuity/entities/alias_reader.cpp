/*
 * Finds the further names of cards and the narrators marked as unreliable from the cards' own text
 * and tags. Passages are first reduced to card texts, and each text is then matched to its card by
 * id and searched for a narrator mark and an alias line. Aliases are cleaned, checked against the
 * titles of the other cards and gathered into one group per card. The narrators' aliases are added
 * last, once every text has been read.
 */
#include "continuity/entities/alias_reader.hpp"

#include <unordered_map>

#include "storyreaders/reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "pattern/js_regex.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// Counted in UTF-16 units after cleaning: an alias of 120 units is kept, one of 121 is dropped.
inline constexpr std::size_t MAX_ALIAS_UNITS = 120;

// The "m" flag lets the line stand anywhere in the card text, and "i" accepts any letter case.
// Group 1 is the list after the label.
const pattern::Regex& alias_line_pattern()
{
    static const pattern::RegexPtr& re = *new const pattern::RegexPtr(pattern::cached_js_regex(R"re(^(?:Aliases?|Also known as|AKA|Nicknames?):\s*(.+)$)re", "imu"));
    return *re;
}

// Other words may stand before the whole word "unreliable", so "Narrator: charming but unreliable"
// matches.
const pattern::Regex& narrator_line_pattern()
{
    static const pattern::RegexPtr& re = *new const pattern::RegexPtr(pattern::cached_js_regex(R"re(^(?:Narrator|Reliability|Perspective):\s*.*?\bunreliable\b)re", "imu"));
    return *re;
}

// Unanchored, so a longer tag such as "unreliable-narrator" also matches.
const pattern::Regex& narrator_tag_pattern()
{
    static const pattern::RegexPtr& re = *new const pattern::RegexPtr(pattern::cached_js_regex("unreliable", "i"));
    return *re;
}

std::string_view first_word(std::string_view text)
{
    const auto words = models::collect_name_words(text);
    return words.empty() ? std::string_view() : words.front();
}

// One matching tag is enough; the text is searched only when no tag matches.
bool declares_unreliable_narrator(const CardText& card)
{
    for (const auto& tag : card.tags)
        if (pattern::js_is_match(narrator_tag_pattern(), tag))
            return true;
    return pattern::js_is_match(narrator_line_pattern(), card.text);
}

// Empty pieces are kept, so n separators give n + 1 pieces; the caller drops those without a word
// key. The pieces are views into `list`.
std::vector<std::string_view> split_alias_list(std::string_view list)
{
    std::vector<std::string_view> pieces;
    std::size_t last = 0;
    for (const pattern::Span& m : pattern::alias_separator_pattern().find_all(list)) {
        pieces.push_back(list.substr(last, m.start - last));
        last = m.end;
    }
    pieces.push_back(list.substr(last));
    return pieces;
}

// Trimmed twice: first so that the stops stand at the very end, then to remove blanks that stood
// before them. "Kit . " becomes "Kit .", then "Kit ", then "Kit".
std::string clean_alias(std::string_view piece)
{
    std::string_view text = core::trim_unicode_white(piece);
    if (const auto stops = pattern::trailing_stops_pattern().find_at(text))
        text = text.substr(0, stops->start);
    return std::string(core::trim_unicode_white(text));
}

}

// A card passage with an id must have its `plain_text` set, as it is dereferenced here.
std::vector<CardText> card_texts_of_passages(const std::vector<Passage>& passages)
{
    std::vector<CardText> out;
    for (const auto& passage : passages)
        if (passage.group == GROUP_CARD && passage.card_id)
            out.push_back({*passage.card_id, *passage.plain_text, passage.tags});
    return out;
}

AliasReading read_alias_and_narrator_lines(const std::vector<CardText>& texts, const std::vector<CardEntry>& cards,
                                           bool include_cards)
{
    AliasReading reading;
    if (!include_cards)
        return reading;
    std::unordered_set<std::string> title_keys;
    std::unordered_map<std::string, const CardEntry*> by_id;
    for (const auto& card : cards) {
        if (std::string key = pattern::word_tokens(card.title); !key.empty())
            title_keys.insert(std::move(key));
        // The first card with an id wins. The pointers lead into `cards`, which must stay
        // unchanged while they are in use.
        by_id.emplace(card.id, &card);
    }
    // Holds positions in `alias_groups` rather than pointers, because a growing vector may move
    // its elements.
    std::unordered_map<std::string, std::size_t> group_of;
    for (const auto& text : texts) {
        const auto found = by_id.find(text.card_id);
        if (found == by_id.end())
            continue;
        const CardEntry& card = *found->second;
        if (declares_unreliable_narrator(text)) {
            reading.narrator_card_ids.insert(card.id);
            // Both the whole title and its first name word are stored, since a point of view may
            // be given by either.
            reading.narrator_names.insert(pattern::unicode_lower(core::trim_unicode_white(card.title)));
            if (const auto word = first_word(card.title); !word.empty())
                reading.narrator_names.insert(pattern::unicode_lower(word));
        }
        const auto caps = pattern::js_captures(alias_line_pattern(), text.text);
        if (!caps)
            continue;
        // The card's own title is in `title_keys` too; this key lets an alias that repeats it
        // through the check below.
        const std::string own_key = pattern::word_tokens(card.title);
        for (std::string_view piece : split_alias_list(pattern::js_capture_text(*caps, text.text, 1))) {
            std::string alias = clean_alias(piece);
            if (core::utf16_length(alias) > MAX_ALIAS_UNITS)
                continue;
            const std::string key = pattern::word_tokens(alias);
            // A name that is another card's title is never an alias of this one.
            if (key.empty() || (title_keys.contains(key) && key != own_key))
                continue;
            // The group is opened at the first accepted alias, so a card whose aliases are all
            // dropped has no group.
            auto [at, created] = group_of.emplace(card.id, reading.alias_groups.size());
            if (created)
                reading.alias_groups.push_back({card.id, {}});
            reading.alias_groups[at->second].names.push_back(std::move(alias));
        }
    }
    // Runs after all texts, because a card's alias line and its narrator mark may come from
    // different texts in either order.
    for (const auto& group : reading.alias_groups)
        if (reading.narrator_card_ids.contains(group.entity_id))
            for (const auto& name : group.names)
                reading.narrator_names.insert(pattern::unicode_lower(name));
    return reading;
}

}
