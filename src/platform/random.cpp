#include "platform/random.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace mirefold::platform {

void random_bytes(std::span<std::uint8_t> out)
{
    std::size_t filled = 0;
    while (filled < out.size()) {
        ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Without a random source no id or temporary name can be made safely.
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
}

std::uint64_t random_u64()
{
    std::array<std::uint8_t, 8> bytes {};
    random_bytes(bytes);
    std::uint64_t value = 0;
    for (auto b : bytes)
        value = (value << 8) | b;
    return value;
}

std::string uuid_v4()
{
    std::array<std::uint8_t, 16> b {};
    random_bytes(b);
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(HEX[b[i] >> 4]);
        text.push_back(HEX[b[i] & 0x0f]);
    }
    return text;
}

}
