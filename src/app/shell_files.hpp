#pragma once

#include "platform/result.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirefold::app {

// The largest project or backup file the projects page imports: 20 MiB.
inline constexpr std::size_t IMPORT_LIMIT_BYTES = 20'971'520;
inline constexpr std::string_view IMPORT_TOO_LARGE_TEXT = "Import exceeds 20 MiB.";
inline constexpr std::string_view IMPORT_FILTER_NAME = "Mirefold project or backup";

// Hands the file to the desktop's opener; the sentence to show when it could not.
[[nodiscard]] Status open_with_shell(const std::filesystem::path& file);

namespace save_outcome {
struct Cancelled { };
struct Saved {
    std::filesystem::path path;
};
struct Failed {
    std::string sentence;
};
}
using SaveOutcome = std::variant<save_outcome::Cancelled, save_outcome::Saved, save_outcome::Failed>;

// Asks where to save with the desktop's save dialog (one filter) and writes the bytes there
// atomically; a cancelled dialog writes nothing.
SaveOutcome save_with_dialog(std::string_view suggested_name, std::string_view bytes, std::string_view filter_name,
    const std::vector<std::string>& extensions);

// Reads a chosen import file, refusing one larger than IMPORT_LIMIT_BYTES before reading it and
// never reading more than one byte past the limit should it grow meanwhile.
[[nodiscard]] Result<std::string> read_import_file(const std::filesystem::path& path);

}
