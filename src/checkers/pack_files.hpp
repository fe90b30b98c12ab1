#pragma once

#include "checkers/pack_manifest.hpp"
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

namespace mirefold::checkers {

// Writes a whole file so that readers see the old content or the new one, never a part; the
// application passes store::write_file_atomic.
using PackFileWriter = std::function<platform::IoStatus(const std::filesystem::path&, std::string_view)>;

inline constexpr std::string_view CHECKSUMS_FILE = "checksums.txt";

// The digests recorded in a pack's checksums.txt, by relative file name in byte order.
using PackChecksums = std::map<std::string, std::string, std::less<>>;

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

// The recorded digests; a missing, unreadable or non-UTF-8 file reads as empty.
PackChecksums read_pack_checksums(const std::filesystem::path& pack_dir);

// The checksums.txt text of a map: "digest  name\n" per entry in name order.
std::string checksums_text(const PackChecksums& checksums);

// Sets one entry and rewrites checksums.txt whole, under one lock for every pack of the process
// so that concurrent recorders never lose each other's entries. Fails with the I/O error's text.
[[nodiscard]] Status record_pack_checksum(const std::filesystem::path& pack_dir, std::string_view name,
    std::string_view digest, const PackFileWriter& write);

// A regular file (not a folder or link) of the manifest size, whose recorded digest, when there is
// one, equals the manifest's. Never hashes.
bool pack_file_is_current(const InstalledPack& pack, const PackChecksums& checksums, const PackFile& file);
bool pack_is_current(const InstalledPack& pack);

// A manifest file is present as a regular file without a recorded digest.
bool pack_has_unverified_files(const InstalledPack& pack);

// Hashes and records every such file, matching or not; the first failure ends it with its text.
[[nodiscard]] Status record_present_file_digests(const InstalledPack& pack, const PackFileWriter& write);

PackInstallStatus pack_install_status(const InstalledPack& pack);

// Deletes the manifest files, the earlier versions' files and checksums.txt, each with its partial
// file, then every empty subfolder. Every failure is ignored; the pack folder stays.
void remove_pack(const InstalledPack& pack);

// What stands at a path without following links, when it is a regular file: its size.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path);

}
