// Feeds arbitrary bytes to the project file's own JSON scan and to the JSON library's strict parse.
// Where the scan reads a text, the library must read it to the same events; where the library
// reads it, the scan must too, but for the few texts the scan leaves to it (a NUL byte, a float
// that underflows).
#include "core/json_parse.hpp"
#include "core/json_scan.hpp"
#include "fuzz_support.hpp"

#include "../core/json_events.hpp"

#include <string_view>

using namespace mirefold::core;

using mirefold::test_support::Recorder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = mirefold::fuzz::input_text(data, size);
    Recorder library;
    const bool library_read = mirefold::test_support::library_parse(text, library);
    Recorder scan;
    const bool scan_read = scan_json(text, scan);
    if (scan_read && (!library_read || scan.events != library.events))
        __builtin_trap();
    if (library_read && !scan_read && text.find('\0') == std::string_view::npos && !library.tiny_float)
        __builtin_trap();
    return 0;
}
