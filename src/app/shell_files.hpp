#pragma once

// Reading the project or backup file the writer chose to import, within the import size limit.

#include "platform/result.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace mirefold::app {

// The largest project or backup file the projects page imports: 20 MiB.
inline constexpr std::size_t IMPORT_LIMIT_BYTES = 20'971'520;
inline constexpr std::string_view IMPORT_TOO_LARGE_TEXT = "Import exceeds 20 MiB.";
inline constexpr std::string_view IMPORT_FILTER_NAME = "Mirefold project or backup";

// Reads a chosen import file, refusing one larger than IMPORT_LIMIT_BYTES before reading it and
// never reading more than one byte past the limit should it grow meanwhile.
[[nodiscard]] Result<std::string> read_import_file(const std::filesystem::path& path);

}
