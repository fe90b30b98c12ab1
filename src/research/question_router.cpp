/*
 * Turns a question and the form's values into a mode with its planned tool calls, then runs those
 * calls in order and gathers one answer. The length check and the refusal come before the scope is
 * resolved, and the text left after the scope phrase is taken out supplies the quoted phrase and
 * the term. One base object with scope, page and block range is built per question, and each route
 * copies what it needs from it. Form values may be of any JSON type, so small helpers decide which
 * count as given and how they become numbers. Nothing is kept between questions.
 */
#include "research/question_router.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/tokens.hpp"
#include "research/question_patterns.hpp"
#include "research/tool_arguments.hpp"

namespace mirefold::research {

namespace {

// Below 2^53, so a double holds each whole number under this limit exactly and the casts in
// number_value cannot overflow.
constexpr double MAX_EXACT_INTEGER = 9e15;
constexpr int DEFAULT_PROXIMITY = 25;
constexpr int DEFAULT_DEPTH = 1;

// The fallback covers unset values only, and zero counts as unset: a depth of 0 becomes the
// default 1. A set value that is not a number, such as "abc", becomes null rather than the
// fallback.
nlohmann::json number_or(const nlohmann::json* value, int fallback)
{
    return value_is_set(value) ? number_value(value_as_number(*value)) : nlohmann::json(fallback);
}

double parse_decimal(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12" gives 12 but "12px" gives NaN, as does a number out
    // of range for a double.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

// The first units of the text; half a surrogate pair left at the cut becomes U+FFFD.
std::string first_utf16_units(std::string_view text, std::size_t units)
{
    // The two offsets differ only when the cut falls inside a surrogate pair. With a limit of 500,
    // 499 ASCII letters and then an emoji, kept is 499 and whole is 503, so the result is the
    // letters plus U+FFFD, again 500 units.
    const auto whole = core::utf16_advance_including_straddler(text, core::ByteOffset{0}, units);
    const auto kept = core::utf16_advance_leaving_out_straddler(text, core::ByteOffset{0}, units);
    std::string out(text.substr(0, static_cast<std::size_t>(kept)));
    if (whole != kept)
        out += "\xEF\xBF\xBD";
    return out;
}

// An empty query is reported through failure, with an empty call returned, so the caller must test
// failure before using the call.
PlannedCall search_call(std::string_view rest, const nlohmann::json& base, const nlohmann::json& form,
                        std::string& failure)
{
    // "search for Mira" leaves "Mira". When nothing is left after the prefix, the form's term
    // stands in.
    std::string text(core::trim_unicode_white(strip_with_pattern(rest, SEARCH_PREFIX_PATTERN, "i")));
    if (text.empty())
        text = form_text_value(form, "term").value_or("");
    const std::string query = first_utf16_units(text, MAX_SEARCH_QUERY_UNITS);
    if (query.empty()) {
        failure = SEARCH_TEXT_MISSING;
        return {};
    }
    nlohmann::json arguments = nlohmann::json::object();
    arguments["query"] = query;
    // Only the scope is taken from base: a page or block range given with the question does not
    // reach the search.
    arguments["scopeId"] = base["scopeId"];
    if (auto kinds = value_if_set(argument_value(form, "kinds")))
        arguments["kinds"] = std::move(*kinds);
    return {"search_project", std::move(arguments)};
}

// The caller passes a name already in lower case; only the title and tags are lowered here. A card
// counts once even when both its title and a tag match.
bool card_has_name(const SnapshotEntity& item, const std::string& lower_name)
{
    if (pattern::unicode_lower(item.title) == lower_name)
        return true;
    return std::ranges::any_of(item.tags, [&](const std::string& tag) { return pattern::unicode_lower(tag) == lower_name; });
}

Result<PlannedCall> graph_call(const ResearchSnapshot& snapshot, std::string_view question, std::string_view rest,
                               const std::optional<std::string>& quoted, nlohmann::json arguments,
                               const nlohmann::json& form)
{
    std::optional<std::string> entity_id;
    // A question such as "characters on page 2" asks for a listing, so a card still chosen in the
    // form is ignored and does not narrow it.
    if (!question_matches(ENTITY_PAGE_PATTERN, question))
        entity_id = form_text_value(form, "entityId");
    const std::optional<std::string> name = relation_target_name(quoted, rest);
    // The form's card wins over a name in the question, and a name is looked up only when the
    // question has a relationship word.
    if (!entity_id && name && question_matches(RELATIONSHIP_WORD_PATTERN, question)) {
        const std::string lower = pattern::unicode_lower(*name);
        std::vector<const SnapshotEntity*> named;
        for (const SnapshotEntity& item : snapshot.entities)
            if (card_has_name(item, lower))
                named.push_back(&item);
        // No match and several matches both end in the error, so two cards sharing a tag are never
        // settled by picking the first.
        if (named.size() != 1)
            return std::unexpected(std::string(RELATION_ENTITY_UNCLEAR));
        entity_id = named.front()->id;
    }
    if (entity_id)
        arguments["entityId"] = *entity_id;
    // Characters are tested first, so a question naming both characters and locations gets
    // "character".
    if (question_matches(CHARACTER_PATTERN, question))
        arguments["entityKind"] = "character";
    else if (question_matches(LOCATION_PATTERN, question))
        arguments["entityKind"] = "location";
    arguments["depth"] = number_or(argument_value(form, "depth"), DEFAULT_DEPTH);
    arguments["includeTags"] = value_is_set(argument_value(form, "includeTags"));
    return PlannedCall{"query_world_graph", std::move(arguments)};
}

Result<ResearchRoute> thesaurus_route(const std::string& term, const nlohmann::json& base)
{
    if (!is_single_word(term))
        return std::unexpected(std::string(THESAURUS_NEEDS_ONE_WORD));
    ThesaurusEntry entry = lookup_thesaurus(term);
    nlohmann::json lexical = base;
    lexical["term"] = term;
    // The alternatives are copied here because the entry itself is moved into the route below.
    lexical["compareTerms"] = entry.alternatives;
    return ResearchRoute{"thesaurus",
                         {{"query_lexical_stats", std::move(lexical)}, {"fetch_scoped_context", base}},
                         term,
                         std::move(entry)};
}

nlohmann::json base_arguments(const std::string& scope_id, std::string_view question, const nlohmann::json& form)
{
    nlohmann::json base = nlohmann::json::object();
    base["scopeId"] = scope_id;
    // Unset values, zero among them, leave their key out. A string is converted, so "3" is stored
    // as the number 3.
    for (const char* key : {"page", "blockFrom", "blockTo"})
        if (const nlohmann::json* value = argument_value(form, key); value_is_set(value))
            base[key] = number_value(value_as_number(*value));
    // Written after the form's values, so a page named in the question replaces the form's page.
    if (const auto page = question_page(question))
        base["page"] = number_value(parse_decimal(*page));
    return base;
}

std::string question_mode(std::string_view question, const nlohmann::json& form)
{
    // A missing, empty or non-string mode is treated as "auto"; another value is passed on
    // unchecked, and the router settles it.
    std::string mode = form_text_value(form, "mode").value_or("auto");
    return mode == "auto" ? classify_question_intent(question) : mode;
}

}

// The views point at string literals, so they stay valid for the life of the program.
std::string_view research_explanation(std::string_view mode)
{
    if (mode == "refusal")
        return "This sandbox does not write or rewrite prose, and it does not suggest wording. It can research your "
               "project instead: where a name, place or thread is mentioned, a word count, a relationship trace or the "
               "exact source passage.";
    if (mode == "help")
        return "Try: where is \"Mira\" mentioned, count \"word\", repeated words, characters on page 2, connections to "
               "\"card title\", context on page 1, or synonyms for \"quiet\". You can also use the analysis selector.";
    if (mode == "lexical")
        return "Counts use literal whole words or phrases. Phrase matches stay inside each passage. Notes are excluded. "
               "Echo distance is measured in words within a document.";
    if (mode == "graph")
        return "These are recorded links, shared tags and literal card-title mentions. A mention does not prove a "
               "character is present or a story fact is true.";
    if (mode == "context")
        return "These are exact source excerpts, not generated writing. Highlighted entity names are literal matches "
               "to board-card titles.";
    if (mode == "thesaurus")
        return "Bundled English alternatives are grouped by sense. Read the source context and choose deliberately; "
               "these terms are not interchangeable in every sentence.";
    if (mode == "meaning")
        return "These are exact passages from your project, ranked on this device by how close their meaning is to "
               "your question, with word matches counted in. A passage is evidence to read, not an answer, and nothing "
               "here is written or suggested for you.";
    return "These are passages and cards that match your words, best matches first. A match is evidence to read, not "
           "a confirmed fact, and finding nothing means only that these words are not in the material searched.";
}

// Accepts the null pointer of a missing key. Strings are judged by length alone, so "0" and
// "false" count as set.
bool value_is_set(const nlohmann::json* value)
{
    if (value == nullptr || value->is_null())
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number()) {
        const double x = value->get<double>();
        return x != 0.0 && !std::isnan(x);
    }
    if (value->is_string())
        return !value->get_ref<const std::string&>().empty();
    return true;
}

// Returns a copy in its original JSON type, with no conversion to a number.
std::optional<nlohmann::json> value_if_set(const nlohmann::json* value)
{
    if (!value_is_set(value))
        return std::nullopt;
    return *value;
}

double value_as_number(const nlohmann::json& value)
{
    if (value.is_null())
        return 0.0;
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        // Outer white space is dropped first, so " 7 " gives 7 and a blank string gives 0 instead
        // of NaN.
        const std::string_view text = core::trim_unicode_white(value.get_ref<const std::string&>());
        return text.empty() ? 0.0 : parse_decimal(text);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Whole numbers are stored as JSON integers, so 25.0 becomes 25 while 2.5 stays a double. NaN and
// infinity become null, since JSON has no form for them.
nlohmann::json number_value(double x)
{
    if (std::abs(x) < MAX_EXACT_INTEGER && x == std::trunc(x)) {
        if (x >= 0)
            return static_cast<std::uint64_t>(x);
        return static_cast<std::int64_t>(x);
    }
    if (std::isfinite(x))
        return x;
    return nullptr;
}

std::optional<std::string> form_text_value(const nlohmann::json& form, std::string_view key)
{
    const nlohmann::json* value = argument_value(form, key);
    // A value of another type counts as missing, so a numeric entityId of 7 is not turned into
    // text.
    if (value == nullptr || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

Result<ResearchRoute> route_research_question(const ResearchSnapshot& snapshot, std::string_view question,
                                              const nlohmann::json& form)
{
    // Counted in UTF-16 units, not bytes, and exactly 2,000 is accepted. Overlong text is turned
    // away before the patterns run on it.
    if (core::utf16_length(question) > MAX_QUESTION_UNITS)
        return std::unexpected(std::string(QUESTION_TOO_LONG));
    // Tested before the scope is resolved, so a writing request that names an unclear folder still
    // gets the refusal and not a scope error.
    if (is_writing_request(question))
        return ResearchRoute{"refusal", {}, {}, {}};
    const ScopedQuestion scoped = MF_TRY(resolve_scope_phrase(snapshot, question, form));
    const nlohmann::json base = base_arguments(scoped.scope_id, question, form);
    const std::string mode = question_mode(question, form);
    // Taken from the text without its scope phrase, so a quoted folder name is not mistaken for
    // the phrase to look up.
    const std::optional<std::string> quoted = question_quoted_phrase(scoped.rest);
    const std::string term = question_term(scoped.rest, form);
    if (mode == "search") {
        std::string failure;
        PlannedCall call = search_call(scoped.rest, base, form, failure);
        if (!failure.empty())
            return std::unexpected(failure);
        return ResearchRoute{mode, {std::move(call)}, {}, {}};
    }
    if (mode == "lexical") {
        nlohmann::json arguments = base;
        arguments["term"] = term;
        arguments["proximity"] = number_or(argument_value(form, "proximity"), DEFAULT_PROXIMITY);
        arguments["caseSensitive"] = value_is_set(argument_value(form, "caseSensitive"));
        return ResearchRoute{mode, {{"query_lexical_stats", std::move(arguments)}}, {}, {}};
    }
    if (mode == "context") {
        nlohmann::json arguments = base;
        // Tested for presence, not for being set, so a startChunk of 0 is still passed on. The
        // offset goes along only with a startChunk and defaults to 0.
        if (const nlohmann::json* start = argument_value(form, "startChunk")) {
            arguments["startChunk"] = *start;
            arguments["characterOffset"] = value_if_set(argument_value(form, "characterOffset")).value_or(0);
        }
        return ResearchRoute{mode, {{"fetch_scoped_context", std::move(arguments)}}, {}, {}};
    }
    if (mode == "graph") {
        PlannedCall call = MF_TRY(graph_call(snapshot, question, scoped.rest, quoted, base, form));
        return ResearchRoute{mode, {std::move(call)}, {}, {}};
    }
    if (mode == "thesaurus")
        return thesaurus_route(term, base);
    // A mode that none of the branches above handles, including an unknown one from the form, ends
    // here with no calls.
    return ResearchRoute{"help", {}, {}, {}};
}

Result<ResearchAnswer> answer_research_question(const ResearchSnapshot& snapshot, const PassageIndex& index,
                                                std::string_view question, const nlohmann::json& form)
{
    ResearchRoute route = MF_TRY(route_research_question(snapshot, question, form));
    const ToolContext context{snapshot, index};
    std::vector<ToolCall> calls;
    // The arguments are moved out, so route.calls is spent after the loop. An error returns at
    // once and discards the results gathered so far.
    for (PlannedCall& planned : route.calls)
        calls.push_back(MF_TRY(run_tool_call(context, planned.tool, std::move(planned.arguments))));
    ResearchAnswer answer = research_answer_for_mode(route.mode, std::move(calls));
    // Both stay empty except on the thesaurus route.
    answer.thesaurus_term = std::move(route.thesaurus_term);
    answer.thesaurus = std::move(route.thesaurus);
    return answer;
}

}
