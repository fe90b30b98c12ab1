/*
 * Sorts "knowledge:" facts by subject and topic, then raises a candidate wherever one subject's
 * statements on one topic clash. Each topic goes through two independent tests, one comparing
 * dates of knowing and first learning, the other comparing knowing and not knowing at one marker,
 * so the same fact can appear in candidates from both. The groups hold pointers and string views
 * into the caller's facts, so those facts must stay in place until the checks end.
 */
#include "continuity/findings/knowledge_rule.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

namespace mirefold::continuity {

namespace {

// One entity's statements about one topic, in reading order.
struct TopicFacts {
    std::string_view kind;
    std::vector<const Fact*> facts;
};

// The map holds only indexes into groups, so subjects and their topics stay in order of first
// appearance and candidates come out in a repeatable order.
std::vector<std::vector<TopicFacts>> group_knowledge(std::span<const Fact> facts)
{
    std::vector<std::vector<TopicFacts>> groups;
    std::unordered_map<std::string_view, std::size_t> subjects;
    for (const Fact& fact : facts) {
        if (!fact.attribute.starts_with("knowledge:"))
            continue;
        const auto [slot, added] = subjects.try_emplace(fact.subject.key, groups.size());
        if (added)
            groups.emplace_back();
        std::vector<TopicFacts>& topics = groups[slot->second];
        auto topic = std::find_if(topics.begin(), topics.end(), [&](const TopicFacts& t) { return t.kind == fact.attribute; });
        // Inserting may reallocate the vector, so the iterator is taken afresh from insert before
        // it is used below.
        if (topic == topics.end())
            topic = topics.insert(topics.end(), TopicFacts{fact.attribute, {}});
        topic->facts.push_back(&fact);
    }
    return groups;
}

std::string_view topic_title(const Fact& fact)
{
    return fact.related ? std::string_view(fact.related->title) : std::string_view();
}

void check_before_learning(const TopicFacts& topic, CandidateList& candidates)
{
    for (const Fact* learned : topic.facts) {
        // Without a first day for the learning there is nothing to compare against.
        if (learned->object.key != "learned" || !learned->when || !learned->when->start)
            continue;
        for (const Fact* known : topic.facts) {
            // The whole known range must end before the learning starts. Knowledge dated to days
            // 8-9 clashes with learning on day 10, but a range of 9-10 does not, since the two may
            // meet on day 10.
            if (known->object.key != "known" || known->flashback || !known->when || !known->when->end ||
                !(*known->when->end < *learned->when->start))
                continue;
            push_candidate(candidates, fmt::format("knowledge before learning:{}", topic.kind), "plotStates",
                           learned->subject, {*known, *learned},
                           fmt::format("Knowledge precedes the first recorded learning for {}", learned->subject.title),
                           fmt::format("One dated passage already gives this person knowledge of {}; another "
                                       "explicitly says they first learned it later. Different accounts or time "
                                       "frames may explain it.",
                                       topic_title(*learned)));
            // The first earlier knowledge is enough, so each learning gives at most one candidate.
            break;
        }
    }
}

// Two statements without a time count as the same marker; a timed and an untimed one do not.
bool same_marker(const Fact& a, const Fact& b)
{
    if (!a.when)
        return !b.when;
    return b.when && b.when->key == a.when->key;
}

void check_states(const TopicFacts& topic, CandidateList& candidates)
{
    for (const Fact* known : topic.facts) {
        if (known->object.key != "known")
            continue;
        for (const Fact* unknown : topic.facts) {
            if (unknown->object.key != "unknown" || !same_marker(*known, *unknown))
                continue;
            push_candidate(candidates, fmt::format("knowledge states:{}", topic.kind), "plotStates", known->subject,
                           {*known, *unknown},
                           fmt::format("Different knowledge states for {} at {}", known->subject.title,
                                       known->when ? std::string_view(known->when->title) : std::string_view()),
                           fmt::format("The sources give both knowing and not knowing about {} at the same explicit "
                                       "story marker. Review their order and perspectives.",
                                       topic_title(*known)));
            // Each "known" fact is paired with only the first matching "unknown" one.
            break;
        }
    }
}

}

void check_knowledge_states(std::span<const Fact> facts, const Preferences& preferences, CandidateList& candidates)
{
    if (!preferences.plot_states)
        return;
    for (const std::vector<TopicFacts>& topics : group_knowledge(facts))
        for (const TopicFacts& topic : topics) {
            check_before_learning(topic, candidates);
            check_states(topic, candidates);
        }
}

}
