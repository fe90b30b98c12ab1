/*
 * Builds entities, passages and facts directly, so that rule checks can run without reading any
 * prose. The pieces stack up: simple_fact writes a sentence, wraps it with passage and hands both
 * to fact_in, which cuts the evidence and fills the fact. passage_set indexes finished passages by
 * ref.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "continuity/entities/entity_ref.hpp"
#include "continuity/facts/facts.hpp"
#include "continuity/scan/passage_modes.hpp"
#include "platform/sha256.hpp"

namespace mirefold::continuity::testing {

// Hand-built facts for the rule checks, where a table of dates reads more clearly than sentences.
inline EntityRef person(const std::string& id, const std::string& title)
{
    return entity_ref_with_key(id, title);
}

inline EntityRef year_value(std::int64_t year)
{
    EntityRef ref = entity_ref_new("date:" + std::to_string(year), std::to_string(year));
    // Dates are packed as year, month, day in one number, so 1990 covers 19900101 to 19901231,
    // both ends included.
    ref.start = year * 10'000 + 101;
    ref.end = year * 10'000 + 1231;
    ref.year = year;
    return ref;
}

inline EntityRef story_day(std::int64_t day)
{
    EntityRef ref = entity_ref_new("day:" + std::to_string(day), "Day " + std::to_string(day));
    ref.day_index = day;
    ref.relative_day = true;
    return ref;
}

inline EntityRef event_marker(const std::string& event)
{
    return entity_ref_new("event:" + event, event);
}

inline Passage passage(const std::string& ref, const std::string& text)
{
    Passage p;
    p.ref = ref;
    p.group = "manuscript";
    p.text = text;
    p.plain_text = std::make_shared<const std::string>(text);
    p.source_digest = platform::sha256_hex(text);
    return p;
}

inline PassageSet passage_set(std::vector<Passage> passages)
{
    PassageSet set;
    // The index must be filled before the passages are moved away below. If a ref repeats, the
    // last passage with it wins.
    for (std::size_t i = 0; i < passages.size(); ++i)
        set.by_ref[passages[i].ref] = i;
    set.passages = std::move(passages);
    return set;
}

// A fact whose evidence is the matched words in the passage (its excerpt cut as the readers cut it).
inline Fact fact_in(const Passage& where, const std::string& matched, EntityRef subject, std::string attribute,
                    EntityRef object, std::optional<EntityRef> when = std::nullopt)
{
    Fact fact;
    fact.subject = std::move(subject);
    fact.attribute = std::move(attribute);
    // The evidence reads the object, so it has to be made before the object is moved into the
    // fact.
    fact.evidence = make_evidence(where, matched, object, EVIDENCE_STATED, "");
    fact.object = std::move(object);
    fact.when = std::move(when);
    fact.group = "timeline";
    return fact;
}

// A fact read from its own one-sentence passage "block:<n>".
inline Fact simple_fact(int n, EntityRef subject, std::string attribute, EntityRef object,
                        std::optional<EntityRef> when = std::nullopt)
{
    // The sentence is built while the titles are still in place, ahead of the moves below. Anna,
    // "born" and 1990 give "Anna born 1990.", and the whole of it serves as the matched words.
    const std::string text = subject.title + " " + attribute + " " + object.title + ".";
    return fact_in(passage("block:b" + std::to_string(n), text), text, std::move(subject), std::move(attribute),
                   std::move(object), std::move(when));
}

}
