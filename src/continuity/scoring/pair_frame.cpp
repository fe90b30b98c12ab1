/*
 * Supplies what the pair builders share: one reading of the manuscript with caches filled on
 * demand, lookups from hits to passages and subjects, quoting of evidence, and the last steps from
 * candidate to pending pair. A builder resolves its passages first, packs each hit as a fact with
 * its quotation, passes the candidate through emit_pack_finding and stores what comes back with
 * keep_pending_pair. Text positions are byte offsets into UTF-8, while quotation lengths are
 * measured in UTF-16 units.
 */
#include "continuity/scoring/pair_frame.hpp"

#include <algorithm>

#include "storyreaders/people_index.hpp"
#include "continuity/entities/name_resolution.hpp"
#include "continuity/findings/findings.hpp"
#include "continuity/findings/rule_candidates.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::continuity {

namespace {

// The match counts toward neither the 300 nor the 200, so a clipped quotation can reach 500 units
// plus the match.
inline constexpr std::size_t WHOLE_SENTENCE_UNITS = 800;
inline constexpr std::size_t UNITS_BEFORE_MATCH = 300;
inline constexpr std::size_t UNITS_AFTER_MATCH = 200;

char32_t code_point_at(std::string_view text, std::size_t at)
{
    // decode_utf8 advances the offset it is given; taking it by value here leaves the caller's
    // position where it was.
    return core::decode_utf8(text, at);
}

// Back from the match start by whole characters within the budget, never before the sentence, then
// forward to the first space so the window starts on a word.
std::size_t window_start(std::string_view text, std::size_t sentence_start, std::size_t match_start)
{
    std::size_t start = match_start;
    std::size_t units = 0;
    while (start > sentence_start) {
        const std::size_t previous = core::floor_char_boundary(text, start - 1);
        const std::size_t width = core::utf16_width(code_point_at(text, previous));
        // A character is taken whole or not at all: with 299 units used, one of width 2 would make
        // 301, so the walk stops at 299.
        if (units + width > UNITS_BEFORE_MATCH)
            break;
        units += width;
        start = previous;
    }
    if (start == sentence_start)
        return start;
    // The offset returned is that of the space itself, which clip_to_hit trims off. With no space
    // before the match the window keeps its start, even inside a word.
    for (std::size_t at = start; at < match_start;) {
        const std::size_t here = at;
        if (core::is_unicode_white_space(core::decode_utf8(text, at)))
            return here;
    }
    return start;
}

// On from the match end within the budget, never past the sentence, then back to the last space.
std::size_t window_end(std::string_view text, std::size_t sentence_end, std::size_t match_end)
{
    std::size_t end = match_end;
    std::size_t units = 0;
    while (end < sentence_end) {
        std::size_t next = end;
        const std::size_t width = core::utf16_width(core::decode_utf8(text, next));
        if (units + width > UNITS_AFTER_MATCH)
            break;
        units += width;
        end = next;
    }
    if (end == sentence_end)
        return end;
    // The scan begins at match_end, so pulling back never cuts into the match. With no space after
    // it, the end stays where the budget ran out.
    std::optional<std::size_t> last_space;
    for (std::size_t at = match_end; at < end;) {
        const std::size_t here = at;
        if (core::is_unicode_white_space(core::decode_utf8(text, at)))
            last_space = here;
    }
    return last_space.value_or(end);
}

}

storyreaders::PeopleIndex manuscript_people(const ReaderManuscript& manuscript)
{
    return storyreaders::people_in_passages(manuscript.chapters, storyreaders::chapter_word_count(manuscript.chapters));
}

ManuscriptReading::ManuscriptReading(const PassageSet& passages)
    : passages_(passages), manuscript_(reader_chapters(passages.passages))
{
}

const storyreaders::PeopleIndex& ManuscriptReading::people() const
{
    // The first call writes the mutable cache, so despite the const it must not run on two threads
    // at once. Nothing resets the cache, so the reference holds for the reading's lifetime.
    if (!people_)
        people_ = manuscript_people(manuscript_);
    return *people_;
}

const std::vector<storyreaders::AgeHit>& ManuscriptReading::ages() const
{
    // Reading ages needs the people index, so the first call here may fill both caches.
    if (!ages_)
        ages_ = storyreaders::read_ages(manuscript_.chapters, people());
    return *ages_;
}

std::string_view passage_text(const Passage& passage)
{
    return passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
}

const Passage* hit_passage(const ReaderManuscript& manuscript, std::size_t chapter, std::size_t passage)
{
    // The chapter test has to come first, because the second test indexes passages by chapter.
    if (chapter >= manuscript.passages.size() || passage >= manuscript.passages[chapter].size())
        return nullptr;
    return manuscript.passages[chapter][passage];
}

bool marked_passage(const Passage* passage)
{
    return !passage || passage->flashback || passage->unreliable;
}

std::optional<EntityRef> pack_subject(const PairFrame& frame, std::string_view name)
{
    if (!frame.registry)
        return std::nullopt;
    return entity_ref_for_name(*frame.registry, name, std::string_view("character"));
}

EntityRef statement_ref(std::string key, std::string title)
{
    EntityRef ref;
    ref.key = std::move(key);
    ref.title = std::move(title);
    return ref;
}

Fact pack_fact(const EntityRef& person, const Passage& passage, const EntityRef& value, const PackFactText& text)
{
    Fact fact;
    fact.id = text.statement;
    fact.subject = person;
    fact.attribute = text.label;
    fact.object = value;
    fact.group = text.group;
    fact.evidence = make_evidence(passage, text.evidence_text, value, EVIDENCE_STATED, text.note);
    fact.certainty = CERTAINTY_EXPLICIT;
    return fact;
}

std::string clip_to_hit(std::string_view text, std::size_t sentence_start, std::size_t sentence_end,
                        std::size_t match_start, std::size_t match_end)
{
    // All offsets are bytes into the whole text, not into the sentence, and substr throws if
    // sentence_start lies past the end.
    const std::string_view sentence = text.substr(sentence_start, sentence_end - sentence_start);
    if (core::utf16_length(sentence) <= WHOLE_SENTENCE_UNITS)
        return std::string(core::trim_unicode_white(sentence));
    const std::size_t start = window_start(text, sentence_start, match_start);
    const std::size_t end = window_end(text, sentence_end, match_end);
    return std::string(core::trim_unicode_white(text.substr(start, end - start)));
}

std::optional<Finding> emit_pack_finding(const PairFrame& frame, PackCandidate candidate)
{
    CandidateFinding finding;
    finding.subject = std::move(candidate.subject);
    finding.record_key = candidate.record_key;
    finding.group = candidate.group;
    // The evidence is copied out while the facts are still here; the next statement moves them
    // away.
    for (const Fact& fact : candidate.facts)
        finding.evidence.push_back(fact.evidence);
    finding.facts = std::move(candidate.facts);
    finding.title = std::move(candidate.title);
    finding.message = std::move(candidate.message);
    EmittedFindings emitted = emit_findings({std::move(finding)}, frame.passages, frame.revision, frame.preferences, 1);
    if (emitted.findings.empty())
        return std::nullopt;
    return std::move(emitted.findings.front());
}

void keep_pending_pair(std::vector<PendingPair>& out, Finding finding, models::ScorerPair pair)
{
    // Copy first, then move: the other way round the finding would receive a moved-from pair.
    finding.model_pair = pair;
    out.push_back(PendingPair{std::move(finding), std::move(pair)});
}

}
