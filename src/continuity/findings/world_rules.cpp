/*
 * Proposes a candidate when a recorded action falls under a world rule that forbids it or reserves
 * it for others. Each rule of a known kind is matched to actions by their action keys, then tested
 * for exceptions, and only then against the memberships the event graph holds for the acting
 * subject. A prohibition needs a membership in the group it binds, unless it is generic; an
 * exclusive rule needs memberships that all lie outside its holder. The rule itself enters the
 * candidate as a fact made by make_rule_fact, which the travel check also uses.
 */
#include "continuity/findings/world_rules.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// An empty text is found in every text, so an empty side always matches; without its own test for
// empty keys, action_matches would accept an action with an empty key under each rule.
bool contains_either_way(std::string_view a, std::string_view b)
{
    return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

// "group:guild" gives "guild"; a bare "group:" falls back to the words of the group's title.
std::string membership_group_key(const Fact& membership)
{
    static constexpr std::string_view GROUP_PREFIX = "group:";
    std::string_view key = membership.object.key;
    // A key without the prefix stays as it is, so "guild" and "group:guild" compare alike.
    if (key.size() > GROUP_PREFIX.size() - 1 && key.starts_with(GROUP_PREFIX))
        key.remove_prefix(GROUP_PREFIX.size());
    return key.empty() ? pattern::word_tokens(membership.object.title) : std::string(key);
}

// Keeps the graph's order, which decides the membership that check_exclusive names.
std::vector<const Fact*> memberships_of(const EventGraph& graph, const Fact& action)
{
    std::vector<const Fact*> out;
    for (const Fact* fact : graph_facts_for_subject(graph, action.subject.key))
        if (fact->attribute == "role_group" || fact->attribute == "allegiance")
            out.push_back(fact);
    return out;
}

// An exception counts either as a value recorded for the acting subject or through its words
// appearing in the action's excerpt.
bool exception_covers(const EventGraph& graph, const Fact& action, std::string_view excerpt_key, std::string_view exception)
{
    return graph_subject_has_value(graph, action.subject.key, exception) ||
           long_words_occur(pattern::word_tokens(exception), excerpt_key);
}

bool any_exception_covers(const EventGraph& graph, const WorldRule& rule, const Fact& action)
{
    // Tokenised once here, since each exception is compared with the same excerpt.
    const std::string excerpt_key = pattern::word_tokens(action.evidence.excerpt);
    return std::any_of(rule.exceptions.begin(), rule.exceptions.end(),
                       [&](const std::string& exception) { return exception_covers(graph, action, excerpt_key, exception); });
}

const Fact* first_member_of(const std::vector<const Fact*>& memberships, std::string_view group_key)
{
    for (const Fact* membership : memberships)
        if (contains_either_way(membership_group_key(*membership), group_key))
            return membership;
    return nullptr;
}

bool action_matches(const WorldRule& rule, const Fact& action)
{
    // A rule key "cast" matches the action key "cast fire", and the reverse holds too.
    const std::optional<std::string>& key = action.object.action_key;
    return key && !key->empty() && contains_either_way(*key, rule.action_key);
}

Fact rule_fact(const WorldRule& rule)
{
    return make_rule_fact(rule.key, "", rule.holder_text, rule.evidence, "world rule", "plotStates");
}

void check_prohibition(const WorldRule& rule, const Fact& action, const std::vector<const Fact*>& memberships,
                       CandidateList& candidates)
{
    // A generic rule binds everyone, so no membership is looked up and the candidate carries only
    // the rule and the action.
    const Fact* member = rule.generic ? nullptr : first_member_of(memberships, rule.bearer_key);
    if (!rule.generic && !member)
        return;
    std::vector<Fact> facts{rule_fact(rule)};
    if (member)
        facts.push_back(*member);
    facts.push_back(action);
    std::string message = fmt::format("Established worldbuilding states \"{}\", yet {} {} with no recorded exception.",
                                      rule.line, action.subject.title, action.object.title);
    // The copy has to be taken before `facts` is moved into the call below.
    std::vector<Fact> key_facts = facts;
    push_candidate(candidates, fmt::format("world rule:{}", rule.key), "plotStates", action.subject, std::move(facts),
                   fmt::format("Possible world-rule conflict for {}", action.subject.title), std::move(message),
                   std::move(key_facts));
}

void check_exclusive(const WorldRule& rule, const Fact& action, const std::vector<const Fact*>& memberships,
                     CandidateList& candidates)
{
    // Without recorded memberships there is nothing to set against the holder, so the rule stays
    // silent. One match is enough to allow the action: an actor in "temple" and "guild" passes a
    // rule held by "guild", one in "temple" alone does not.
    if (memberships.empty() || first_member_of(memberships, rule.holder_key))
        return;
    const Fact& member = *memberships.front();
    std::vector<Fact> facts{rule_fact(rule), member, action};
    std::string message = fmt::format(
        "Established worldbuilding restricts \"{}\" to {}, while {} is recorded as {} with no exception.",
        rule.action_text, rule.holder_text, action.subject.title, member.object.title);
    std::vector<Fact> key_facts = facts;
    push_candidate(candidates, fmt::format("world rule:{}", rule.key), "plotStates", action.subject, std::move(facts),
                   fmt::format("Possible world-rule conflict for {}", action.subject.title), std::move(message),
                   std::move(key_facts));
}

}

// The travel check passes both titles empty and so gets "World rule"; an id of "r7" gives the key
// "rule:r7".
Fact make_rule_fact(std::string_view id, std::string_view title, std::string_view group_title, const Evidence& evidence,
                    std::string_view kind, std::string_view group)
{
    Fact fact;
    fact.subject.key = fmt::format("rule:{}", id);
    fact.subject.title = !title.empty() ? title : !group_title.empty() ? group_title : "World rule";
    fact.object = evidence.entity;
    fact.evidence = evidence;
    fact.attribute = kind;
    fact.group = group;
    return fact;
}

void check_world_rules(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                       CandidateList& candidates)
{
    std::vector<const Fact*> actions;
    for (const Fact& fact : facts)
        if (fact.attribute == "performed_action")
            actions.push_back(&fact);
    if (!preferences.plot_states || graph.world_rules.empty() || actions.empty())
        return;
    // Rules run outside and actions inside, so a full list favours the earlier rules over the
    // earlier actions.
    for (const WorldRule& rule : graph.world_rules) {
        const bool prohibition = rule.kind == "prohibition";
        if (!prohibition && rule.kind != "exclusive_capability")
            continue;
        for (const Fact* action : actions) {
            if (!action_matches(rule, *action))
                continue;
            const std::vector<const Fact*> memberships = memberships_of(graph, *action);
            if (any_exception_covers(graph, rule, *action))
                continue;
            if (prohibition)
                check_prohibition(rule, *action, memberships, candidates);
            else
                check_exclusive(rule, *action, memberships, candidates);
        }
    }
}

}
