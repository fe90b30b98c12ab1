/*
 * Builds references to what facts and findings are about, writes them as compact JSON and decides
 * whether two of them agree. The constructors differ in which argument they take over by move and
 * in whether an entity id is set. The JSON writer passes every optional field through small
 * helpers that write nothing for an absent value, so a reference with few fields gives a short
 * text.
 */
#include "continuity/entities/entity_ref.hpp"

#include <fmt/format.h>

#include "core/json_string.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

// The comma always comes first, so an earlier member must already be in the object;
// write_fact_key_json therefore writes "key" by hand.
void member(std::string& out, std::string_view name)
{
    out += ',';
    core::append_json_string(out, name);
    out += ':';
}

void text_member(std::string& out, std::string_view name, const std::optional<std::string>& value)
{
    if (!value)
        return;
    member(out, name);
    core::append_json_string(out, *value);
}

void number_member(std::string& out, std::string_view name, const std::optional<std::int64_t>& value)
{
    if (!value)
        return;
    member(out, name);
    out += fmt::format("{}", *value);
}

// A false flag leaves no trace, so a reference that never had it set gives the same text.
void flag_member(std::string& out, std::string_view name, bool value)
{
    if (!value)
        return;
    member(out, name);
    out += "true";
}

// When present, all four members are written, empty strings included.
void near_canonical_member(std::string& out, const std::optional<NearCanonical>& near)
{
    if (!near)
        return;
    member(out, "nearCanonical");
    out += "{\"entityId\":";
    core::append_json_string(out, near->entity_id);
    out += ",\"title\":";
    core::append_json_string(out, near->title);
    out += ",\"kind\":";
    core::append_json_string(out, near->kind);
    out += ",\"name\":";
    core::append_json_string(out, near->name);
    out += '}';
}

// The space ends the match at a word boundary: "edith vane" begins with "edith", "edithson vane"
// does not. The size test comes first, so the index stays inside `longer`, and equal texts give
// false.
bool begins_with_words(std::string_view longer, std::string_view shorter)
{
    return longer.size() > shorter.size() && longer.starts_with(shorter) && longer[shorter.size()] == ' ';
}

}

EntityRef entity_ref_new(std::string_view key, std::string_view title)
{
    EntityRef ref;
    ref.key = key;
    ref.title = title;
    return ref;
}

EntityRef entity_ref_from_key(std::string&& key, std::string_view title)
{
    EntityRef ref;
    ref.key = std::move(key);
    ref.title = title;
    return ref;
}

EntityRef entity_ref_with_title(std::string_view key, std::string&& title)
{
    EntityRef ref;
    ref.key = key;
    ref.title = std::move(title);
    return ref;
}

EntityRef entity_ref_with_key(std::string_view entity_id, std::string_view title)
{
    // The id "c1" gives the key "entity:c1", the prefix marking it as a registered entity's key.
    EntityRef ref = entity_ref_from_key(fmt::format("entity:{}", entity_id), title);
    ref.entity_id = std::string(entity_id);
    return ref;
}

void write_fact_key_json(const EntityRef& ref, std::string& out)
{
    out += "{\"key\":";
    core::append_json_string(out, ref.key);
    member(out, "title");
    core::append_json_string(out, ref.title);
    text_member(out, "entityId", ref.entity_id);
    text_member(out, "kind", ref.kind);
    flag_member(out, "unconfirmed", ref.unconfirmed);
    near_canonical_member(out, ref.near_canonical);
    number_member(out, "start", ref.start);
    number_member(out, "end", ref.end);
    number_member(out, "year", ref.year);
    number_member(out, "dayIndex", ref.day_index);
    flag_member(out, "relativeDay", ref.relative_day);
    number_member(out, "number", ref.number);
    text_member(out, "actionKey", ref.action_key);
    out += '}';
}

std::string fact_key_json(const EntityRef& ref)
{
    std::string out;
    write_fact_key_json(ref, out);
    return out;
}

bool record_values_agree(const EntityRef& first, const EntityRef& second)
{
    if (first.key == second.key)
        return true;
    // Two confirmed references are told apart by key alone; similar titles count only when at
    // least one is unconfirmed.
    if (!first.unconfirmed && !second.unconfirmed)
        return false;
    const std::string a = pattern::word_tokens(first.title);
    const std::string b = pattern::word_tokens(second.title);
    if (a.empty() || b.empty())
        return false;
    // Tried both ways, as either title may be the fuller one: the word keys "edith" and "edith
    // vane" agree in either order.
    return begins_with_words(a, b) || begins_with_words(b, a);
}

}
