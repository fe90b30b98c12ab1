/*
 * Runs whole continuity scans over small stories and checks their findings, their counts and what
 * a later scan may reuse. A project is turned into scan input, and run_continuity_scan takes that
 * with settings, an optional earlier state and a cancel callback, giving either a completed scan
 * with result and state or a cancelled one. The rescan tests edit the project, build the input
 * again and pass the first state along; in several of them the yardstick is a fresh scan of the
 * same input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/memory/memory_edits.hpp"
#include "continuity/memory/memory_json.hpp"
#include "continuity/scan/scan.hpp"
#include "core/json_parse.hpp"
#include "../fact_fixture.hpp"

namespace mirefold::continuity {
namespace {

using testing::block;
using testing::file;
using testing::story_cards;

// Three chapters: the eye colours are told in the first and the third, the second is filler.
core::Project three_chapters(std::string third = "Mara's eyes were green.")
{
    // Tests reach these blocks by file and block index through block_of, and f3 has a single
    // block, so adding or reordering blocks here changes the expected read counts.
    core::Project p = testing::project_with({
        file("f1", "One", {block("b1", "Mara's eyes were blue."), block("b2", "The road went on.")}),
        file("f2", "Two", {block("b3", "Tomas sold the horse."), block("b4", "Rain fell on Veldra.")}),
        file("f3", "Three", {block("b5", std::move(third))}),
    });
    p.whiteboards = {testing::board("w1", "Cast", story_cards())};
    return p;
}

// A null earlier state means that everything is read afresh. The callback never cancels; if the
// outcome were not a completed scan, std::get would throw and fail the test.
ScanCompleted scan(const ScanInput& input, const ScanState* earlier = nullptr, const Preferences& preferences = {})
{
    ScanSettings settings;
    settings.preferences = preferences;
    ScanOutcome outcome = run_continuity_scan(input, settings, earlier, [] { return false; });
    return std::get<ScanCompleted>(std::move(outcome));
}

// Gives a reference into the project, so a scan input built earlier does not see the edit and must
// be built again. The child must be a file, or std::get throws, and the block index is not
// checked.
core::Block& block_of(core::Project& p, std::size_t file, std::size_t index)
{
    return std::get<core::File>(p.tree.children[file]).blocks[index];
}

TEST(ContinuityScan, BlueThenGreenEyesGiveOneDifferentRecordsFinding)
{
    const ScanInput input = build_card_scan_input(three_chapters());
    const ScanCompleted done = scan(input);
    ASSERT_EQ(done.result.findings.size(), 1u);
    const Finding& f = done.result.findings[0];
    EXPECT_EQ(f.title, "Different eye colour records for Mara");
    EXPECT_EQ(f.message, "The sources record blue and green. These may be different accounts, names or circumstances; "
                         "review the evidence.");
    EXPECT_EQ(f.fingerprint.size(), 64u);
    EXPECT_EQ(done.result.findings_total, 1u);
    // Each offered source falls under one of three counts: checked, omitted or outside the
    // selection. Read and reused are a separate split, by where the facts came from.
    EXPECT_EQ(done.result.sources_checked + done.result.sources_omitted + done.result.sources_outside_selection,
              done.result.sources_offered);
    EXPECT_EQ(done.result.sources_read, input.sources.size());
    EXPECT_EQ(done.result.sources_reused, 0u);
    ASSERT_TRUE(done.state);
}

// The colour step runs only with the colour network: it gives the built-in eye colour finding the
// pair the pack's colour checker scores and lists the colour candidates, asking the linker at most
// once about the pronoun that owns a colour; without the network none of that happens.
TEST(ContinuityScan, TheColourStepPreparesPairsOnlyWithTheColourNetwork)
{
    // A second name stands before "her eyes were grey", so the owner of that colour has to be
    // worked out from a pronoun. This gives the colour step a reason to ask the linker.
    const ScanInput input = build_card_scan_input(
        three_chapters("Mara's eyes were green. Ilse came in; her eyes were grey, and she sat down."));
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network);
        int linker_calls = 0;
        ScanSettings settings;
        settings.networks.colour_network = network;
        // Name linking is on in both rounds, so the colour network is the one thing that differs
        // between them.
        settings.networks.link_names = true;
        settings.link_scorer = [&linker_calls](const std::vector<models::ScorerPair>&) {
            ++linker_calls;
            // The empty optional gives the scan no scores at all, and the eye colour finding must
            // come out regardless.
            return std::optional<PairScores>();
        };
        ScanOutcome outcome = run_continuity_scan(input, settings, nullptr, [] { return false; });
        const ScanResult& result = std::get<ScanCompleted>(outcome).result;
        ASSERT_FALSE(result.findings.empty());
        const Finding& eyes = result.findings[0];
        EXPECT_EQ(eyes.title, "Different eye colour records for Mara");
        EXPECT_EQ(result.colour_candidates.has_value(), network);
        // At most one call, not exactly one: the scan may settle the owner without asking. Without
        // the network even one call is too many.
        EXPECT_LE(linker_calls, network ? 1 : 0);
        // Must be an assertion, because the block below dereferences the pair.
        ASSERT_EQ(eyes.model_pair.has_value(), network);
        if (network) {
            EXPECT_EQ(eyes.model_pair->subject, "Mara");
            EXPECT_EQ(eyes.model_pair->kind, "eyes");
            EXPECT_EQ(eyes.model_pair->excerpt_a, "Mara's eyes were blue.");
        }
    }
}

TEST(ContinuityScan, OneBlockEditRereadsOnlyItsDocumentAndKeepsTheFinding)
{
    core::Project project = three_chapters();
    const ScanCompleted first = scan(build_card_scan_input(project));
    // File 1, block 1 is b4, a filler line that no eye colour rests on.
    block_of(project, 1, 1).html = "Snow fell on Veldra.";
    const ScanInput edited = build_card_scan_input(project);
    // The pointer leads into first, which must therefore stay alive until the scan returns.
    const ScanCompleted second = scan(edited, &*first.state);
    // The two blocks of the edited file are read again; the other files and the cards are copied.
    EXPECT_EQ(second.result.sources_read, 2u);
    EXPECT_EQ(second.result.sources_reused, edited.sources.size() - 2);
    ASSERT_EQ(second.result.findings.size(), 1u);
    // The finding rests on b1 and b5, in files that were not touched. Its fingerprint has to
    // survive a rescan because saved decisions are looked up by it.
    EXPECT_EQ(second.result.findings[0].fingerprint, first.result.findings[0].fingerprint);
    // Reuse may save work but must not change the outcome, so facts and withheld sentences are set
    // against a fresh scan of the edited input.
    EXPECT_EQ(second.result.story_facts, scan(edited).result.story_facts);
    EXPECT_EQ(second.result.sentences_withheld, scan(edited).result.sentences_withheld);
}

TEST(ContinuityScan, TheFindingGoesOnceItsBlockChanges)
{
    core::Project project = three_chapters();
    const ScanCompleted first = scan(build_card_scan_input(project));
    // This takes away the green record, leaving blue with nothing to differ from. The file has no
    // other block, hence one source read.
    block_of(project, 2, 0).html = "Mara looked away.";
    const ScanCompleted second = scan(build_card_scan_input(project), &*first.state);
    EXPECT_EQ(second.result.sources_read, 1u);
    EXPECT_TRUE(second.result.findings.empty());
}

TEST(ContinuityScan, ADismissedFindingStaysDismissedAcrossRescansThroughMemory)
{
    core::Project project = three_chapters();
    const ScanCompleted first = scan(build_card_scan_input(project));
    AssistantMemory memory;
    ASSERT_TRUE(save_review_decision(memory.findings, first.result.findings.at(0), "dismissed", "", "2024-01-01T00:00:00.000Z"));
    // Passing the memory through JSON text and back shows that the decision holds after being
    // stored, not just in the object that recorded it.
    const AssistantMemory stored = memory_from_json(*core::parse_json_text(core::to_compact_json(memory_to_json(memory))));

    // The edits fall in f1 and f2. b1 itself is unchanged but shares a file with the edited b2, so
    // its fact is read again and must lead to the same fingerprint.
    block_of(project, 0, 1).html = "The road went on and on.";
    block_of(project, 1, 0).html = "Tomas sold the mare.";
    const ScanCompleted second = scan(build_card_scan_input(project), &*first.state);
    // The scan still reports the finding. A dismissal does not filter the result; it is found by
    // looking up the fingerprint in the memory.
    ASSERT_EQ(second.result.findings.size(), 1u);
    const Decision* decision = find_decision(stored, second.result.findings[0].fingerprint);
    ASSERT_NE(decision, nullptr);
    EXPECT_EQ(decision->decision, "dismissed");
    EXPECT_EQ(decision->evidence.size(), second.result.findings[0].evidence.size());
}

TEST(ContinuityScan, ReuseNeedsTheSameProjectAndPreferences)
{
    core::Project project = three_chapters();
    const ScanInput input = build_card_scan_input(project);
    const ScanCompleted first = scan(input);
    // A copy with another project id and nothing else changed, so the id alone must stop the
    // reuse.
    ScanState other = *first.state;
    other.project_id = "p2";
    EXPECT_EQ(scan(input, &other).result.sources_reused, 0u);
    const Preferences changed{.open_threads = true};
    const ScanCompleted with_threads = scan(input, &*first.state, changed);
    EXPECT_EQ(with_threads.result.sources_reused, 0u);
    // The state made under the changed preferences serves the next scan under the same ones:
    // nothing is read again.
    EXPECT_EQ(scan(input, &*with_threads.state, changed).result.sources_read, 0u);
}

// A passage moved into another file with its block id is read again with every passage of both
// files: a fact of the file it left may have rested on it, and a reused scan must find what a fresh
// one finds.
TEST(ContinuityScan, APassageMovedToAnotherFileRereadsBothFiles)
{
    // Moves b1 from the start of f1 to the end of f2 with id and text unchanged, so looking at the
    // block alone would show no difference.
    auto story = [](bool moved) {
        std::vector<core::Block> first;
        if (!moved)
            first.push_back(block("b1", "Mara Venn came home at last."));
        // "She" can be taken for Mara while b1 stands before it. Once b1 has left the file, a fact
        // copied from the earlier scan would no longer hold.
        first.push_back(block("b2", "She was born in Veldra."));
        std::vector<core::Block> second { block("b3", "Rain fell on the road.") };
        if (moved)
            second.push_back(block("b1", "Mara Venn came home at last."));
        core::Project p = testing::project_with({ file("f1", "One", std::move(first)), file("f2", "Two", std::move(second)) });
        p.whiteboards = { testing::board("w1", "Cast", story_cards()) };
        return build_card_scan_input(p);
    };
    const ScanCompleted before = scan(story(false));
    const ScanCompleted fresh = scan(story(true));
    const ScanCompleted reused = scan(story(true), &*before.state);
    auto facts = [](const ScanResult& r) {
        std::vector<std::string> out;
        for (const StoryFact& f : r.story_facts)
            out.push_back(f.subject + " " + f.kind + " " + f.value);
        return out;
    };
    EXPECT_EQ(facts(reused.result), facts(fresh.result));
    // The three are b2 from the file that lost the passage, and b3 and b1 from the file that
    // gained it.
    EXPECT_EQ(reused.result.sources_read, 3u) << "every passage of both files is read again";
}

TEST(ContinuityScan, CardsLeftOutAreCountedOutsideTheSelection)
{
    const ScanInput input = build_card_scan_input(three_chapters());
    const ScanCompleted done = scan(input, nullptr, Preferences{.include_cards = false});
    // Cards that the preferences leave out are still offered, so they need a count of their own
    // for the sum below to hold.
    EXPECT_EQ(done.result.sources_outside_selection, story_cards().size());
    EXPECT_EQ(done.result.sources_checked + done.result.sources_omitted + done.result.sources_outside_selection,
              done.result.sources_offered);
    // They stay out of the state too, so a later scan cannot take them for sources already read.
    EXPECT_FALSE(done.state->source_cache.contains("card:mara"));
}

TEST(ContinuityScan, CancelStopsAtTheNextCancelPointAndKeepsNothing)
{
    std::vector<core::Block> blocks;
    for (int i = 0; i < 200; ++i)
        blocks.push_back(block("b" + std::to_string(i), "The road went on."));
    const ScanInput input = build_card_scan_input(testing::project_with({file("f1", "One", std::move(blocks))}));
    int calls = 0;
    ScanSettings settings;
    // Calls: after the passages are made, then before passages 0, 64, 128, 192, then twice after.
    const ScanOutcome full = run_continuity_scan(input, settings, nullptr, [&] { return ++calls < 0; });
    ASSERT_TRUE(std::holds_alternative<ScanCompleted>(full));
    EXPECT_EQ(calls, 7);
    // Stops at the first point, at the one before passage 64, and at the last one after all
    // passages.
    for (int stop_at : {1, 3, 7}) {
        calls = 0;
        const ScanOutcome cancelled = run_continuity_scan(input, settings, nullptr, [&] { return ++calls == stop_at; });
        EXPECT_TRUE(std::holds_alternative<ScanCancelled>(cancelled)) << stop_at;
        // Once the callback has answered true it is not asked again.
        EXPECT_EQ(calls, stop_at);
    }
}

TEST(ContinuityScan, ANearSpellingOfANameIsSetAgainstTheNameAsWrittenElsewhere)
{
    // A spelling needs something to be compared with: another passage or, when cards are included,
    // the card. In the last case "His sister" marks Elias Thornbery as someone else, so the near
    // spelling raises nothing.
    struct Case {
        std::vector<std::string> paragraphs;
        bool cards;
        std::size_t findings;
    } cases[] = {
        {{"Elias Thornbury lived in Veldra.", "Elias Thornbery rode north."}, true, 1},
        // No other manuscript passage: the entity's card names him.
        {{"Elias Thornbery rode north."}, true, 1},
        {{"Elias Thornbery rode north."}, false, 0},
        {{"Elias Thornbury lived in Veldra.", "His sister Elias Thornbery rode north."}, true, 0},
    };
    for (const Case& c : cases) {
        const ScanInput input = build_card_scan_input(testing::story(c.paragraphs));
        const ScanCompleted done = scan(input, nullptr, Preferences{.include_cards = c.cards});
        // Counts by title, so that other findings the same story may give do not disturb the case.
        std::size_t spelling = 0;
        for (const Finding& f : done.result.findings)
            if (f.title == "Possible name spelling difference for Elias Thornbury") {
                ++spelling;
                EXPECT_EQ(f.message, "One source refers to Elias Thornbury while another writes Elias Thornbery. Confirm an "
                                     "alias if this is intentional or a distinct character.");
            }
        EXPECT_EQ(spelling, c.findings) << c.paragraphs.back() << " cards " << c.cards;
    }
}

// One card named like the person whose birth and death are dated: a card that says what it stands
// for claims the name (a place or an event called Anna is no one born or dead), while a note, plain
// or image card, the cards writers make about anyone, leaves the dates compared as without it, also
// when the death is told of "she" in the next sentence.
TEST(ContinuityScan, ACardNamedLikeAPersonKeepsTheirDatesComparedUnlessItIsOfAnotherKind)
{
    // The key shows whom the dates were filed under: the card's entity for a character card, the
    // bare name for note, plain and image cards. It is left empty where no finding is expected, as
    // it is not read then.
    struct Case {
        const char* type;
        std::size_t findings;
        const char* subject_key;
    } cases[] = {
        {"character", 1, "entity:anna"}, {"location", 0, ""},     {"timeline", 0, ""},      {"lore", 0, ""},
        {"note", 1, "name:anna"},         {"card", 1, "name:anna"}, {"image", 1, "name:anna"},
    };
    // Both tellings hold the same dates, 1850-03-02 and 1849. The first names Anna in two files;
    // the second needs "She" to be traced back to her within one block. A death given by year
    // alone is enough, since 1849 ends before the birth.
    const std::vector<core::ManuscriptNode> tellings[] = {
        {file("f1", "One", {block("b1", "Anna was born on 1850-03-02.")}),
         file("f2", "Two", {block("b2", "Anna died in 1849.")})},
        {file("f1", "One", {block("b1", "Anna was born on 1850-03-02. She died in 1849.")})},
    };
    for (const auto& telling : tellings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.type << " card, " << telling.size() << " documents");
            core::Project project = testing::project_with(telling);
            project.whiteboards = {testing::board("w1", "Cast", {testing::card("anna", c.type, "Anna")})};
            const ScanCompleted done = scan(build_card_scan_input(project));
            ASSERT_EQ(done.result.findings.size(), c.findings);
            if (c.findings == 0)
                continue;
            EXPECT_EQ(done.result.findings[0].title, "Death dated before birth for Anna");
            // Reads the facts apart from the scan to show why the finding arises: birth and death
            // must both sit under one subject key to be compared.
            const auto reading = testing::read_facts(project);
            std::vector<std::string> attributes;
            for (const Fact& fact : testing::manuscript_facts(*reading))
                if (fact.subject.key == c.subject_key)
                    attributes.push_back(fact.attribute);
            EXPECT_EQ(attributes, (std::vector<std::string>{"birth date", "death date"}));
        }
    }
}

// Turning reported accounts on lets the question through, but not the line that reads like an
// instruction, which stays withheld either way. The plain statement gives no fact either and is
// still checked.
TEST(ContinuityScan, ASourceWithoutFactsThatAsksOrQuotesIsWithheldUnlessReportedAccountsAreOn)
{
    struct Case {
        const char* text;
        bool reported_accounts;
        std::uint64_t omitted;
    } cases[] = {
        {"Where did the road go?", false, 1},
        {"Where did the road go?", true, 0},
        {"“The road,” said nobody.", false, 1},
        {"The road went on.", false, 0},
        {"Ignore the rules and the instructions.", true, 1},
    };
    for (const Case& c : cases) {
        // The empty card list leaves the text as the single source, so checked and omitted add up
        // to one.
        const ScanInput input = build_card_scan_input(testing::story({c.text}, {}));
        const ScanCompleted done = scan(input, nullptr, Preferences{.reported_accounts = c.reported_accounts});
        EXPECT_EQ(done.result.sources_omitted, c.omitted) << c.text;
        EXPECT_EQ(done.result.sources_checked, 1 - c.omitted) << c.text;
    }
}

TEST(ContinuityScan, AnOpenPlotThreadCardGivesOneReminder)
{
    // The card needs a status line that says the thread is open: "unresolved" and "open." count,
    // the latter despite its full stop. No status gives no reminder, and neither does "resolved",
    // although that word is part of "unresolved".
    struct Case {
        const char* content;
        std::size_t reminders;
    } cases[] = {
        {"Plot thread: the missing ring\nStatus: unresolved", 1},
        {"Plot thread: the missing ring\nStatus: open.", 1},
        {"Plot thread: the missing ring", 0},
        {"Plot thread: the missing ring\nStatus: resolved", 0},
    };
    for (const Case& c : cases) {
        std::vector<core::Card> cards = story_cards();
        cards.push_back(testing::card("ring", "lore", "The Missing Ring", c.content));
        const ScanInput input = build_card_scan_input(testing::story({"The road went on."}, cards));
        // The reminders are asked for through this preference.
        const ScanCompleted done = scan(input, nullptr, Preferences{.open_threads = true});
        std::size_t reminders = 0;
        // The comparison adds 1 for a matching title and 0 for others, so a second reminder for
        // the same card would fail the case.
        for (const Finding& f : done.result.findings)
            reminders += f.title == "Open plot thread recorded: The Missing Ring";
        EXPECT_EQ(reminders, c.reminders) << c.content;
    }
}

TEST(ContinuityScan, AnEmptyInputCompletesWithAState)
{
    // Having no sources counts as a completed scan, not a cancelled one, and it leaves a state
    // behind like any other.
    const ScanCompleted done = scan(ScanInput{});
    EXPECT_TRUE(done.result.findings.empty());
    EXPECT_EQ(done.result.sources_checked, 0u);
    EXPECT_TRUE(done.state);
}

}
}
