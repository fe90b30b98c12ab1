/*
 * Ranks the passages of a manuscript scope twice, by the caller's meaning scores and by the word
 * search, and builds the answer from the fused order. search_by_meaning turns away unsuitable
 * questions and passes the bare score values to meaning_search_ranked, which runs both rankings
 * and the fusion. Scores carry no passage id, so they must come in the order passages_in_scope
 * returns. A passage is known throughout by its position, which is used directly as a subscript of
 * index.passages and so must equal the record's place there. Word hits carry refs instead and are
 * mapped back to positions.
 */
#include "research/meaning_ranking.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"
#include "research/question_patterns.hpp"
#include "research/question_router.hpp"
#include "research/utf16_text.hpp"

namespace mirefold::research {

namespace {

bool is_blank(std::string_view text)
{
    return core::trim_unicode_white(text).empty();
}

// The text's size counts as a boundary, so a piece may end where the text does. The size test also
// keeps a later substr from throwing on an offset past the end.
bool on_boundary(std::string_view text, std::uint64_t at)
{
    return at <= text.size() && core::floor_char_boundary(text, at) == at;
}

// Terms must be in normalized form, since each word is normalized before the lookup. The range
// still covers the word as written: with the term "fox", all of "Fox's" is highlighted.
std::vector<ByteRange> highlight_ranges(std::string_view excerpt, const std::unordered_set<std::string>& terms)
{
    std::vector<ByteRange> ranges;
    if (terms.empty())
        return ranges;
    for (const pattern::Span& match : word_pattern().find_all(excerpt))
        if (terms.contains(pattern::normalize_word_token(excerpt.substr(match.start, match.end - match.start))))
            ranges.push_back({match.start, match.end});
    return ranges;
}

}

Result<std::vector<std::uint64_t>> passages_in_scope(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                                     const std::optional<std::string>& scope_id)
{
    if (index.project_id != snapshot.project_id)
        return std::unexpected(std::string(OTHER_PROJECT_INDEX));
    // Without a scope id the whole manuscript's scope is used; search_by_meaning repeats this
    // choice for its label and arguments.
    const std::string& wanted = scope_id ? *scope_id : snapshot.manuscript_id;
    const auto scope = std::ranges::find(snapshot.scopes, wanted, &SnapshotScope::id);
    if (scope == snapshot.scopes.end())
        return std::unexpected(std::string(NO_MANUSCRIPT_SCOPE));
    const std::unordered_set<std::string> documents(scope->document_ids.begin(), scope->document_ids.end());
    std::vector<std::uint64_t> positions;
    for (const IndexedPassage& passage : index.passages)
        if (passage.kind == "manuscript" && passage.document_id && documents.contains(*passage.document_id))
            positions.push_back(passage.position);
    // Callers pair scores with these positions by place in the list, so the order must not depend
    // on how the index stores its records.
    std::ranges::sort(positions);
    return positions;
}

Result<KeywordSearchResult> keyword_ranks_in_scope(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                                   std::string_view question,
                                                   const std::optional<std::string>& scope_id)
{
    // Passes the same cap that fuse_ranks applies, as hits past it would add nothing to the
    // fusion.
    return search_passage_index(index, snapshot, question, scope_id, {"manuscript"}, FUSION_WORDS_TOP);
}

std::vector<std::uint64_t> rank_passages_by_meaning(const std::vector<std::uint64_t>& scope_passages,
                                                    const std::vector<float>& scores)
{
    std::vector<std::size_t> order(std::min(scope_passages.size(), scores.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // NaN compares false with everything, so without the second test it would tie with every score
    // and the sort would lack a consistent order. Stability keeps ties in scope order.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        return scores[a] > scores[b] || (!std::isnan(scores[a]) && std::isnan(scores[b]));
    });
    std::vector<std::uint64_t> positions;
    positions.reserve(order.size());
    for (const std::size_t i : order)
        positions.push_back(scope_passages[i]);
    return positions;
}

// With k = 60 and word_weight = 0.5, a passage first by meaning and absent from the word hits gets
// 1/61, about 0.0164. One that is second in both gets 1/62 + 0.5/62, about 0.0242, and overtakes
// it.
std::vector<std::pair<std::uint64_t, double>> fuse_ranks(const std::vector<std::uint64_t>& meaning_order,
                                                         const std::vector<std::uint64_t>& keyword_order,
                                                         double word_weight, double k)
{
    std::map<std::uint64_t, double> fused;
    for (std::size_t r = 0; r < meaning_order.size(); ++r)
        fused[meaning_order[r]] = 1.0 / ((static_cast<double>(r) + k) + 1.0);
    const std::size_t taken = std::min(keyword_order.size(), FUSION_WORDS_TOP);
    // A position missing from the meaning order starts at zero here and is ranked by its word
    // share alone.
    for (std::size_t q = 0; q < taken; ++q)
        fused[keyword_order[q]] += word_weight / ((static_cast<double>(q) + k) + 1.0);
    std::vector<std::pair<std::uint64_t, double>> pairs(fused.begin(), fused.end());
    // The map hands the pairs over by position, so a stable sort on the score alone leaves equal
    // scores, and scores that do not compare, lowest position first.
    std::ranges::stable_sort(pairs, [](const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

Result<MeaningRanking> meaning_search_ranked(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                             std::string_view question, const std::optional<std::string>& scope_id,
                                             const std::vector<float>& scores)
{
    MeaningRanking ranking;
    ranking.scope_passages = MF_TRY(passages_in_scope(index, snapshot, scope_id));
    // A list of another length would pair scores with the wrong passages, so it is refused before
    // any ranking.
    if (scores.size() != ranking.scope_passages.size())
        return std::unexpected(std::string(SCORES_DO_NOT_MATCH));
    ranking.keyword_result = MF_TRY(keyword_ranks_in_scope(index, snapshot, question, scope_id));
    std::unordered_map<std::string, std::uint64_t> position_by_ref;
    for (const std::uint64_t position : ranking.scope_passages)
        position_by_ref.emplace(index.passages[position].ref, position);
    // Keeps the word search's order, which fuse_ranks reads as rank; hits whose ref is not in
    // scope are dropped and the later ones move up.
    for (const PassageHit& hit : ranking.keyword_result.hits)
        if (const auto found = position_by_ref.find(hit.ref); found != position_by_ref.end())
            ranking.keyword_order.push_back(found->second);
    ranking.meaning_order = rank_passages_by_meaning(ranking.scope_passages, scores);
    ranking.fused = fuse_ranks(ranking.meaning_order, ranking.keyword_order, FUSION_WORD_WEIGHT, FUSION_K);
    return ranking;
}

// In "One. Two. Three." the piece from 5 to 9 gives "Two." with an ellipsis on both sides, while 0
// to 4 gives "One." with one only after it. Blank text beside the piece adds none. A reversed
// range, or one that would split a character, falls back to the whole text.
std::string piece_excerpt(std::string_view text, const std::optional<ByteRange>& piece)
{
    if (!piece || piece->start > piece->end || !on_boundary(text, piece->start) || !on_boundary(text, piece->end))
        return std::string(core::trim_unicode_white(text));
    std::string excerpt;
    if (!is_blank(text.substr(0, piece->start)))
        excerpt += ELLIPSIS;
    excerpt += text.substr(piece->start, piece->end - piece->start);
    if (!is_blank(text.substr(piece->end)))
        excerpt += ELLIPSIS;
    return excerpt;
}

Result<ResearchAnswer> search_by_meaning(const PassageIndex& index, const ResearchSnapshot& snapshot,
                                         std::string_view question, const std::optional<std::string>& scope_id,
                                         const std::vector<PassageScore>& scores, std::size_t limit)
{
    if (core::utf16_length(question) > MAX_QUESTION_UNITS)
        return std::unexpected(std::string(QUESTION_TOO_LONG));
    if (is_writing_request(question))
        return research_answer_for_mode("refusal", {});
    if (is_blank(question))
        return std::unexpected(std::string(MEANING_QUESTION_MISSING));
    std::vector<float> values;
    values.reserve(scores.size());
    for (const PassageScore& score : scores)
        values.push_back(score.score);
    const MeaningRanking ranking = MF_TRY(meaning_search_ranked(index, snapshot, question, scope_id, values));

    // Both sizes are equal by now, because meaning_search_ranked returns an error otherwise.
    const std::size_t scored = std::min(scores.size(), ranking.scope_passages.size());
    std::unordered_map<std::uint64_t, std::optional<ByteRange>> piece_by_position;
    for (std::size_t i = 0; i < scored; ++i)
        piece_by_position.emplace(ranking.scope_passages[i], scores[i].piece);
    std::unordered_map<std::string, std::unordered_set<std::string>> terms_by_ref;
    for (const PassageHit& hit : ranking.keyword_result.hits)
        terms_by_ref[hit.ref].insert(hit.terms.begin(), hit.terms.end());
    const std::unordered_set<std::string> no_terms;

    FindPassagesResult result;
    result.query = std::string(question);
    // The fused list holds every scope passage, even one scored minus infinity, since its rank
    // still earns a share. Such passages can therefore fill the last places up to the limit.
    for (const auto& [position, score] : ranking.fused) {
        if (result.passages.size() >= limit)
            break;
        const IndexedPassage& passage = index.passages[position];
        // Blank passages are skipped without using up the limit.
        if (is_blank(passage.text))
            continue;
        const auto piece = piece_by_position.find(position);
        const auto terms = terms_by_ref.find(passage.ref);
        MeaningHit hit{passage.location, passage.ref,
                       piece_excerpt(passage.text, piece == piece_by_position.end() ? std::nullopt : piece->second),
                       {}, score, terms != terms_by_ref.end()};
        // Searched in the finished excerpt, so the ranges count any leading ellipsis and do not
        // fit the passage's full text.
        hit.highlights = highlight_ranges(hit.excerpt, hit.word_match ? terms->second : no_terms);
        result.passages.push_back(std::move(hit));
    }
    const std::string& used_scope = scope_id ? *scope_id : snapshot.manuscript_id;
    result.method = std::string(FUSED_METHOD);
    // The lookup finds its scope because passages_in_scope has already refused an unknown id.
    result.scope_label = std::ranges::find(snapshot.scopes, used_scope, &SnapshotScope::id)->path;
    result.index_modified = index.content_modified;
    result.scope_passage_count = ranking.scope_passages.size();
    // Counts over the whole scope, not just the passages returned, those with text but no scored
    // piece.
    for (std::size_t i = 0; i < scored; ++i)
        if (!scores[i].piece && !is_blank(index.passages[ranking.scope_passages[i]].text))
            ++result.unread_count;
    // A stale index is reported, not refused: the passages are still returned.
    result.out_of_date = index.content_modified != snapshot.content_modified;

    const nlohmann::json arguments{{"query", std::string(question)}, {"scopeId", used_scope}, {"limit", limit}};
    return research_answer_for_mode("meaning", {ToolCall{"find_passages", arguments, std::move(result)}});
}

}
