/*
 * Turns time statements read from a manuscript (ages, weekdays, and ages with the years between
 * them) into findings that wait for a scorer's verdict. The three builders take candidates from
 * the story readers, look up both passages, drop the pair if either is missing or marked, and
 * build two facts, earlier first, with a title and message. emit_pack_finding may refuse the
 * result; otherwise keep_pending_pair stores it beside the pair to be scored. Candidates refer to
 * hits by index, so the hit vectors must stay unchanged while the loop runs.
 */
#include "continuity/scoring/pair_builders.hpp"

#include <array>
#include <fmt/format.h>

#include "storyreaders/story_readers.hpp"
#include "core/chars.hpp"

namespace mirefold::continuity {

namespace {

using storyreaders::AgeHit;
using storyreaders::DayHit;
using models::ScorerPair;

constexpr std::string_view TIMELINE = "timeline";
constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                           "Friday", "Saturday", "Sunday"};

// The value key holds the age bounds and its title the manuscript's wording, so an age read as 30
// to 30 gets the key age:30-30 however it was worded. The passage ref and the hit's start in the
// id keep two ages in one passage apart.
Fact age_fact(const PairFrame& frame, const EntityRef& subject, const AgeHit& hit, const Passage& passage)
{
    const EntityRef value = statement_ref(fmt::format("age:{}-{}", hit.low, hit.high), hit.text);
    return pack_fact(subject, passage, value,
                     {core::trim_unicode_white(storyreaders::age_hit_span(frame.manuscript.chapters, hit)),
                      fmt::format("age:{}:{}", passage.ref, hit.start), "age", TIMELINE,
                      "Stated age read by the Continuity pack's ages checker."});
}

// Shares age_fact's value key, but the id and label say years, so one age hit used by both
// builders gives facts with different ids.
Fact years_fact(const PairFrame& frame, const EntityRef& subject, const AgeHit& hit, const Passage& passage)
{
    const EntityRef value = statement_ref(fmt::format("age:{}-{}", hit.low, hit.high), hit.text);
    const auto [sentence_start, sentence_end] = storyreaders::year_hit_span(frame.manuscript.chapters, hit);
    const std::string evidence = clip_to_hit(passage_text(passage), sentence_start, sentence_end, hit.start, hit.end);
    return pack_fact(subject, passage, value,
                     {evidence, fmt::format("years:{}:{}", passage.ref, hit.start), "years", TIMELINE,
                      "Stated age read by the Continuity pack's years checker."});
}

Fact weekday_fact(const EntityRef& subject, const DayHit& hit, const Passage& passage)
{
    // Lowercasing gives MONDAY and Monday the same key, day:monday, while the title keeps the
    // spelling found.
    const EntityRef value = statement_ref(fmt::format("day:{}", core::ascii_lower(hit.weekday)), std::string(hit.weekday));
    // The match passed on runs from statement_start to match_end, so a long sentence is cut around
    // that whole stretch and none of it is lost.
    const std::string evidence = clip_to_hit(passage_text(passage), hit.sentence_start, hit.sentence_end,
                                             hit.statement_start, hit.match_end);
    return pack_fact(subject, passage, value,
                     {evidence, fmt::format("day:{}:{}", passage.ref, hit.statement_start), "day", TIMELINE,
                      "The story's day, read by the Continuity pack's weekdays checker."});
}

// The story's days are keyed by the document they are told in.
EntityRef days_subject(const Passage& passage)
{
    const std::string& title = passage.path;
    // Without a file id the path stands in for it in the key, so passages of one path still share
    // a subject.
    return statement_ref(fmt::format("days:{}", passage.location.file_id.value_or(title)),
                         title.empty() ? std::string("The story's days") : title);
}

std::string years_phrase(const storyreaders::YearsHit& years)
{
    // Both bounds must be 1: a range of 1 to 2 goes through format_year_count and takes the
    // plural.
    if (years.low == 1 && years.high == 1)
        return "a year";
    return fmt::format("{} years", storyreaders::format_year_count(years.low, years.high));
}

}

// The order of the tests matters: 7 is also a multiple of 7, so the single week has to be caught
// before the division. 14 gives "2 weeks" and 10 gives "10 days".
std::string day_count_phrase(std::uint32_t count)
{
    if (count == 1)
        return "a day";
    if (count == 7)
        return "a week";
    if (count % 7 == 0)
        return fmt::format("{} weeks", count / 7);
    return fmt::format("{} days", count);
}

// The candidates must have been made from this same hits vector, since their indices are used
// unchecked. The ages aren't compared again here, yet the title says the person is younger later,
// so a candidate has to be such a pair already.
std::vector<PendingPair> pair_age_hits(const PairFrame& frame, const std::vector<AgeHit>& hits,
                                       const std::vector<storyreaders::CandidatePair>& candidates)
{
    std::vector<PendingPair> out;
    for (const storyreaders::CandidatePair& candidate : budgeted(candidates)) {
        const AgeHit& earlier = hits[candidate.first];
        const AgeHit& later = hits[candidate.second];
        const Passage* first = hit_passage(frame.manuscript, earlier.chapter, earlier.passage);
        const Passage* second = hit_passage(frame.manuscript, later.chapter, later.passage);
        // marked_passage is also true for null, so this test has to come before first and second
        // are dereferenced below.
        if (marked_passage(first) || marked_passage(second))
            continue;
        // The earlier hit's name gives the subject of both facts; a name the registry can't place
        // drops the pair.
        std::optional<EntityRef> subject = pack_subject(frame, earlier.person);
        if (!subject)
            continue;
        std::vector<Fact> facts{age_fact(frame, *subject, earlier, *first), age_fact(frame, *subject, later, *second)};
        std::string title = fmt::format("{} is younger later in the manuscript", subject->title);
        std::string message = fmt::format("The manuscript gives {} first and {} later. A flashback, a pretence or a "
                                          "mistaken belief can explain this; review the evidence.",
                                          earlier.text, later.text);
        // The subject is moved away here, so the facts and the title, which read it, have to be
        // built first.
        std::optional<Finding> finding = emit_pack_finding(
            frame, {std::move(*subject), "network:age", TIMELINE, std::move(facts), std::move(title), std::move(message)});
        if (finding)
            keep_pending_pair(out, std::move(*finding), storyreaders::age_pair(frame.manuscript.chapters, earlier, later));
    }
    return out;
}

std::vector<PendingPair> pair_ages(const ManuscriptReading& reading, const EntityRegistry& registry,
                                   std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const ReaderManuscript& manuscript = reading.manuscript();
    // A reference into the reading's cache: whichever of pair_ages and pair_years asks a reading
    // first fills it, and the other reuses it.
    const std::vector<AgeHit>& hits = reading.ages();
    const PairFrame frame{manuscript, reading.passages(), &registry, revision, preferences};
    return pair_age_hits(frame, hits, storyreaders::age_candidates(hits, storyreaders::READER_PAIR_CAP));
}

std::vector<PendingPair> pair_weekdays(const ManuscriptReading& reading, std::string_view revision,
                                       const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const ReaderManuscript& manuscript = reading.manuscript();
    const std::vector<DayHit> hits = storyreaders::read_weekdays(manuscript.chapters);
    const std::vector<storyreaders::CandidatePair> candidates = storyreaders::day_candidates(manuscript.chapters, hits);
    // No registry is needed, because days_subject makes the subject from the passage instead of
    // looking up a character.
    const PairFrame frame{manuscript, reading.passages(), nullptr, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::CandidatePair& candidate : budgeted(candidates)) {
        const DayHit& earlier = hits[candidate.first];
        const DayHit& later = hits[candidate.second];
        const Passage* first = hit_passage(manuscript, earlier.chapter, earlier.passage);
        const Passage* second = hit_passage(manuscript, later.chapter, later.passage);
        if (marked_passage(first) || marked_passage(second))
            continue;
        EntityRef subject = days_subject(*first);
        const std::uint32_t count = later.has_count ? later.count : 0;
        const std::string phrase = day_count_phrase(count);
        // The table starts at Monday, so parse_weekday has to number Monday 0. With Friday as 4
        // and a count of 10, (4 + 3) % 7 is 0, which is Monday. Reducing the count first keeps the
        // sum small however large the count, and the outer remainder keeps the index within the
        // table.
        const std::string_view expected = WEEKDAY_NAMES[(storyreaders::parse_weekday(earlier.weekday) + count % 7) % 7];
        std::vector<Fact> facts{weekday_fact(subject, earlier, *first), weekday_fact(subject, later, *second)};
        std::string title = fmt::format("{} comes {} after {}", later.weekday, phrase, earlier.weekday);
        std::string message = fmt::format(
            "The manuscript says it is {} and, counting {} on from it, that it is {}; {} after {} is {}. Days passing "
            "that the count leaves out, an earlier week, a mistaken belief or a dream can explain this; review the "
            "evidence.",
            earlier.weekday, phrase, later.weekday, phrase, earlier.weekday, expected);
        std::optional<Finding> finding = emit_pack_finding(
            frame, {std::move(subject), "network:day", TIMELINE, std::move(facts), std::move(title), std::move(message)});
        if (finding)
            keep_pending_pair(out, std::move(*finding), storyreaders::day_pair(manuscript.chapters, earlier, later));
    }
    return out;
}

std::vector<PendingPair> pair_years(const ManuscriptReading& reading, const EntityRegistry& registry,
                                    std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const ReaderManuscript& manuscript = reading.manuscript();
    const std::vector<AgeHit>& ages = reading.ages();
    const std::vector<storyreaders::YearsHit> years = storyreaders::read_years(manuscript.chapters);
    const std::vector<storyreaders::YearsCandidate> candidates = storyreaders::year_candidates(manuscript.chapters, ages, years);
    const PairFrame frame{manuscript, reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    // Each candidate joins three hits: earlier and later index ages, while years indexes the
    // separate list of elapsed-years statements.
    for (const storyreaders::YearsCandidate& candidate : budgeted(candidates)) {
        const AgeHit& earlier = ages[candidate.earlier];
        const AgeHit& later = ages[candidate.later];
        const storyreaders::YearsHit& gone_by = years[candidate.years];
        const Passage* first = hit_passage(manuscript, earlier.chapter, earlier.passage);
        const Passage* second = hit_passage(manuscript, later.chapter, later.passage);
        if (marked_passage(first) || marked_passage(second))
            continue;
        std::optional<EntityRef> subject = pack_subject(frame, earlier.person);
        if (!subject)
            continue;
        std::vector<Fact> facts{years_fact(frame, *subject, earlier, *first), years_fact(frame, *subject, later, *second)};
        const std::string phrase = years_phrase(gone_by);
        // The bounds are added pairwise: an age of 30 to 30 with 5 to 6 years gone by gives 35 to
        // 36. The message's "give or take a year" is wording only; no tolerance enters this sum.
        const std::string expected =
            storyreaders::format_year_count(earlier.low + gone_by.low, earlier.high + gone_by.high);
        std::string title = fmt::format("{}'s age doesn't fit the years that went by", subject->title);
        std::string message = fmt::format(
            "The manuscript gives {} as {}'s age, then \u201c{}\u201d, then {}; {} after {} would be {}, give or take a "
            "year. More years going by than the manuscript counts, an earlier time, a mistaken belief, or a dream or a "
            "picture can explain this; review the evidence.",
            earlier.text, subject->title, gone_by.text, later.text, phrase, earlier.text, expected);
        std::optional<Finding> finding = emit_pack_finding(
            frame, {std::move(*subject), "network:years", TIMELINE, std::move(facts), std::move(title), std::move(message)});
        if (finding)
            keep_pending_pair(out, std::move(*finding),
                              storyreaders::year_pair(manuscript.chapters, earlier, later, gone_by));
    }
    return out;
}

}
