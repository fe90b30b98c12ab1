/*
 * Writes a fact as one compact JSON object, appended to a string the caller owns. Members come in
 * a fixed order, and optional ones are left out when unset. The helpers keep no state of their
 * own: they decide on a comma by looking at the last character written, which lets nested objects
 * use them unchanged.
 */
#include "continuity/fact_json.hpp"

#include <charconv>

#include "continuity/compact_json.hpp"

namespace mirefold::continuity {

namespace {

// The output must not be empty, since its last character is read. After "{" the name follows
// directly, giving {"id":, and after a finished value a comma comes first, giving ,"subject":. The
// name is written without escaping, so it must not need any.
void member(std::string& out, std::string_view name)
{
    out.append(out.back() == '{' ? "\"" : ",\"").append(name).append("\":");
}

void text_member(std::string& out, std::string_view name, std::string_view text)
{
    member(out, name);
    append_json_string(out, text);
}

void ref_member(std::string& out, std::string_view name, const EntityRef& ref)
{
    member(out, name);
    write_fact_key_json(ref, out);
}

void write_evidence(const Evidence& evidence, std::string& out)
{
    out += '{';
    ref_member(out, "entity", evidence.entity);
    text_member(out, "ref", evidence.ref);
    text_member(out, "sourceType", evidence.source_type);
    member(out, "location");
    // Opening the inner object here makes its first member start without a comma.
    out += '{';
    text_member(out, "kind", evidence.location.kind);
    text_member(out, "itemId", evidence.location.item_id);
    if (evidence.location.file_id)
        text_member(out, "fileId", *evidence.location.file_id);
    if (evidence.location.board_id)
        text_member(out, "boardId", *evidence.location.board_id);
    out += '}';
    text_member(out, "sourceDigest", evidence.source_digest);
    text_member(out, "excerpt", evidence.excerpt);
    text_member(out, "matchedText", evidence.matched_text);
    text_member(out, "certainty", evidence.certainty);
    text_member(out, "note", evidence.note);
    out += '}';
}

// A false flag writes nothing, so a missing key stands for false.
void flag_member(std::string& out, std::string_view name, bool value)
{
    if (value) {
        member(out, name);
        out += "true";
    }
}

}

// Text already in the string is kept, and the opening brace written first gives the member helper
// the character it looks at.
void write_fact_json(const Fact& fact, std::string& out)
{
    out += '{';
    text_member(out, "id", fact.id);
    ref_member(out, "subject", fact.subject);
    text_member(out, "attribute", fact.attribute);
    ref_member(out, "object", fact.object);
    text_member(out, "group", fact.group);
    if (fact.when)
        ref_member(out, "when", *fact.when);
    if (fact.related)
        ref_member(out, "related", *fact.related);
    if (fact.related_second)
        ref_member(out, "relatedSecond", *fact.related_second);
    member(out, "evidence");
    write_evidence(fact.evidence, out);
    member(out, "context");
    out += '[';
    for (std::size_t i = 0; i < fact.context.size(); ++i) {
        if (i > 0)
            out += ',';
        write_evidence(fact.context[i], out);
    }
    out += ']';
    text_member(out, "mode", fact.mode);
    text_member(out, "certainty", fact.certainty);
    if (fact.relation)
        text_member(out, "relation", *fact.relation);
    if (fact.measure) {
        member(out, "measure");
        out += '{';
        text_member(out, "unit", fact.measure->unit);
        member(out, "value");
        char buffer[64];
        // std::to_chars ignores the locale, so a decimal point never turns into a comma. It writes
        // no terminating null, so the returned pointer marks where the number ends.
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, fact.measure->value).ptr);
        out += '}';
    }
    if (fact.detail) {
        member(out, "detail");
        out += '[';
        // The parts are told apart only by their place in the array, so all four are written in
        // this order, even when one is empty.
        for (const std::string* part : {&fact.detail->first, &fact.detail->second, &fact.detail->third, &fact.detail->fourth}) {
            if (out.back() != '[')
                out += ',';
            append_json_string(out, *part);
        }
        out += ']';
    }
    flag_member(out, "multiValued", fact.multi_valued);
    flag_member(out, "flashback", fact.flashback);
    flag_member(out, "travelExempt", fact.travel_exempt);
    out += '}';
}

std::string fact_json(const Fact& fact)
{
    std::string out;
    write_fact_json(fact, out);
    return out;
}

}
