#include "research/tool_calls.hpp"

#include "pattern/js_regex.hpp"
#include "research/question_router.hpp"

namespace mirefold::research {

ResearchAnswer research_answer_for_mode(std::string_view mode, std::vector<ToolCall> calls)
{
    return ResearchAnswer{std::string(mode), std::string(research_explanation(mode)), std::move(calls), {}, {}};
}

std::vector<ByteRange> whole_word_matches(std::string_view text, std::string_view term, bool case_sensitive)
{
    std::vector<ByteRange> matches;
    if (term.empty())
        return matches;
    const std::string source = std::string(R"re((?<![\p{L}\p{M}\p{N}_])(?<![\p{L}\p{N}]['’]))re") +
                               pattern::escape_regex_meta(term) +
                               R"re((?![\p{L}\p{M}\p{N}_])(?!['’][\p{L}\p{N}]))re";
    const pattern::RegexPtr re = pattern::cached_js_regex(source, case_sensitive ? "gu" : "giu");
    for (const pattern::Span& found : re->find_all(text))
        matches.push_back({found.start, found.end});
    return matches;
}

}
