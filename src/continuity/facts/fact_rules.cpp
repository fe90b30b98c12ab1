/*
 * Turns the lines of a passage into world rules and travel times kept in the scan's context.
 * collect_world_rules decides whether the passage counts, has read_world_rules split its plain
 * text, and stores the results whose key is not yet present. Exceptions are gathered from the
 * whole passage first; then every non-blank line goes through four independent readers, so one
 * line can yield several records. The readers share a Line, which supplies each record's key and
 * evidence.
 */
#include "continuity/facts/fact_rules.hpp"

#include <charconv>
#include <cmath>
#include <algorithm>

#include "storyreaders/reader.hpp"
#include "continuity/entities/name_resolution.hpp"
#include "continuity/facts/fact_patterns.hpp"
#include "continuity/facts/value_builders.hpp"
#include "continuity/text/text_hash.hpp"
#include "core/chars.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::continuity {

namespace {

using pattern::Captures;

// The passage reference and the text view borrow from the passage, so a Line must not outlive it.
struct Line {
    const Passage& passage;
    std::string_view text;
    std::string hash;
    std::string_view label;
    bool card = false;

    // A line repeated in one passage gets the same key again, while the same line under another
    // ref gets a different one. The prefix keeps apart two rules read from one line.
    std::string key(std::string_view prefix) const { return std::string(prefix) + passage.ref + ":" + hash; }
    Evidence evidence(EntityRef entity) const { return make_evidence(passage, text, std::move(entity), label, ""); }
};

std::string trimmed_group(const Captures& caps, std::string_view text, std::size_t group)
{
    return std::string(core::trim_unicode_white(pattern::js_capture_text(caps, text, group)));
}

void add_own_exception(std::vector<std::string>& exceptions, const Captures& caps, std::string_view text)
{
    // Group 3 may be absent from the match, and one holding only white space adds nothing, so no
    // blank exception is listed.
    if (const auto clause = pattern::capture_group_opt(caps, text, 3)) {
        const std::string_view own = core::trim_unicode_white(*clause);
        if (!own.empty())
            exceptions.emplace_back(own);
    }
}

std::optional<WorldRule> resurrection(FactContext& context, const Line& line)
{
    const auto caps = pattern::js_captures(resurrection_rule_pattern(), line.text);
    if (!caps || (!line.card && !pattern::js_is_match(world_rule_prefix_pattern(), line.text)))
        return std::nullopt;
    WorldRule rule;
    const std::string subject = trimmed_group(*caps, line.text, 1);
    // The subject key is set only when the name resolves to a confirmed character. The bearer key
    // below comes from the words themselves, so a rule about an unknown name is still kept.
    if (const auto ref = entity_ref_for_name(context.registry, subject, std::string_view("character")); ref && !ref->unconfirmed)
        rule.subject_key = ref->key;
    rule.bearer_key = role_key(subject);
    rule.evidence = line.evidence(entity_ref_new("resurrection_permitted", "Resurrection permitted"));
    rule.kind = "resurrection_permission";
    rule.key = line.key("rule:res:");
    rule.line = line.text;
    return rule;
}

std::optional<WorldRule> prohibition(const Line& line, const std::vector<std::string>& exceptions)
{
    const auto caps = pattern::js_captures(rule_cannot_pattern(), line.text);
    if (!caps || (!line.card && !pattern::js_is_match(rule_prefix_pattern(), line.text)))
        return std::nullopt;
    WorldRule rule;
    rule.bearer_text = trimmed_group(*caps, line.text, 1);
    rule.bearer_key = role_key(rule.bearer_text);
    rule.generic = pattern::js_is_match(generic_bearer_pattern(), rule.bearer_key);
    rule.action_text = trimmed_group(*caps, line.text, 2);
    rule.action_key = normalize_action_key(rule.action_text);
    // Without this test, rules whose action normalizes to nothing would all share the entity key
    // "forbid:".
    if (rule.action_key.empty())
        return std::nullopt;
    // The passage's list is copied because the other lines need it too, and this line's own clause
    // goes last: "invited" from the passage and "at dawn" from the line give both, in that order.
    rule.exceptions = exceptions;
    add_own_exception(rule.exceptions, *caps, line.text);
    EntityRef entity;
    entity.key = "forbid:" + rule.action_key;
    entity.title = "Cannot " + rule.action_text;
    rule.evidence = line.evidence(std::move(entity));
    rule.kind = "prohibition";
    rule.key = line.key("rule:prohib:");
    rule.line = line.text;
    return rule;
}

std::optional<WorldRule> exclusive_capability(const Line& line, const std::vector<std::string>& exceptions)
{
    const auto caps = pattern::js_captures(rule_only_pattern(), line.text);
    if (!caps || (!line.card && !pattern::js_is_match(rule_prefix_pattern(), line.text)))
        return std::nullopt;
    WorldRule rule;
    rule.holder_text = trimmed_group(*caps, line.text, 1);
    rule.holder_key = role_key(rule.holder_text);
    rule.action_text = trimmed_group(*caps, line.text, 2);
    rule.action_key = normalize_action_key(rule.action_text);
    if (rule.holder_key.empty() || rule.action_key.empty())
        return std::nullopt;
    rule.exceptions = exceptions;
    add_own_exception(rule.exceptions, *caps, line.text);
    rule.evidence = line.evidence(
        entity_ref_new("only:" + rule.holder_key, "Only " + rule.holder_text + " can " + rule.action_text));
    rule.kind = "exclusive_capability";
    rule.key = line.key("rule:only:");
    rule.line = line.text;
    return rule;
}

// Shortest decimal form, without a trailing zero fraction.
std::string shortest_number(double value)
{
    // With no format given, to_chars writes the shortest text that reads back as the same double:
    // 36.0 gives "36" and 1.5 gives "1.5". Such text fits well within 64 bytes.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<TravelRule> travel_time(FactContext& context, const Line& line, const std::vector<std::string>& exceptions)
{
    std::string first, second, number, unit;
    // The first phrasing has both places before the number and unit, the second has the number and
    // unit between the places, hence the different group numbers.
    if (const auto caps = pattern::js_captures(travel_time_rule_pattern(), line.text)) {
        first = trimmed_group(*caps, line.text, 1);
        second = trimmed_group(*caps, line.text, 2);
        number = pattern::js_capture_text(*caps, line.text, 3);
        unit = pattern::js_capture_text(*caps, line.text, 4);
    } else if (const auto journey = pattern::js_captures(journey_length_pattern(), line.text)) {
        first = trimmed_group(*journey, line.text, 1);
        number = pattern::js_capture_text(*journey, line.text, 2);
        unit = pattern::js_capture_text(*journey, line.text, 3);
        second = trimmed_group(*journey, line.text, 4);
    } else {
        return std::nullopt;
    }
    double stated = 0.0;
    if (std::from_chars(number.data(), number.data() + number.size(), stated).ec != std::errc())
        return std::nullopt;
    // Lower-casing comes first so that "Hours" is recognized. Hours are divided by 24 and any
    // other unit leaves the number as it stands: "36 hours" gives 1.5 days, "3 days" gives 3.
    unit = pattern::unicode_lower(unit);
    const double days = unit.size() > 3 && unit.starts_with("hour") ? stated / 24.0 : stated;
    auto from = entity_ref_for_name(context.registry, first, std::string_view("location"));
    auto to = entity_ref_for_name(context.registry, second, std::string_view("location"));
    // Both names must resolve as locations. Written as !(days > 0.0), the test turns away NaN as
    // well as zero.
    if (!from || !to || !(days > 0.0) || !std::isfinite(days))
        return std::nullopt;
    TravelRule rule;
    rule.from = std::move(*from);
    rule.to = std::move(*to);
    // The key carries the days and the title the amount as stated, so "36 hours" gives
    // "minDays:1.5" and "36 hours".
    rule.evidence = line.evidence(entity_ref_new("minDays:" + shortest_number(days), shortest_number(stated) + " " + unit));
    rule.key = line.key("travel:");
    rule.exceptions = exceptions;
    rule.line = line.text;
    rule.min_days = days;
    return rule;
}

}

std::optional<std::string> rule_exception_text(std::string_view line)
{
    // Captures are positions in the text that was matched, so the same trimmed view must go to
    // trimmed_group below.
    const std::string_view trimmed = core::trim_unicode_white(line);
    const auto caps = pattern::js_captures(exception_line_pattern(), trimmed);
    if (!caps)
        return std::nullopt;
    return trimmed_group(*caps, trimmed, 1);
}

std::vector<std::string> collect_rule_exceptions(const std::vector<std::string_view>& lines)
{
    std::vector<std::string> out;
    for (std::string_view line : lines)
        if (auto text = rule_exception_text(line))
            out.push_back(std::move(*text));
    return out;
}

WorldRuleReading read_world_rules(FactContext& context, const Passage& passage)
{
    WorldRuleReading out;
    const std::string_view text = passage.plain_text ? std::string_view(*passage.plain_text) : std::string_view();
    if (looks_like_assistant_instructions(text))
        return out;
    const bool card = passage.group == GROUP_CARD;
    const std::vector<std::string_view> pieces = pattern::js_split(rule_line_split_pattern(), text);
    // This runs before any rule is read, so an exception line applies to the rules above it as
    // well as those below. Resurrection rules do not receive the list.
    const std::vector<std::string> exceptions = collect_rule_exceptions(pieces);
    for (std::string_view piece : pieces) {
        const std::string_view trimmed = core::trim_unicode_white(piece);
        if (trimmed.empty())
            continue;
        // The hash covers the trimmed text, so indentation does not change a rule's key.
        const Line line{passage, trimmed, hex8(utf16_fnv1a(trimmed)), card ? EVIDENCE_AUTHOR_RECORD : EVIDENCE_STATED, card};
        if (auto rule = resurrection(context, line))
            out.rules.push_back(std::move(*rule));
        if (auto rule = prohibition(line, exceptions))
            out.rules.push_back(std::move(*rule));
        if (auto rule = exclusive_capability(line, exceptions))
            out.rules.push_back(std::move(*rule));
        if (auto rule = travel_time(context, line, exceptions))
            out.travel.push_back(std::move(*rule));
    }
    return out;
}

void collect_world_rules(FactContext& context, const Passage& passage)
{
    if (passage.group == GROUP_LINK || (passage.group == GROUP_CARD && !context.preferences.include_cards))
        return;
    WorldRuleReading reading = read_world_rules(context, passage);
    // The search sees the list as it stands before each push, so duplicates are caught within this
    // passage as well as against earlier ones, and the first record stays.
    auto absent = [](const auto& list, const std::string& key) {
        return std::none_of(list.begin(), list.end(), [&](const auto& r) { return r.key == key; });
    };
    for (WorldRule& rule : reading.rules)
        if (absent(context.world_rules, rule.key))
            context.world_rules.push_back(std::move(rule));
    for (TravelRule& rule : reading.travel)
        if (absent(context.travel_rules, rule.key))
            context.travel_rules.push_back(std::move(rule));
}

}
