#pragma once

// The failures of library operations, with the sentences the writer is shown for them.

#include "platform/fs.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace mirefold::store {

inline constexpr std::string_view CONFLICT_TEXT =
    "Another Mirefold window saved this project. Your draft is retained; preserve it before opening the saved copy.";
inline constexpr std::string_view RECOVERY_FULL_TEXT =
    "Recovery storage is full of protected copies. Export and review copies for deletion before continuing.";
inline constexpr std::string_view ALREADY_OPEN_TEXT = "Mirefold is already open in another window.";
inline constexpr std::string_view IO_ERROR_PREFIX = "Could not read or write the library: ";
inline constexpr std::string_view INVALID_PROJECT_PREFIX = "Invalid project: ";

// The failure of a store operation. The three fixed kinds carry their sentence; every other failure
// is a Message whose text is shown as it stands.
struct LibraryError {
    enum class Kind : std::uint8_t { Conflict, RecoveryFull, AlreadyOpen, Message };

    Kind kind = Kind::Message;
    std::string message;

    static LibraryError conflict() { return { Kind::Conflict, {} }; }
    static LibraryError recovery_full() { return { Kind::RecoveryFull, {} }; }
    static LibraryError already_open() { return { Kind::AlreadyOpen, {} }; }
    static LibraryError text(std::string message) { return { Kind::Message, std::move(message) }; }

    // The sentence callers show unchanged.
    std::string to_string() const;

    bool operator==(const LibraryError&) const = default;
};

template<class T>
using LibraryResult = std::expected<T, LibraryError>;
using LibraryStatus = std::expected<void, LibraryError>;

inline std::unexpected<LibraryError> library_fail(std::string message)
{
    return std::unexpected(LibraryError::text(std::move(message)));
}

inline std::unexpected<LibraryError> library_fail(LibraryError error) { return std::unexpected(std::move(error)); }

// Appends the error's sentence to the sink.
void library_error_text(const LibraryError& error, std::string& sink);

// A rule text of the model or command layers as the writer sees it.
std::string store_error_to_string(std::string_view rule);

// An I/O failure of a store file operation.
LibraryError library_io_error(const platform::IoError& error);

}
