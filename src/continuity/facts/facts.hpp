#pragma once

// The facts the continuity checks read from the story, with the evidence each rests on and the labels that
// qualify it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "continuity/entities/entity_ref.hpp"
#include "continuity/scan/passage.hpp"
#include "continuity/scan/scan_input.hpp"
#include "pattern/js_regex.hpp"

namespace mirefold::continuity {

inline constexpr std::size_t EXCERPT_UNITS_BEFORE = 180;
inline constexpr std::size_t EXCERPT_UNITS = 1'000;

// Evidence labels.
inline constexpr std::string_view EVIDENCE_STATED = "stated";
inline constexpr std::string_view EVIDENCE_REPORTED = "reported";
inline constexpr std::string_view EVIDENCE_AUTHOR_RECORD = "author record";
inline constexpr std::string_view EVIDENCE_CONTEXT = "context";

// Narrative modes of a fact.
inline constexpr std::string_view FACT_MODE_PRESENT = "present";
inline constexpr std::string_view FACT_MODE_FLASHBACK = "flashback";
inline constexpr std::string_view FACT_MODE_UNRELIABLE_POV = "unreliable_pov";
inline constexpr std::string_view FACT_MODE_DIALOGUE = "dialogue";
inline constexpr std::string_view FACT_MODE_AUTHOR_RECORD = "author_record";

// Certainty labels of a fact.
inline constexpr std::string_view CERTAINTY_EXPLICIT = "explicit_statement";
inline constexpr std::string_view CERTAINTY_INFERRED = "inferred";
inline constexpr std::string_view CERTAINTY_REPORTED_BELIEF = "reported_belief";
inline constexpr std::string_view CERTAINTY_AUTHOR_CONFIRMED = "author_confirmed";
inline constexpr std::string_view CERTAINTY_HYPOTHETICAL = "hypothetical";

// Where a statement was read, with a ready-cut excerpt of the passage's plain text.
struct Evidence {
    EntityRef entity;
    std::string ref;
    std::string source_type;
    SourceLocation location;
    std::string source_digest;
    std::string excerpt;
    std::string matched_text;
    std::string certainty;
    std::string note;
    friend bool operator==(const Evidence&, const Evidence&) = default;
};

struct FactDetail {
    std::string first;
    std::string second;
    std::string third;
    std::string fourth;
    friend bool operator==(const FactDetail&, const FactDetail&) = default;
};

struct FactMeasure {
    std::string unit;
    double value = 0.0;
    friend bool operator==(const FactMeasure&, const FactMeasure&) = default;
};

// One story fact: a subject, what is stated of it and the value, with its evidence and labels.
struct Fact {
    std::string id;
    EntityRef subject;
    std::string attribute;
    EntityRef object;
    std::string group;
    std::optional<EntityRef> when;
    std::optional<EntityRef> related;
    std::optional<EntityRef> related_second;
    Evidence evidence;
    std::vector<Evidence> context;
    std::string mode{FACT_MODE_PRESENT};
    std::string certainty{CERTAINTY_EXPLICIT};
    std::optional<std::string> relation;
    std::optional<FactDetail> detail;
    std::optional<FactMeasure> measure;
    bool multi_valued = false;
    bool flashback = false;
    bool travel_exempt = false;
    friend bool operator==(const Fact&, const Fact&) = default;
};

// The bounds of the excerpt around the first occurrence of `matched` (or the text start when it does
// not occur): 180 UTF-16 units back, then at most 1,000 forward, in whole characters.
pattern::Span evidence_excerpt_span(std::string_view text, std::string_view matched);

Evidence make_evidence(const Passage& passage, std::string_view matched, EntityRef entity, std::string_view certainty,
                       std::string_view note);

}
