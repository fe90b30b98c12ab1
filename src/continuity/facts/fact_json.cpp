/*
 * Writes a fact as one JSON object by appending to a string the caller owns. Small helpers each
 * add one member and work out the comma from the last character already written, so every object
 * must be opened with its brace before its first member. write_fact_json fixes the member order
 * and calls write_evidence for the main evidence and for each piece of context.
 */
#include "continuity/facts/fact_json.hpp"

#include <charconv>

#include "core/json_string.hpp"

namespace mirefold::continuity {

namespace {

void fact_member(std::string& out, std::string_view name)
{
    // Reads the last character, so the string must not be empty. After an opening brace no comma
    // is written; after a finished value one is. The name goes out unescaped and must be plain
    // text.
    out.append(out.back() == '{' ? "\"" : ",\"").append(name).append("\":");
}

void fact_text_member(std::string& out, std::string_view name, std::string_view text)
{
    fact_member(out, name);
    core::append_json_string(out, text);
}

void fact_ref_member(std::string& out, std::string_view name, const EntityRef& ref)
{
    fact_member(out, name);
    write_fact_key_json(ref, out);
}

void write_evidence(const Evidence& evidence, std::string& out)
{
    out += '{';
    fact_ref_member(out, "entity", evidence.entity);
    fact_text_member(out, "ref", evidence.ref);
    fact_text_member(out, "sourceType", evidence.source_type);
    fact_member(out, "location");
    out += '{';
    fact_text_member(out, "kind", evidence.location.kind);
    fact_text_member(out, "itemId", evidence.location.item_id);
    // An absent id leaves its member out altogether instead of writing null.
    if (evidence.location.file_id)
        fact_text_member(out, "fileId", *evidence.location.file_id);
    if (evidence.location.board_id)
        fact_text_member(out, "boardId", *evidence.location.board_id);
    out += '}';
    fact_text_member(out, "sourceDigest", evidence.source_digest);
    fact_text_member(out, "excerpt", evidence.excerpt);
    fact_text_member(out, "matchedText", evidence.matched_text);
    fact_text_member(out, "certainty", evidence.certainty);
    fact_text_member(out, "note", evidence.note);
    out += '}';
}

void fact_flag_member(std::string& out, std::string_view name, bool value)
{
    // A false flag writes nothing, so a reader must take a missing flag as false.
    if (value) {
        fact_member(out, name);
        out += "true";
    }
}

}

void write_fact_json(const Fact& fact, std::string& out)
{
    // The brace comes before any look at the last character, so the string may be empty or already
    // hold other output.
    out += '{';
    fact_text_member(out, "id", fact.id);
    fact_ref_member(out, "subject", fact.subject);
    fact_text_member(out, "attribute", fact.attribute);
    fact_ref_member(out, "object", fact.object);
    fact_text_member(out, "group", fact.group);
    if (fact.when)
        fact_ref_member(out, "when", *fact.when);
    if (fact.related)
        fact_ref_member(out, "related", *fact.related);
    if (fact.related_second)
        fact_ref_member(out, "relatedSecond", *fact.related_second);
    fact_member(out, "evidence");
    write_evidence(fact.evidence, out);
    // The context is written even when it is empty, as [], unlike the optional members.
    fact_member(out, "context");
    out += '[';
    for (std::size_t i = 0; i < fact.context.size(); ++i) {
        if (i > 0)
            out += ',';
        write_evidence(fact.context[i], out);
    }
    out += ']';
    fact_text_member(out, "mode", fact.mode);
    fact_text_member(out, "certainty", fact.certainty);
    if (fact.relation)
        fact_text_member(out, "relation", *fact.relation);
    if (fact.measure) {
        fact_member(out, "measure");
        out += '{';
        fact_text_member(out, "unit", fact.measure->unit);
        fact_member(out, "value");
        char buffer[64];
        // std::to_chars ignores the locale, so a fraction has a point and never a comma. It adds
        // no terminating zero, which is why the append stops at the returned end pointer.
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, fact.measure->value).ptr);
        out += '}';
    }
    if (fact.detail) {
        fact_member(out, "detail");
        out += '[';
        for (const std::string* part : {&fact.detail->first, &fact.detail->second, &fact.detail->third, &fact.detail->fourth}) {
            // Only the first part follows the bracket directly. After that the output ends in a
            // closing quote, so an empty part still gets its comma.
            if (out.back() != '[')
                out += ',';
            core::append_json_string(out, *part);
        }
        out += ']';
    }
    fact_flag_member(out, "multiValued", fact.multi_valued);
    fact_flag_member(out, "flashback", fact.flashback);
    fact_flag_member(out, "travelExempt", fact.travel_exempt);
    out += '}';
}

std::string fact_json(const Fact& fact)
{
    std::string out;
    write_fact_json(fact, out);
    return out;
}

}
