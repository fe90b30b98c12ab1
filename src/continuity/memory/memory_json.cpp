/*
 * Converts the assistant memory between its stored JSON form and its records. Reading starts at
 * memory_from_json, which sends each list through read_record_list; there an item passes its
 * record's reader, then its validity check, then a test for a repeated key. Tables pairing JSON
 * keys with member pointers drive both directions, so a text field's key is spelled once for
 * reading and writing. Readers report failure through Result, and read_record_list turns those
 * failures into the drop count kept in the memory, so a load still returns everything readable.
 */
#include "continuity/memory/memory_json.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace mirefold::continuity {

namespace {

using Flag = bool Preferences::*;

// The size must equal the number of entries: a larger one would leave null keys at the end that
// both the reading and the writing loop would still visit.
constexpr std::array<std::pair<const char*, Flag>, 13> PREFERENCE_KEYS{{
    {"enabled", &Preferences::enabled},
    {"paused", &Preferences::paused},
    {"parentNames", &Preferences::parent_names},
    {"birthplaces", &Preferences::birthplaces},
    {"relationships", &Preferences::relationships},
    {"attributes", &Preferences::attributes},
    {"timeline", &Preferences::timeline},
    {"plotStates", &Preferences::plot_states},
    {"contextualReferences", &Preferences::contextual_references},
    {"reportedAccounts", &Preferences::reported_accounts},
    {"openThreads", &Preferences::open_threads},
    {"includeCards", &Preferences::include_cards},
    {"includeLinks", &Preferences::include_links},
}};

// A field of a record as stored: its key, whether a record without it is unreadable, and where it goes.
template<class Record>
struct TextField {
    const char* key;
    std::string Record::*member;
    // In an array form the fields are filled from the front, so an optional field can only stand
    // after every required one; otherwise a shorter array would put texts into the wrong members.
    bool required = true;
};

// Reads the text fields of one record from its object form or from its array form, where the
// array holds the fields in the order given here (optional ones last).
template<class Record, std::size_t N>
Result<Record> read_text_fields(const Json& value, const std::array<TextField<Record>, N>& fields, bool array_form,
                                Record record = {})
{
    // Keys outside the table are ignored. An absent optional key leaves the member as it came in,
    // but a present one must still be a text: "updatedAt": null makes the record unreadable, while
    // no "updatedAt" at all does not.
    if (value.is_object()) {
        for (const auto& field : fields) {
            const auto found = value.find(field.key);
            if (found == value.end()) {
                if (field.required)
                    return std::unexpected(std::string("missing ") + field.key);
                continue;
            }
            if (!found->is_string())
                return std::unexpected(std::string("not a text: ") + field.key);
            record.*field.member = found->template get<std::string>();
        }
        return record;
    }
    // Decisions and reviews pass array_form as false: an array of texts alone cannot carry a
    // decision's evidence, and reviews are read from objects only.
    if (!array_form || !value.is_array())
        return std::unexpected(std::string("not a record"));
    const std::size_t required = static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.end(), [](const auto& f) { return f.required; }));
    // An alias has seven fields, six of them required, so arrays of six or seven texts pass;
    // evidence has three required fields and takes exactly three.
    if (value.size() < required || value.size() > N)
        return std::unexpected(std::string("wrong number of fields"));
    // Runs over the array's length rather than N, so an alias array of six texts leaves updated_at
    // empty instead of reading past the end.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
            return std::unexpected(std::string("not a text: ") + fields[i].key);
        record.*fields[i].member = value[i].template get<std::string>();
    }
    return record;
}

const std::array<TextField<SavedEvidence>, 3> EVIDENCE_FIELDS{{
    {"ref", &SavedEvidence::ref},
    {"excerpt", &SavedEvidence::excerpt},
    {"sourceDigest", &SavedEvidence::source_digest},
}};

// The order here is also the position in the array form. Swapping two rows would still read old
// arrays without an error, but would put their texts into the wrong members; a new field belongs
// at the end and must be optional for old arrays to stay readable.
const std::array<TextField<SavedAlias>, 7> ALIAS_FIELDS{{
    {"entityId", &SavedAlias::entity_id},
    {"entityTitle", &SavedAlias::entity_title},
    {"entityKind", &SavedAlias::entity_kind},
    {"name", &SavedAlias::name},
    {"key", &SavedAlias::key},
    {"decision", &SavedAlias::decision},
    {"updatedAt", &SavedAlias::updated_at, false},
}};

const std::array<TextField<Review>, 8> REVIEW_FIELDS{{
    {"ref", &Review::ref},
    {"sourceDigest", &Review::source_digest},
    {"excerpt", &Review::excerpt},
    {"label", &Review::label},
    {"revision", &Review::revision},
    {"decision", &Review::decision},
    {"note", &Review::note, false},
    {"updatedAt", &Review::updated_at, false},
}};

// One unreadable item fails the whole list, so a decision is dropped rather than kept with part of
// its evidence.
Result<std::vector<SavedEvidence>> evidence_from_json(const Json& value)
{
    if (!value.is_array())
        return std::unexpected(std::string("evidence is not a list"));
    std::vector<SavedEvidence> out;
    for (const Json& item : value) {
        auto evidence = saved_evidence_from_json_value(item);
        if (!evidence)
            return std::unexpected(evidence.error());
        out.push_back(std::move(*evidence));
    }
    return out;
}

// The caller must have checked that index lies within the array, because the const index operator
// of the JSON library does not check it.
Result<std::string> text_at(const Json& value, std::size_t index)
{
    if (!value[index].is_string())
        return std::unexpected(std::string("not a text"));
    return value[index].get<std::string>();
}

// Positions 0 to 4 are the texts in the order of the pointer list, position 5 is the evidence list
// and position 6 the optional update time. Six elements therefore mean a decision without an
// update time, never one without evidence.
Result<Decision> decision_from_array(const Json& value)
{
    if (value.size() != 6 && value.size() != 7)
        return std::unexpected(std::string("wrong number of fields"));
    Decision d;
    std::string* texts[] = {&d.fingerprint, &d.title, &d.revision, &d.decision, &d.note};
    for (std::size_t i = 0; i < 5; ++i) {
        auto text = text_at(value, i);
        if (!text)
            return std::unexpected(text.error());
        *texts[i] = std::move(*text);
    }
    auto evidence = evidence_from_json(value[5]);
    if (!evidence)
        return std::unexpected(evidence.error());
    d.evidence = std::move(*evidence);
    if (value.size() == 7) {
        auto updated = text_at(value, 6);
        if (!updated)
            return std::unexpected(updated.error());
        d.updated_at = std::move(*updated);
    }
    return d;
}

// Evidence is left out because it is a list and not a text; decision_from_json_value and
// decision_to_json_value each handle it beside this table. The note is required here, although a
// review may lack one.
const std::array<TextField<Decision>, 6> DECISION_TEXT_FIELDS{{
    {"fingerprint", &Decision::fingerprint},
    {"title", &Decision::title},
    {"revision", &Decision::revision},
    {"decision", &Decision::decision},
    {"note", &Decision::note},
    {"updatedAt", &Decision::updated_at, false},
}};

// Reads one list of the document: each record is read, checked and tested against the keys kept so
// far; what fails any of the three is dropped and counted.
template<class Record, class Read, class Valid, class Key>
std::vector<Record> read_record_list(const Json& document, const char* name, Read read, Valid valid, Key key,
                                     AssistantMemory& memory)
{
    std::vector<Record> kept;
    if (!document.is_object())
        return kept;
    // A list that is missing or is not an array reads as empty and adds nothing to the drop count,
    // which counts single records only.
    const auto list = document.find(name);
    if (list == document.end() || !list->is_array())
        return kept;
    // The keys are copies held by value, which matters because each record is moved into the
    // result after its key has been inserted.
    std::set<decltype(key(std::declval<const Record&>()))> keys;
    for (const Json& item : *list) {
        Result<Record> record = read(item);
        // The order of the three tests decides who owns a key: it is inserted only for a readable
        // and valid record. If an invalid record with fingerprint F is followed by two valid ones,
        // the first valid one is kept and the count rises by 2.
        if (!record || !valid(*record) || !keys.insert(key(*record)).second) {
            memory.unreadable_records = true;
            ++memory.unreadable_count;
            continue;
        }
        kept.push_back(std::move(*record));
    }
    return kept;
}

// Optional fields are written too, an empty one as an empty text, so a written record always has
// every key of its table.
template<class Record, std::size_t N>
Json text_fields_to_json(const Record& record, const std::array<TextField<Record>, N>& fields)
{
    Json out = Json::object();
    for (const auto& field : fields)
        out[field.key] = record.*field.member;
    return out;
}

}

Preferences preferences_with_defaults(const Json& value)
{
    Preferences out;
    if (!value.is_object())
        return out;
    // A value of the wrong type is passed over without an error: "timeline": "no" leaves timeline
    // at its default of true.
    for (const auto& [key, flag] : PREFERENCE_KEYS)
        if (const auto found = value.find(key); found != value.end() && found->is_boolean())
            out.*flag = found->get<bool>();
    return out;
}

Json preferences_to_json_value(const Preferences& preferences)
{
    Json out = Json::object();
    for (const auto& [key, flag] : PREFERENCE_KEYS)
        out[key] = preferences.*flag;
    return out;
}

Result<SavedEvidence> saved_evidence_from_json_value(const Json& value)
{
    return read_text_fields(value, EVIDENCE_FIELDS, true);
}

Result<Decision> decision_from_json_value(const Json& value)
{
    if (value.is_array())
        return decision_from_array(value);
    // Arrays have already been handled above, so a success here means value is an object and the
    // evidence can be looked up by key.
    auto decision = read_text_fields(value, DECISION_TEXT_FIELDS, false);
    if (!decision)
        return decision;
    const auto evidence = value.find("evidence");
    if (evidence == value.end())
        return std::unexpected(std::string("missing evidence"));
    auto items = evidence_from_json(*evidence);
    if (!items)
        return std::unexpected(items.error());
    decision->evidence = std::move(*items);
    return decision;
}

Result<SavedAlias> saved_alias_from_json_value(const Json& value)
{
    return read_text_fields(value, ALIAS_FIELDS, true);
}

Result<Review> review_from_json_value(const Json& value)
{
    return read_text_fields(value, REVIEW_FIELDS, false);
}

Json saved_evidence_to_json_value(const SavedEvidence& evidence)
{
    return text_fields_to_json(evidence, EVIDENCE_FIELDS);
}

Json decision_to_json_value(const Decision& decision)
{
    Json out = text_fields_to_json(decision, DECISION_TEXT_FIELDS);
    Json evidence = Json::array();
    for (const SavedEvidence& item : decision.evidence)
        evidence.push_back(saved_evidence_to_json_value(item));
    out["evidence"] = std::move(evidence);
    return out;
}

Json saved_alias_to_json_value(const SavedAlias& alias)
{
    return text_fields_to_json(alias, ALIAS_FIELDS);
}

Json review_to_json_value(const Review& review)
{
    return text_fields_to_json(review, REVIEW_FIELDS);
}

// Writes only what the memory holds, so records dropped while reading are absent from the next
// document written from it.
Json memory_to_json(const AssistantMemory& memory)
{
    Json out = Json::object();
    out["version"] = 1;
    out["preferences"] = preferences_to_json_value(memory.preferences);
    auto list = [](const auto& records, auto write) {
        // Starting from an explicit array makes an empty list come out as [] and not as null.
        Json array = Json::array();
        for (const auto& record : records)
            array.push_back(write(record));
        return array;
    };
    out["findings"] = list(memory.findings, decision_to_json_value);
    out["aliases"] = list(memory.aliases, saved_alias_to_json_value);
    out["reviews"] = list(memory.reviews, review_to_json_value);
    return out;
}

AssistantMemory memory_from_json(const Json& document)
{
    AssistantMemory memory;
    if (!document.is_object())
        return memory;
    if (const auto found = document.find("preferences"); found != document.end())
        memory.preferences = preferences_with_defaults(*found);
    // The same memory goes into all three calls, so the count adds up across the lists: one bad
    // finding and two repeated aliases give 3.
    memory.findings = read_record_list<Decision>(
        document, "findings", decision_from_json_value, decision_is_valid,
        [](const Decision& d) { return d.fingerprint; }, memory);
    // The key is the pair of entity and name key, so the same name may be saved for two entities,
    // but only once for each.
    memory.aliases = read_record_list<SavedAlias>(
        document, "aliases", saved_alias_from_json_value, alias_is_valid,
        [](const SavedAlias& a) { return std::pair(a.entity_id, a.key); }, memory);
    memory.reviews = read_record_list<Review>(
        document, "reviews", review_from_json_value, review_is_valid, [](const Review& r) { return r.ref; }, memory);
    // Restores the order that the memory's reviews must keep, whatever order the document had them
    // in.
    sort_reviews_by_ref(memory.reviews);
    return memory;
}

void sort_reviews_by_ref(std::vector<Review>& reviews)
{
    // Comparing std::string values compares unsigned bytes, so the order does not depend on the
    // locale.
    std::stable_sort(reviews.begin(), reviews.end(), [](const Review& a, const Review& b) { return a.ref < b.ref; });
}

}
