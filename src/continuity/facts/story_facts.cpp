/*
 * Turns facts into the records a reader is shown, in two steps. The first filters by attribute and
 * yields pointers into the caller's facts, so those must stay in place until the second has filled
 * the records. Input order is kept throughout, so the numbering follows it.
 */
#include "continuity/facts/story_facts.hpp"

#include <fmt/format.h>

namespace mirefold::continuity {

namespace {

// A topic after the colon is cut, so "knowledge:letter" becomes "knowledge"; a kind without either
// prefix passes unchanged.
std::string shown_kind(const std::string& kind)
{
    if (kind.starts_with("knowledge:"))
        return "knowledge";
    if (kind.starts_with("possession:"))
        return "possession";
    return kind;
}

}

std::vector<const Fact*> eligible_story_facts(std::span<const Fact> facts)
{
    std::vector<const Fact*> out;
    for (const Fact& fact : facts)
        if (fact.attribute != "bearer" && fact.attribute != "role_group" && fact.attribute != "name spelling" &&
            fact.attribute != "performed_action")
            out.push_back(&fact);
    return out;
}

std::vector<StoryFact> facts_to_numbered_records(std::span<const Fact* const> facts, std::size_t cap,
                                                 std::size_t start_after, const ScanInput& input)
{
    std::vector<StoryFact> out;
    for (std::size_t i = 0; i < facts.size() && i < cap; ++i) {
        const Fact& fact = *facts[i];
        StoryFact record;
        // With a start_after of 10 the first record is F11; cap limits this call's records, not
        // the highest number.
        record.id = fmt::format("F{}", start_after + i + 1);
        record.subject = fact.subject.title;
        record.kind = shown_kind(fact.attribute);
        record.value = fact.attribute == "event order"
                           ? fmt::format("{} {}", fact.relation.value_or("undefined"), fact.object.title)
                           : fact.object.title;
        record.time = fact.when ? fact.when->title : std::string();
        record.content_modified = input.content_modified;
        record.evidence = fact.evidence;
        record.context_evidence = fact.context;
        // Context evidence marks a fact whose reading leaned on more than its own evidence.
        record.interpreted_reference = !fact.context.empty();
        out.push_back(std::move(record));
    }
    return out;
}

}
