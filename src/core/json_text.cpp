#include "core/json_text.hpp"

#include "core/json_parse.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace mirefold::core {

using nlohmann::json;

namespace {

std::string line_and_column(std::string_view text, std::size_t position)
{
    text = text.substr(0, std::min(position, text.size()));
    std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(text, '\n'));
    std::size_t last_break = text.rfind('\n');
    std::size_t column = last_break == std::string_view::npos ? text.size() : text.size() - last_break - 1;
    return fmt::format("line {}, column {}", line, column);
}

// Where the first container beyond the limit opens. The text up to there parsed cleanly, so a
// scan that only follows strings and brackets finds the same place.
std::string depth_error(std::string_view text, std::size_t max_depth)
{
    std::size_t depth = 0, line = 1, column = 0;
    bool in_string = false, escaped = false;
    for (char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return fmt::format("parse error at line {}, column {}: nesting deeper than {} levels", line, column,
        max_depth);
}

}

Result<json> parse_json_with_depth_limit(std::string_view text, std::size_t max_depth)
{
    auto parsed = parse_json_bounded(text, max_depth);
    if (parsed)
        return std::move(parsed->value);
    auto const& failure = parsed.error();
    if (failure.too_deep)
        return fail(depth_error(text, max_depth));
    // Syntax errors name their place already; a number out of range does not.
    if (!failure.message.starts_with("parse error at line"))
        return fail("parse error at " + line_and_column(text, failure.position) + ": " + failure.message);
    return fail(failure.message);
}

}
