#pragma once

// A JSON event handler that writes down every event it is given, for comparing two readings of one
// text event for event: the JSON library's SAX parse and the project file's own scan.

#include "core/json_parse.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::test_support {

// Writes down every event with its value, so that two readings of a text compare event for event.
struct Recorder {
    std::vector<std::string> events;
    // A float the library read as zero or a subnormal from digits that are not all zeros, which
    // the scan may leave to the library.
    bool tiny_float = false;

    bool put(std::string event)
    {
        events.push_back(std::move(event));
        return true;
    }
    bool null() { return put("null"); }
    bool boolean(bool v) { return put(v ? "true" : "false"); }
    bool number_integer(std::int64_t v) { return put("int " + std::to_string(v)); }
    bool number_unsigned(std::uint64_t v) { return put("unsigned " + std::to_string(v)); }
    // The float by its bits, so that -0.0 and 0.0 or two neighbouring doubles differ.
    bool number_float(double v, std::string_view written)
    {
        const std::string_view mantissa = written.substr(0, written.find_first_of("eE"));
        const bool zero_digits = mantissa.find_first_of("123456789") == std::string_view::npos;
        tiny_float = tiny_float || (std::fabs(v) < std::numeric_limits<double>::min() && !(v == 0 && zero_digits));
        return put("float " + std::to_string(std::bit_cast<std::uint64_t>(v)) + " " + std::string(written));
    }
    bool string(std::string_view v) { return put("string " + std::string(v)); }
    bool string(std::string& v) { return string(std::string_view(v)); }
    bool key(std::string_view v) { return put("key " + std::string(v)); }
    bool key(std::string& v) { return key(std::string_view(v)); }
    bool start_object(std::size_t size) { return put("{" + std::to_string(size)); }
    bool end_object() { return put("}"); }
    bool start_array(std::size_t size) { return put("[" + std::to_string(size)); }
    bool end_array() { return put("]"); }
    bool binary(core::Json::binary_t&) { return put("binary"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// Whether the JSON library's strict SAX parse reads `text`, its events written down in `recorder`.
inline bool library_parse(std::string_view text, Recorder& recorder)
{
    try {
        return core::Json::sax_parse(text.begin(), text.end(), &recorder, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception&) {
        return false;
    }
}

}
