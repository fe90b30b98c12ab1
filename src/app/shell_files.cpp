/*
 * Reads an import file in one capped read and turns failure into text: a fixed message when too
 * large, otherwise the path and cause.
 */
#include "app/shell_files.hpp"

#include "platform/fs.hpp"

#include <fmt/format.h>

namespace mirefold::app {

Result<std::string> read_import_file(const std::filesystem::path& path)
{
    auto bytes = platform::read_file_capped(path, IMPORT_LIMIT_BYTES);
    if (bytes)
        return std::move(*bytes);
    if (bytes.error().is_too_large())
        return std::unexpected(std::string(IMPORT_TOO_LARGE_TEXT));
    return std::unexpected(fmt::format("Could not read {}: {}", path.string(), bytes.error().text));
}

}
