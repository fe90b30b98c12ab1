#pragma once

// Bytes written as lower-case hex digits.

#include <string>
#include <string_view>

namespace mirefold::platform {

// Appends each byte as two lower-case hex digits, high nibble first.
inline void hex_encode(std::string_view bytes, std::string& out)
{
    static constexpr char HEX[] = "0123456789abcdef";
    out.reserve(out.size() + bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += HEX[b >> 4];
        out += HEX[b & 0x0F];
    }
}

}
