/*
 * Turns JSON text into a value plus the set of its objects that had a repeated key, and turns
 * values back into text, with the library's write exceptions returned as errors.
 */
#include "store/json_read.hpp"

#include "core/json_parse.hpp"

#include <fmt/format.h>
#include <string>
#include <vector>

namespace mirefold::store {

// Objects are recognised by address, so pass one that sits inside this value: moving the tree
// keeps the addresses, while a copy has another address and is not found.
bool StrictJson::has_repeated_key(const Json& object) const
{
    return object.is_object() && repeated.contains(object.get_ptr<const Json::object_t*>());
}

Result<StrictJson> parse_json_strict(std::string_view text, std::size_t max_depth)
{
    // The JSON component would skip a byte-order mark silently.
    if (text.starts_with("\xEF\xBB\xBF"))
        return fail("unexpected byte-order mark at the start of the text");
    auto parsed = core::parse_json_bounded(text, max_depth, true);
    if (!parsed)
        return fail(parsed.error().too_deep ? std::string("nesting too deep") : parsed.error().message);
    return StrictJson { std::move(parsed->value), std::move(parsed->repeated) };
}

Result<std::string> compact_json_text(const Json& value)
{
    try {
        return value.dump();
    } catch (const std::exception& ex) {
        return fail(json_write_failure("JSON", ex));
    }
}

std::string json_write_failure(std::string_view subject, const std::exception& error)
{
    return fmt::format("{} serialize: {}", subject, core::without_exception_tag(error.what()));
}

}
