#pragma once

#include "core/import.hpp"
#include "core/model.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace mirefold::core {

// A complete backup: {"backupVersion": 1, "exportedAt": <time>, "format": "mirefold-backup",
// "project": <version-3 project>} as compact JSON. Both functions are pure; callers store the text.

inline constexpr std::size_t BACKUP_SIZE_LIMIT = 20'971'520;
inline constexpr std::size_t BACKUP_MAX_NESTING = 127;
inline constexpr std::string_view BACKUP_FORMAT = "mirefold-backup";

// The backup text of a valid project, or the project's validation error.
[[nodiscard]] Result<std::string> write_backup(const Project& project);

// Reads a backup file's whole text (or a bare project file) and imports its project. The id
// source is handed to the import unchanged.
[[nodiscard]] Result<ImportOutcome> read_backup(std::string_view text, const IdGenerator& id_generator);

// An RFC 3339 date-time ("T", "t" or a space between date and time; "Z", "z" or a numeric offset)
// or a plain "%Y-%m-%d" date.
bool is_backup_date(std::string_view text);

}
