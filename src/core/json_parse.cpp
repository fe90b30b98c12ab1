#include "core/json_parse.hpp"

#include <fmt/format.h>

namespace mirefold::core {

namespace {

// Builds the value like the library's own DOM parser, but stops at the first container that would
// nest deeper than the bound.
class BoundedSax {
public:
    explicit BoundedSax(Json& root)
        : dom_(root, false)
    {
    }

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool key(Json::string_t& v) { return dom_.key(v); }
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_object()
    {
        --depth_;
        return dom_.end_object();
    }
    bool end_array()
    {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e)
    {
        error_ = e.what();
        // The library's messages start with an identifier in brackets that says nothing to a reader.
        if (auto close = error_.find("] "); error_.starts_with("[json.exception") && close != std::string::npos)
            error_.erase(0, close + 2);
        return dom_.parse_error(position, token, e);
    }

    const std::string& error() const { return error_; }

private:
    bool enter()
    {
        if (++depth_ > MAX_PARSE_NESTING) {
            error_ = fmt::format("nesting deeper than {} levels", MAX_PARSE_NESTING);
            return false;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::size_t depth_ = 0;
    std::string error_;
};

}

Result<Json> parse_json_text(std::string_view text)
{
    Json root;
    BoundedSax sax(root);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true, false))
            return fail(sax.error().empty() ? std::string("invalid JSON") : sax.error());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return root;
}

std::string to_compact_json(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}
