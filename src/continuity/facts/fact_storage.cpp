/*
 * Keeps the state that builds up in the context while passages are read, and interprets the
 * phrases that date a text. rolling_passage_context depends on being called in reading order,
 * because each call returns the text gathered so far and then adds its own passage. Gender answers
 * are cached per entity, and facts pass through store_fact, which applies the limit and fills in
 * blanks. Attribute changes go to a list of their own.
 */
#include "continuity/facts/fact_storage.hpp"

#include "continuity/entities/name_resolution.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/templates.hpp"
#include "continuity/facts/value_builders.hpp"
#include "continuity/text/text_hash.hpp"
#include "core/text_offsets.hpp"

namespace mirefold::continuity {

namespace {

// The openings are expanded without a case-insensitive flag, so both letter cases are spelled out.
// In each one, group 1 is the phrase to parse. A date may be followed by a comma, a colon or just
// a word boundary, whereas an event name needs punctuation after it.
constexpr std::string_view DATED_OPENING =
    R"re((?:^|[,;]\s*|[Ii]n\s+a\s+flashback,\s*)[IiOo]n\s+(?:the\s+year\s+)?(«DATE»)(?=\s*(?:,|:|\b)))re";
constexpr std::string_view SEASON_OPENING = R"re((?:^|[,;]\s*)[Ii]n\s+(«SEASON»)(?![\d-]))re";
constexpr std::string_view EVENT_OPENING = R"re((?:^|[,;]\s*)(?:At|During|at|during)\s+(«NAME»)(?=\s*[,;:]))re";

std::string_view group_or_empty(const std::optional<pattern::Captures>& caps, std::string_view text, std::size_t group)
{
    // Callers test the match first, because caps is dereferenced directly.
    return pattern::js_capture_text(*caps, text, group);
}

std::size_t count_matches(const pattern::Regex& re, std::string_view text)
{
    return re.captures_all(text).size();
}

std::string gender_texts(const FactContext& context, std::string_view entity_id)
{
    std::string joined;
    auto add = [&](std::string_view text) {
        // The space keeps the end of one name and the start of the next from running together into
        // a different word. Tags in the card text become spaces for the same reason.
        if (!joined.empty())
            joined += ' ';
        joined.append(text);
    };
    for (const EntityEntry& entry : context.registry.entries)
        if (entry.id == entity_id) {
            for (const EntityName& name : entry.names)
                add(name.name);
            break;
        }
    for (const ScanSource& source : context.input.sources)
        if (source.group == GROUP_CARD && source.card_id && *source.card_id == entity_id) {
            add(replace_every_match(html_tag_pattern(), source.text, " "));
            break;
        }
    return joined;
}

}

std::string_view passage_document_key(const Passage& passage)
{
    // An empty file id counts as none; otherwise all passages with an empty id would pass for one
    // document.
    if (passage.location.file_id && !passage.location.file_id->empty())
        return *passage.location.file_id;
    return passage.ref;
}

std::string rolling_passage_context(FactContext& context, const Passage& passage)
{
    const std::string_view key = passage_document_key(passage);
    const bool manuscript = passage.group == GROUP_MANUSCRIPT;
    const bool continues = context.running_context_document && *context.running_context_document == key &&
                           !passage.after_gap && manuscript;
    if (!continues)
        context.running_context.clear();
    // The key is a view into the passage, so the context keeps its own copy for comparison with
    // later passages.
    context.running_context_document = std::string(key);
    // Copied before the move below, so the caller gets only what came before this passage. With
    // 3,000 units held and a passage of 500, the joined text is 3,501 with the space, and about
    // the last 3,200 are kept for the next call.
    std::string before = context.running_context;
    if (manuscript) {
        std::string next = std::move(context.running_context);
        next.append(" ").append(passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view());
        const std::size_t cut = core::to_size(core::utf16_step_back_including_straddler(next, core::ByteOffset{next.size()}, RUNNING_CONTEXT_UNITS));
        context.running_context = next.substr(cut);
    }
    return before;
}

std::optional<EntityRef> read_date_phrase(FactContext& context, std::string_view text)
{
    const pattern::RegexPtr dated = expand_template(context, DATED_OPENING, "", "u");
    if (const auto caps = pattern::js_captures(*dated, text)) {
        const std::string_view after = text.substr((*caps)[0]->end);
        // When the text after the date matches this pattern, the date is not used and the
        // remaining forms are still tried.
        if (!pattern::js_is_match(leading_of_caseless_pattern(), after))
            return parse_date_value(group_or_empty(caps, text, 1));
    }
    const pattern::RegexPtr season = expand_template(context, SEASON_OPENING, "", "u");
    if (const auto caps = pattern::js_captures(*season, text))
        return parse_season_value(group_or_empty(caps, text, 1));
    if (const auto caps = pattern::js_captures(on_day_phrase_pattern(), text))
        return parse_date_value(group_or_empty(caps, text, 1));
    const pattern::RegexPtr event = expand_template(context, EVENT_OPENING, "", "u");
    if (const auto caps = pattern::js_captures(*event, text)) {
        std::optional<EntityRef> ref =
            entity_ref_for_name(context.registry, group_or_empty(caps, text, 1), std::string_view("timeline"));
        // The prefix marks the key as a named event. A name that does not resolve on the timeline
        // gives no date.
        if (ref)
            ref->key = "event:" + ref->key;
        return ref;
    }
    return std::nullopt;
}

std::optional<std::string> infer_entity_gender(FactContext& context, std::string_view entity_id)
{
    std::string id(entity_id);
    if (const auto found = context.gender_cache.find(id); found != context.gender_cache.end())
        return found->second.empty() ? std::nullopt : std::optional<std::string>(found->second);
    const std::string text = gender_texts(context, entity_id);
    const std::size_t male = count_matches(male_word_pattern(), text);
    const std::size_t female = count_matches(female_word_pattern(), text);
    // The larger count wins: 3 male words against 1 female give "m", while 2 against 2, or none at
    // all, give an empty string. That is cached too, so an undecided entity is not counted again.
    std::string gender = male > female ? "m" : female > male ? "f" : "";
    context.gender_cache.emplace(std::move(id), gender);
    return gender.empty() ? std::nullopt : std::optional<std::string>(gender);
}

void store_fact(FactContext& context, Fact fact)
{
    // This comes before the id is made, so a dropped fact uses up no number.
    if (context.facts.size() >= MAX_SCAN_FACTS) {
        context.truncated = true;
        return;
    }
    if (fact.id.empty()) {
        // The running number keeps generated ids distinct even when two facts have the same ref,
        // attribute, object and matched text, and so the same hash.
        ++context.generated_fact_ids;
        const std::string joined =
            fact.evidence.ref + "|" + fact.attribute + "|" + fact.object.key + "|" + fact.evidence.matched_text;
        fact.id = "fact:" + context.input.project_id + ":" + std::to_string(context.generated_fact_ids) + ":" +
                  hex8(utf16_fnv1a(joined));
    }
    if (fact.certainty.empty())
        fact.certainty = CERTAINTY_EXPLICIT;
    if (fact.mode.empty())
        fact.mode = FACT_MODE_PRESENT;
    context.facts.push_back(std::move(fact));
}

void store_attribute_change(FactContext& context, const Passage& passage, bool reported, EntityRef subject,
                            std::string_view attribute, EntityRef object, bool by_magic, std::string_view matched)
{
    // The object is copied into the evidence here, so this must come before it is moved into the
    // change.
    Evidence evidence = make_evidence(passage, matched, object, reported ? EVIDENCE_REPORTED : EVIDENCE_STATED, "");
    context.attribute_changes.push_back(AttributeChange{std::move(subject), std::move(object), std::move(evidence),
                                                        std::string(attribute), std::string(matched), by_magic});
}

}
