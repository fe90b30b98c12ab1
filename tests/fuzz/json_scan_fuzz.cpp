// Feeds arbitrary bytes to the project file's own JSON scan and to the JSON library's strict parse.
// Where the scan reads a text, the library must read it to the same events; where the library
// reads it, the scan must too, but for the few texts the scan leaves to it (a NUL byte, a float
// that underflows).
#include "core/json_parse.hpp"
#include "core/json_scan.hpp"
#include "fuzz_support.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace mirefold::core;

namespace {

struct Recorder {
    std::vector<std::string> events;
    bool tiny_float = false;

    bool put(std::string event)
    {
        events.push_back(std::move(event));
        return true;
    }
    bool null() { return put("n"); }
    bool boolean(bool v) { return put(v ? "t" : "f"); }
    bool number_integer(std::int64_t v) { return put("i" + std::to_string(v)); }
    bool number_unsigned(std::uint64_t v) { return put("u" + std::to_string(v)); }
    bool number_float(double v, std::string_view written)
    {
        // A subnormal, or zero from digits that are not all zeros.
        const std::string_view mantissa = written.substr(0, written.find_first_of("eE"));
        const bool zero_digits = mantissa.find_first_of("123456789") == std::string_view::npos;
        tiny_float = tiny_float || (std::fabs(v) < std::numeric_limits<double>::min() && !(v == 0 && zero_digits));
        return put("d" + std::to_string(std::bit_cast<std::uint64_t>(v)) + " " + std::string(written));
    }
    bool string(std::string_view v) { return put("s" + std::string(v)); }
    bool string(std::string& v) { return string(std::string_view(v)); }
    bool key(std::string_view v) { return put("k" + std::string(v)); }
    bool key(std::string& v) { return key(std::string_view(v)); }
    bool start_object(std::size_t size) { return put("{" + std::to_string(size)); }
    bool end_object() { return put("}"); }
    bool start_array(std::size_t size) { return put("[" + std::to_string(size)); }
    bool end_array() { return put("]"); }
    bool binary(Json::binary_t&) { return put("b"); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = mirefold::fuzz::input_text(data, size);
    Recorder library;
    bool library_read = false;
    try {
        library_read = Json::sax_parse(text.begin(), text.end(), &library, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception&) {
        library_read = false;
    }
    Recorder scan;
    const bool scan_read = scan_json(text, scan);
    if (scan_read && (!library_read || scan.events != library.events))
        __builtin_trap();
    if (library_read && !scan_read && text.find('\0') == std::string_view::npos && !library.tiny_float)
        __builtin_trap();
    return 0;
}
