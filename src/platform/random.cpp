/*
 * Fills buffers from a random source and formats 16 such bytes as UUID text. The overloads without
 * a source pass getrandom to the ones that take it, so both forms share one retry loop and one
 * failure path.
 */
#include "platform/random.hpp"

#include "platform/hex.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>

namespace mirefold::platform {

void random_bytes(std::span<std::uint8_t> out)
{
    random_bytes(out, getrandom);
}

void random_bytes(std::span<std::uint8_t> out, RandomSource source)
{
    // A source may deliver fewer bytes than asked, so each call continues after those already
    // filled; an empty buffer makes no call.
    std::size_t filled = 0;
    while (filled < out.size()) {
        ssize_t got = source(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "could not retrieve random bytes for uuid: %s\n", std::strerror(errno));
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::string uuid_v4()
{
    return uuid_v4(getrandom);
}

std::string uuid_v4(RandomSource source)
{
    std::array<std::uint8_t, 16> b {};
    random_bytes(b, source);
    // The high nibble becomes the version: 0xAB turns into 0x4B.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    std::string text;
    hex_encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), text);
    // Offsets are positions in the finished text, so they must be inserted in ascending order.
    for (std::size_t dash : { 8, 13, 18, 23 })
        text.insert(dash, 1, '-');
    return text;
}

}
