#pragma once

// A model pack's files on disk: whether each is installed and current, and removing them.

#include "models/pack_manifest.hpp"
#include "platform/folder.hpp"
#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mirefold::models {

// Writes a whole file so that readers see the old content or the new one, never a part; the
// application passes store::write_file_atomic.
using PackFileWriter = std::function<platform::IoStatus(const std::filesystem::path&, std::string_view)>;

inline constexpr std::string_view CHECKSUMS_FILE = "checksums.txt";

// The digests recorded in a pack's checksums.txt, by relative file name in byte order.
using PackChecksums = std::map<std::string, std::string, std::less<>>;

// What a file was when its digest was taken. A file with another identity has been written or
// replaced since (or is another file), so its recorded digest says nothing about it.
struct HashedIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;

    friend bool operator==(const HashedIdentity&, const HashedIdentity&) = default;
};
HashedIdentity hashed_identity(const platform::FileIdentity& identity);

// Everything checksums.txt holds: the digests, and for those the program took itself, the
// identity of the file they were taken of.
struct PackRecords {
    PackChecksums digests;
    std::map<std::string, HashedIdentity, std::less<>> identities;
};

// A digest that may stand for the file it names without hashing it again: recorded together with
// the identity that the file still has.
bool is_trusted_record(const PackRecords& records, std::string_view name, const platform::FileIdentity& file);

struct PackInstallStatus {
    std::string id;
    std::uint64_t total_bytes = 0;
    // Current files at their manifest size plus the partial files of unfinished downloads.
    std::uint64_t present_bytes = 0;
    bool complete = false;
    // A manifest file is present as a regular file but is not current.
    bool has_stale_file = false;
    friend bool operator==(const PackInstallStatus&, const PackInstallStatus&) = default;
};

// The next (name, digest) entry of a checksums.txt text, consuming lines from `rest`: a line is
// split at its first two consecutive spaces, digest before and name after, both unchanged; a line
// without them is skipped. A carriage return ending a line, before its line feed or at the end of
// the text, is dropped.
std::optional<std::pair<std::string_view, std::string_view>> checksum_lines_next(std::string_view& rest);

// The identity line of checksums.txt that follows an entry's own line. It has no two spaces in a
// row, so readers that know only "digest  name" lines skip it, and a rewrite by such a reader drops
// it, which leaves the entry to be hashed again.
inline constexpr std::string_view IDENTITY_LINE_PREFIX = "#identity ";

// The recorded digests; a missing, unreadable or non-UTF-8 file, or a link, reads as empty.
PackChecksums read_pack_checksums(const std::filesystem::path& pack_dir);
PackRecords read_pack_records(const std::filesystem::path& pack_dir);

// The checksums.txt text: "digest  name\n" per entry in name order, each followed by its identity
// line "#identity DEVICE INODE SIZE MODIFIED_NS name\n" when it has one.
std::string checksums_text(const PackChecksums& checksums);
std::string checksums_text(const PackRecords& records);

// Sets one entry with the identity of the file it was taken of (none: the entry is hashed again
// before it is trusted) and rewrites checksums.txt whole, under one lock for every pack of the
// process so that concurrent recorders never lose each other's entries. Fails with the I/O error's
// text.
[[nodiscard]] Status record_pack_checksum(const std::filesystem::path& pack_dir, std::string_view name,
    std::string_view digest, const PackFileWriter& write, std::optional<HashedIdentity> identity = std::nullopt);

// What stands at a pack file's place when it is a regular file reached from the pack folder
// without any link on the way; nothing otherwise.
std::optional<platform::FileIdentity> pack_file_identity(const InstalledPack& pack, std::string_view name);

// A regular file (not a folder or link, with no link on its way) of the manifest size, whose
// recorded digest, when there is one, equals the manifest's. Never hashes.
bool pack_file_is_current(const InstalledPack& pack, const PackChecksums& checksums, const PackFile& file);
bool pack_is_current(const InstalledPack& pack);

// A manifest file is present as a regular file without a trusted digest.
bool pack_has_unverified_files(const InstalledPack& pack);

// Hashes and records every such file, matching or not; the first failure ends it with its text.
[[nodiscard]] Status record_present_file_digests(const InstalledPack& pack, const PackFileWriter& write);

// The digest of an open file with the identity it had when hashing began.
struct HashedFile {
    std::string digest;
    HashedIdentity identity;
};
[[nodiscard]] Result<HashedFile> hash_open_file(const platform::UniqueFd& file);

// The folder that holds a pack file, reached from the pack folder without following links, and the
// file's own name in it.
struct PackPlace {
    platform::Folder folder;
    std::string name;
};
[[nodiscard]] platform::IoResult<PackPlace> open_pack_place(const InstalledPack& pack, std::string_view name,
    platform::MissingFolders missing);

PackInstallStatus pack_install_status(const InstalledPack& pack);

// Deletes the manifest files, the earlier versions' files and checksums.txt, each with its partial
// file, then every empty subfolder. Every failure is ignored; the pack folder stays.
void remove_pack(const InstalledPack& pack);

// What stands at a path without following links, when it is a regular file: its size.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path);

}
