/*
 * Tests births, ages, deaths and later activity against each other, one subject at a time. A first
 * pass over all facts builds tables of event dates and event orders, because a death event and a
 * later event are subjects of their own and cannot be found in the person's group. A second pass
 * groups the facts by subject, and the checks then run for each birth, death date and death event.
 * Tables and groups point into the caller's facts, which must outlive them; candidates receive
 * copies.
 */
#include "continuity/findings/life_rule.hpp"

#include <fmt/format.h>

#include <unordered_map>

namespace mirefold::continuity {

namespace {

struct LifeTables {
    // Event key to its first "event date" fact.
    std::unordered_map<std::string, const Fact*> event_dates;
    // "earlier->later" to the first "event order" fact stating it.
    std::unordered_map<std::string, const Fact*> order_edges;
};

// "A before B" runs from A; every other wording is read as "A after B" and runs from B.
std::string order_edge_text(const Fact& fact)
{
    // Both wordings give the same key: "A before B" and "B after A" each become "A->B", so a
    // lookup needs to try only one direction.
    if (fact.relation && *fact.relation == "before")
        return fmt::format("{}->{}", fact.subject.key, fact.object.key);
    return fmt::format("{}->{}", fact.object.key, fact.subject.key);
}

LifeTables build_tables(std::span<const Fact> facts)
{
    // try_emplace leaves an existing entry alone, so when several facts date one event or state
    // one order, the first in reading order is the one cited as support.
    LifeTables tables;
    for (const Fact& fact : facts) {
        if (fact.attribute == "event date")
            tables.event_dates.try_emplace(fact.subject.key, &fact);
        else if (fact.attribute == "event order")
            tables.order_edges.try_emplace(order_edge_text(fact), &fact);
    }
    return tables;
}

// The facts list holds everything about the subject in reading order, and the other three lists
// are subsets of it. A group is created only when a fact is about to be added, so facts is not
// empty.
struct SubjectGroup {
    std::vector<const Fact*> facts;
    std::vector<const Fact*> births;
    std::vector<const Fact*> deaths;
    std::vector<const Fact*> death_events;
};

std::vector<SubjectGroup> group_by_subject(std::span<const Fact> facts)
{
    std::vector<SubjectGroup> groups;
    // The keys are views of the subject keys inside the facts, so no key text is copied.
    std::unordered_map<std::string_view, std::size_t> index;
    for (const Fact& fact : facts) {
        const auto [slot, added] = index.try_emplace(fact.subject.key, groups.size());
        if (added)
            groups.emplace_back();
        SubjectGroup& group = groups[slot->second];
        group.facts.push_back(&fact);
        if (fact.attribute == "birth date")
            group.births.push_back(&fact);
        else if (fact.attribute == "death date")
            group.deaths.push_back(&fact);
        else if (fact.attribute == "death event")
            group.death_events.push_back(&fact);
    }
    return groups;
}

// Takes the subject from the birth or death fact that the check started from, so the candidate is
// filed under that person.
void push_life(CandidateList& candidates, std::string_view record_key, std::string_view group, const Fact& from,
               std::vector<Fact> facts, std::string title, std::string message)
{
    push_candidate(candidates, std::string(record_key), group, from.subject, std::move(facts), std::move(title),
                   std::move(message));
}

void check_death_before_birth(const SubjectGroup& group, const Fact& birth, CandidateList& candidates)
{
    if (!birth.object.start)
        return;
    // Compares the last possible day of death with the first possible day of birth, so ranges that
    // touch or overlap pass. A death ending on 28 February is reported against a birth starting on
    // 1 March; a death known only as some day of that same year is not. One candidate per birth is
    // enough.
    for (const Fact* death : group.deaths)
        if (death->object.end && *death->object.end < *birth.object.start) {
            push_life(candidates, "life chronology", "timeline", birth, {birth, *death},
                      fmt::format("Death dated before birth for {}", birth.subject.title),
                      "The explicit dates place the death before the birth. Check identities, calendars and the two "
                      "accounts.");
            return;
        }
}

// A person stated to be n in year y was born in y - n, or a year later when the birthday is still to come.
bool age_fits(const Fact& birth, const Fact& age)
{
    if (!birth.object.year || !age.object.number)
        return false;
    // For a birth in 1990 and an age given in 2020 the difference is 30, so 30 and 29 fit while 31
    // and 28 do not. The caller must have checked that the age has a time with a year, as both are
    // dereferenced here.
    const std::int64_t difference = *age.when->year - *birth.object.year;
    return *age.object.number == difference || *age.object.number == difference - 1;
}

void check_age_against_birth(const SubjectGroup& group, const Fact& birth, CandidateList& candidates)
{
    for (const Fact* age : group.facts) {
        // The order of these tests matters: age_fits reads the year of the age's time, so it may
        // run only after the time and the year are known to be set. Flashback ages are left out.
        if (age->attribute != "age" || age->flashback || !age->when || !age->when->year || age_fits(birth, *age))
            continue;
        push_life(candidates, "age chronology", "timeline", birth, {birth, *age},
                  fmt::format("Age and birth date differ for {}", birth.subject.title),
                  fmt::format("The recorded age at {} does not fit the recorded birth year within a one-year birthday "
                              "allowance. Read the dated evidence.",
                              age->when->title));
        return;
    }
}

// The first non-flashback fact of the kind dated strictly after the death's last day.
const Fact* first_dated_after(const SubjectGroup& group, const Fact& death, std::string_view attribute, bool alive_only)
{
    // A death without a last day cannot be placed before anything.
    if (!death.object.end)
        return nullptr;
    for (const Fact* fact : group.facts) {
        if (fact->attribute != attribute || (alive_only && fact->object.key != "alive") || fact->flashback)
            continue;
        // The fact must start after the death ends, so activity on the day of death itself is not
        // reported.
        if (fact->when && fact->when->start && *death.object.end < *fact->when->start)
            return fact;
    }
    return nullptr;
}

void check_after_death(const SubjectGroup& group, const Fact& death, CandidateList& candidates)
{
    // A stated "alive" takes precedence over mere activity, and the return keeps one death date
    // from raising both candidates.
    if (const Fact* alive = first_dated_after(group, death, "life state", true)) {
        push_life(candidates, "alive after death", "plotStates", death, {death, *alive},
                  fmt::format("Alive account is dated after the death of {}", death.subject.title),
                  "The explicit dates differ from the recorded life state. A return to life, identity difference or "
                  "another account may be intentional.");
        return;
    }
    if (const Fact* active = first_dated_after(group, death, "active presence", false))
        push_life(candidates, "post-death activity", "plotStates", death, {death, *active},
                  fmt::format("Activity is dated after the death of {}", death.subject.title),
                  "A non-flashback passage places this character acting after their recorded death date, with no "
                  "resurrection recorded in the project.");
}

bool acting_or_alive(const Fact& fact)
{
    return fact.attribute == "active presence" || (fact.attribute == "life state" && fact.object.key == "alive");
}

// The facts showing that event `later` lies after event `earlier`; empty when nothing shows it.
std::vector<Fact> event_after(const LifeTables& tables, std::string_view earlier, std::string_view later)
{
    // A stated order wins over dates and is cited alone. Only a directly stated pair counts:
    // "A->B" and "B->C" do not give "A->C" here.
    if (const auto edge = tables.order_edges.find(fmt::format("{}->{}", earlier, later)); edge != tables.order_edges.end())
        return {*edge->second};
    // Without a stated order both events need a date, and the earlier one must end before the
    // later one starts. Both date facts are then returned, so the reader can see the whole
    // comparison.
    const auto first = tables.event_dates.find(std::string(earlier));
    const auto second = tables.event_dates.find(std::string(later));
    if (first == tables.event_dates.end() || second == tables.event_dates.end())
        return {};
    const Fact& a = *first->second;
    const Fact& b = *second->second;
    if (a.object.end && b.object.start && *a.object.end < *b.object.start)
        return {a, b};
    return {};
}

void check_event_after_death(const LifeTables& tables, const SubjectGroup& group, const Fact& death_event,
                             CandidateList& candidates)
{
    static constexpr std::string_view EVENT_PREFIX = "event:";
    for (const Fact* fact : group.facts) {
        // This check works through events, so a fact without a time is passed over whatever it
        // says.
        if (!acting_or_alive(*fact) || fact->flashback || !fact->when)
            continue;
        const std::string& time_key = fact->when->key;
        if (time_key.size() < EVENT_PREFIX.size() || !time_key.starts_with(EVENT_PREFIX))
            continue;
        // The rest of the time key after the prefix is the event's key, the same text the tables
        // use. Activity during the death event itself finds no support from dates, as an event
        // cannot end before its own start.
        std::vector<Fact> support =
            event_after(tables, death_event.object.key, std::string_view(time_key).substr(EVENT_PREFIX.size()));
        if (support.empty())
            continue;
        // The facts run from the death, through the order or the two dates, to the activity, so
        // the evidence reads as a chain.
        std::vector<Fact> facts{death_event};
        facts.insert(facts.end(), support.begin(), support.end());
        facts.push_back(*fact);
        push_life(candidates, "post-death event activity", "plotStates", death_event, std::move(facts),
                  fmt::format("Activity occurs after the recorded death of {}", death_event.subject.title),
                  "This character acts during an event dated or ordered after their death, with no resurrection or "
                  "flashback marker established.");
        // One activity per death event is reported, the first in reading order that has support.
        return;
    }
}

}

void check_life_and_death(std::span<const Fact> facts, const EventGraph& graph, const Preferences& preferences,
                          CandidateList& candidates)
{
    // Built once from all facts, before grouping, because every subject's check may ask about any
    // event.
    const LifeTables tables = build_tables(facts);
    for (const SubjectGroup& group : group_by_subject(facts)) {
        if (preferences.timeline)
            for (const Fact* birth : group.births) {
                check_death_before_birth(group, *birth, candidates);
                check_age_against_birth(group, *birth, candidates);
            }
        // A recorded return to life switches off only the checks after death. The timeline checks
        // above have already run, since a resurrection does not explain a death dated before the
        // birth.
        if (!preferences.plot_states || graph.resurrected_keys.contains(group.facts.front()->subject.key))
            continue;
        for (const Fact* death : group.deaths)
            check_after_death(group, *death, candidates);
        for (const Fact* death_event : group.death_events)
            check_event_after_death(tables, group, *death_event, candidates);
    }
}

}
