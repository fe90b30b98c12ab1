#pragma once

// The one way every file is written: the new content is staged beside the target and renamed over it, so no
// reader sees a part.

#include "platform/fs.hpp"
#include "store/library_error.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mirefold::store {

inline constexpr std::string_view TEMP_PREFIX = "tmp-";

// How far a write that put its new content in place got. NotYetDurable: the flush of the folder
// after the rename failed, so the target holds the new content but a power loss may still bring
// the old one back.
enum class Durability : bool { Durable, NotYetDurable };

// Replaces the target so that a reader, or a crash at any moment, sees the old content or the
// whole new one: the bytes go to "tmp-" plus 32 random hex digits in the same folder, are flushed,
// and the file is renamed over the target; the folder is flushed after. Missing folders are
// created; the temporary file is removed on failure. Every file the program writes goes here. An
// error means the target was left as it was.
// When `placed` is given, it receives the identity the target has right after the rename, or
// nothing when that identity cannot be told to be the written file's own. `permissions` are those
// of a new file; a file that replaces a regular file keeps that file's permission bits, unless
// OwnerOnly makes it exactly owner-only.
[[nodiscard]] platform::IoResult<Durability> replace_file_atomic(const std::filesystem::path& target, std::string_view bytes,
    std::optional<platform::FileIdentity>* placed = nullptr,
    platform::FilePermissions permissions = platform::FilePermissions::Shared);

// The same for a content given in pieces, which the file holds joined, in order: a large text made
// mostly of parts kept elsewhere is written from where they are, never copied into one.
[[nodiscard]] platform::IoResult<Durability> replace_file_atomic(const std::filesystem::path& target,
    std::span<const std::string_view> pieces, std::optional<platform::FileIdentity>* placed = nullptr,
    platform::FilePermissions permissions = platform::FilePermissions::Shared);

// The two halves of replace_file_atomic, for a writer that has other work to finish before the
// new content may take the target's place: stage_file writes and flushes the bytes under a fresh
// temporary name beside the target (creating missing folders), and place_staged_file renames them
// over it and flushes the folder. A staged file that is never placed is removed when it goes out of
// scope, leaving the target as it was.
class StagedFile {
public:
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

private:
    StagedFile(std::filesystem::path target, std::filesystem::path temp);

    friend platform::IoResult<StagedFile> stage_file(const std::filesystem::path&, std::span<const std::string_view>, bool,
        platform::FilePermissions);
    friend platform::IoResult<Durability> place_staged_file(StagedFile&, std::optional<platform::FileIdentity>*);

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::optional<platform::FileIdentity> m_identity;
    bool m_pending = true;
};

// With `keep_identity`, the written file's identity is taken for place_staged_file's `placed`.
[[nodiscard]] platform::IoResult<StagedFile> stage_file(const std::filesystem::path& target, std::string_view bytes,
    bool keep_identity = false, platform::FilePermissions permissions = platform::FilePermissions::Shared);
// The same for a content given in pieces, as for replace_file_atomic.
[[nodiscard]] platform::IoResult<StagedFile> stage_file(const std::filesystem::path& target,
    std::span<const std::string_view> pieces, bool keep_identity = false,
    platform::FilePermissions permissions = platform::FilePermissions::Shared);

// Places a staged file once; `placed` as for replace_file_atomic.
[[nodiscard]] platform::IoResult<Durability> place_staged_file(StagedFile& staged,
    std::optional<platform::FileIdentity>* placed = nullptr);

// replace_file_atomic for callers to whom a new content in place counts as written, however far
// its folder flush got.
[[nodiscard]] platform::IoStatus write_file_atomic(const std::filesystem::path& target, std::string_view bytes);

// The same for a file of the library, its failure given as the store's I/O error.
[[nodiscard]] LibraryResult<Durability> replace_library_file(const std::filesystem::path& target, std::string_view bytes,
    std::optional<platform::FileIdentity>* placed = nullptr);
[[nodiscard]] LibraryStatus write_library_file(const std::filesystem::path& target, std::string_view bytes);

// "tmp-" followed by the 32 lower-case hex digits of a random version-4 UUID.
std::string temporary_file_name();

// Whether a name is exactly one that temporary_file_name makes: "tmp-" and 32 lower-case hex digits,
// nothing before or after.
bool is_temporary_file_name(std::string_view name);

// Removes the files that interrupted atomic writes left in one folder (not below it): regular files
// whose names are temporary names, and nothing else. Safe only while no other writer can be in the
// middle of a write there, so it runs once at start-up with library.lock held and before any worker
// starts. Failures are ignored: a file left behind is only space.
void remove_temporary_files(const std::filesystem::path& folder);

}
