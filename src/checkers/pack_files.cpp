/*
 * Tracks which files of a model pack are on disk and which digests were recorded for them in the
 * checksums file. Most questions are answered from file sizes and recorded digests without
 * hashing; only record_present_file_digests reads whole files to hash them. Recorded digests are
 * compared with the manifest's, and a file without a record passes on its size. Changes to the
 * checksums file go through record_pack_checksum, which rewrites it whole under a lock.
 */
#include "checkers/pack_files.hpp"

#include "core/utf8.hpp"
#include "platform/sha256.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

namespace mirefold::checkers {

namespace {

// Largest checksums.txt read; a real one holds a few dozen lines.
constexpr std::size_t MAX_CHECKSUMS_BYTES = 16 * 1024 * 1024;

std::mutex& checksums_mutex()
{
    // Allocated once and never freed, so a thread still recording while the program exits cannot
    // meet a destroyed mutex.
    static std::mutex& m = *new std::mutex();
    return m;
}

}

std::optional<std::pair<std::string_view, std::string_view>> checksum_lines_next(std::string_view& rest)
{
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // A last line ended by CR alone is a CRLF file cut or saved without its final LF; keeping
        // the CR would make the name miss the manifest's and hide a wrong recorded digest.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A line is the digest, two spaces, then the name; the pair comes back with the name
        // first. "ab12  sub/m.bin" gives ("sub/m.bin", "ab12"). Lines without the double space,
        // blank ones included, are skipped.
        const std::size_t gap = line.find("  ");
        if (gap == std::string_view::npos)
            continue;
        return std::pair(line.substr(gap + 2), line.substr(0, gap));
    }
    return std::nullopt;
}

PackChecksums read_pack_checksums(const std::filesystem::path& pack_dir)
{
    PackChecksums out;
    auto bytes = platform::read_file_capped(pack_dir / CHECKSUMS_FILE, MAX_CHECKSUMS_BYTES);
    // A failed read or invalid UTF-8 gives an empty map, the same as a pack with nothing recorded.
    if (!bytes || !core::is_valid_utf8(*bytes))
        return out;
    std::string_view rest = *bytes;
    // The map keeps the last of equal names, which is the file's last line for that name.
    while (auto entry = checksum_lines_next(rest))
        out.insert_or_assign(std::string(entry->first), std::string(entry->second));
    return out;
}

std::string checksums_text(const PackChecksums& checksums)
{
    std::string text;
    for (const auto& [name, digest] : checksums) {
        // Must stay in the form checksum_lines_next splits, or the records are lost on the next
        // read.
        text += digest;
        text += "  ";
        text += name;
        text += '\n';
    }
    return text;
}

Status record_pack_checksum(const std::filesystem::path& pack_dir, std::string_view name, std::string_view digest,
    const PackFileWriter& write)
{
    // Held over the read, the change and the write; otherwise two threads recording different
    // files could each write back a map without the other's entry. The mutex is not recursive, so
    // `write` must not call this function.
    std::lock_guard lock(checksums_mutex());
    PackChecksums checksums = read_pack_checksums(pack_dir);
    checksums.insert_or_assign(std::string(name), std::string(digest));
    if (auto made = platform::create_directories(pack_dir); !made)
        return fail(made.error().text);
    if (auto written = write(pack_dir / CHECKSUMS_FILE, checksums_text(checksums)); !written)
        return fail(written.error().text);
    return {};
}

std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path)
{
    // Links are not followed. A failed lookup, a missing entry and anything but a regular file all
    // give nullopt.
    auto info = platform::entry_info(path, platform::FollowLinks::No);
    if (!info || !*info || (*info)->kind != platform::EntryKind::File)
        return std::nullopt;
    return (*info)->size;
}

bool pack_file_is_current(const InstalledPack& pack, const PackChecksums& checksums, const PackFile& file)
{
    const auto size = regular_file_size(pack_file_path(pack, file.name));
    if (!size || *size != file.size)
        return false;
    const auto recorded = checksums.find(file.name);
    // No record counts as current here, on size alone; pack_has_unverified_files finds such files.
    return recorded == checksums.end() || recorded->second == file.sha256;
}

bool pack_is_current(const InstalledPack& pack)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    return std::ranges::all_of(pack.manifest->files,
        [&](const PackFile& file) { return pack_file_is_current(pack, checksums, file); });
}

bool pack_has_unverified_files(const InstalledPack& pack)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    return std::ranges::any_of(pack.manifest->files, [&](const PackFile& file) {
        return !checksums.contains(file.name) && regular_file_size(pack_file_path(pack, file.name));
    });
}

Status record_present_file_digests(const InstalledPack& pack, const PackFileWriter& write)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    for (const PackFile& file : pack.manifest->files) {
        const auto path = pack_file_path(pack, file.name);
        if (checksums.contains(file.name) || !regular_file_size(path))
            continue;
        // The digest is stored as found, even when it differs from the manifest's;
        // pack_file_is_current then rejects the file. A failure stops the loop but keeps the
        // records already written.
        const std::string digest = MF_TRY(platform::file_sha256_hex(path));
        MF_TRY_STATUS(record_pack_checksum(pack.folder, file.name, digest, write));
    }
    return {};
}

PackInstallStatus pack_install_status(const InstalledPack& pack)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    PackInstallStatus status { .id = std::string(pack.manifest->id), .complete = true };
    for (const PackFile& file : pack.manifest->files) {
        status.total_bytes += file.size;
        if (pack_file_is_current(pack, checksums, file)) {
            // With files of 100 and 50 bytes, the first current and the second having a 20-byte
            // partial file, the total is 150, present is 120 and complete is false.
            status.present_bytes += file.size;
            continue;
        }
        status.complete = false;
        const auto path = pack_file_path(pack, file.name);
        // A file of the wrong size or digest marks the pack stale, and its bytes are not added to
        // the present ones.
        if (regular_file_size(path))
            status.has_stale_file = true;
        if (auto part = platform::entry_info(part_file_path(path), platform::FollowLinks::Yes); part && *part)
            status.present_bytes += (*part)->size;
    }
    return status;
}

void remove_pack(const InstalledPack& pack)
{
    // Results are ignored, so files already gone do not stop the removal of the rest.
    auto remove_with_part = [&](std::string_view name) {
        const auto path = pack_file_path(pack, name);
        (void)platform::remove_file(part_file_path(path));
        (void)platform::remove_file(path);
    };
    for (const PackFile& file : pack.manifest->files)
        remove_with_part(file.name);
    for (std::string_view name : pack.manifest->old_files)
        remove_with_part(name);
    remove_with_part(CHECKSUMS_FILE);
    // Comes after the files, since a subfolder can only go once it is empty. The pack folder
    // itself is left in place.
    for (std::string_view sub : pack.manifest->subfolders)
        (void)platform::remove_empty_directory(pack_file_path(pack, sub));
}



}
