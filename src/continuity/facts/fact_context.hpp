#pragma once

// The state a scan keeps while it reads facts: the facts so far, the changes and world rules stated, and what
// each sentence reader sees.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "continuity/entities/entity_registry.hpp"
#include "continuity/facts/facts.hpp"
#include "continuity/memory/memory_records.hpp"
#include "continuity/scan/passage.hpp"
#include "continuity/scan/scan_input.hpp"
#include "continuity/scoring/pronoun_links.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t MAX_SCAN_FACTS = 12'000;
inline constexpr std::size_t MAX_COLOUR_FACTS = 4'000;

// The sub-patterns that sentence templates insert with «KEY» tokens, by key.
using PlaceholderMap = std::map<std::string, std::string, std::less<>>;

// A stated change of a character's hair colour, eye colour or life ("resurrection").
struct AttributeChange {
    EntityRef subject;
    // The new value: a colour, or the state.
    EntityRef object;
    Evidence evidence;
    // "hair colour", "eye colour" or "resurrection".
    std::string attribute;
    std::string matched_text;
    // Worked by a glamour, spell, potion, ritual, curse, illusion or lenses.
    bool by_magic = false;
};

// A world law read from a rule line.
struct WorldRule {
    Evidence evidence;
    // "rule:res:", "rule:prohib:" or "rule:only:", the passage ref, ":" and the line hash.
    std::string key;
    // "resurrection_permission", "prohibition" or "exclusive_capability".
    std::string kind;
    std::string bearer_key;
    std::string bearer_text;
    std::string action_text;
    std::string action_key;
    std::string holder_text;
    std::string holder_key;
    std::vector<std::string> exceptions;
    std::string line;
    std::optional<std::string> subject_key;
    // The bearer is a generic word ("mortal", "anyone", ...).
    bool generic = false;
};

// A minimum journey time between two places.
struct TravelRule {
    EntityRef from;
    EntityRef to;
    Evidence evidence;
    std::string key;
    std::vector<std::string> exceptions;
    std::string line;
    double min_days = 0.0;
};

// The pronoun context: whom the next pronoun most likely means, and where that person was named.
struct SubjectState {
    EntityRef subject;
    Evidence evidence;
    // Its own evidence first, then that of the earlier states it continues (at most 3).
    std::vector<Evidence> evidence_list;
};

struct FactCounters {
    std::uint64_t sentences_examined = 0;
    std::uint64_t sentences_skipped = 0;
    std::uint64_t sources_skipped = 0;
    std::uint64_t pronouns = 0;
    std::uint64_t inferred_subjects = 0;
    std::uint64_t facts_at_last_passage_end = 0;
    // The sentence readers' own counters, by name.
    std::map<std::string, std::uint64_t, std::less<>> readers;
};

// The fact reading state of one scan, used from the scan's worker thread only.
struct FactContext {
    FactContext(const EntityRegistry& registry_, const ScanInput& input_, Preferences preferences_)
        : registry(registry_), input(input_), preferences(preferences_)
    {
    }

    PlaceholderMap placeholders;
    // Compiled templates by (template text, word text); every template is compiled with its caller's
    // fixed flags, so the flags are not part of the key.
    std::map<std::pair<std::string, std::string>, pattern::RegexPtr> template_cache;
    const EntityRegistry& registry;
    const ScanInput& input;
    Preferences preferences;
    std::vector<Fact> facts;
    std::uint64_t generated_fact_ids = 0;
    std::vector<AttributeChange> attribute_changes;
    // Eye and hair colours read from free phrases ("her dark hair"), kept apart from `facts`.
    std::vector<Fact> colour_facts;
    // Colour statements whose owner is a pronoun no one could be found for, for the pronoun linker.
    std::vector<PronounMention> pronoun_requests;
    std::vector<WorldRule> world_rules;
    std::vector<TravelRule> travel_rules;
    // The running manuscript context and the document it belongs to.
    std::string running_context;
    std::optional<std::string> running_context_document;
    std::unordered_map<std::string, std::string> gender_cache;
    std::optional<SubjectState> carried_subject;
    std::optional<std::string> carried_subject_document;
    FactCounters counters;
    // A limit cut the reading short.
    bool truncated = false;
};

// The state of one passage's reading.
struct PassageFactContext {
    PassageFactContext(FactContext& scan_, const Passage& passage_) : scan(scan_), passage(passage_) {}

    FactContext& scan;
    const Passage& passage;
    std::string context_text;
    std::optional<SubjectState> subject;
    // The last date read in this passage.
    std::optional<EntityRef> date_context;
    std::optional<EntityRef> last_fact_subject;
    std::unordered_set<std::string> mentioned_keys;
    std::unordered_set<std::uint64_t> presence_sentences;
    // For a card: the input's entry of the card's entity.
    const CardEntry* card_entity = nullptr;
    std::uint64_t sentences_since_subject = 0;
};

// One sentence handed to the sentence fact readers.
struct SentenceInput {
    SentenceInput(std::string text_, const SentenceRecord& record_) : text(std::move(text_)), record(record_) {}

    std::string text;
    const SentenceRecord& record;
    // "present", "flashback", "dialogue", "unreliable_pov" or "author_record".
    std::string mode;
    bool reported = false;
    bool flashback = false;
    std::optional<EntityRef> date_context;
    std::optional<SubjectState> subject;
    std::vector<RegistryMatch> mentions;
    // The references of the unambiguous mentions, one per key.
    std::vector<EntityRef> entities;
    bool ambiguous = false;
    // Keys mentioned in the passage before this sentence's own were added.
    std::uint64_t mentioned_count = 0;
    // Set by the subject resolver when it took the subject from the pronoun context.
    bool pronoun = false;
    // Where the person a pronoun of this sentence was read as is named in it (a byte offset into `text`).
    std::optional<std::uint64_t> antecedent;
    // A byte offset into `text`, set only while one fact request is being built.
    std::optional<std::size_t> statement_position;
};

}
