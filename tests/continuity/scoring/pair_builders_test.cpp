/*
 * Checks the builders that turn a manuscript into pairs for the pack's networks, from the wording
 * of each finding to the limit on candidates. Small projects go through the same preparation as a
 * scan, and the passages and registry that come out are handed to the builders directly. Later
 * tests run the whole scan to see which networks get a list and how often the cancel test is
 * called. The last ones cover the helpers for phrases and quotations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "continuity/scan/scan.hpp"
#include "continuity/scan/scan_preparation.hpp"
#include "continuity/scoring/pair_builders.hpp"
#include "../scan_fixture.hpp"

namespace mirefold::continuity {
namespace {

using storyreaders::AgeHit;
using storyreaders::CandidatePair;
using testing::block;
using testing::card;
using testing::file;

// Keeps the input together with the passages and registry prepared from it, so both live equally
// long.
struct Prepared {
    ScanInput input;
    ScanPreparation scan;
};

// Both parts are filled in place on the heap, so their addresses stay the same when the pointer is
// returned and the builders can go on using them.
std::unique_ptr<Prepared> prepare(core::Project project)
{
    auto out = std::make_unique<Prepared>();
    out->input = build_card_scan_input(project);
    out->scan = prepare_scan_passages(out->input, {}, Preferences{}, nullptr);
    return out;
}

// The cast goes on a single board. Its character cards give the preparation the people whose names
// the builders look for in the text.
core::Project with_cast(std::vector<core::ManuscriptNode> files, std::vector<core::Card> cast)
{
    core::Project p = testing::project_with(std::move(files));
    p.whiteboards = {testing::board("w1", "Cast", std::move(cast))};
    return p;
}

// Ages, years, a death, and story days over two documents.
core::Project anna_project()
{
    // Each contradiction needs its statements in this order. Thirty, ten years and fifty follow
    // one another in the first file; the death closes that file, and Anna speaks at the start of
    // the next. Saturday and Monday share one block, with “The next day” between them.
    return with_cast({file("ch1", "Illness",
                           {block("b0", "They waited for Anna. The doctor came for Anna at dawn, and said Anna was weak."),
                            block("b1", "Anna was about thirty."), block("bY", "Ten years later, Anna was fifty."),
                            block("b2", "Anna died.")}),
                      file("ch2", "After",
                           {block("c0", "\u201cHello,\u201d said Anna."),
                            block("c1", "On Saturday they rode out. The next day was Monday.")})},
                     {card("c1", "character", "Anna", "Anna died young.")});
}

// A man who cannot swim and swims, who is in two places in turn, and who loses his watch and winds it.
core::Project tom_project()
{
    // The order carries the contradictions here too. The lost watch in p2 is wound in p3 with no
    // word of its being found, Oakford and Millbrook stand in neighbouring blocks, and the swim in
    // p4 comes after the statement that he could not.
    return with_cast({file("pl1", "Journey",
                           {block("p0", "\u201cGood day,\u201d said Tom, and he smiled. The dog ran to Tom, and he laughed."),
                            block("p1", "Tom could not swim. He was afraid of the water."),
                            block("p2", "Tom was at Oakford. He lost his watch."),
                            block("p3", "Tom was at Millbrook. Tom wound his watch."),
                            block("p4", "Tom swam across the bay.")})},
                     {card("tom", "character", "Tom", "Tom travels.")});
}

// Three people who know each other, are related twice over, and one of whom grows younger.
core::Project family_project()
{
    // The first file states each fact and the second contradicts it: Anna talks to Tom and then
    // has never seen him, Harry is his son and then his brother, and Tom is forty and then twenty.
    // The opening blocks use each name with a pronoun.
    return with_cast(
        {file("k1", "Before",
              {block("a0", "\u201cHello,\u201d said Tom, and he smiled. The dog ran to Tom, and he laughed."),
               block("a1", "\u201cHello,\u201d said Anna, and she smiled. The cat ran to Anna, and she laughed."),
               block("a2", "\u201cHello,\u201d said Harry, and he smiled. The boy ran to Harry, and he laughed."),
               block("a3", "Anna talked to Tom."), block("a4", "Tom's son Harry came."), block("a5", "Tom was forty.")}),
         file("k2", "After",
              {block("d0", "Anna had never seen Tom."), block("d1", "Harry, Tom's brother, came."),
               block("d2", "Tom was twenty.")})},
        {card("tom", "character", "Tom", "A man."), card("anna", "character", "Anna", "A woman."),
         card("harry", "character", "Harry", "A boy.")});
}

struct ExpectedPair {
    const char* title;
    const char* message;
    const char* kind;
};

// Checks one builder's whole output. A failed ASSERT leaves just this helper, so the remaining
// networks are still tested, and the caller's SCOPED_TRACE tells which one failed.
void expect_one_pair(const std::vector<PendingPair>& pairs, const ExpectedPair& expected)
{
    ASSERT_EQ(pairs.size(), 1u);
    const PendingPair& pending = pairs[0];
    EXPECT_EQ(pending.finding.title, expected.title);
    EXPECT_EQ(pending.finding.message, expected.message);
    EXPECT_EQ(pending.pair.kind, expected.kind);
    ASSERT_TRUE(pending.finding.model_pair);
    // The finding carries its own copy of the pair, which must match the one kept beside it. The
    // answer is still unset because nothing has been scored at this point.
    EXPECT_EQ(*pending.finding.model_pair, pending.pair);
    EXPECT_FALSE(pending.finding.model_answer);
    EXPECT_EQ(pending.finding.evidence.size(), 2u);
    // The fingerprint is a 64-character string; the test fixes its length and not its value.
    EXPECT_EQ(pending.finding.fingerprint.size(), 64u);
}

// The three projects are prepared once and shared by the nine blocks. A project holds several
// contradictions at the same time, so each block also shows that its builder leaves the other
// kinds alone.
TEST(PairBuilders, EveryNetworkWordsItsFinding)
{
    const Preferences preferences;
    const auto anna = prepare(anna_project());
    const auto tom = prepare(tom_project());
    const auto family = prepare(family_project());
    const std::string_view revision = "2024-01-02T03:04:05.000Z";
    const PassageSet& a = anna->scan.passages;
    const PassageSet& t = tom->scan.passages;
    const PassageSet& f = family->scan.passages;

    {
        SCOPED_TRACE("years");
        // The range in the message comes from “about thirty” taken as 26 to 34, plus 10 years: 36
        // to 44. A year's leeway on either side makes it 35 to 45, and fifty still lies outside.
        expect_one_pair(pair_years(ManuscriptReading(a), anna->scan.registry, revision, preferences),
                        {"Anna's age doesn't fit the years that went by",
                         "The manuscript gives about thirty as Anna's age, then \u201cTen years later\u201d, then fifty; "
                         "10 years after about thirty would be 36 to 44, give or take a year. More years going by than "
                         "the manuscript counts, an earlier time, a mistaken belief, or a dream or a picture can "
                         "explain this; review the evidence.",
                         "years"});
    }
    {
        SCOPED_TRACE("deaths");
        // “Anna died.” ends the first file and “said Anna” opens the second, so the act comes
        // after the death although it stands in another file.
        expect_one_pair(pair_deaths(ManuscriptReading(a), anna->scan.registry, revision, preferences),
                        {"Anna acts after the manuscript says they died",
                         "The manuscript says Anna died, and in a later passage they act or speak. A memory or "
                         "flashback, a dream, a ghost, a story within the story, or a death that was not real can "
                         "explain this; review the evidence.",
                         "death"});
    }
    {
        SCOPED_TRACE("weekdays");
        // This builder takes no registry, since a weekday belongs to nobody. One day on from
        // Saturday is Sunday, and the text says Monday.
        expect_one_pair(pair_weekdays(ManuscriptReading(a), revision, preferences),
                        {"Monday comes a day after Saturday",
                         "The manuscript says it is Saturday and, counting a day on from it, that it is Monday; a day "
                         "after Saturday is Sunday. Days passing that the count leaves out, an earlier week, a "
                         "mistaken belief or a dream can explain this; review the evidence.",
                         "day"});
    }
    {
        SCOPED_TRACE("limits");
        // The kind joins the limit and the action, “can't swim”, while the title gives the bare
        // verb in brackets.
        expect_one_pair(pair_limits(ManuscriptReading(t), tom->scan.registry, revision, preferences),
                        {"Tom does what the manuscript says they can't (swim)",
                         "The manuscript says Tom can't swim, and in a later passage they swim. Having learned it "
                         "since, a dream, a pretence, someone's false story or someone's help can explain this; review "
                         "the evidence.",
                         "can't swim"});
    }
    {
        SCOPED_TRACE("places");
        // Tom is at Oakford in p2 and at Millbrook in p3, with no journey told between them. The
        // message gives the places in the order of the text.
        expect_one_pair(pair_places(ManuscriptReading(t), tom->scan.registry, revision, preferences),
                        {"Tom is at Oakford and then at Millbrook",
                         "The manuscript puts Tom at Oakford and, soon after, at Millbrook. A journey, time passing, a "
                         "report or a dream can explain this; review the evidence.",
                         "place"});
    }
    {
        SCOPED_TRACE("objects");
        // “He lost his watch” does not name the owner. The finding still says Tom's watch, so the
        // pronoun has been read as Tom, who is named in the sentence before.
        expect_one_pair(pair_objects(ManuscriptReading(t), tom->scan.registry, revision, preferences),
                        {"Tom's watch is used again after it was lost",
                         "The manuscript says Tom's watch was lost, and later Tom uses it again with nothing in "
                         "between that brings it back. Finding it or getting it back, mending or replacing it, a "
                         "memory, a dream or an earlier time can explain this; review the evidence.",
                         "watch"});
    }
    {
        SCOPED_TRACE("ages");
        // Forty in the first file and twenty in the second. The rising order would be no
        // contradiction, so the direction matters.
        expect_one_pair(pair_ages(ManuscriptReading(f), family->scan.registry, revision, preferences),
                        {"Tom is younger later in the manuscript",
                         "The manuscript gives forty first and twenty later. A flashback, a pretence or a mistaken "
                         "belief can explain this; review the evidence.",
                         "age"});
    }
    {
        SCOPED_TRACE("knowledge");
        // “Anna talked to Tom” shows them acquainted, and “had never seen” in the second file
        // counts as a first meeting.
        expect_one_pair(pair_knowledge(ManuscriptReading(f), family->scan.registry, revision, preferences),
                        {"Anna meets Tom for the first time after they already know each other",
                         "The manuscript shows Anna and Tom already acquainted, and later says they meet for the first "
                         "time. A flashback, a pretence, a disguise or someone's mistaken belief can explain this; "
                         "review the evidence.",
                         "first meeting"});
    }
    {
        SCOPED_TRACE("relations");
        // The two sentences put the names in opposite order, “Tom's son Harry” and “Harry, Tom's
        // brother”. Both must come out as what Harry is to Tom.
        expect_one_pair(pair_relations(ManuscriptReading(f), family->scan.registry, revision, preferences),
                        {"Harry is Tom's son and later Tom's brother",
                         "The manuscript names Harry as Tom's son and later as Tom's brother. A secret, a pretence, a "
                         "courtesy title or someone's mistaken belief can explain this; review the evidence.",
                         "relation"});
    }
}

// The facts carry what the fingerprint and the evidence views read: statement keys, labels, value keys.
TEST(PairBuilders, PackFactsOfTheDeathAndDayNetworks)
{
    const auto anna = prepare(anna_project());
    const auto deaths = pair_deaths(ManuscriptReading(anna->scan.passages), anna->scan.registry, "r", Preferences{});
    ASSERT_EQ(deaths.size(), 1u);
    const std::vector<Evidence>& evidence = deaths[0].finding.evidence;
    ASSERT_EQ(evidence.size(), 2u);
    // The two keys are built differently: the death has the fixed key “dead”, while the act's key
    // includes the words that matched.
    EXPECT_EQ(evidence[0].entity.key, "dead");
    EXPECT_EQ(evidence[0].entity.title, "dies (Anna died)");
    EXPECT_EQ(evidence[0].matched_text, "Anna died.");
    EXPECT_EQ(evidence[0].certainty, "stated");
    EXPECT_EQ(evidence[0].note, "Who dies and who acts, read by the Continuity pack's life-and-death checker.");
    EXPECT_EQ(evidence[1].entity.key, "acts:said Anna");
    EXPECT_EQ(evidence[1].entity.title, "acts (said Anna)");
    EXPECT_EQ(deaths[0].finding.group, "plotStates");
    EXPECT_EQ(deaths[0].finding.fact_kind, "life state:acts after death");

    const auto days = pair_weekdays(ManuscriptReading(anna->scan.passages), "r", Preferences{});
    ASSERT_EQ(days.size(), 1u);
    // With no person to name, the finding takes the path of the chapter as its title, and its
    // entity id stays empty, as checked below.
    EXPECT_EQ(days[0].finding.entity_title, "Manuscript / After");
    // The key holds the weekday in lower case and the title keeps the capital.
    EXPECT_EQ(days[0].finding.evidence[0].entity.key, "day:saturday");
    EXPECT_EQ(days[0].finding.evidence[0].entity.title, "Saturday");
    EXPECT_FALSE(days[0].finding.entity_id);
}

TEST(PairBuilders, MarkedPassagesGiveNoPairs)
{
    // Either mark alone must be enough to drop the pair, so each one is tried on a freshly
    // prepared project.
    for (const bool flashback : {true, false}) {
        SCOPED_TRACE(flashback ? "flashback" : "unreliable");
        // Prepared anew in each round because the marks are written into the passages. They must
        // be set before the builder reads the manuscript.
        auto anna = prepare(anna_project());
        // The death passage: a flashback or an unreliable narrator explains the later act.
        for (Passage& passage : anna->scan.passages.passages)
            if (passage.location.item_id == "b2")
                (flashback ? passage.flashback : passage.unreliable) = true;
        EXPECT_TRUE(pair_deaths(ManuscriptReading(anna->scan.passages), anna->scan.registry, "r", Preferences{}).empty());
        // The years statement's passage is not looked at; the age passages are unmarked.
        EXPECT_EQ(pair_years(ManuscriptReading(anna->scan.passages), anna->scan.registry, "r", Preferences{}).size(), 1u);
    }
}

TEST(PairBuilders, NoManuscriptGivesEmptyLists)
{
    core::Project cards_only = testing::project_with({});
    // In a manuscript, forty followed by twenty would give an age pair. Here the words stand on a
    // card, and the builders read manuscript passages alone.
    cards_only.whiteboards = {testing::board("w1", "Cast", {card("tom", "character", "Tom", "Tom was forty. Tom was twenty.")})};
    const auto prepared = prepare(cards_only);
    const PassageSet& p = prepared->scan.passages;
    const EntityRegistry& r = prepared->scan.registry;
    EXPECT_TRUE(pair_ages(ManuscriptReading(p), r, "r", {}).empty());
    EXPECT_TRUE(pair_weekdays(ManuscriptReading(p), "r", {}).empty());
    EXPECT_TRUE(pair_relations(ManuscriptReading(p), r, "r", {}).empty());
}

// 121 passages: candidate i pairs passage i with the last one; the first 30 are flashbacks.
TEST(PairBuilders, BudgetCountsMarkedCandidates)
{
    // Blocks 0 to 119 say forty and block 120 says twenty, so any of the first 120 contradicts the
    // last.
    std::vector<core::Block> blocks;
    for (int i = 0; i <= 120; ++i)
        blocks.push_back(block("b" + std::to_string(i), i < 120 ? "Tom was forty." : "Tom was twenty."));
    auto prepared = prepare(with_cast({file("f1", "One", std::move(blocks))}, {card("tom", "character", "Tom", "A man.")}));
    std::vector<Passage>& passages = prepared->scan.passages.passages;
    // These pointers lead into the passages vector, so nothing may be added to it or removed from
    // it while they are in use. The filter skips passages from Tom's card, which makes position i
    // here the block numbered i.
    std::vector<Passage*> blocks_in_order;
    for (Passage& passage : passages)
        if (passage.group == "manuscript")
            blocks_in_order.push_back(&passage);
    // Must hold before the loop below and the checks at the end index into the list.
    ASSERT_EQ(blocks_in_order.size(), 121u);
    for (std::size_t i = 0; i < 30; ++i)
        blocks_in_order[i]->flashback = true;
    const ReaderManuscript manuscript = reader_chapters(passages);
    const Preferences preferences;
    const PairFrame frame{manuscript, prepared->scan.passages, &prepared->scan.registry, "r", preferences};

    // Hits and candidates are written by hand, so the test exercises the pairing step alone and
    // not the reader that finds ages in the text.
    std::vector<AgeHit> hits;
    std::vector<CandidatePair> candidates;
    // Offsets 8 and 13 bound “forty” in “Tom was forty.”: eight characters come before it and the
    // word has five.
    for (std::size_t i = 0; i <= 120; ++i)
        hits.push_back(AgeHit{"Tom", 0, i, 8, 13, i < 120 ? "forty" : "twenty", i < 120 ? 40 : 20, i < 120 ? 40 : 20,
                              "copula", std::nullopt});
    for (std::size_t i = 0; i < 120; ++i)
        candidates.push_back({i, 120});
    const std::vector<PendingPair> pairs = pair_age_hits(frame, hits, candidates);
    // The first 80 candidates are looked at. Numbers 0 to 29 are flashbacks and give nothing, yet
    // they use up the budget, so 80 less 30 leaves 50 pairs, from passages 30 to 79. If marked
    // candidates were free, the list would run on to passage 109.
    ASSERT_EQ(pairs.size(), 50u);
    EXPECT_EQ(pairs.front().finding.evidence[0].ref, blocks_in_order[30]->ref);
    EXPECT_EQ(pairs.back().finding.evidence[0].ref, blocks_in_order[79]->ref);
    EXPECT_EQ(pairs.front().finding.title, "Tom is younger later in the manuscript");
}

// Runs a complete scan with chosen switches. The cancel test answers false each time, so the scan
// is not stopped, and it counts its calls when the caller passes a counter.
ScanOutcome scan_with(const core::Project& project, const NetworkSwitches& networks, const Preferences& preferences,
                      int* cancel_calls = nullptr)
{
    const ScanInput input = build_card_scan_input(project);
    ScanSettings settings;
    settings.preferences = preferences;
    settings.networks = networks;
    return run_continuity_scan(input, settings, nullptr, [cancel_calls] {
        if (cancel_calls)
            ++*cancel_calls;
        return false;
    });
}

NetworkSwitches all_networks()
{
    NetworkSwitches on;
    on.ages_network = on.places_network = on.weekdays_network = on.years_network = on.knowledge_network = true;
    on.relations_network = on.deaths_network = on.limits_network = on.objects_network = true;
    return on;
}

TEST(ScanNetworks, OnlyInstalledAndWantedNetworksGetAList)
{
    NetworkSwitches ages_only;
    ages_only.ages_network = true;
    // If the scan ended in any other way, std::get would throw and the test would fail here.
    const auto done = std::get<ScanCompleted>(scan_with(family_project(), ages_only, {}));
    for (std::size_t i = 0; i < PACK_NETWORK_COUNT; ++i) {
        SCOPED_TRACE(i);
        // A slot without a list differs from a slot with an empty one: the first means that the
        // network was not asked for. That is why has_value is checked and not the size.
        EXPECT_EQ(done.result.network_slots[i].pending.has_value(), i == network_index(PackNetwork::Ages));
        EXPECT_FALSE(done.result.network_slots[i].message);
        EXPECT_FALSE(done.result.network_stats[i]);
    }
    EXPECT_EQ(done.result.network_slots[network_index(PackNetwork::Ages)].pending->size(), 1u);

    // A network needs its switch and the writer's preference. Turning the timeline off removes the
    // ages list although its switch is on, while knowledge and relations keep theirs.
    Preferences no_timeline;
    no_timeline.timeline = false;
    const auto off = std::get<ScanCompleted>(scan_with(family_project(), all_networks(), no_timeline));
    EXPECT_FALSE(off.result.network_slots[network_index(PackNetwork::Ages)].pending);
    EXPECT_TRUE(off.result.network_slots[network_index(PackNetwork::Knowledge)].pending);
    EXPECT_TRUE(off.result.network_slots[network_index(PackNetwork::NamesAndRelations)].pending);
}

// Every builder but the stated-limits one is followed by a look at the cancel test.
TEST(ScanNetworks, CancelPointsBetweenBuilders)
{
    int without = 0;
    int with = 0;
    (void)scan_with(family_project(), {}, {}, &without);
    (void)scan_with(family_project(), all_networks(), {}, &with);
    // The scan calls the cancel test in places that have nothing to do with the networks, so the
    // difference between two runs is compared. Nine networks are on and one builder has no look
    // after it, which leaves 8.
    EXPECT_EQ(with - without, 8);
}

TEST(PairBuilders, DayCountPhrases)
{
    // Multiples of seven are told in weeks and other counts in days, with “a day” and “a week” for
    // the single ones. Zero is a multiple of seven too, so it gives “0 weeks”.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "a day"}, {7, "a week"}, {14, "2 weeks"}, {8, "8 days"}, {0, "0 weeks"}, {3, "3 days"},
    };
    for (const auto& [count, phrase] : cases)
        EXPECT_EQ(day_count_phrase(count), phrase) << count;
}

TEST(PairBuilders, LossWords)
{
    // An unknown tag such as X and a missing tag both fall back to “lost”, the same word as for L.
    const std::pair<std::optional<char32_t>, const char*> cases[] = {
        {U'B', "broken"}, {U'D', "sold"},   {U'G', "given away"}, {U'P', "pawned"},
        {U'S', "stolen"}, {U'T', "thrown away"}, {U'L', "lost"}, {U'X', "lost"}, {std::nullopt, "lost"},
    };
    for (const auto& [tag, word] : cases)
        EXPECT_EQ(loss_word(tag), word);
}

TEST(ClipToHit, WholeSentenceUpTo800UnitsThenAWindow)
{
    // 800 units with a character above U+FFFF counting two: quoted whole, trimmed.
    const std::string sentence = " \U0001D538" + std::string(796, 'a') + " ";
    // The sentence begins at byte 8, after “Before. ”. It has 800 UTF-16 units but 802 bytes,
    // since the character above U+FFFF takes two units and four bytes. Offsets are passed in bytes
    // while the limit is counted in units, so a limit counted in bytes would wrongly clip it.
    const std::string around = "Before. " + sentence + "After.";
    EXPECT_EQ(clip_to_hit(around, 8, 8 + sentence.size(), 20, 21), "\U0001D538" + std::string(796, 'a'));

    // 802 units: 300 units back and 200 on from the match, then pulled in to the spaces.
    std::string before;
    for (int i = 0; i < 100; ++i)
        before += "abcd ";
    std::string after;
    for (int i = 0; i < 59; ++i)
        after += " wxyz";
    // The length is 2 + 500 + 5 + 295 = 802 units, just past the limit, so a window is cut around
    // the match.
    const std::string text = "\U0001D538" + before + "MATCH" + after;
    const std::size_t match = text.find("MATCH");
    std::string expected;
    // Going 300 units back covers 60 groups of “abcd ”. Pulling the start in to the next space
    // drops the first of them and leaves 59.
    for (int i = 0; i < 59; ++i)
        expected += "abcd ";
    expected += "MATCH";
    // Going 200 units on covers 40 groups of “ wxyz”. The end moves back to the last space inside
    // the window, so 39 remain.
    for (int i = 0; i < 39; ++i)
        expected += " wxyz";
    EXPECT_EQ(clip_to_hit(text, 0, text.size(), match, match + 5), expected);

    // 801 units without spaces: the window is cut at the unit budgets.
    const std::string solid = "\U0001D538" + std::string(400, 'a') + "M" + std::string(398, 'b');
    const std::size_t m = solid.find('M');
    // With no space to move to, the cuts stay where the budgets put them, 300 units before the
    // match and 200 after it. The match itself is not counted in either.
    EXPECT_EQ(clip_to_hit(solid, 0, solid.size(), m, m + 1), std::string(300, 'a') + "M" + std::string(200, 'b'));
}

}
}
