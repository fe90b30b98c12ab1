#pragma once

// The interface's shader program as the driver linked it once, kept as bytes so that later starts
// hand the driver its own binary instead of compiling the shaders again. The bytes open with the
// key of what the program was made from (the driver's names and the shaders' sources) and carry a
// digest of the binary: bytes of another key, cut short or damaged are never handed to a driver.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::ui {

struct KeptProgram {
    // The driver's name for the binary's format, as it gave it.
    std::uint32_t format = 0;
    // Points into the bytes it was read from.
    std::string_view binary;
};

std::string save_gui_program(std::string_view key, std::uint32_t format, std::string_view binary);

// The binary `bytes` hold when they were saved under the same key and are whole; none otherwise.
std::optional<KeptProgram> load_gui_program(std::string_view bytes, std::string_view key);

}
