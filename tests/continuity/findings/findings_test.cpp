/*
 * Follows a finding from the text of a story to its emitted form: facts are read, the life and
 * death rule turns them into candidates, and emission checks these against the current passages,
 * the preferences and a cap. The first tests run the whole path and compare the fingerprint with
 * one computed by a separate Python script. The later ones feed hand-made facts and evidence
 * straight into emission and into the refreshing of evidence, changing one detail at a time.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "continuity/findings/event_graph.hpp"
#include "continuity/findings/findings.hpp"
#include "continuity/findings/fingerprint.hpp"
#include "continuity/findings/life_rule.hpp"
#include "core/text_offsets.hpp"
#include "../fact_fixture.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

const std::string DEATH_MESSAGE =
    "The explicit dates place the death before the birth. Check identities, calendars and the two accounts.";

// The graph refers to facts held by the reading, which the caller keeps alive; the candidates are
// returned by value and can be used after both are gone.
std::vector<CandidateFinding> life_candidates(const FactReading& reading, const Preferences& preferences = {})
{
    const FactContext& context = *reading.context;
    const EventGraph graph =
        build_event_graph(context.facts, context.world_rules, context.travel_rules, context.attribute_changes);
    CandidateList list;
    check_life_and_death(context.facts, graph, preferences, list);
    return list.candidates;
}

// Passages come from the reading given here, not from the one that produced the candidates. A test
// can therefore pass old candidates with a newer reading to play out an edit of the text.
EmittedFindings emit(const std::vector<CandidateFinding>& candidates, const FactReading& reading,
                     const Preferences& preferences = {})
{
    return emit_findings(candidates, reading.scan.passages, reading.input.content_modified, preferences,
                         MAX_SCAN_FINDINGS);
}

// Optional fields are left out when unset, not written as null, so the script can tell a missing
// field from an empty one. The unconfirmed flag appears only when it is true.
nlohmann::json subject_fields(const EntityRef& ref)
{
    nlohmann::json out = {{"key", ref.key}, {"title", ref.title}};
    if (ref.entity_id)
        out["entityId"] = *ref.entity_id;
    if (ref.kind)
        out["kind"] = *ref.kind;
    if (ref.unconfirmed)
        out["unconfirmed"] = true;
    for (const auto& [name, value] : {std::pair{"start", ref.start}, {"end", ref.end}, {"year", ref.year},
                                      {"dayIndex", ref.day_index}, {"number", ref.number}})
        if (value)
            out[name] = *value;
    return out;
}

// Unlike the subject's fields, time and relation are present in every fact, as null when unset.
// Each context item is reduced to a pair of reference and digest.
nlohmann::json fact_fields(const Fact& fact)
{
    nlohmann::json context = nlohmann::json::array();
    for (const Evidence& item : fact.context)
        context.push_back({item.ref, item.source_digest});
    return {{"ref", fact.evidence.ref},
            {"digest", fact.evidence.source_digest},
            {"matched", fact.evidence.matched_text},
            {"value_key", fact.object.key},
            {"time_key", fact.when ? nlohmann::json(fact.when->key) : nlohmann::json()},
            {"relation", fact.relation ? nlohmann::json(*fact.relation) : nlohmann::json()},
            {"context", context}};
}

// The key and its SHA-256 as the independent script builds them from the raw fields.
std::vector<std::string> oracle_key(const CandidateFinding& candidate)
{
    // The kind number picks the form of the key: 1 for a direct record, 2 otherwise. The attribute
    // comes from the first of the candidate's facts, so that list must not be empty, while the
    // facts sent below are the key facts.
    nlohmann::json input = {{"kind", candidate.direct_record ? 1 : 2},
                            {"record_key", candidate.record_key},
                            {"first_kind", candidate.facts.front().attribute},
                            {"subject", subject_fields(candidate.subject)},
                            {"facts", nlohmann::json::array()}};
    for (const Fact& fact : candidate.key_facts)
        input["facts"].push_back(fact_fields(fact));
    ::setenv("FINGERPRINT_INPUT", input.dump().c_str(), 1);
    // The child process inherits the variable set above, so the JSON with its quotes never has to
    // pass through shell quoting.
    const std::string command = "python3 " MIREFOLD_FIXTURES_DIR "/continuity/fingerprint_key.py";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces, so the output is joined first and split
    // into lines afterwards. If the pipe could not be opened, the loop is skipped and the check
    // below fails on -1.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // Closing waits for the script and gives its exit status. The check isn't fatal, so the caller
    // must still test how many lines came back before using them.
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0);
    std::vector<std::string> lines;
    // Only text ended by a newline becomes a line. For "k\nh\n" the first pass takes "k" and moves
    // on to 2, the second takes "h" and moves on to 4, and the next search finds nothing.
    for (std::size_t from = 0, end; (end = output.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(output.substr(from, end - from));
    return lines;
}

// These become blocks b1 to b3. The middle one takes no part in the contradiction, so it can be
// edited without touching the evidence.
const std::vector<std::string> ANNA_PARAGRAPHS = {"Anna was born in 1850.", "The inn was quiet.", "Anna died in 1849."};

}

TEST(Findings, DeathBeforeBirthGivesOneFindingWhoseFingerprintAnIndependentScriptConfirms)
{
    const auto reading = read_facts(story(ANNA_PARAGRAPHS));
    const std::vector<CandidateFinding> candidates = life_candidates(*reading);
    const EmittedFindings emitted = emit(candidates, *reading);
    ASSERT_EQ(emitted.findings.size(), 1u);
    EXPECT_EQ(emitted.total, 1u);
    const Finding& finding = emitted.findings[0];
    EXPECT_EQ(finding.title, "Death dated before birth for Anna");
    EXPECT_EQ(finding.message, DEATH_MESSAGE);
    EXPECT_EQ(finding.group, "timeline");
    EXPECT_EQ(finding.fact_kind, "birth date");
    EXPECT_EQ(finding.entity_title, "Anna");
    EXPECT_EQ(finding.entity_id, std::optional<std::string>("anna"));
    EXPECT_EQ(finding.content_modified, "2024-01-02T03:04:05.000Z");
    ASSERT_EQ(finding.evidence.size(), 2u);
    EXPECT_EQ(finding.evidence[0].ref, "block:b1");
    EXPECT_EQ(finding.evidence[1].ref, "block:b3");

    const std::vector<std::string> oracle = oracle_key(candidates[0]);
    ASSERT_EQ(oracle.size(), 2u);
    // The key text is compared before its hash, because a difference in the text shows which part
    // is wrong, while two unequal hashes tell nothing.
    EXPECT_EQ(fingerprint_key_text(candidates[0]), oracle[0]);
    EXPECT_EQ(finding.fingerprint, oracle[1]);
}

TEST(Findings, FingerprintHoldsWhenOtherBlocksChangeAndTheFindingGoesWhenItsBlockChanges)
{
    const auto reading = read_facts(story(ANNA_PARAGRAPHS));
    const std::vector<CandidateFinding> candidates = life_candidates(*reading);
    const std::string fingerprint = emit(candidates, *reading).findings.at(0).fingerprint;

    // Only b2 changes. The fingerprint is made from the digests of b1 and b3, so it has to stay
    // the same.
    const auto other_block = read_facts(story({ANNA_PARAGRAPHS[0], "The inn was loud and full of sailors.", ANNA_PARAGRAPHS[2]}));
    const EmittedFindings again = emit(life_candidates(*other_block), *other_block);
    ASSERT_EQ(again.findings.size(), 1u);
    EXPECT_EQ(again.findings[0].fingerprint, fingerprint);

    // The words "Anna died in 1849" are still in the block, so only its digest tells that it was
    // edited.
    const auto own_block = read_facts(story({ANNA_PARAGRAPHS[0], ANNA_PARAGRAPHS[1], "Anna died in 1849, in the hard winter."}));
    // The old candidates carry the digest of the earlier text and are dropped. Reading the story
    // again finds the same contradiction, but with the new digest and so with a new fingerprint.
    EXPECT_TRUE(emit(candidates, *own_block).findings.empty());
    const EmittedFindings reread = emit(life_candidates(*own_block), *own_block);
    ASSERT_EQ(reread.findings.size(), 1u);
    EXPECT_NE(reread.findings[0].fingerprint, fingerprint);

    // Both lists are swapped, since the key can be built from either; the facts are sorted before
    // hashing.
    CandidateFinding reordered = candidates[0];
    std::swap(reordered.facts[0], reordered.facts[1]);
    std::swap(reordered.key_facts[0], reordered.key_facts[1]);
    EXPECT_EQ(finding_fingerprint(reordered), fingerprint);
}

namespace {

// Members are initialised in the order they are declared, so the passages and the person must stay
// above the two facts built from them.
struct EmissionScene {
    Passage p1 = passage("block:b1", "Anna was born in 1850 in the north.");
    Passage p2 = passage("block:b2", "Anna died in 1849 by the sea.");
    EntityRef anna = person("anna", "Anna");
    Fact birth = fact_in(p1, "born in 1850", anna, "birth date", year_value(1850));
    Fact death = fact_in(p2, "died in 1849", anna, "death date", year_value(1849));

    // The subject is Anna whatever the facts say, which lets a case slip in a fact about somebody
    // else. The access is checked, so a candidate that was not added throws instead of reading
    // past the end.
    CandidateFinding candidate(std::vector<Fact> facts, std::string group = "timeline") const
    {
        CandidateList list;
        push_candidate(list, "life chronology", group, anna, std::move(facts), "Title", "Message");
        return list.candidates.at(0);
    }
    EmittedFindings emit(std::vector<CandidateFinding> candidates, const Preferences& preferences = {},
                         std::size_t cap = MAX_SCAN_FINDINGS) const
    {
        return emit_findings(candidates, passage_set({p1, p2}), "rev", preferences, cap);
    }
};

}

// Each variant is a copy of the valid death fact with one thing changed, so a dropped finding can
// be put down to that change.
TEST(Findings, EmissionDropsSpeculationUnrequestedReportsStaleEvidenceAndMixedSubjects)
{
    const EmissionScene s;
    Preferences reported_on;
    reported_on.reported_accounts = true;
    Fact hypothetical = s.death;
    hypothetical.certainty = CERTAINTY_HYPOTHETICAL;
    Fact reported = s.death;
    reported.evidence.certainty = EVIDENCE_REPORTED;
    Fact belief = s.death;
    belief.certainty = CERTAINTY_REPORTED_BELIEF;
    Fact stale = s.death;
    // This is the digest of a shorter sentence than the one in the passage, as if the block had
    // been extended since the fact was read.
    stale.evidence.source_digest = platform::sha256_hex("Anna died in 1849.");
    Fact gone = s.death;
    // Reference and digest are still right here; the quoted words alone are not in the passage.
    gone.evidence.matched_text = "died in 1848";
    Fact missing = s.death;
    missing.evidence.ref = "block:b9";
    Fact other_person = s.death;
    other_person.subject = person("ilse", "Ilse");
    // A fact about the order of events has the event as its subject, not the person, so it is
    // exempt from the rule that all facts share one subject.
    Fact event_order = s.death;
    event_order.subject = entity_ref_new("siege", "Siege");
    event_order.attribute = "event order";

    // The hypothetical case runs with reported accounts switched on, to show that this preference
    // doesn't let speculation through. A difference needs two pieces of evidence, but an open
    // thread stands on one.
    struct Case {
        const char* name;
        std::vector<Fact> facts;
        std::string group;
        Preferences preferences;
        std::size_t findings;
    } const cases[] = {
        {"both stated", {s.birth, s.death}, "timeline", {}, 1},
        {"hypothetical", {s.birth, hypothetical}, "timeline", reported_on, 0},
        {"reported, off", {s.birth, reported}, "timeline", {}, 0},
        {"reported, on", {s.birth, reported}, "timeline", reported_on, 1},
        {"reported belief, off", {s.birth, belief}, "timeline", {}, 0},
        {"digest changed", {s.birth, stale}, "timeline", {}, 0},
        {"matched words gone", {s.birth, gone}, "timeline", {}, 0},
        {"passage gone", {s.birth, missing}, "timeline", {}, 0},
        {"one item, difference", {s.birth}, "timeline", {}, 0},
        {"one item, open thread", {s.birth}, "openThreads", {}, 1},
        {"two subjects", {s.birth, other_person}, "timeline", {}, 0},
        {"event facts aside", {s.birth, event_order}, "timeline", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EmittedFindings out = s.emit({s.candidate(c.facts, c.group)}, c.preferences);
        EXPECT_EQ(out.findings.size(), c.findings);
        if (!out.findings.empty()) {
            EXPECT_EQ(out.findings[0].reported_account, std::string(c.name) == "reported, on");
        }
    }
}

// Repeats are recognised by fingerprint: the same facts under another record key make a separate
// finding. With a cap of 1 the first candidate is kept, the total still counts all three, and the
// cut flag is set.
TEST(Findings, RepeatsAreDroppedAndTheCapCountsTheRest)
{
    const EmissionScene s;
    const CandidateFinding first = s.candidate({s.birth, s.death});
    CandidateFinding other_key = first;
    other_key.record_key = "age chronology";
    CandidateFinding third = first;
    third.record_key = "alive after death";
    EXPECT_EQ(s.emit({first, first}).findings.size(), 1u);
    EXPECT_EQ(s.emit({first, other_key}).findings.size(), 2u);
    const EmittedFindings capped = s.emit({first, other_key, third}, {}, 1);
    ASSERT_EQ(capped.findings.size(), 1u);
    EXPECT_EQ(capped.findings[0].fingerprint, finding_fingerprint(first));
    EXPECT_EQ(capped.total, 3u);
    EXPECT_TRUE(capped.cut);
}

TEST(Findings, ExcerptsAreRecutAroundTheMatchedWords)
{
    // The match begins at index 301, after 300 letters and a space. The new excerpt starts 180
    // characters before it, at 121, and runs for 1,000.
    const std::string before(300, 'a');
    const Passage p = passage("block:b1", before + " MATCH " + std::string(2'000, 'z'));
    Evidence evidence = make_evidence(p, "MATCH", person("anna", "Anna"), EVIDENCE_STATED, "");
    // The stored excerpt doesn't contain the matched words, which is what forces a new cut from
    // the passage.
    evidence.excerpt = "an excerpt of an older reading";
    const std::optional<Evidence> recut = refresh_evidence(evidence, passage_set({p}));
    ASSERT_TRUE(recut);
    EXPECT_EQ(recut->excerpt, p.plain_text->substr(301 - 180, 1'000));

    // Passage and evidence carry the same digest in capitals, and still the evidence is refused:
    // being equal to each other is not enough.
    Passage upper = p;
    for (char& c : upper.source_digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Evidence upper_evidence = evidence;
    upper_evidence.source_digest = upper.source_digest;
    EXPECT_FALSE(refresh_evidence(upper_evidence, passage_set({upper})));

    // An excerpt that holds the match but is too long is trimmed from its own text. The cut starts
    // at the match, but no later than 1,500 - 1,000 = 500, so that it stays 1,000 long: a match at
    // 200 gives 200, one at 900 gives 500.
    struct Case {
        std::size_t at;
        std::size_t from;
    } const cases[] = {{200, 200}, {900, 500}};
    for (const Case& c : cases) {
        std::string long_excerpt(1'500, 'x');
        long_excerpt.replace(c.at, 5, "MATCH");
        Evidence item = evidence;
        item.excerpt = long_excerpt;
        const std::optional<Evidence> trimmed = refresh_evidence(item, passage_set({p}));
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->excerpt, long_excerpt.substr(c.from, 1'000)) << c.at;
    }
}
