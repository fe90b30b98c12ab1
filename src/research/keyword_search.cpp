/*
 * Ranks the passages of a prebuilt index against a typed query and cuts a snippet for each hit.
 * The search first turns the query into quoted phrases, entity mentions and a list of distinct
 * terms, in that order, because the terms are built from the other two. Each passage that passes
 * the kind and scope filters is then scored on its own, and the survivors are sorted and cut to
 * the limit before a snippet is made. Index and snapshot are only read. Snippet positions count
 * UTF-16 units, while spans in the query count bytes.
 */
#include "research/keyword_search.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"
#include "research/utf16_text.hpp"

namespace mirefold::research {

namespace {

constexpr double BM25_K1 = 1.2;
constexpr double BM25_B = 0.75;
constexpr double PHRASE_BONUS = 2.0;
constexpr std::size_t SNIPPET_BEFORE = 100;
constexpr std::size_t SNIPPET_AFTER = 140;

// The earliest place where one of the terms occurs, whatever their order in the list. Terms are
// lowered here because phrases arrive as the user typed them.
std::optional<std::size_t> first_term_position(std::u16string_view lower_text, const std::vector<std::string>& terms)
{
    std::optional<std::size_t> first;
    for (const std::string& term : terms) {
        const std::size_t at = lower_text.find(to_utf16_units(pattern::unicode_lower(term)));
        if (at != std::u16string_view::npos && (!first || at < *first))
            first = at;
    }
    return first;
}

// Cuts at spaces so that no word is split: a match at 300 in a long text starts after the last
// space at or before 200 and ends at the first space from 440 on. The text must not be empty,
// since its size less one is taken.
std::string snippet_around(std::u16string_view text, std::size_t position)
{
    std::size_t start = std::min(position > SNIPPET_BEFORE ? position - SNIPPET_BEFORE : 0, text.size() - 1);
    const std::size_t space_before = text.rfind(u' ', start);
    // With no space to the left, the snippet runs from the beginning of the text and gets no
    // leading ellipsis.
    start = space_before == std::u16string_view::npos ? 0 : space_before + 1;
    std::size_t end = text.size();
    if (position + SNIPPET_AFTER < text.size())
        end = std::min(text.find(u' ', position + SNIPPET_AFTER), text.size());
    std::string out = start > 0 ? std::string(ELLIPSIS) : std::string();
    out += from_utf16_units(text.substr(start, end - start));
    if (end < text.size())
        out += ELLIPSIS;
    return out;
}

// Keeps the order of first appearance. A term listed twice would be scored twice.
void append_distinct(std::vector<std::string>& terms, std::vector<std::string> words)
{
    for (std::string& word : words)
        if (std::ranges::find(terms, word) == terms.end())
            terms.push_back(std::move(word));
}

std::string without_quoted_phrases(std::string_view query)
{
    std::string out;
    std::size_t last = 0;
    for (const pattern::Span& match : quoted_phrase_pattern().find_all(query)) {
        // The space keeps the words around a removed phrase apart: a phrase between "a" and "b"
        // leaves "a b", not "ab".
        out.append(query.substr(last, match.start - last)).append(" ");
        last = match.end;
    }
    return out.append(query.substr(last));
}

// Free words come first, then the words of phrases, then those of entity names; hits list their
// terms in this order. A mentioned entity brings in all its names, so a passage that uses another
// of them can still score.
std::vector<std::string> query_terms(const PassageIndex& index, std::string_view query,
                                     const std::vector<std::string>& phrases, const std::vector<EntityMention>& mentions)
{
    std::vector<std::string> terms;
    append_distinct(terms, index_tokens(without_quoted_phrases(query)));
    for (const std::string& phrase : phrases)
        append_distinct(terms, index_tokens(phrase));
    for (const EntityMention& mention : mentions) {
        if (mention.ambiguous)
            continue;
        for (const continuity::EntityEntry& entry : index.entities)
            if (entry.id == mention.candidates.front().entity_id)
                for (const continuity::EntityName& name : entry.names)
                    append_distinct(terms, index_tokens(name.name));
    }
    return terms;
}

// The name source of the entity's name with that key; a later entry of the same id wins.
std::string name_source_of(const std::vector<continuity::EntityEntry>& entities, std::string_view entity_id,
                           std::string_view key)
{
    std::string source;
    for (const continuity::EntityEntry& entry : entities)
        if (entry.id == entity_id)
            for (const continuity::EntityName& name : entry.names)
                if (name.key == key)
                    source = name.source;
    return source;
}

// Points into the index's passages, so the index must stay unchanged until the hits are built.
struct Scored {
    const IndexedPassage* record = nullptr;
    double score = 0.0;
    std::vector<std::string> terms;
};

std::optional<Scored> score_record(const PassageIndex& index, const IndexedPassage& record,
                                   const std::vector<std::string>& terms, const std::vector<std::string>& lower_phrases)
{
    // A phrase matches as plain text, even inside a longer word, and one missing phrase rules the
    // record out before any scoring.
    for (const std::string& phrase : lower_phrases)
        if (record.lower_text.find(phrase) == std::string::npos)
            return std::nullopt;
    Scored scored{&record, 0.0, {}};
    const auto n = static_cast<double>(index.passages.size());
    const double avgdl = index.average_tokens == 0.0 ? 1.0 : index.average_tokens;
    // Longer passages need more occurrences for the same score. At average length this is 1.2 and
    // a single occurrence weighs 2.2 / 2.2 = 1; at twice the average it is 2.1 and the weight
    // falls to 2.2 / 3.1, about 0.71.
    const double norm =
        BM25_K1 * ((1.0 - BM25_B) + BM25_B * static_cast<double>(record.token_count) / avgdl);
    for (const std::string& term : terms) {
        const auto count = record.term_counts.find(term);
        if (count == record.term_counts.end() || count->second == 0)
            continue;
        const auto tf = static_cast<double>(count->second);
        const auto found_df = index.document_frequency.find(term);
        const double df = found_df == index.document_frequency.end() ? 0.0 : static_cast<double>(found_df->second);
        // The added 1 keeps the logarithm above zero for common terms: with 10 passages that all
        // hold the term it is ln(0.5 / 10.5 + 1), about 0.047, where without it the term would
        // count against the passage.
        const double idf = std::log((n - df + 0.5) / (df + 0.5) + 1.0);
        scored.score += idf * tf * (BM25_K1 + 1.0) / (tf + norm);
        scored.terms.push_back(term);
    }
    // The bonus is the same for every record that gets this far, so it does not change their
    // order, but it keeps a record that matched by phrase alone above zero.
    scored.score += PHRASE_BONUS * static_cast<double>(lower_phrases.size());
    if (!(scored.score > 0.0))
        return std::nullopt;
    return scored;
}

// Rounding happens here, after sorting, so two hits showing the same score may still have been
// ranked by a finer difference.
PassageHit build_passage_hit(const Scored& scored, const std::vector<std::string>& phrases)
{
    std::vector<std::string> snippet_terms = phrases;
    snippet_terms.insert(snippet_terms.end(), scored.terms.begin(), scored.terms.end());
    return {.location = scored.record->location,
            .ref = scored.record->ref,
            .kind = scored.record->kind,
            .snippet = passage_snippet(scored.record->text, snippet_terms),
            .terms = scored.terms,
            .score = round_score(scored.score)};
}

bool contains(const std::vector<std::string>& list, std::string_view word)
{
    return std::ranges::find(list, word) != list.end();
}

}

std::vector<std::string> quoted_phrases(std::string_view query)
{
    std::vector<std::string> phrases;
    for (const pattern::Captures& caps : quoted_phrase_pattern().captures_all(query)) {
        const std::string_view phrase = core::trim_unicode_white(pattern::js_capture_text(caps, query, 1));
        if (!phrase.empty())
            phrases.emplace_back(phrase);
    }
    return phrases;
}

double round_score(double score)
{
    return std::round(score * 1000.0) / 1000.0;
}

// A text of at most 240 units comes back whole, a longer one is cut around its first match, and a
// longer one without a match gives its first 240 units and an ellipsis.
std::string passage_snippet(std::string_view text, const std::vector<std::string>& terms)
{
    const std::u16string units = to_utf16_units(text);
    const std::optional<std::size_t> position = first_term_position(to_utf16_units(pattern::unicode_lower(text)), terms);
    // The position was found in the lowered text, which can be longer than the original, so it is
    // held within the original's size.
    if (position && units.size() > SNIPPET_UNITS)
        return snippet_around(units, std::min(*position, units.size()));
    if (units.size() <= SNIPPET_UNITS)
        return from_utf16_units(units);
    return from_utf16_units(std::u16string_view(units).substr(0, SNIPPET_UNITS)) + std::string(ELLIPSIS);
}

std::vector<EntityMention> score_index_matches(const std::vector<continuity::EntityEntry>& entities,
                                               std::string_view query)
{
    std::vector<EntityMention> mentions;
    const continuity::EntityRegistry registry = continuity::index_registry_names(entities);
    for (const continuity::RegistryMatch& match : continuity::match_registry_names(registry, query)) {
        const std::string key = pattern::word_tokens(match.text);
        EntityMention mention;
        mention.text = match.text;
        // Turns a byte position into UTF-16 units: after "é " the match starts at byte 3 but at
        // offset 2.
        mention.offset = core::utf16_length(query.substr(0, match.start));
        mention.ambiguous = match.ambiguous;
        for (const continuity::RegistryEntity& entity : match.entities)
            mention.candidates.push_back(
                {entity.id, entity.title, entity.kind, name_source_of(entities, entity.id, key)});
        mentions.push_back(std::move(mention));
    }
    return mentions;
}

Result<KeywordSearchResult> search_passage_index(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                                 std::string_view query, const std::optional<std::string>& scope_id,
                                                 const std::vector<std::string>& kinds, std::size_t limit)
{
    if (index.project_id != snapshot.project_id)
        return std::unexpected(std::string(OTHER_PROJECT_INDEX));
    // Without a scope id the whole manuscript is searched; an unknown id is an error and does not
    // fall back to it.
    const std::string& wanted = scope_id ? *scope_id : snapshot.manuscript_id;
    const auto scope = std::ranges::find(snapshot.scopes, wanted, &SnapshotScope::id);
    if (scope == snapshot.scopes.end())
        return std::unexpected(std::string(NO_MANUSCRIPT_SCOPE));

    const std::vector<std::string> phrases = quoted_phrases(query);
    const std::vector<EntityMention> mentions = score_index_matches(index.entities, query);
    const std::vector<std::string> terms = query_terms(index, query, phrases, mentions);
    std::vector<std::string> lower_phrases;
    for (const std::string& phrase : phrases)
        lower_phrases.push_back(pattern::unicode_lower(phrase));
    const std::unordered_set<std::string> scope_documents(scope->document_ids.begin(), scope->document_ids.end());

    KeywordSearchResult result;
    result.query = std::string(query);
    result.scope_label = scope->path;
    result.kinds = kinds;
    result.indexed_count = index.passages.size();
    std::vector<Scored> matches;
    for (const IndexedPassage& record : index.passages) {
        if (!contains(kinds, record.kind))
            continue;
        // A passage other than a card that has no document belongs to no scope and is skipped.
        if (record.kind != "card" && !(record.document_id && scope_documents.contains(*record.document_id)))
            continue;
        ++result.searched_count;
        if (auto scored = score_record(index, record, terms, lower_phrases))
            matches.push_back(std::move(*scored));
    }
    // Counted before the limit applies, so it can exceed the number of hits.
    result.match_count = matches.size();
    // Stable, so passages with equal scores stay in index order.
    std::ranges::stable_sort(matches, [](const Scored& a, const Scored& b) { return a.score > b.score; });
    // A limit of 0 still gives one hit, and 200 gives at most 50.
    const std::size_t effective = limit == 0 ? 1 : std::min(limit, MAX_KEYWORD_HITS);
    for (std::size_t i = 0; i < std::min(effective, matches.size()); ++i)
        result.hits.push_back(build_passage_hit(matches[i], phrases));

    result.whole_project = scope->id == snapshot.manuscript_id && contains(kinds, "manuscript") && contains(kinds, "card");
    result.index_modified = index.content_modified;
    // Any difference counts, not just an older index; the hits are returned all the same.
    result.out_of_date = index.content_modified != snapshot.content_modified;
    // An ambiguous mention is handed back with its candidates. It added no entity names to the
    // terms, though its own words in the query still count.
    for (const EntityMention& mention : mentions) {
        if (mention.ambiguous) {
            result.ambiguous_mentions.push_back(mention);
            continue;
        }
        const EntityCandidate& only = mention.candidates.front();
        result.resolved_mentions.push_back({mention.text, only.entity_id, only.title, only.kind, only.name_source});
    }
    return result;
}

}
