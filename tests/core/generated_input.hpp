#pragma once

#include "core/ids.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace mirefold::core::testing {

// `piece` written `times` times, with `separator` between each two.
inline std::string repeated(std::string_view piece, std::size_t times, std::string_view separator = {})
{
    std::string out;
    out.reserve((piece.size() + separator.size()) * times);
    for (std::size_t i = 0; i < times; ++i) {
        if (i)
            out += separator;
        out += piece;
    }
    return out;
}

// Ids `prefix`1, `prefix`2, … in turn.
inline IdGenerator sequence_ids(std::string prefix = "new-")
{
    return [prefix, n = 0]() mutable { return prefix + std::to_string(++n); };
}

}
