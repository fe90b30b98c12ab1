// Feeds arbitrary bytes to the reader of the window shell's persistence file; whatever reads must
// write out as a text that reads back as the same state.
#include "ui/window_state.hpp"
#include "fuzz_support.hpp"

using namespace mirefold::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto state = parse_window_state(mirefold::fuzz::input_text(data, size));
    if (!state)
        return 0;
    auto again = parse_window_state(window_state_text(*state));
    if (!again || !(*again == *state))
        __builtin_trap();
    return 0;
}
