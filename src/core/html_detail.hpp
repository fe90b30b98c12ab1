#pragma once

// A hook for tests of the HTML parse: what the parser's memory holds before it is handed out.

#include <cstddef>
#include <optional>

namespace mirefold::core::detail {

// Fills every block the parse arena takes from the system from now on with `fill` before any of it
// is handed to the parser (nothing: the blocks are left as the system gives them), so that a test
// can show that no parse depends on what memory held before.
void fill_new_parse_arena_blocks(std::optional<std::byte> fill);

}
