#pragma once

// A hook for tests of the HTML parse: what the parser's memory holds before it is handed out.

#include <cstdint>
#include <optional>

namespace mirefold::core::detail {

// Fills every block the parse arena takes from the system from now on with `word` written over and
// over (in the machine's byte order, from each block's start) before any of it is handed to the
// parser; nothing leaves the blocks as the system gives them. With 1, every aligned flag and small
// count that the parser forgot to set reads 1, so a test can show that no parse depends on what
// memory held before.
void fill_new_parse_arena_blocks(std::optional<std::uint32_t> word);

}
