#include "store/json_read.hpp"

#include <string>
#include <vector>

namespace mirefold::store {

namespace {

class StrictBuilder {
public:
    StrictBuilder(StrictJson& out, std::size_t max_depth) : m_out(out), m_max_depth(max_depth) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k)
    {
        Json& object = *m_stack.back();
        if (auto found = object.find(k); found != object.end()) {
            m_out.repeated.insert(object.get_ptr<Json::object_t*>());
            forget(*found);
        }
        m_key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex)
    {
        m_error = ex.what();
        return false;
    }

    std::string error() const { return m_error; }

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
        Json& slot = parent[m_key];
        slot = std::move(value);
        return &slot;
    }

    bool put(Json value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json container)
    {
        if (m_stack.size() >= m_max_depth) {
            m_error = "nesting too deep";
            return false;
        }
        m_stack.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    // A value about to be replaced by a repeated key takes its records with it, so that a later
    // object at the same address is not taken for it.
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

    StrictJson& m_out;
    std::size_t m_max_depth;
    std::vector<Json*> m_stack;
    std::string m_key;
    std::string m_error;
};

std::string without_exception_tag(std::string text)
{
    if (text.starts_with("[json.exception.")) {
        auto end = text.find("] ");
        if (end != std::string::npos)
            text.erase(0, end + 2);
    }
    return text;
}

}

bool StrictJson::has_repeated_key(const Json& object) const
{
    return object.is_object() && repeated.contains(object.get_ptr<const Json::object_t*>());
}

Result<StrictJson> parse_json_strict(std::string_view text, std::size_t max_depth)
{
    // The JSON component would skip a byte-order mark silently.
    if (text.starts_with("\xEF\xBB\xBF"))
        return fail("unexpected byte-order mark at the start of the text");
    StrictJson out;
    StrictBuilder builder(out, max_depth);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception& ex) {
        return fail(without_exception_tag(ex.what()));
    }
    if (!ok)
        return fail(without_exception_tag(builder.error()));
    return out;
}

Result<std::string> compact_json_text(const Json& value)
{
    try {
        return value.dump();
    } catch (const std::exception& ex) {
        return fail(without_exception_tag(ex.what()));
    }
}

}
