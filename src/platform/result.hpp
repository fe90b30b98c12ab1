#pragma once

// The result values that carry a failure's sentence instead of throwing.

#include <expected>
#include <string>
#include <utility>
#include <variant>

namespace mirefold {

// A failure carries the sentence that callers show unchanged (or the lower-case rule phrase with the
// offending id where a layer reports rules), never an exception.
template<class T>
using Result = std::expected<T, std::string>;

using Unit = std::monostate;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string message)
{
    return std::unexpected<std::string>(std::move(message));
}

}

// Unwraps a Result or returns its error from the enclosing function. The __extension__ keeps the GNU
// statement expression clean under -Wpedantic.
#define MF_TRY(expr)                                                \
    __extension__({                                                 \
        auto&& mf_try_result_ = (expr);                             \
        if (!mf_try_result_)                                        \
            return std::unexpected(std::move(mf_try_result_).error()); \
        std::move(mf_try_result_).value();                          \
    })

// For Status-returning calls (no value to unwrap).
#define MF_TRY_STATUS(expr)                                         \
    do {                                                            \
        auto&& mf_try_status_ = (expr);                             \
        if (!mf_try_status_)                                        \
            return std::unexpected(std::move(mf_try_status_).error()); \
    } while (0)
