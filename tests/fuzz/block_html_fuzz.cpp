// Feeds arbitrary bytes to the block HTML parse entry points and the sanitiser. The parser library
// keeps its assertions, so input it cannot take must be recognised before it gets there: any abort
// here is a shape the check in front of the parser misses.
#include "core/html.hpp"
#include "core/sanitize.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace mirefold::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)parse_html_fragment(text);
    (void)parse_table_fragment(text);
    (void)sanitize_block_html(text);
    return 0;
}
