#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace mirefold::platform {

// Fills the buffer from the operating system's random source; blocks only until the pool is seeded.
void random_bytes(std::span<std::uint8_t> out);

// A random version-4 UUID in its 36-character lower-case text form.
std::string uuid_v4();

}
