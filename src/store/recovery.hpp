#pragma once

// Recovery copies kept of projects before a switch, a conflict or a new revision: their files and their
// limits.

#include "store/json_read.hpp"
#include "store/library_error.hpp"
#include "store/library_store.hpp"
#include "store/recovery_copy.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::store {

inline constexpr std::string_view INVALID_RECOVERY_COPY_TEXT = "Invalid recovery copy.";
inline constexpr std::string_view REVIEW_BEFORE_DELETE_TEXT = "Review the recovery copy before deleting it.";

inline constexpr std::string_view REASON_BEFORE_SWITCH = "Before project switch";
inline constexpr std::string_view REASON_WINDOW_CONFLICT = "Unresolved window conflict";
inline constexpr std::string_view REASON_BEFORE_REVISION = "Kept before a revision";

// A copy holds a project of at most 16 MiB as an escaped string, which at most doubles it.
inline constexpr std::size_t MAX_RECOVERY_FILE_BYTES = 34 * 1024 * 1024;

// Compact JSON with the members in declaration order and minimal escapes.
[[nodiscard]] Result<std::string> recovery_copy_text(const RecoveryCopy& copy);

// The byte count of the copy's file text, computed from its fields.
std::uint64_t recovery_copy_size(const RecoveryCopy& copy);

// An object with all seven members (others ignored), `protected` a boolean and the rest strings.
[[nodiscard]] Result<RecoveryCopy> recovery_copy_from_json_value(const Json& value);
[[nodiscard]] Result<RecoveryCopy> parse_recovery_copy(std::string_view text);

// Every readable copy, oldest first (ties in listing order).
[[nodiscard]] LibraryResult<std::vector<RecoveryCopy>> list_recovery_copies(const LibraryStore& store);

[[nodiscard]] LibraryStatus write_recovery_copy_file(const LibraryStore& store, const RecoveryCopy& copy);

// Writes the copy unless something already stands at its file; no budget applies.
[[nodiscard]] LibraryResult<bool> import_recovery_copy(const LibraryStore& store, const RecoveryCopy& copy);

[[nodiscard]] LibraryStatus delete_recovery_copy(const LibraryStore& store, std::string_view id, bool reviewed);

// What a new copy is made of; `content` is the project's compact JSON text.
struct RecoveryRequest {
    std::string project_id;
    std::string name;
    std::string content;
    std::string reason;
    bool is_protected = false;
    std::string created;
};

// Keeps the content within the budget and returns the id of the copy that holds it: an equal copy
// of the same project is reused (made protected when asked), else a new copy is written and only
// then are the oldest unprotected copies removed. A copy is removed only from the file named by
// its own id, after reading that file again: a protected copy, or one whose file bears another
// name, is never removed.
[[nodiscard]] LibraryResult<std::string> keep_recovery_content(const LibraryStore& store, RecoveryRequest request);

}
