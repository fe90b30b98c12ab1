#include "store/library_error.hpp"

namespace mirefold::store {

void library_error_text(const LibraryError& error, std::string& sink)
{
    switch (error.kind) {
    case LibraryError::Kind::Conflict: sink += CONFLICT_TEXT; break;
    case LibraryError::Kind::RecoveryFull: sink += RECOVERY_FULL_TEXT; break;
    case LibraryError::Kind::AlreadyOpen: sink += ALREADY_OPEN_TEXT; break;
    case LibraryError::Kind::Message: sink += error.message; break;
    }
}

std::string LibraryError::to_string() const
{
    std::string text;
    library_error_text(*this, text);
    return text;
}

std::string store_error_to_string(std::string_view rule)
{
    std::string text(INVALID_PROJECT_PREFIX);
    text += rule;
    return text;
}

LibraryError library_io_error(const platform::IoError& error)
{
    std::string text(IO_ERROR_PREFIX);
    text += error.text;
    return LibraryError::text(std::move(text));
}

}
