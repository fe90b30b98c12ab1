/*
 * Turns what the story readers find about deaths, stated limits, places, objects, acquaintance and
 * family relations into findings, each kept with the pair its checker scores. The six builders
 * take one path: read hits from the chapters, join them into candidates, drop a candidate with a
 * marked passage or an unresolved person, word two facts with a title and message, and pass the
 * result to keep_if_emitted. Candidates hold indexes into the hit lists, so those lists must keep
 * their order and size until the loop ends. The small fact functions fix the ids and categories,
 * which keeps the two sides of a finding alike.
 */
#include "continuity/scoring/pair_builders.hpp"

#include <functional>

#include <fmt/format.h>

#include "storyreaders/story_readers.hpp"
#include "core/chars.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

using models::ScorerPair;

// Given both to the facts and to their candidate by the deaths, limits, objects and knowledge
// builders, so the two agree. Places use "timeline" and relations "relationships" in the same two
// spots; change a category in both together.
constexpr std::string_view PLOT_STATES = "plotStates";

// Where a statement stands: the sentence span around it and the statement itself.
struct StatementSpan {
    // The four offsets count from the start of the passage's text. They are filled by position in
    // braces, sentence first and statement second, and share one type, so the compiler won't
    // notice a swapped pair.
    std::size_t sentence_start = 0;
    std::size_t sentence_end = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

// Passes the whole passage text with both spans, since the offsets are only meaningful against
// that text and not against an already cut sentence.
std::string clip_statement(const Passage& passage, const StatementSpan& span)
{
    return clip_to_hit(passage_text(passage), span.sentence_start, span.sentence_end, span.start, span.end);
}

// The range is half-open: start 10 and end 14 copy the four chars 10 to 13. An end past the text
// is cut to the text's end, but a start past it makes substr throw, so the offsets must come from
// this same passage.
std::string passage_slice(const Passage& passage, std::size_t start, std::size_t end)
{
    return std::string(passage_text(passage).substr(start, end - start));
}

// The two passages of a candidate, or nothing when either is marked.
struct PassagePair {
    // Borrowed pointers that nothing here frees, in the argument order of unmarked_passages: the
    // passage of `a`, then that of `b`. The builders pass the earlier statement as `a`, and their
    // first fact relies on that.
    const Passage* first = nullptr;
    const Passage* second = nullptr;
};

// A template because the two hits can be of different types, such as a death and an act. A hit
// type needs only a `chapter` and a `passage` member to work here.
template<class A, class B>
std::optional<PassagePair> unmarked_passages(const ReaderManuscript& manuscript, const A& a, const B& b)
{
    const Passage* first = hit_passage(manuscript, a.chapter, a.passage);
    const Passage* second = hit_passage(manuscript, b.chapter, b.passage);
    // One marked side drops the whole candidate, because a finding needs both statements as
    // evidence. The builders ask this before they look up a person or slice any text.
    if (marked_passage(first) || marked_passage(second))
        return std::nullopt;
    return PassagePair{first, second};
}

// Appends nothing when emit_pack_finding returns no finding. The pair comes as a callable so that
// it is built only for a finding that was emitted. The callable runs before this function returns,
// so a lambda may hold the loop's locals by reference, but by then the subject, facts, title and
// message have been moved away and it must not read them.
void keep_if_emitted(std::vector<PendingPair>& out, const PairFrame& frame, PackCandidate candidate,
                     const std::function<ScorerPair()>& pair)
{
    if (std::optional<Finding> finding = emit_pack_finding(frame, std::move(candidate)))
        keep_pending_pair(out, std::move(*finding), pair());
}

// Serves both sides of a deaths finding, the death and the later act; the caller's `value` tells
// them apart. `chapter` and `index` must name the same place as `passage`, since the sentence is
// looked up by the first two and the excerpt is cut from the third. The id joins the passage ref
// and the start: ref R and start 12 give "death:R:12".
Fact death_fact(const PairFrame& frame, const EntityRef& subject, std::size_t chapter, std::size_t index,
                const Passage& passage, std::size_t start, std::size_t end, const EntityRef& value)
{
    // The sentence is looked up from the start of the statement alone. Place and object facts need
    // no such lookup, as their hits carry the sentence bounds.
    const pattern::Span sentence = storyreaders::death_hit_span(frame.manuscript.chapters, chapter, index, start);
    return pack_fact(subject, passage, value,
                     {clip_statement(passage, {sentence.start, sentence.end, start, end}),
                      fmt::format("death:{}:{}", passage.ref, start), "life state:acts after death", PLOT_STATES,
                      "Who dies and who acts, read by the Continuity pack's life-and-death checker."});
}

// Works like death_fact, for the stated limit as well as for the act that goes beyond it. It has
// its own sentence lookup and its own id prefix, so a limit and a death at the same offset of one
// passage still get different ids.
Fact limit_fact(const PairFrame& frame, const EntityRef& subject, std::size_t chapter, std::size_t index,
                const Passage& passage, std::size_t start, std::size_t end, const EntityRef& value)
{
    const pattern::Span sentence = storyreaders::limit_hit_span(frame.manuscript.chapters, chapter, index, start);
    return pack_fact(subject, passage, value,
                     {clip_statement(passage, {sentence.start, sentence.end, start, end}),
                      fmt::format("limit:{}:{}", passage.ref, start), "limit:acts beyond a stated limit", PLOT_STATES,
                      "Who can't read, write or swim, and who does, read by the Continuity pack's stated-limits "
                      "checker."});
}

Fact place_fact(const EntityRef& subject, const storyreaders::PlaceHit& hit, const Passage& passage)
{
    // The key is in lower case and the label keeps the manuscript's spelling: "York" and "YORK"
    // share the key "place:york" but are shown as written. The value can be built here because
    // both sides of a places finding are worded alike.
    const EntityRef value = statement_ref(fmt::format("place:{}", pattern::unicode_lower(hit.place)), hit.place);
    return pack_fact(subject, passage, value,
                     {clip_statement(passage, {hit.sentence_start, hit.sentence_end, hit.place_start, hit.place_end}),
                      fmt::format("place:{}:{}", passage.ref, hit.place_start), "place", "timeline",
                      "Where a person is, read by the Continuity pack's places checker."});
}

// The statement runs from the hit's start to the end of the noun, so the thing itself is inside
// the span given for the excerpt. The value comes from the caller because a loss and a use are
// worded differently.
Fact object_fact(const EntityRef& subject, const storyreaders::ObjectHit& hit, const Passage& passage,
                 const EntityRef& value)
{
    return pack_fact(subject, passage, value,
                     {clip_statement(passage, {hit.sentence_start, hit.sentence_end, hit.start, hit.noun_end}),
                      fmt::format("object:{}:{}", passage.ref, hit.start), "possession:used after loss", PLOT_STATES,
                      "A person's thing gone and used again, read by the Continuity pack's objects checker."});
}

// The excerpt is the span the reader gives for the hit, trimmed, rather than a clip around a
// statement. The hit's start goes into the id only.
Fact knowledge_fact(const PairFrame& frame, const EntityRef& subject, const storyreaders::MeetingHit& hit,
                    const Passage& passage, const EntityRef& value)
{
    return pack_fact(subject, passage, value,
                     {core::trim_unicode_white(storyreaders::knowledge_hit_span(frame.manuscript.chapters, hit)),
                      fmt::format("knowledge:{}:{}", passage.ref, hit.start), "knowledge:first meeting", PLOT_STATES,
                      "Who knows whom, read by the Continuity pack's knowledge checker."});
}

// The id uses the start of the kin word, so two kin words in one passage give two ids. The excerpt
// is the reader's trimmed span, as in knowledge_fact.
Fact relation_fact(const PairFrame& frame, const EntityRef& subject, const storyreaders::RelationHit& hit,
                   const Passage& passage, const EntityRef& value)
{
    return pack_fact(subject, passage, value,
                     {core::trim_unicode_white(storyreaders::relation_hit_span(frame.manuscript.chapters, hit)),
                      fmt::format("relation:{}:{}", passage.ref, hit.kin_start), "relation", "relationships",
                      "A family relation, read by the Continuity pack's names-and-relations checker."});
}

// How the later statement names the relation: its own word when it is about the same relative, else
// the relation worded for the relative's gender.
std::string later_relation_label(const storyreaders::RelationHit& earlier, const storyreaders::RelationHit& later,
                                 std::string_view relation, const storyreaders::PeopleIndex& people)
{
    // In a relation hit, `y` is the relative and `kin_word` says what `y` is to `x`. Take "Anna's
    // brother Tom" and later "Tom's daughter Anna": the later `y` is Anna, so "daughter" describes
    // her and can't be used for Tom. The label must then be worded from the relation and Tom's
    // gender.
    if (later.y == earlier.y)
        return later.kin_word;
    // The earlier kin word is asked first, since it was said of this very relative. The people
    // index is used only when that word isn't recognised or shows no gender; if the index has no
    // entry either, the label is worded for an unknown gender.
    storyreaders::Gender gender = storyreaders::Gender::unknown;
    const auto worded = storyreaders::relation_of_word(earlier.kin_word);
    if (worded && worded->second != storyreaders::Gender::unknown)
        gender = worded->second;
    else if (const auto known = people.find(earlier.y); known != people.end())
        gender = known->second;
    return std::string(storyreaders::relation_label(relation, gender));
}

}

std::string_view loss_word(std::optional<char32_t> tag)
{
    // A missing tag is read as U'L', which has no case of its own and so ends in the default, like
    // an unlisted tag. The words are put after "was" in the objects title and message, so a new
    // one must fit there: U'P' gives "it was pawned". They are literals, so the returned view
    // stays valid.
    switch (tag.value_or(U'L')) {
    case U'B': return "broken";
    case U'D': return "sold";
    case U'G': return "given away";
    case U'P': return "pawned";
    case U'S': return "stolen";
    case U'T': return "thrown away";
    default: return "lost";
    }
}

std::vector<PendingPair> pair_deaths(const ManuscriptReading& reading, const EntityRegistry& registry,
                                     std::string_view revision, const Preferences& preferences)
{
    // An empty reading ends here, before any reader runs. The other five builders open the same
    // way.
    if (reading.empty())
        return {};
    const auto& chapters = reading.manuscript().chapters;
    const std::vector<storyreaders::DeathHit> deaths = storyreaders::read_deaths(chapters, reading.people());
    const std::vector<storyreaders::ActHit> acts = storyreaders::read_after_death_acts(chapters, reading.people());
    const storyreaders::AmbiguousNames ambiguous = storyreaders::death_name_pattern(chapters, reading.people());
    const auto candidates = storyreaders::death_candidates(deaths, acts, storyreaders::READER_PAIR_CAP, ambiguous);
    const PairFrame frame{reading.manuscript(), reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::CandidatePair& candidate : budgeted(candidates)) {
        // `first` indexes the deaths and `second` the acts, two separate lists. Swapped indexes
        // would still compile and would fetch unrelated hits or run past the end.
        const storyreaders::DeathHit& death = deaths[candidate.first];
        const storyreaders::ActHit& act = acts[candidate.second];
        const std::optional<PassagePair> at = unmarked_passages(reading.manuscript(), death, act);
        if (!at)
            continue;
        // The person is looked up by the name in the death statement, and both facts carry the
        // result. It isn't const because it is moved into the candidate at the end of the turn.
        std::optional<EntityRef> subject = pack_subject(frame, death.name);
        if (!subject)
            continue;
        // The slice starts at the name, not at the verb. With "Tom" at offset 0 and the phrase
        // ending at 8, it is "Tom died" and the fact's label reads "dies (Tom died)".
        const std::string died = passage_slice(*at->first, death.name_offset, death.phrase_end);
        const std::string acted = passage_slice(*at->second, act.start, act.end);
        // The earlier statement goes first. The death has the fixed key "dead" and the act has its
        // own words after "acts:", so the two values of a finding can't share a key.
        std::vector<Fact> facts{
            death_fact(frame, *subject, death.chapter, death.passage, *at->first, death.name_offset, death.phrase_end,
                       statement_ref("dead", fmt::format("dies ({})", died))),
            death_fact(frame, *subject, act.chapter, act.passage, *at->second, act.start, act.end,
                       statement_ref(fmt::format("acts:{}", acted), fmt::format("acts ({})", acted))),
        };
        // The title and message are worded before the call below, which moves the subject away.
        // Reading `subject->title` after that move would give an unspecified string. The other
        // builders keep the same order.
        std::string title = fmt::format("{} acts after the manuscript says they died", subject->title);
        std::string message = fmt::format(
            "The manuscript says {} died, and in a later passage they act or speak. A memory or flashback, a dream, a "
            "ghost, a story within the story, or a death that was not real can explain this; review the evidence.",
            subject->title);
        keep_if_emitted(out, frame,
                        {std::move(*subject), "network:deaths", PLOT_STATES, std::move(facts), std::move(title),
                         std::move(message)},
                        [&] { return storyreaders::death_pair(chapters, death, act); });
    }
    return out;
}

std::vector<PendingPair> pair_limits(const ManuscriptReading& reading, const EntityRegistry& registry,
                                     std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const auto& chapters = reading.manuscript().chapters;
    const std::vector<storyreaders::LimitHit> limits = storyreaders::read_stated_limits(chapters, reading.people());
    const std::vector<storyreaders::SkillActHit> acts = storyreaders::read_skill_acts(chapters, reading.people());
    const auto candidates = storyreaders::limit_candidates(chapters, limits, acts, storyreaders::READER_PAIR_CAP);
    const PairFrame frame{reading.manuscript(), reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::LimitCandidate& candidate : budgeted(candidates)) {
        // This candidate names its indexes, `limit` and `act`, in place of `first` and `second`,
        // and also carries the skill that links the two.
        const storyreaders::LimitHit& limit = limits[candidate.limit];
        const storyreaders::SkillActHit& act = acts[candidate.act];
        const std::optional<PassagePair> at = unmarked_passages(reading.manuscript(), limit, act);
        if (!at)
            continue;
        std::optional<EntityRef> subject = pack_subject(frame, limit.person);
        if (!subject)
            continue;
        // The skill is taken from the candidate, so both facts and the wording use one word. For
        // "swim" the keys are "can't:swim" and "does:swim", and an act with the text "swam across"
        // is labelled "swam across (swim)".
        const std::string_view skill = candidate.skill;
        std::vector<Fact> facts{
            limit_fact(frame, *subject, limit.chapter, limit.passage, *at->first, limit.start, limit.end,
                       statement_ref(fmt::format("can't:{}", skill), fmt::format("can't {}", skill))),
            limit_fact(frame, *subject, act.chapter, act.passage, *at->second, act.start, act.end,
                       statement_ref(fmt::format("does:{}", skill), fmt::format("{} ({})", act.text, skill))),
        };
        std::string title = fmt::format("{} does what the manuscript says they can't ({})", subject->title, skill);
        // The skill appears twice, after "can't" and after "they", so it has to be a plain verb
        // form that suits both: "can't swim" and "they swim".
        std::string message = fmt::format(
            "The manuscript says {} can't {}, and in a later passage they {}. Having learned it since, a dream, a "
            "pretence, someone's false story or someone's help can explain this; review the evidence.",
            subject->title, skill, skill);
        keep_if_emitted(out, frame,
                        {std::move(*subject), "network:limits", PLOT_STATES, std::move(facts), std::move(title),
                         std::move(message)},
                        [&] { return storyreaders::limit_pair(chapters, limit, act); });
    }
    return out;
}

std::vector<PendingPair> pair_places(const ManuscriptReading& reading, const EntityRegistry& registry,
                                     std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const auto& chapters = reading.manuscript().chapters;
    // One list holds every place hit, so both indexes of a candidate point into it. The
    // candidate's order alone decides which hit is the earlier one.
    const std::vector<storyreaders::PlaceHit> hits = storyreaders::read_places(chapters, reading.people());
    const auto candidates =
        storyreaders::place_candidates(chapters, hits, storyreaders::PLACE_PAIR_CAP, storyreaders::capitalised_word_counts(chapters));
    const PairFrame frame{reading.manuscript(), reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::CandidatePair& candidate : budgeted(candidates)) {
        const storyreaders::PlaceHit& earlier = hits[candidate.first];
        const storyreaders::PlaceHit& later = hits[candidate.second];
        const std::optional<PassagePair> at = unmarked_passages(reading.manuscript(), earlier, later);
        if (!at)
            continue;
        // Only the earlier hit's person is looked up, and the later fact gets the same subject.
        // This holds as long as a candidate joins two hits of one person, so a change to the
        // joining must keep that.
        std::optional<EntityRef> subject = pack_subject(frame, earlier.person);
        if (!subject)
            continue;
        std::vector<Fact> facts{place_fact(*subject, earlier, *at->first), place_fact(*subject, later, *at->second)};
        // Both places appear as the manuscript spells them, in the candidate's order: "Anna is at
        // Leeds and then at York". The lower-case form stays in the fact keys.
        std::string title = fmt::format("{} is at {} and then at {}", subject->title, earlier.place, later.place);
        std::string message = fmt::format("The manuscript puts {} at {} and, soon after, at {}. A journey, time "
                                          "passing, a report or a dream can explain this; review the evidence.",
                                          subject->title, earlier.place, later.place);
        keep_if_emitted(out, frame,
                        {std::move(*subject), "network:place", "timeline", std::move(facts), std::move(title),
                         std::move(message)},
                        [&] { return storyreaders::place_pair(chapters, earlier, later); });
    }
    return out;
}

std::vector<PendingPair> pair_objects(const ManuscriptReading& reading, const EntityRegistry& registry,
                                      std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const auto& chapters = reading.manuscript().chapters;
    // Losses and uses come back in one list of one type. What makes a hit the loss here is being
    // the candidate's `first`, and its person becomes the subject of both facts.
    const std::vector<storyreaders::ObjectHit> hits = storyreaders::read_objects(chapters, reading.people());
    const auto candidates = storyreaders::object_candidates(chapters, hits, storyreaders::OBJECT_PAIR_CAP);
    const PairFrame frame{reading.manuscript(), reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::CandidatePair& candidate : budgeted(candidates)) {
        const storyreaders::ObjectHit& loss = hits[candidate.first];
        const storyreaders::ObjectHit& use = hits[candidate.second];
        const std::optional<PassagePair> at = unmarked_passages(reading.manuscript(), loss, use);
        if (!at)
            continue;
        std::optional<EntityRef> subject = pack_subject(frame, loss.person);
        if (!subject)
            continue;
        // The tag is read from the loss only, and the one word then serves the first fact, the
        // title and the message, so they can't disagree. A loss without a tag becomes "lost".
        const std::string_view word = loss_word(loss.loss_code);
        // Each fact takes the thing from its own hit, while the title and message use the loss's
        // wording. For a watch the keys are "gone:watch" and "used:watch", so the two values
        // differ even when the thing is the same.
        std::vector<Fact> facts{
            object_fact(*subject, loss, *at->first,
                        statement_ref(fmt::format("gone:{}", loss.thing), fmt::format("{} ({})", loss.thing, word))),
            object_fact(*subject, use, *at->second,
                        statement_ref(fmt::format("used:{}", use.thing), fmt::format("{} (used again)", use.thing))),
        };
        std::string title = fmt::format("{}'s {} is used again after it was {}", subject->title, loss.thing, word);
        std::string message = fmt::format(
            "The manuscript says {}'s {} was {}, and later {} uses it again with nothing in between that brings it "
            "back. Finding it or getting it back, mending or replacing it, a memory, a dream or an earlier time can "
            "explain this; review the evidence.",
            subject->title, loss.thing, word, subject->title);
        keep_if_emitted(out, frame,
                        {std::move(*subject), "network:objects", PLOT_STATES, std::move(facts), std::move(title),
                         std::move(message)},
                        [&] { return storyreaders::object_pair(chapters, loss, use); });
    }
    return out;
}

std::vector<PendingPair> pair_knowledge(const ManuscriptReading& reading, const EntityRegistry& registry,
                                        std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const auto& chapters = reading.manuscript().chapters;
    const std::vector<storyreaders::MeetingHit> firsts = storyreaders::read_first_meetings(chapters, reading.people());
    const std::vector<storyreaders::MeetingHit> known = storyreaders::read_acquaintance(chapters, reading.people());
    const auto candidates = storyreaders::knowledge_candidates(firsts, known, storyreaders::READER_PAIR_CAP);
    const PairFrame frame{reading.manuscript(), reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::KnowledgeCandidate& candidate : budgeted(candidates)) {
        // The order turns round here. First meetings are read first and passed first to
        // knowledge_candidates, but in the finding the acquaintance is the earlier statement and
        // the meeting the later one. Each index belongs to its own list.
        const storyreaders::MeetingHit& acquaintance = known[candidate.acquaintance];
        const storyreaders::MeetingHit& meeting = firsts[candidate.first_meeting];
        const std::optional<PassagePair> at = unmarked_passages(reading.manuscript(), acquaintance, meeting);
        if (!at)
            continue;
        // Both people come from the meeting, and the acquaintance fact reuses them. The finding
        // hangs on `a`, which is moved into the candidate; `b` only lends its key and title to the
        // wording and can stay const.
        std::optional<EntityRef> a = pack_subject(frame, meeting.x);
        const std::optional<EntityRef> b = pack_subject(frame, meeting.y);
        // The wording names both people, so one unresolved person is enough to drop the candidate.
        // The check must stand before the facts, which dereference both.
        if (!a || !b)
            continue;
        // The keys are built from the registry key of `b` and the labels from the title. With the
        // key K they are "knows:K" and "first meeting:K", so the two facts differ though both are
        // about the same two people.
        std::vector<Fact> facts{
            knowledge_fact(frame, *a, acquaintance, *at->first,
                           statement_ref(fmt::format("knows:{}", b->key), fmt::format("knows {}", b->title))),
            knowledge_fact(frame, *a, meeting, *at->second,
                           statement_ref(fmt::format("first meeting:{}", b->key),
                                         fmt::format("meets {} for the first time", b->title))),
        };
        std::string title =
            fmt::format("{} meets {} for the first time after they already know each other", a->title, b->title);
        std::string message = fmt::format(
            "The manuscript shows {} and {} already acquainted, and later says they meet for the first time. A "
            "flashback, a pretence, a disguise or someone's mistaken belief can explain this; review the evidence.",
            a->title, b->title);
        keep_if_emitted(out, frame,
                        {std::move(*a), "network:knowledge", PLOT_STATES, std::move(facts), std::move(title),
                         std::move(message)},
                        [&] { return storyreaders::knowledge_pair(chapters, acquaintance, meeting); });
    }
    return out;
}

std::vector<PendingPair> pair_relations(const ManuscriptReading& reading, const EntityRegistry& registry,
                                        std::string_view revision, const Preferences& preferences)
{
    if (reading.empty())
        return {};
    const auto& chapters = reading.manuscript().chapters;
    const std::vector<storyreaders::RelationHit> hits = storyreaders::read_relations(chapters, reading.people());
    const auto candidates = storyreaders::relation_candidates(hits, storyreaders::READER_PAIR_CAP);
    const PairFrame frame{reading.manuscript(), reading.passages(), &registry, revision, preferences};
    std::vector<PendingPair> out;
    for (const storyreaders::CandidatePair& candidate : budgeted(candidates)) {
        const storyreaders::RelationHit& earlier = hits[candidate.first];
        const storyreaders::RelationHit& later = hits[candidate.second];
        const std::optional<PassagePair> at = unmarked_passages(reading.manuscript(), earlier, later);
        if (!at)
            continue;
        // The letters cross on purpose: the relative, `y` in the hit, becomes the subject `x`
        // here. For "Anna's brother Tom" the hit has x = Anna and y = Tom, so the subject is Tom
        // and the title opens with "Tom is Anna's brother".
        std::optional<EntityRef> x = pack_subject(frame, earlier.y);
        const std::optional<EntityRef> y = pack_subject(frame, earlier.x);
        if (!x || !y)
            continue;
        // The later statement may name the two people the other way round, so its relation is
        // asked for in the earlier one's direction. Without an answer there is nothing to set
        // against the earlier relation, and the candidate is dropped.
        const std::optional<std::string_view> relation = storyreaders::relation_between(later, earlier.x, earlier.y);
        if (!relation)
            continue;
        const std::string label = later_relation_label(earlier, later, *relation, reading.people());
        // Both keys hold the other person's key and then the relation, so they differ only in the
        // relation. The labels use words instead: the kin word as written for the earlier side,
        // and the label chosen above for the later one.
        std::vector<Fact> facts{
            relation_fact(frame, *x, earlier, *at->first,
                          statement_ref(fmt::format("relation:{}:{}", y->key, earlier.relation),
                                        fmt::format("{}'s {}", y->title, earlier.kin_word))),
            relation_fact(frame, *x, later, *at->second,
                          statement_ref(fmt::format("relation:{}:{}", y->key, *relation),
                                        fmt::format("{}'s {}", y->title, label))),
        };
        // The same `label` stands in the later fact, the title and the message, so the finding
        // uses one word for the later relation even when the manuscript states it from the other
        // side.
        std::string title =
            fmt::format("{} is {}'s {} and later {}'s {}", x->title, y->title, earlier.kin_word, y->title, label);
        std::string message = fmt::format(
            "The manuscript names {} as {}'s {} and later as {}'s {}. A secret, a pretence, a courtesy title or "
            "someone's mistaken belief can explain this; review the evidence.",
            x->title, y->title, earlier.kin_word, y->title, label);
        keep_if_emitted(out, frame,
                        {std::move(*x), "network:relations", "relationships", std::move(facts), std::move(title),
                         std::move(message)},
                        [&] { return storyreaders::relation_pair(chapters, earlier, later); });
    }
    return out;
}

}
