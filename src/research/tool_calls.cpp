/*
 * Runs a research tool by name and packs its result, with the arguments used, into a ToolCall. The
 * dispatcher compares the name with four known tools and wraps each tool's own result type into
 * the common ToolResult. Project search checks its arguments here before querying the index, while
 * the other three tools receive theirs unread. The first failure ends the call and is passed on as
 * the error.
 */
#include "research/tool_calls.hpp"

#include <algorithm>

#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "pattern/js_regex.hpp"
#include "research/question_router.hpp"
#include "research/tool_arguments.hpp"

namespace mirefold::research {

namespace {

constexpr std::uint64_t MAX_SEARCH_LIMIT = 50;

// Trimming only serves to detect a blank query; the text is returned with its outer spaces. Its
// length is measured in UTF-16 units, not bytes.
Result<std::string> read_search_query(const nlohmann::json& arguments)
{
    const nlohmann::json* query = argument_value(arguments, "query");
    if (query == nullptr || !query->is_string())
        return fail(std::string(SEARCH_QUERY_RULE));
    const std::string& text = query->get_ref<const std::string&>();
    if (core::trim_unicode_white(text).empty() || core::utf16_length(text) > MAX_SEARCH_QUERY_UNITS)
        return fail(std::string(SEARCH_QUERY_RULE));
    return text;
}

// Only a missing key selects both kinds; null or an empty array fails. Order and duplicates are
// kept as given.
Result<std::vector<std::string>> read_search_kinds(const nlohmann::json& arguments)
{
    const nlohmann::json* kinds = argument_value(arguments, "kinds");
    if (kinds == nullptr)
        return std::vector<std::string>{"manuscript", "card"};
    if (!kinds->is_array() || kinds->empty())
        return fail(std::string(SEARCH_KINDS_RULE));
    std::vector<std::string> out;
    for (const nlohmann::json& kind : *kinds) {
        // A value that isn't a string compares unequal to both words and is refused here, so the
        // get below always reads a string.
        if (kind != "manuscript" && kind != "card")
            return fail(std::string(SEARCH_KINDS_RULE));
        out.push_back(kind.get<std::string>());
    }
    return out;
}

// Lifts a tool's own result type into ToolResult and leaves the error as it was, so the dispatcher
// can return every tool in the same way.
template<class T>
Result<ToolResult> wrapped(Result<T> result)
{
    if (!result)
        return std::unexpected(std::move(result).error());
    return ToolResult(std::move(*result));
}

}

ResearchAnswer research_answer_for_mode(std::string_view mode, std::vector<ToolCall> calls)
{
    return ResearchAnswer{std::string(mode), std::string(research_explanation(mode)), std::move(calls), {}, {}};
}

// The term is escaped, so its punctuation matches literally. The lookarounds refuse a neighbouring
// letter, mark, digit or underscore, and also an apostrophe that joins the term to a further
// letter or digit: "Ann" is not found in "Joanna" or "Ann's", but is found in 'Ann', where the
// quotes join it to nothing.
std::vector<ByteRange> whole_word_matches(std::string_view text, std::string_view term, bool case_sensitive)
{
    std::vector<ByteRange> matches;
    // An empty term would leave a pattern made of lookarounds alone, which matches empty
    // positions.
    if (term.empty())
        return matches;
    const std::string source = std::string(R"re((?<![\p{L}\p{M}\p{N}_])(?<![\p{L}\p{N}]['’]))re") +
                               pattern::escape_regex_meta(term) +
                               R"re((?![\p{L}\p{M}\p{N}_])(?!['’][\p{L}\p{N}]))re";
    // The \p classes need the "u" flag; "i" is added when case is to be ignored.
    const pattern::RegexPtr re = pattern::cached_js_regex(source, case_sensitive ? "gu" : "giu");
    for (const pattern::Span& found : re->find_all(text))
        matches.push_back({found.start, found.end});
    return matches;
}

Result<KeywordSearchResult> search_project_tool(const ToolContext& context, const nlohmann::json& arguments)
{
    if (!arguments.is_object())
        return fail(std::string(UNSUPPORTED_ARGUMENTS));
    // Search keeps its own key list because read_tool_arguments would also let page, blockFrom and
    // blockTo through, which this tool refuses.
    for (const auto& [key, value] : arguments.items())
        if (key != "scopeId" && key != "query" && key != "kinds" && key != "limit")
            return fail(std::string(UNSUPPORTED_ARGUMENTS));
    const std::string query = MF_TRY(read_search_query(arguments));
    const std::vector<std::string> kinds = MF_TRY(read_search_kinds(arguments));
    // A limit outside 1 to 50 fails instead of being clamped.
    const std::uint64_t limit =
        MF_TRY(bounded_argument_or(arguments, "limit", DEFAULT_SEARCH_LIMIT, "Result count", 1, MAX_SEARCH_LIMIT));
    std::optional<std::string> scope_id;
    if (const nlohmann::json* value = argument_value(arguments, "scopeId"); value_is_set(value) && value->is_string())
        scope_id = value->get<std::string>();
    return search_passage_index(context.index, context.snapshot, query, scope_id, kinds, limit);
}

Result<ToolResult> run_research_tool(const ToolContext& context, std::string_view tool, const nlohmann::json& arguments)
{
    if (tool == "search_project")
        return wrapped(search_project_tool(context, arguments));
    if (tool == "query_world_graph")
        return wrapped(run_query_world_graph(context.snapshot, arguments));
    if (tool == "query_lexical_stats")
        return wrapped(run_query_lexical_stats(context.snapshot, arguments));
    if (tool == "fetch_scoped_context")
        return wrapped(run_fetch_scoped_context(context.snapshot, arguments));
    return fail(std::string(UNSUPPORTED_TOOL));
}

Result<ToolCall> run_tool_call(const ToolContext& context, std::string_view tool, nlohmann::json arguments)
{
    // The tool must run before the arguments are moved into the record, since it reads them by
    // reference. On failure no ToolCall is made.
    ToolResult result = MF_TRY(run_research_tool(context, tool, arguments));
    return ToolCall{std::string(tool), std::move(arguments), std::move(result)};
}

}
