#pragma once

// Random bytes from the operating system, and the UUIDs made from them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace mirefold::platform {

// Where random bytes come from, in the shape of getrandom(2): the count written, or -1 with errno
// set.
using RandomSource = ssize_t (*)(void* buffer, std::size_t length, unsigned flags);

// Fills the buffer from the operating system's random source; blocks only until the pool is seeded.
// A source that fails ends the process with the sentence of the failure: without random bytes no
// id or temporary name can be made safely.
void random_bytes(std::span<std::uint8_t> out);
void random_bytes(std::span<std::uint8_t> out, RandomSource source);

// A random version-4 UUID in its 36-character lower-case text form.
std::string uuid_v4();
std::string uuid_v4(RandomSource source);

}
