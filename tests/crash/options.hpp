/*
 * Applies the arguments of a checking program from left to right: a flag takes no value, while
 * other names take the next argument as a number. The first bad argument ends the parse, with
 * earlier ones already applied.
 */
#pragma once

#include "platform/result.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>
#include <string_view>

namespace mirefold::crash {

// A "--name N" option of a checking program; N must be a positive number.
struct NumberOption {
    std::string_view name;
    std::function<void(long)> set;
};

// A "--name" option without a value.
struct FlagOption {
    std::string_view name;
    bool* value;
};

[[nodiscard]] inline Status parse_check_options(int argc, char** argv, std::span<const NumberOption> numbers,
    std::span<const FlagOption> flags = {})
{
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto flag = std::ranges::find(flags, arg, &FlagOption::name);
        if (flag != flags.end()) {
            *flag->value = true;
            continue;
        }
        if (i + 1 >= argc)
            return fail(fmt::format("{} needs a value", arg));
        long value = std::strtol(argv[++i], nullptr, 10);
        // strtol gives 0 for text that does not start with a number, so "abc" is refused here just
        // as "0" is, before the name is looked up.
        if (value <= 0)
            return fail(fmt::format("{} needs a positive number", arg));
        auto number = std::ranges::find(numbers, arg, &NumberOption::name);
        if (number == numbers.end())
            return fail(fmt::format("unknown option {}", arg));
        number->set(value);
    }
    return {};
}

}
