/*
 * Loads a project, turns it into reader chapters, runs read_story over them and prints the result
 * as one JSON object per line. Hit lines carry their index in the hit list, and pair lines refer
 * back to those indices, so the output can be joined. The pair functions get the same chapters
 * that read_story got, because the hits hold positions in them. The lines are assembled with
 * format strings, so text taken from the project has to pass through js first.
 */
#include "registry.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "storyreaders/story_readers.hpp"
#include "continuity/scoring/reader_chapters.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "core/json_string.hpp"

namespace {

using namespace mirefold;
using namespace mirefold::storyreaders;

// The returned text includes its quotation marks, so the format strings put it straight after a
// colon.
std::string js(std::string_view text)
{
    std::string out;
    core::append_json_string(out, text);
    return out;
}

using mirefold::dev::print_line;

// Returns one of three fixed words without quotes; the caller's format string adds them. A value
// other than male or female gives unknown.
std::string_view gender_label(Gender g)
{
    return g == Gender::male ? "male" : g == Gender::female ? "female" : "unknown";
}

std::string qualifier_json(const NameQualifier& q)
{
    std::string words;
    // The comma goes before each word but the first: a and b give "a","b". An empty list leaves
    // nothing between the brackets.
    for (const auto& w : q.words)
        words += (words.empty() ? "" : ",") + js(w);
    return fmt::format(R"({{"title":{},"words":[{}]}})", js(q.title), words);
}

// The two numbers are indices into the reader's own hit lists, and the caller must have built
// scored from those same hits, since nothing here checks that they match.
void print_pair(std::string_view reader, const CandidatePair& pair, const models::ScorerPair& scored)
{
    // Doubled braces print as one, so the ending {}}} is a placeholder followed by the closing
    // brace.
    print_line(fmt::format(R"({{"reader":{},"pair":[{},{}],"subject":{},"kind":{},"excerptA":{},"excerptB":{}}})",
                           js(reader), pair.first, pair.second, js(scored.subject), js(scored.kind),
                           js(scored.excerpt_a), js(scored.excerpt_b)));
}

// An empty list prints as []. Testing out for emptiness works as a first-item check because js
// adds at least two quotation marks.
std::string skills_json(const std::vector<std::string_view>& skills)
{
    std::string out;
    for (std::string_view skill : skills)
        out += (out.empty() ? "" : ",") + js(skill);
    return "[" + out + "]";
}

// Limits and skill acts share the reader name but are numbered separately, under the keys limit
// and act. A pair [2,0] therefore means limit 2 with act 0.
void print_limits(const std::vector<ReaderChapter>& chapters, const StoryReading& r)
{
    for (std::size_t i = 0; i < r.limits.size(); ++i) {
        const LimitHit& h = r.limits[i];
        print_line(fmt::format(R"({{"reader":"limits","limit":{},"person":{},"skills":{},"text":{},"kind":{},)"
                               R"("chapter":{},"passage":{},"start":{},"end":{}}})",
                               i, js(h.person), skills_json(h.skills), js(h.text), js(h.kind), h.chapter, h.passage,
                               h.start, h.end));
    }
    for (std::size_t i = 0; i < r.skill_acts.size(); ++i) {
        const SkillActHit& h = r.skill_acts[i];
        print_line(fmt::format(R"({{"reader":"limits","act":{},"person":{},"skill":{},"text":{},"kind":{},)"
                               R"("chapter":{},"passage":{},"start":{},"end":{}}})",
                               i, js(h.person), js(h.skill), js(h.text), js(h.kind), h.chapter, h.passage, h.start,
                               h.end));
    }
    for (const LimitCandidate& c : r.limit_pairs)
        print_pair("limits", CandidatePair{c.limit, c.act}, limit_pair(chapters, r.limits[c.limit], r.skill_acts[c.act]));
}

void print_places(const std::vector<ReaderChapter>& chapters, const StoryReading& r)
{
    for (std::size_t i = 0; i < r.places.size(); ++i) {
        const PlaceHit& h = r.places[i];
        print_line(fmt::format(R"({{"reader":"places","hit":{},"person":{},"place":{},"kind":{},"chapter":{},)"
                               R"("passage":{},"start":{},"end":{}}})",
                               i, js(h.person), js(h.place), js(h.kind), h.chapter, h.passage, h.place_start,
                               h.place_end));
    }
    for (const CandidatePair& p : r.place_pairs)
        print_pair("places", p, place_pair(chapters, r.places[p.first], r.places[p.second]));
}

void print_objects(const std::vector<ReaderChapter>& chapters, const StoryReading& r)
{
    for (std::size_t i = 0; i < r.objects.size(); ++i) {
        const ObjectHit& h = r.objects[i];
        // The text is pasted in unquoted, so this default prints as a JSON null; a present code
        // becomes a quoted one-character string.
        std::string loss = "null";
        if (h.loss_code) {
            loss.assign(1, static_cast<char>(*h.loss_code));
            loss = js(loss);
        }
        print_line(fmt::format(R"({{"reader":"objects","hit":{},"person":{},"thing":{},"role":{},"kind":{},)"
                               R"("chapter":{},"passage":{},"start":{},"end":{},"loss":{}}})",
                               i, js(h.person), js(h.thing), js(h.role), js(h.kind), h.chapter, h.passage, h.start,
                               h.noun_end, loss));
    }
    // print_pair is not used because these lines end with an additional recovery field, which
    // tells whether has_recovery_word accepts the evidence text of the two hits.
    for (const CandidatePair& p : r.object_pairs) {
        // first indexes the loss and second the use; swapping them would hand object_pair and
        // object_evidence_text their arguments the wrong way round.
        const ObjectHit& loss = r.objects[p.first];
        const ObjectHit& use = r.objects[p.second];
        const models::ScorerPair scored = object_pair(chapters, loss, use);
        print_line(fmt::format(R"({{"reader":"objects","pair":[{},{}],"subject":{},"kind":{},"excerptA":{},)"
                               R"("excerptB":{},"recovery":{}}})",
                               p.first, p.second, js(scored.subject), js(scored.kind), js(scored.excerpt_a),
                               js(scored.excerpt_b),
                               has_recovery_word(object_evidence_text(chapters, loss, use)) ? "true" : "false"));
    }
}

// Walks the readers in a fixed order, printing a reader's hits before the pairs that refer to
// them, so a consumer reading line by line already knows both sides of a pair.
void print_reading(const std::vector<ReaderChapter>& chapters, const StoryReading& r)
{
    print_line(fmt::format(R"({{"reader":"people","words":{},"chapters":{}}})", r.words, chapters.size()));
    for (const auto& [name, gender] : r.people)
        print_line(fmt::format(R"({{"reader":"people","name":{},"gender":"{}"}})", js(name), gender_label(gender)));
    for (std::size_t i = 0; i < r.ages.size(); ++i) {
        const AgeHit& h = r.ages[i];
        print_line(fmt::format(R"({{"reader":"ages","hit":{},"person":{},"chapter":{},"passage":{},"start":{},)"
                               R"("end":{},"text":{},"low":{},"high":{},"kind":{},"noun":{}}})",
                               i, js(h.person), h.chapter, h.passage, h.start, h.end, js(h.text), h.low, h.high,
                               js(h.kind), h.noun ? js(*h.noun) : "null"));
    }
    for (const CandidatePair& p : r.age_pairs)
        print_pair("ages", p, age_pair(chapters, r.ages[p.first], r.ages[p.second]));
    for (std::size_t i = 0; i < r.years.size(); ++i) {
        const YearsHit& h = r.years[i];
        print_line(fmt::format(R"({{"reader":"years","hit":{},"text":{},"kind":{},"chapter":{},"passage":{},)"
                               R"("start":{},"end":{},"low":{},"high":{}}})",
                               i, js(h.text), js(h.kind), h.chapter, h.passage, h.start, h.end, h.low, h.high));
    }
    // A triple joins two age hits with one years hit: [0,2,1] means ages 0 and 2 and years 1. With
    // three indices it does not fit print_pair.
    for (const YearsCandidate& c : r.year_triples) {
        const models::ScorerPair scored = year_pair(chapters, r.ages[c.earlier], r.ages[c.later], r.years[c.years]);
        print_line(fmt::format(R"({{"reader":"years","triple":[{},{},{}],"subject":{},"kind":{},"excerptA":{},)"
                               R"("excerptB":{}}})",
                               c.earlier, c.later, c.years, js(scored.subject), js(scored.kind),
                               js(scored.excerpt_a), js(scored.excerpt_b)));
    }
    for (std::size_t i = 0; i < r.relations.size(); ++i) {
        const RelationHit& h = r.relations[i];
        print_line(fmt::format(R"({{"reader":"relations","hit":{},"x":{},"y":{},"kinWord":{},"relation":{},)"
                               R"("kind":{},"chapter":{},"passage":{},"start":{},"end":{}}})",
                               i, js(h.x), js(h.y), js(h.kin_word), js(h.relation), js(h.kind), h.chapter, h.passage,
                               h.kin_start, h.kin_end));
    }
    for (const CandidatePair& p : r.relation_pairs)
        print_pair("relations", p, relation_pair(chapters, r.relations[p.first], r.relations[p.second]));
    // start is taken from the name and end from the phrase, so the printed span is not that of
    // either field alone.
    for (std::size_t i = 0; i < r.deaths.size(); ++i) {
        const DeathHit& h = r.deaths[i];
        print_line(fmt::format(R"({{"reader":"deaths","death":{},"name":{},"phrase":{},"qualifier":{},)"
                               R"("chapter":{},"passage":{},"start":{},"end":{}}})",
                               i, js(h.name), js(h.phrase), qualifier_json(h.qualifier), h.chapter, h.passage,
                               h.name_offset, h.phrase_end));
    }
    for (std::size_t i = 0; i < r.acts.size(); ++i) {
        const ActHit& h = r.acts[i];
        print_line(fmt::format(R"({{"reader":"deaths","act":{},"name":{},"verb":{},"qualifier":{},"kind":{},)"
                               R"("chapter":{},"passage":{},"start":{},"end":{}}})",
                               i, js(h.name), js(h.verb), qualifier_json(h.qualifier), js(h.kind), h.chapter,
                               h.passage, h.start, h.end));
    }
    for (const std::string& name : r.ambiguous_names)
        print_line(fmt::format(R"({{"reader":"deaths","ambiguous":{}}})", js(name)));
    // first points into deaths and second into acts, two lists with separate numbering, so a pair
    // [1,1] joins two different hits.
    for (const CandidatePair& p : r.death_pairs)
        print_pair("deaths", p, death_pair(chapters, r.deaths[p.first], r.acts[p.second]));
    print_limits(chapters, r);
    // Both lists hold the same type, so one loop prints them; comparing the list's address with
    // first_meetings picks the key, and i restarts at 0 for the second list.
    for (const auto* list : {&r.first_meetings, &r.acquaintances})
        for (std::size_t i = 0; i < list->size(); ++i) {
            const MeetingHit& h = (*list)[i];
            print_line(fmt::format(R"({{"reader":"knowledge","{}":{},"x":{},"y":{},"kind":{},"chapter":{},)"
                                   R"("passage":{},"start":{},"end":{}}})",
                                   list == &r.first_meetings ? "firstMeeting" : "acquaintance", i, js(h.x), js(h.y),
                                   js(h.kind), h.chapter, h.passage, h.start, h.end));
        }
    // The acquaintance goes first in the pair, although the first meetings were printed first. The
    // pair's numbers and the arguments of knowledge_pair keep the same order.
    for (const KnowledgeCandidate& c : r.knowledge_pairs)
        print_pair("knowledge", CandidatePair{c.acquaintance, c.first_meeting},
                   knowledge_pair(chapters, r.acquaintances[c.acquaintance], r.first_meetings[c.first_meeting]));
    print_places(chapters, r);
    print_objects(chapters, r);
    // count is printed as null when has_count is false, so that h.count is not mistaken for a real
    // number.
    for (std::size_t i = 0; i < r.days.size(); ++i) {
        const DayHit& h = r.days[i];
        print_line(fmt::format(R"({{"reader":"weekdays","hit":{},"weekday":{},"kind":{},"count":{},"chapter":{},)"
                               R"("passage":{},"start":{},"end":{}}})",
                               i, js(h.weekday), js(h.kind), h.has_count ? std::to_string(h.count) : "null",
                               h.chapter, h.passage, h.statement_start, h.match_end));
    }
    for (const CandidatePair& p : r.day_pairs)
        print_pair("weekdays", p, day_pair(chapters, r.days[p.first], r.days[p.second]));
}

// The people index, then every reader's hits and candidate pairs, reader after reader, as JSON lines.
int readers_command(std::span<const std::string> args)
{
    if (args.size() != 1) {
        std::fputs("usage: mirefold-dev readers FILE\n", stderr);
        return 2;
    }
    auto project = dev::load_project_file(args[0]);
    if (!project) {
        std::fprintf(stderr, "%s\n", project.error().c_str());
        return 1;
    }
    const continuity::ScanInput input = continuity::build_card_scan_input(*project);
    const continuity::ScanPreparation scan =
        continuity::prepare_scan_passages(input, {}, continuity::Preferences{}, nullptr);
    const continuity::ReaderManuscript manuscript = continuity::reader_chapters(scan.passages.passages);
    // Both the reading and the excerpts come from the chapters of manuscript; passing another
    // chapter list to either call would make the hit positions point at the wrong text.
    print_reading(manuscript.chapters, read_story(manuscript.chapters));
    return 0;
}

const dev::Registrar readers_registrar("readers", "readers FILE", readers_command);

}
