/*
 * Checks recorded actions against the rules of an invented world, and reminders for open plot
 * threads. Rules reach check_world_rules through the event graph, while memberships and actions
 * are facts about Mara; a finding depends on how the action key, the group and the exceptions line
 * up. The thread tests call check_open_threads directly, without a graph, and try its text
 * patterns on short samples.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuity/findings/open_threads.hpp"
#include "continuity/findings/world_rules.hpp"
#include "../rule_fixture.hpp"

using namespace mirefold;
using namespace mirefold::continuity;
using namespace mirefold::continuity::testing;

namespace {

const EntityRef MARA = person("mara", "Mara");

// The key fields are the normalised forms that facts are matched by, while the text fields are the
// wording shown in messages: holder_key is "guild", but a message says "the Guild".
WorldRule only_guild_magic(std::vector<std::string> exceptions = {})
{
    WorldRule rule;
    rule.key = "rule:only:card:laws:1";
    rule.kind = "exclusive_capability";
    rule.action_text = "use magic";
    rule.action_key = "use magic";
    rule.holder_text = "the Guild";
    rule.holder_key = "guild";
    rule.line = "Only the Guild can use magic.";
    rule.exceptions = std::move(exceptions);
    rule.evidence = make_evidence(passage("card:laws", rule.line), rule.line, entity_ref_new("rule", "rule"),
                                  EVIDENCE_AUTHOR_RECORD, "");
    return rule;
}

// Starts from the guild rule and overwrites the fields the prohibition tests use. The holder
// fields, the action text and the evidence stay those of the guild rule, so tests on them should
// not use this builder.
WorldRule no_crossing(std::string bearer, bool generic)
{
    WorldRule rule = only_guild_magic();
    rule.key = "rule:prohib:card:laws:2";
    rule.kind = "prohibition";
    rule.bearer_key = std::move(bearer);
    rule.action_key = "cross running water";
    rule.line = "Mages cannot cross running water.";
    rule.generic = generic;
    return rule;
}

// The whole sentence becomes the excerpt, which lets an exception such as "in the Old Forest" be
// found in it. The bare action_key has to equal the rule's action_key for the two to meet.
Fact action(const std::string& sentence, const std::string& key, const std::string& title)
{
    EntityRef value = entity_ref_new("action:" + key, title);
    value.action_key = key;
    Fact fact = fact_in(passage("block:b1", sentence), sentence, MARA, "performed_action", value);
    fact.group = "plotStates";
    return fact;
}

// Membership is tested through the part of the key after "group:", so group:guild meets the holder
// key "guild".
Fact member_of(const std::string& key, const std::string& title)
{
    Fact fact = simple_fact(2, MARA, "role_group", entity_ref_new(key, title));
    fact.group = "plotStates";
    return fact;
}

std::vector<CandidateFinding> run_rules(const std::vector<Fact>& facts, const std::vector<WorldRule>& rules,
                                        const Preferences& preferences = {})
{
    // Rules go into the graph's second argument; the check receives them from there and not as a
    // parameter.
    const EventGraph graph = build_event_graph(facts, rules, {}, {});
    CandidateList list;
    check_world_rules(facts, graph, preferences, list);
    return list.candidates;
}

}

// An exclusive right is only held against someone with a recorded group: with no membership there
// is no finding, with the Circle there is one. A generic prohibition needs no membership. With an
// empty group key the title decides, so "Guild of Mages" counts as the Guild.
TEST(WorldRules, ActionsAgainstTheRulesOfTheWorld)
{
    // These two actions differ only in their sentence. The exception "in the Old Forest" clears
    // the forest one and leaves the gate one reported. An exception made of short words alone, "at
    // sea", suppresses the finding even though the gate sentence does not mention the sea.
    const Fact magic = action("Mara used magic at the gate.", "use magic", "used magic");
    const Fact forest_magic = action("Mara used magic in the Old Forest.", "use magic", "used magic");
    const Fact crossing = action("Mara crossed running water.", "cross running water", "crossed running water");
    Preferences off;
    off.plot_states = false;
    struct Case {
        const char* name;
        std::vector<Fact> facts;
        std::vector<WorldRule> rules;
        std::size_t found;
        // Placed last with a default so that rows can leave it out; one row alone sets it.
        Preferences preferences = {};
    } const cases[] = {
        {"no recorded membership", {magic}, {only_guild_magic()}, 0},
        {"member of another group", {member_of("group:circle", "the Circle"), magic}, {only_guild_magic()}, 1},
        {"member of the group", {member_of("group:guild", "the Guild"), magic}, {only_guild_magic()}, 0},
        {"bare group key falls back to the title", {member_of("group:", "Guild of Mages"), magic}, {only_guild_magic()}, 0},
        {"exception in the excerpt", {member_of("group:circle", "the Circle"), forest_magic}, {only_guild_magic({"in the Old Forest"})}, 0},
        {"exception elsewhere", {member_of("group:circle", "the Circle"), magic}, {only_guild_magic({"in the Old Forest"})}, 1},
        {"exception of short words only", {member_of("group:circle", "the Circle"), magic}, {only_guild_magic({"at sea"})}, 0},
        {"plot states off", {member_of("group:circle", "the Circle"), magic}, {only_guild_magic()}, 0, off},
        {"prohibition on a member", {member_of("group:mage", "a mage"), crossing}, {no_crossing("mage", false)}, 1},
        {"prohibition on another group", {member_of("group:knight", "a knight"), crossing}, {no_crossing("mage", false)}, 0},
        {"prohibition for everybody", {crossing}, {no_crossing("anyone", true)}, 1},
        {"another action", {member_of("group:mage", "a mage"), magic}, {no_crossing("mage", false)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_rules(c.facts, c.rules, c.preferences).size(), c.found);
    }
    // The same facts give a finding under the exclusive kind, so an empty result here shows that
    // the kind decides and that a resurrection permission restricts no action.
    WorldRule resurrection = only_guild_magic();
    resurrection.kind = "resurrection_permission";
    EXPECT_TRUE(run_rules({member_of("group:circle", "the Circle"), magic}, {resurrection}).empty());
}

TEST(WorldRules, TheCandidateNamesTheRuleTheGroupAndTheAction)
{
    const Fact circle = member_of("group:circle", "the Circle");
    const Fact magic = action("Mara used magic at the gate.", "use magic", "used magic");
    const std::vector<CandidateFinding> exclusive = run_rules({circle, magic}, {only_guild_magic()});
    ASSERT_EQ(exclusive.size(), 1u);
    // The rule's own key already begins with "rule:", which is why the word appears twice in the
    // record key, and again in the key of the cited rule.
    EXPECT_EQ(exclusive[0].record_key, "world rule:rule:only:card:laws:1");
    EXPECT_EQ(exclusive[0].group, "plotStates");
    EXPECT_EQ(exclusive[0].title, "Possible world-rule conflict for Mara");
    EXPECT_EQ(exclusive[0].message, "Established worldbuilding restricts \"use magic\" to the Guild, while Mara is "
                                    "recorded as the Circle with no exception.");
    // The facts are cited as rule, membership, action. The rule's fact is titled with the holder's
    // wording, "the Guild".
    ASSERT_EQ(exclusive[0].facts.size(), 3u);
    EXPECT_EQ(exclusive[0].facts[0].subject.key, "rule:rule:only:card:laws:1");
    EXPECT_EQ(exclusive[0].facts[0].subject.title, "the Guild");
    EXPECT_EQ(exclusive[0].facts[1], circle);
    EXPECT_EQ(exclusive[0].facts[2], magic);

    const Fact crossing = action("Mara crossed running water.", "cross running water", "crossed running water");
    const std::vector<CandidateFinding> prohibited = run_rules({crossing}, {no_crossing("anyone", true)});
    ASSERT_EQ(prohibited.size(), 1u);
    // A rule for everybody has no membership to cite, so only the rule and the action remain. The
    // message quotes the rule's line in full and takes its verb phrase from the title of the
    // action.
    EXPECT_EQ(prohibited[0].facts.size(), 2u);
    EXPECT_EQ(prohibited[0].message, "Established worldbuilding states \"Mages cannot cross running water.\", yet Mara "
                                     "crossed running water with no recorded exception.");
}

TEST(OpenThreads, OneReminderPerThreadWhenAsked)
{
    // The person builder serves here for things as well; what makes these facts threads is their
    // kind, "open thread".
    Fact ring = simple_fact(1, person("ring", "The missing ring"), "open thread", entity_ref_new("open", "open"));
    Fact map = simple_fact(2, person("map", "The torn map"), "open thread", entity_ref_new("open", "open"));
    Preferences on;
    on.open_threads = true;
    CandidateList off_list;
    // Default preferences leave the reminders off, so a caller has to ask for them explicitly.
    check_open_threads(std::vector<Fact>{ring, map}, {}, off_list);
    EXPECT_TRUE(off_list.candidates.empty());
    CandidateList list;
    check_open_threads(std::vector<Fact>{ring, map}, on, list);
    // Both facts have the same kind and value and differ in subject, and they must give two
    // reminders, in the order passed in.
    ASSERT_EQ(list.candidates.size(), 2u);
    EXPECT_EQ(list.candidates[0].title, "Open plot thread recorded: The missing ring");
    EXPECT_EQ(list.candidates[1].title, "Open plot thread recorded: The torn map");
    EXPECT_EQ(list.candidates[0].group, "openThreads");
    EXPECT_EQ(list.candidates[0].record_key, "open thread");
    EXPECT_EQ(list.candidates[0].message, "Your own record marks this thread open or unresolved. This is a reminder to "
                                          "review its status, not a claim that it must be resolved.");
}

// The status has to fill the rest of its line: "Open." and "open" with trailing blanks match,
// "open question" does not. Letter case and a missing space after the colon make no difference.
// "Plot thread:" counts only at the start of a line, so "A plot thread:" fails. Curly double
// quotes or a question mark satisfy the last pattern, straight single quotes do not.
TEST(OpenThreads, ThreadPatterns)
{
    struct Case {
        // A pointer to the function that returns the pattern, so the table names the pattern and
        // the loop fetches it by calling c.pattern().
        const pattern::Regex& (*pattern)();
        std::string text;
        bool matches;
    } const cases[] = {
        {open_thread_status_pattern, "The ring\nStatus: Open.\nMore", true},
        {open_thread_status_pattern, "status:UNRESOLVED", true},
        {open_thread_status_pattern, "Status: open  \nNext", true},
        {open_thread_status_pattern, "Status: open question", false},
        {open_thread_status_pattern, "Status: closed", false},
        {plot_thread_line_pattern, "Notes\nPlot thread: the missing ring", true},
        {plot_thread_line_pattern, "plot thread: the ring", true},
        {plot_thread_line_pattern, "A plot thread: the ring", false},
        {quote_or_question_pattern, "She said “no”", true},
        {quote_or_question_pattern, "Why", false},
        {quote_or_question_pattern, "Why?", true},
        {quote_or_question_pattern, "It's 'quoted'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pattern::js_is_match(c.pattern(), c.text), c.matches);
    }
}
