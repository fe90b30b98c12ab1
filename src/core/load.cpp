#include "core/load.hpp"

#include "core/json_parse.hpp"
#include "core/json_read.hpp"
#include "core/project_text.hpp"
#include "core/validate.hpp"

#include <charconv>

namespace mirefold::core {

namespace {

std::size_t decimal_length(std::uint64_t n)
{
    std::size_t len = 1;
    while (n >= 10) {
        n /= 10;
        ++len;
    }
    return len;
}

std::size_t quoted_length(const std::string& text)
{
    std::size_t len = 2;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            len += 2;
        else if (c < 0x20)
            len += 6;
        else
            ++len;
    }
    return len;
}

}

Status check_json_nesting(const Json& value, std::size_t depth, std::size_t& items)
{
    ++items;
    if (depth > MAX_JSON_DEPTH || items > MAX_JSON_ITEMS)
        return fail("nesting or item limit exceeded");
    if (value.is_array()) {
        for (auto const& element : value.get_ref<const Json::array_t&>())
            MF_TRY_STATUS(check_json_nesting(element, depth + 1, items));
    } else if (value.is_object()) {
        for (auto const& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (key == "__proto__" || key == "prototype" || key == "constructor")
                return fail("unsafe property");
            MF_TRY_STATUS(check_json_nesting(member, depth + 1, items));
        }
    }
    return {};
}

std::size_t compact_json_length(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return 4;
    case Json::value_t::boolean:
        return value.get<bool>() ? 4 : 5;
    case Json::value_t::number_unsigned:
        return decimal_length(value.get<std::uint64_t>());
    case Json::value_t::number_integer: {
        auto n = value.get<std::int64_t>();
        return n < 0 ? 1 + decimal_length(0 - static_cast<std::uint64_t>(n)) : decimal_length(static_cast<std::uint64_t>(n));
    }
    case Json::value_t::number_float:
        return value.dump().size();
    case Json::value_t::string:
        return quoted_length(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        auto const& items = value.get_ref<const Json::array_t&>();
        std::size_t len = 2 + (items.empty() ? 0 : items.size() - 1);
        for (auto const& item : items)
            len += compact_json_length(item);
        return len;
    }
    case Json::value_t::object: {
        auto const& members = value.get_ref<const Json::object_t&>();
        std::size_t len = 2 + (members.empty() ? 0 : members.size() - 1);
        for (auto const& [key, member] : members)
            len += quoted_length(key) + 1 + compact_json_length(member);
        return len;
    }
    default:
        return value.dump().size();
    }
}

Status check_json_input_limits(const Json& value)
{
    std::size_t items = 0;
    MF_TRY_STATUS(check_json_nesting(value, 0, items));
    if (compact_json_length(value) > MAX_JSON_COMPACT_BYTES)
        return fail("16 MiB input limit exceeded");
    return {};
}

std::optional<std::string> validation_error_of(const Project& project)
{
    auto index = validate_project_lean(project);
    if (index)
        return std::nullopt;
    return std::move(index).error();
}

bool backup_has_unknown_keys(const std::vector<std::string>& keys)
{
    for (auto const& key : keys)
        if (key != "format" && key != "project" && key != "backupVersion" && key != "exportedAt")
            return true;
    return false;
}

Result<Project> load_current_project(const Json& value)
{
    MF_TRY_STATUS(check_json_input_limits(value));
    return load_project_within_limits(value);
}

namespace {

Result<Project> validated(Project project)
{
    if (auto error = validation_error_of(project))
        return fail(std::move(*error));
    return project;
}

}

Result<Project> load_project_within_limits(const Json& value)
{
    // The reader copies what it keeps, so the caller's value serves directly as the deep copy.
    Project project = MF_TRY(project_from_json_ref(value));
    return validated(std::move(project));
}

bool limits_hold_by_shape(const JsonShape& shape, std::size_t text_size)
{
    // Written compactly, no value is longer than the text it was read from (white space and
    // escapes only go, a repeated key only drops a member) except for numbers with a fraction or
    // exponent, whose growth the parse counted.
    return shape.items <= MAX_JSON_ITEMS && shape.max_depth <= MAX_JSON_DEPTH && !shape.unsafe_key
        && text_size + shape.float_growth <= MAX_JSON_COMPACT_BYTES;
}

Result<Project> load_project_json_text(std::string_view text)
{
    // Nearly every stored project reads straight into the records; what that reading passes by
    // (a fault, a repeated key, a text near a limit) goes the value path, which words the refusal.
    if (auto project = read_project_text(text))
        return validated(std::move(*project));
    auto parsed = parse_json_bounded(text, MAX_PARSE_NESTING);
    if (!parsed)
        return fail(parse_failure_text(parsed.error()));
    // The parse's bounds settle the limits of nearly every project; only a text near a limit is
    // walked again to find the exact answer.
    if (!limits_hold_by_shape(parsed->shape, text.size()))
        MF_TRY_STATUS(check_json_input_limits(parsed->value));
    // The value is this call's own: its texts move into the project instead of being copied.
    Project project = MF_TRY(project_from_json_value(std::move(parsed->value)));
    return validated(std::move(project));
}

}
