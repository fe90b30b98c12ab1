/*
 * Turns JSON text into a value by driving the library's SAX parser with a handler that builds the
 * tree itself. Each event either adds a scalar to the innermost open container or opens or closes
 * one, and the same step updates the size and depth counts. A handler method that returns false
 * ends the parse, and what it recorded in the failure then becomes the result. The text-only entry
 * point wraps the bounded one and drops the counts.
 */
#include "core/json_parse.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <vector>

namespace mirefold::core {

std::string without_exception_tag(std::string text)
{
    // Both tests are needed: a "] " in a message that does not start with the tag is part of the
    // message and stays. The 2 covers the bracket and the space after it.
    if (auto close = text.find("] "); text.starts_with("[json.exception") && close != std::string::npos)
        text.erase(0, close + 2);
    return text;
}

namespace {

// Builds the value as the library's own DOM parser would, but stops at the first container that
// would nest deeper than allowed, and notes objects that repeat a key.
class BoundedBuilder {
public:
    BoundedBuilder(BoundedJson& out, std::size_t max_depth, bool track)
        : m_out(out)
        , m_max_depth(max_depth)
        , m_track(track)
    {
    }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string& text)
    {
        // The text 1e2 takes 3 bytes and is written back as 100.0, so it adds 2. Numbers that get
        // shorter are not subtracted, which keeps the sum an upper bound. Integers too large for
        // 64 bits also arrive here.
        Json number(v);
        std::size_t written = number.dump().size();
        if (written > text.size())
            m_out.shape.float_growth += written - text.size();
        return put(std::move(number));
    }
    // The parser hands over its token buffer: a copy leaves the buffer its capacity, where moving
    // it out would make the next string grow a new buffer step by step.
    bool string(std::string& v) { return put(Json(v)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& k)
    {
        if (k == "__proto__" || k == "prototype" || k == "constructor")
            m_out.shape.unsafe_key = true;
        if (m_track) {
            Json& object = *m_stack.back();
            if (auto found = object.find(k); found != object.end()) {
                // The record is the address of the object's own storage, which stays the same when
                // the Json around it is moved, as when an array grows. A copy of the value would
                // not match these records.
                m_out.repeated.insert(object.get_ptr<Json::object_t*>());
                forget(*found);
            }
        }
        m_key.assign(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex)
    {
        m_failure.position = position;
        m_failure.message = without_exception_tag(ex.what());
        return false;
    }

    const JsonParseFailure& failure() const { return m_failure; }

private:
    Json* place(Json value)
    {
        if (m_stack.empty()) {
            m_out.value = std::move(value);
            return &m_out.value;
        }
        Json& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // For a repeated key this finds the existing slot and the assignment below destroys the
        // earlier value. m_key is still the right key, since a container is placed when it opens,
        // before its own keys overwrite m_key.
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }
    void count()
    {
        ++m_out.shape.items;
        m_out.shape.max_depth = std::max(m_out.shape.max_depth, m_stack.size());
    }
    bool put(Json value)
    {
        count();
        place(std::move(value));
        return true;
    }
    bool open(Json container)
    {
        // The stack size is the number of containers around the new one. With a limit of 2, [[1]]
        // passes and the third bracket of [[[ is refused before anything is placed.
        if (m_stack.size() >= m_max_depth) {
            m_failure.too_deep = true;
            return false;
        }
        count();
        m_stack.push_back(place(std::move(container)));
        return true;
    }
    bool close()
    {
        m_stack.pop_back();
        return true;
    }
    // A value about to be replaced by a repeated key takes its records with it, so that a later
    // object at the same address is not taken for it. Bounded by the nesting limit.
    void forget(const Json& value)
    {
        if (value.is_object()) {
            m_out.repeated.erase(value.get_ptr<const Json::object_t*>());
            for (const auto& member : value)
                forget(member);
        } else if (value.is_array()) {
            for (const auto& element : value)
                forget(element);
        }
    }

    BoundedJson& m_out;
    std::size_t m_max_depth;
    bool m_track;
    // Open containers, outermost first. The pointers hold because a parent receives no further
    // element until its open child has been closed and popped.
    std::vector<Json*> m_stack;
    std::string m_key;
    JsonParseFailure m_failure;
};

}

std::expected<BoundedJson, JsonParseFailure> parse_json_bounded(std::string_view text, std::size_t max_depth, bool track_repeated_keys)
{
    BoundedJson out;
    BoundedBuilder builder(out, max_depth, track_repeated_keys);
    try {
        // The last two arguments make text after the value an error and comments a syntax error.
        if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true, false)) {
            JsonParseFailure failure = builder.failure();
            if (!failure.too_deep && failure.message.empty())
                failure.message = "invalid JSON";
            return std::unexpected(std::move(failure));
        }
    } catch (const std::exception& e) {
        return std::unexpected(JsonParseFailure { without_exception_tag(e.what()), 0, false });
    }
    return out;
}

std::string parse_failure_text(const JsonParseFailure& failure)
{
    return failure.too_deep ? fmt::format("nesting deeper than {} levels", MAX_PARSE_NESTING) : failure.message;
}

Result<Json> parse_json_text(std::string_view text)
{
    auto parsed = parse_json_bounded(text, MAX_PARSE_NESTING);
    if (!parsed)
        return fail(parse_failure_text(parsed.error()));
    return std::move(parsed->value);
}

std::string to_compact_json(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}
