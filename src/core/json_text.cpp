#include "core/json_text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace mirefold::core {

using nlohmann::json;

namespace {

// Builds the value like the library's own DOM builder, but stops at the first container that
// would open beyond the depth limit.
class BoundedBuilder {
public:
    BoundedBuilder(json& root, std::size_t max_depth)
        : builder_(root, false)
        , max_depth_(max_depth)
    {
    }

    bool null() { return builder_.null(); }
    bool boolean(bool value) { return builder_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return builder_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return builder_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const std::string& text)
    {
        return builder_.number_float(value, text);
    }
    bool string(std::string& value) { return builder_.string(value); }
    bool binary(json::binary_t& value) { return builder_.binary(value); }
    bool key(std::string& value) { return builder_.key(value); }

    bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
    bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
    bool end_object()
    {
        --depth_;
        return builder_.end_object();
    }
    bool end_array()
    {
        --depth_;
        return builder_.end_array();
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error)
    {
        position_ = position;
        error_ = error.what();
        // The library prefixes its own exception id ("[json.exception.parse_error.101] ").
        if (auto end = error_.find("] "); !error_.empty() && error_.front() == '[' && end != std::string::npos)
            error_.erase(0, end + 2);
        return false;
    }

    bool too_deep() const { return too_deep_; }
    std::size_t position() const { return position_; }
    const std::string& error() const { return error_; }

private:
    bool enter()
    {
        if (++depth_ > max_depth_) {
            too_deep_ = true;
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> builder_;
    std::size_t max_depth_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
    std::size_t position_ = 0;
    std::string error_;
};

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
    json root;
    BoundedBuilder builder(root, max_depth);
    bool parsed = false;
    try {
        parsed = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    if (parsed)
        return root;
    if (builder.too_deep())
        return fail(depth_error(text, max_depth));
    // Syntax errors name their place already; a number out of range does not.
    if (!builder.error().starts_with("parse error at line"))
        return fail("parse error at " + line_and_column(text, builder.position()) + ": " + builder.error());
    return fail(builder.error());
}

}
