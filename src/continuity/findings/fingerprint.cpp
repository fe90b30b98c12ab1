/*
 * Builds a JSON text that identifies a candidate and hashes it with SHA-256, so that repeated
 * findings can be recognized. Each key fact becomes one JSON record, the records are sorted, and
 * fingerprint_key_text joins them with the subject and either an attribute or a record key. Field
 * order, separators and null handling are all part of the hashed text, so changing any of them
 * changes the fingerprints.
 */
#include "continuity/findings/fingerprint.hpp"

#include <algorithm>

#include "continuity/entities/entity_ref.hpp"
#include "core/collation.hpp"
#include "core/json_string.hpp"
#include "platform/sha256.hpp"

namespace mirefold::continuity {

namespace {

// Missing and empty text both become null, so the two cases give the same fingerprint.
void append_optional_key(std::string& out, const std::optional<std::string>& text)
{
    if (text && !text->empty())
        core::append_json_string(out, *text);
    else
        out += "null";
}

// Pairs stay in their given order, unlike the fact records, so the same context in another order
// gives another key.
void write_context_pairs(const std::vector<Evidence>& context, std::string& out)
{
    out += '[';
    for (std::size_t i = 0; i < context.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '[';
        core::append_json_string(out, context[i].ref);
        out += ',';
        core::append_json_string(out, context[i].source_digest);
        out += ']';
    }
    out += ']';
}

// Returns a reference into the candidate, which must outlive its use.
const std::vector<Fact>& facts_to_key(const CandidateFinding& candidate)
{
    return candidate.key_facts.empty() ? candidate.facts : candidate.key_facts;
}

// The keys are finished JSON, so they are appended as they are; quoting them again would change
// the hashed text.
void write_keys_array(const std::vector<std::string>& keys, std::string& out)
{
    out += '[';
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += ',';
        out += keys[i];
    }
    out += ']';
}

}

// The short form has three fields: ref, digest and object key. The long form has seven, adding the
// matched words before the object key, then time, relation and context, so there a change of
// wording changes the key.
void write_evidence_key_json(const Fact& fact, bool short_form, std::string& out)
{
    out += '[';
    core::append_json_string(out, fact.evidence.ref);
    out += ',';
    core::append_json_string(out, fact.evidence.source_digest);
    out += ',';
    if (short_form) {
        core::append_json_string(out, fact.object.key);
        out += ']';
        return;
    }
    core::append_json_string(out, fact.evidence.matched_text);
    out += ',';
    core::append_json_string(out, fact.object.key);
    out += ',';
    append_optional_key(out, fact.when ? std::optional<std::string>(fact.when->key) : std::nullopt);
    out += ',';
    append_optional_key(out, fact.relation);
    out += ',';
    write_context_pairs(fact.context, out);
    out += ']';
}

std::vector<std::string> fingerprint_key_records(const CandidateFinding& candidate)
{
    std::vector<std::string> keys;
    for (const Fact& fact : facts_to_key(candidate)) {
        std::string json;
        json.reserve(128);
        write_evidence_key_json(fact, candidate.direct_record, json);
        keys.push_back(std::move(json));
    }
    return keys;
}

// Makes the result independent of the order in which facts were collected. Records that compare as
// equal keep their input order.
void sort_fingerprint_keys(std::vector<std::string>& keys)
{
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::string& a, const std::string& b) { return core::locale_compare(a, b) < 0; });
}

std::string fingerprint_key_text(const CandidateFinding& candidate)
{
    std::vector<std::string> keys = fingerprint_key_records(candidate);
    sort_fingerprint_keys(keys);
    std::string out;
    // The leading 1 or 2 keeps the layouts apart: [1,subject,attribute,[records]] for a direct
    // record and [2,record key,subject,[records]] otherwise.
    if (candidate.direct_record) {
        out += "[1,";
        write_fact_key_json(candidate.subject, out);
        out += ',';
        // A candidate without facts gets an empty attribute here instead of a read past the end.
        core::append_json_string(out, candidate.facts.empty() ? std::string_view() : candidate.facts.front().attribute);
    } else {
        out += "[2,";
        core::append_json_string(out, candidate.record_key);
        out += ',';
        write_fact_key_json(candidate.subject, out);
    }
    out += ',';
    write_keys_array(keys, out);
    out += ']';
    return out;
}

std::string finding_fingerprint(const CandidateFinding& candidate)
{
    return platform::sha256_hex(fingerprint_key_text(candidate));
}

}
