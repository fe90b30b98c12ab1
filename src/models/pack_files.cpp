/*
 * Works out which files of a model pack are present and current, and keeps the checksums.txt that
 * remembers their digests. A recorded digest can carry the device, inode, size and modification
 * time of the file it was taken from, so a later change shows without hashing again. Reading turns
 * the text into PackRecords, which the status checks compare with the files on disk. Recording
 * rereads the records, changes one entry and hands the whole new text to the caller's writer,
 * under one process-wide mutex. Pack files are looked up and hashed through open_pack_place, which
 * reaches them folder by folder.
 */
#include "models/pack_files.hpp"

#include "core/utf8.hpp"
#include "platform/sha256.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

namespace mirefold::models {

namespace {

// Largest checksums.txt read; a real one holds a few dozen lines.
constexpr std::size_t MAX_CHECKSUMS_BYTES = 16 * 1024 * 1024;

// Guards the read, change and write in record_pack_checksum. Without it, two threads recording
// different files could each write back a text that lacks the other's entry.
std::mutex& checksums_mutex()
{
    // Allocated once and never deleted, so a thread still recording while the process exits does
    // not meet a destroyed mutex.
    static std::mutex& m = *new std::mutex();
    return m;
}

// The next line of a checksums.txt text, consuming it from `rest`, without its line end.
std::optional<std::string_view> next_line(std::string_view& rest)
{
    // A final line end adds no extra line: "a\nb\n" gives "a", "b" and then nothing. A blank line
    // in the middle comes back as an empty view, so callers must test the optional and not the
    // text.
    if (rest.empty())
        return std::nullopt;
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // A last line ended by CR alone is a CRLF file cut or saved without its final LF; keeping
    // the CR would make the name miss the manifest's and hide a wrong recorded digest.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// Accepts a text only when the whole of it is a decimal number that fits the type, so "12x" and an
// empty field give nothing. A minus sign passes for signed types alone, which the modification
// time needs for moments before the epoch.
template<class Number>
std::optional<Number> whole_number(std::string_view text)
{
    Number value {};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || text.front() == '+')
        return std::nullopt;
    return value;
}

// "#identity DEVICE INODE SIZE MODIFIED_NS name": four decimal numbers, then the name to the end.
std::optional<std::pair<std::string_view, HashedIdentity>> identity_line(std::string_view line)
{
    if (!line.starts_with(IDENTITY_LINE_PREFIX))
        return std::nullopt;
    std::string_view rest = line.substr(IDENTITY_LINE_PREFIX.size());
    std::array<std::string_view, 4> fields;
    // Only the first four spaces separate fields, so the name may contain spaces: "8 42 1000 5 a
    // b.bin" after the prefix leaves "a b.bin" as the name.
    for (std::string_view& field : fields) {
        const std::size_t space = rest.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        field = rest.substr(0, space);
        rest.remove_prefix(space + 1);
    }
    const auto device = whole_number<std::uint64_t>(fields[0]);
    const auto inode = whole_number<std::uint64_t>(fields[1]);
    const auto size = whole_number<std::uint64_t>(fields[2]);
    const auto modified = whole_number<std::int64_t>(fields[3]);
    if (!device || !inode || !size || !modified || rest.empty())
        return std::nullopt;
    return std::pair(rest, HashedIdentity { *device, *inode, *size, *modified });
}

// A name whose identity line reads back as written and has no two spaces in a row (a leading space
// would make one with the space before it), so older readers still skip it.
bool fits_identity_line(std::string_view name)
{
    // Two spaces would make checksum_lines_next read the identity line as a digest entry: the name
    // "a  b" would yield a false entry for "b". A carriage return at the end would be cut off by
    // next_line.
    return !name.empty() && !name.starts_with(' ') && name.find("  ") == std::string_view::npos
        && name.find('\r') == std::string_view::npos;
}

// Present as a regular file, but without a digest recorded for what it is now.
bool is_unverified(const InstalledPack& pack, const PackRecords& records, std::string_view name)
{
    // A missing file gives false, and so does a link or folder in its place, because
    // pack_file_identity returns nothing for them.
    const auto identity = pack_file_identity(pack, name);
    return identity && !is_trusted_record(records, name, *identity);
}

}

// Gives the name first and the digest second, the reverse of their order in the line: "ab12
// model.bin" yields "model.bin" and "ab12". Lines without two adjacent spaces are skipped, which
// is how identity lines pass by. The views point into the caller's text and must not outlive it.
std::optional<std::pair<std::string_view, std::string_view>> checksum_lines_next(std::string_view& rest)
{
    while (auto line = next_line(rest)) {
        const std::size_t gap = line->find("  ");
        if (gap == std::string_view::npos)
            continue;
        return std::pair(line->substr(gap + 2), line->substr(0, gap));
    }
    return std::nullopt;
}

HashedIdentity hashed_identity(const platform::FileIdentity& identity)
{
    return { identity.device, identity.inode, identity.size, identity.modified_ns };
}

// Tells whether the digest was taken of the file as it stands now, not whether it is the digest
// the manifest wants; callers compare that separately. A digest without an identity, or an
// identity without a digest, is not enough.
bool is_trusted_record(const PackRecords& records, std::string_view name, const platform::FileIdentity& file)
{
    const auto identity = records.identities.find(name);
    return records.digests.contains(name) && identity != records.identities.end()
        && identity->second == hashed_identity(file);
}

// A missing folder, a missing file, a failed read or text that is not UTF-8 all give empty
// records, so callers see files without recorded digests and not an error.
PackRecords read_pack_records(const std::filesystem::path& pack_dir)
{
    PackRecords out;
    // Opened without following a link: a checksums.txt that points elsewhere is no record of ours.
    auto folder = platform::Folder::open_below(pack_dir, {}, platform::MissingFolders::Fail);
    if (!folder)
        return out;
    auto file = folder->open_file(CHECKSUMS_FILE, platform::FileAccess::Read);
    if (!file)
        return out;
    auto bytes = platform::read_descriptor_capped(*file, MAX_CHECKSUMS_BYTES);
    if (!bytes || !core::is_valid_utf8(*bytes))
        return out;
    std::string_view rest = *bytes;
    // The map keeps the last of equal names, which is the file's last line for that name.
    while (auto entry = checksum_lines_next(rest))
        out.digests.insert_or_assign(std::string(entry->first), std::string(entry->second));
    // A second pass over the same text, so an identity line counts wherever it stands relative to
    // its digest line.
    rest = *bytes;
    while (auto line = next_line(rest))
        if (auto identity = identity_line(*line))
            out.identities.insert_or_assign(std::string(identity->first), identity->second);
    return out;
}

PackChecksums read_pack_checksums(const std::filesystem::path& pack_dir)
{
    return read_pack_records(pack_dir).digests;
}

// Writes no identities, so no digest in this text counts as trusted when it is read back.
std::string checksums_text(const PackChecksums& checksums)
{
    return checksums_text(PackRecords { checksums, {} });
}

std::string checksums_text(const PackRecords& records)
{
    std::string text;
    for (const auto& [name, digest] : records.digests) {
        text += digest;
        text += "  ";
        text += name;
        text += '\n';
        // Identities are written only beside a digest, so one whose name has no digest is dropped.
        // Leaving out a name that does not fit costs a new hash later, while its digest line is
        // still kept.
        const auto identity = records.identities.find(name);
        if (identity == records.identities.end() || !fits_identity_line(name))
            continue;
        const HashedIdentity& id = identity->second;
        text += fmt::format("{}{} {} {} {} {}\n", IDENTITY_LINE_PREFIX, id.device, id.inode, id.size, id.modified_ns, name);
    }
    return text;
}

// Sets one file's digest and keeps the other entries. The records are read inside the lock, so an
// entry just written by another thread is included.
Status record_pack_checksum(const std::filesystem::path& pack_dir, std::string_view name, std::string_view digest,
    const PackFileWriter& write, std::optional<HashedIdentity> identity)
{
    std::lock_guard lock(checksums_mutex());
    PackRecords records = read_pack_records(pack_dir);
    records.digests.insert_or_assign(std::string(name), std::string(digest));
    // Without a new identity the old one must go: it belonged to the previous digest, and keeping
    // it could make the new digest look trusted for a file it was not taken of.
    if (identity)
        records.identities.insert_or_assign(std::string(name), *identity);
    else if (auto old = records.identities.find(name); old != records.identities.end())
        records.identities.erase(old);
    if (auto made = platform::create_directories(pack_dir); !made)
        return fail(made.error().text);
    if (auto written = write(pack_dir / CHECKSUMS_FILE, checksums_text(records)); !written)
        return fail(written.error().text);
    return {};
}

// Gives nothing for a link, a folder, a missing entry or a failed lookup alike.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& path)
{
    auto info = platform::entry_info(path, platform::FollowLinks::No);
    if (!info || !*info || (*info)->kind != platform::EntryKind::File)
        return std::nullopt;
    return (*info)->size;
}

// Splits a pack-relative name into the folders to open and a last component to use inside them:
// "sub/deep/a.bin" opens "sub" and "deep" and returns "a.bin". The last component is not looked at
// here, so it need not exist yet.
platform::IoResult<PackPlace> open_pack_place(const InstalledPack& pack, std::string_view name,
    platform::MissingFolders missing)
{
    // From the data folder, every folder on the way is opened without following a link: a link at
    // the models folder leads the pack's files as far away as one at the pack folder would.
    std::vector<std::string_view> folders;
    std::filesystem::path base = pack.folder;
    // With a data folder set, the manifest's folder and id join the list of components opened one
    // by one, rather than being part of the base path.
    if (!pack.data_dir.empty()) {
        base = pack.data_dir / pack.manifest->root;
        folders = { pack.manifest->folder, pack.manifest->id };
    }
    std::size_t start = 0;
    for (std::size_t slash; (slash = name.find('/', start)) != std::string_view::npos; start = slash + 1)
        folders.push_back(name.substr(start, slash - start));
    auto folder = platform::Folder::open_below(base, folders, missing);
    if (!folder)
        return std::unexpected(std::move(folder.error()));
    return PackPlace { std::move(*folder), std::string(name.substr(start)) };
}

// A failure to open a folder or look up the entry counts as absent, so callers cannot tell an
// error from a missing file.
std::optional<platform::FileIdentity> pack_file_identity(const InstalledPack& pack, std::string_view name)
{
    auto place = open_pack_place(pack, name, platform::MissingFolders::Fail);
    if (!place)
        return std::nullopt;
    auto entry = place->folder.entry(place->name);
    if (!entry || !*entry || (*entry)->kind != platform::EntryKind::File)
        return std::nullopt;
    return (*entry)->identity;
}

// Compares without hashing, so it is cheap enough for status checks. A file of the right size with
// no recorded digest counts as current; whether its digest still has to be taken is answered by
// pack_has_unverified_files.
bool pack_file_is_current(const InstalledPack& pack, const PackChecksums& checksums, const PackFile& file)
{
    const auto identity = pack_file_identity(pack, file.name);
    if (!identity || identity->size != file.size)
        return false;
    const auto recorded = checksums.find(file.name);
    return recorded == checksums.end() || recorded->second == file.sha256;
}

// The records are read once for the whole pack. A manifest without files counts as current.
bool pack_is_current(const InstalledPack& pack)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    return std::ranges::all_of(pack.manifest->files,
        [&](const PackFile& file) { return pack_file_is_current(pack, checksums, file); });
}

bool pack_has_unverified_files(const InstalledPack& pack)
{
    const PackRecords records = read_pack_records(pack.folder);
    return std::ranges::any_of(
        pack.manifest->files, [&](const PackFile& file) { return is_unverified(pack, records, file.name); });
}

Result<HashedFile> hash_open_file(const platform::UniqueFd& file)
{
    // The identity is taken before the bytes are read. If the file is changed during hashing, the
    // stored identity is the earlier one and should no longer match, so the digest is not trusted.
    // Both steps use the same descriptor, so replacing the name meanwhile cannot mix two files.
    auto identity = platform::descriptor_identity(file);
    if (!identity)
        return fail(identity.error().text);
    std::string digest = MF_TRY(platform::descriptor_sha256_hex(file));
    return HashedFile { std::move(digest), hashed_identity(*identity) };
}

// Stops at the first failure, but digests recorded before it stay, so a repeated call resumes with
// the rest. A digest that differs from the manifest's is recorded too, and pack_file_is_current
// then reports that file as not current.
Status record_present_file_digests(const InstalledPack& pack, const PackFileWriter& write)
{
    const PackRecords records = read_pack_records(pack.folder);
    for (const PackFile& file : pack.manifest->files) {
        if (!is_unverified(pack, records, file.name))
            continue;
        auto place = open_pack_place(pack, file.name, platform::MissingFolders::Fail);
        if (!place)
            return fail(place.error().text);
        auto opened = place->folder.open_file(place->name, platform::FileAccess::Read);
        if (!opened)
            return fail(opened.error().text);
        const HashedFile hashed = MF_TRY(hash_open_file(*opened));
        MF_TRY_STATUS(record_pack_checksum(pack.folder, file.name, hashed.digest, write, hashed.identity));
    }
    return {};
}

// Adds up progress from sizes on disk. With files of 100 and 50 bytes, the first current and the
// second having a 20-byte partial file, total_bytes is 150, present_bytes is 120 and complete is
// false.
PackInstallStatus pack_install_status(const InstalledPack& pack)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    PackInstallStatus status { .id = std::string(pack.manifest->id), .complete = true };
    for (const PackFile& file : pack.manifest->files) {
        status.total_bytes += file.size;
        if (pack_file_is_current(pack, checksums, file)) {
            status.present_bytes += file.size;
            continue;
        }
        status.complete = false;
        // A file that is there but not current is flagged as stale and adds nothing to
        // present_bytes; only its partial file counts.
        if (pack_file_identity(pack, file.name))
            status.has_stale_file = true;
        if (auto part = pack_file_identity(pack, part_file_name(file.name)))
            status.present_bytes += part->size;
    }
    return status;
}

// Removes what it can and reports no failure, so a file that is already gone does not stop the
// rest.
void remove_pack(const InstalledPack& pack)
{
    // Through the folders themselves, so that a linked subfolder never has someone else's files removed.
    auto remove_with_part = [&](std::string_view name) {
        auto place = open_pack_place(pack, name, platform::MissingFolders::Fail);
        if (!place)
            return;
        (void)place->folder.remove_file(part_file_name(place->name));
        (void)place->folder.remove_file(place->name);
    };
    for (const PackFile& file : pack.manifest->files)
        remove_with_part(file.name);
    for (std::string_view name : pack.manifest->old_files)
        remove_with_part(name);
    remove_with_part(CHECKSUMS_FILE);
    // Comes last because only empty folders are removed, so one that still holds other files
    // stays. They go in listed order, so a nested folder must be listed before its parent for both
    // to disappear.
    for (std::string_view sub : pack.manifest->subfolders)
        (void)platform::remove_empty_directory(pack_file_path(pack, sub));
}



}
