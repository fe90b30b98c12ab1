#pragma once

// How a sentence reader's match becomes a stored fact, its subject resolved to an entity.

#include <optional>
#include <string>
#include <string_view>

#include "continuity/facts/fact_context.hpp"

namespace mirefold::continuity {

// What a sentence reader matched, for the builder to resolve and store.
struct FactRequest {
    FactRequest(std::string_view subject_, std::string attribute_, std::optional<EntityRef> object_,
                std::string_view matched_, std::string_view group_)
        : subject(subject_), attribute(std::move(attribute_)), object(std::move(object_)), matched(matched_),
          group(group_)
    {
    }

    FactRequest&& dated(std::optional<EntityRef> when_) &&
    {
        when = std::move(when_);
        return std::move(*this);
    }
    FactRequest&& multi(bool multi_valued_) &&
    {
        multi_valued = multi_valued_;
        return std::move(*this);
    }

    // The name or pronoun as written; may be empty when `subject_entity_id` is given.
    std::string_view subject;
    std::string attribute;
    std::optional<EntityRef> object;
    std::string_view matched;
    std::string_view group;
    std::optional<EntityRef> when;
    std::optional<std::string> subject_entity_id;
    std::optional<EntityRef> related;
    std::optional<EntityRef> related_second;
    bool multi_valued = false;
    bool travel_exempt = false;
};

bool is_third_person_pronoun(std::string_view text);

// Whom the subject text means. Pronouns are read conservatively: any doubt gives nothing and counts
// one unresolved pronoun.
std::optional<EntityRef> resolve_subject(FactContext& context, const Passage& passage, SentenceInput& sentence,
                                         std::string_view subject, const std::optional<std::string>& entity_id);

// Resolves the subject, labels the certainty from the sentence and its source, and stores the fact.
void build_sentence_fact(PassageFactContext& passage, SentenceInput& sentence, FactRequest request);

}
