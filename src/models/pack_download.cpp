#include "models/pack_download.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "platform/process.hpp"

#include <cerrno>
#include <chrono>

namespace mirefold::models {

namespace {

constexpr std::chrono::milliseconds POLL_INTERVAL { 250 };
constexpr std::string_view CANCELLED = "Download cancelled.";
constexpr std::string_view MISMATCH = "A downloaded file did not match its checksum, so it was deleted. Try again.";

// The sentence for a pack file whose place could not be opened; a link on the way has its own.
std::string place_error(const PackFile& file, const platform::IoError& error)
{
    if (error.is_refused_link())
        return std::string(file.name)
            + " was not downloaded: a link in the pack folder stands in its way. Remove the link, then try again.";
    return error.text;
}

// Current by a trusted recorded digest. A file of the right size without one (none recorded, or
// one taken of what the file was before) is hashed and recorded now, so that the download never
// trusts a size alone.
Result<bool> file_is_current(const InstalledPack& pack, const PackFile& file, const PackFileWriter& write)
{
    // A missing folder or a link on the way means a download, which then tells which.
    auto place = open_pack_place(pack, file.name, platform::MissingFolders::Fail);
    if (!place)
        return false;
    auto entry = place->folder.entry(place->name);
    if (!entry || !*entry || (*entry)->kind != platform::EntryKind::File || (*entry)->identity.size != file.size)
        return false;
    const PackRecords records = read_pack_records(pack.folder);
    if (is_trusted_record(records, file.name, (*entry)->identity))
        return records.digests.find(file.name)->second == file.sha256;
    auto opened = place->folder.open_file(place->name, platform::FileAccess::Read);
    if (!opened)
        return fail(opened.error().text);
    const HashedFile hashed = MF_TRY(hash_open_file(*opened));
    MF_TRY_STATUS(record_pack_checksum(pack.folder, file.name, hashed.digest, write, hashed.identity));
    return hashed.digest == file.sha256;
}

// One file's download: its folder and its partial file, both opened without following links. curl
// writes into the descriptor held here (its standard output, opened for appending), never through
// the name, and what is hashed afterwards is checked to be that same file.
struct PartFile {
    PackPlace place;
    std::string name;
    platform::UniqueFd held;

    std::uint64_t size() const
    {
        auto identity = platform::descriptor_identity(held);
        return identity ? identity->size : 0;
    }
    void remove() const { (void)place.folder.remove_file(name); }
};

// The partial file to download into: one the download made itself, resumed, or else a new one. A
// partial file with a second name (a hard link to a file elsewhere) or another owner is not
// written into, since the bytes would land in that other file too: it is deleted and the file
// started afresh. One that is still not the program's own after that is refused.
Result<PartFile> open_part(PackPlace place, const PackFile& file)
{
    std::string name = part_file_name(place.name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto held = place.folder.open_file(name, platform::FileAccess::ReadAppendCreate);
        if (!held)
            return fail(place_error(file, held.error()));
        auto own = platform::is_sole_own_file(*held);
        if (!own)
            return fail(own.error().text);
        if (*own)
            return PartFile { std::move(place), std::move(name), std::move(*held) };
        if (auto removed = place.folder.remove_file(name); !removed && !removed.error().is_not_found())
            return fail(removed.error().text);
    }
    return fail(place_error(file, platform::io_error(ELOOP)));
}

// The digest of what the partial file's name holds, which must still be the file that was opened
// for the download: bytes that went anywhere else are not the file's.
Result<HashedFile> hash_part(const PartFile& part, const PackFile& file)
{
    auto opened = part.place.folder.open_file(part.name, platform::FileAccess::Read);
    if (!opened)
        return fail(place_error(file, opened.error()));
    auto held = platform::descriptor_identity(part.held);
    auto now = platform::descriptor_identity(*opened);
    if (!held || !now)
        return fail((held ? now : held).error().text);
    if (held->device != now->device || held->inode != now->inode) {
        part.remove();
        return fail(std::string(MISMATCH));
    }
    return hash_open_file(*opened);
}

// Moves a finished partial file whose digest matches over the final file, within its folder, and
// records the digest with the identity it was taken of; a partial file of other bytes is deleted.
Status install_part(const PartFile& part, const HashedFile& hashed, const PackFile& file, const InstalledPack& pack,
    const PackFileWriter& write)
{
    if (hashed.digest != file.sha256) {
        part.remove();
        return fail(std::string(MISMATCH));
    }
    if (auto moved = part.place.folder.rename(part.name, part.place.name); !moved)
        return fail(std::string(file.name) + " could not be replaced (" + moved.error().text
            + "). Close and reopen Mirefold, then try again.");
    // Written between the hash and the move, the file would carry another identity: its digest is
    // then recorded without one and taken again before it is trusted.
    std::optional<HashedIdentity> identity;
    if (auto placed = part.place.folder.entry(part.place.name); placed && *placed)
        if ((*placed)->kind == platform::EntryKind::File && hashed_identity((*placed)->identity) == hashed.identity)
            identity = hashed.identity;
    return record_pack_checksum(pack.folder, file.name, file.sha256, write, identity);
}

// Runs curl until it ends, the cancel flag is set or the partial file grows past the file's size
// (curl does not enforce --max-filesize when the server announces no length). Gives the exit code.
Result<int> run_curl(platform::ChildProcess& curl, const PackFile& file, const PartFile& part,
    const std::atomic<bool>& cancel)
{
    for (;;) {
        if (cancel.load()) {
            (void)curl.kill_and_wait();
            return fail(std::string(CANCELLED));
        }
        auto ended = curl.wait_for(POLL_INTERVAL);
        if (!ended)
            return fail(ended.error().text);
        if (*ended)
            return **ended;
        if (part.size() > file.size) {
            (void)curl.kill_and_wait();
            part.remove();
            return fail(std::string(MISMATCH));
        }
    }
}

}

std::string download_failed_text(std::string_view error_output)
{
    // All that curl wrote, each try it made with the reason it gave, trimmed at both ends.
    const std::string_view shown = core::is_valid_utf8(error_output) ? core::trim_unicode_white(error_output) : std::string_view();
    return "The download failed. " + std::string(shown);
}

namespace {

Status fetch_file(const InstalledPack& pack, const PackFile& file, const std::atomic<bool>& cancel,
    const PackFileWriter& write)
{
    auto place = open_pack_place(pack, file.name, platform::MissingFolders::Create);
    if (!place)
        return fail(place_error(file, place.error()));
    PartFile part = MF_TRY(open_part(std::move(*place), file));
    // A partial file already at full size cannot be resumed (curl fails on the server's answer to a
    // range past the end, every time): it is either the finished file or garbage.
    if (part.size() >= file.size) {
        const HashedFile hashed = MF_TRY(hash_part(part, file));
        if (hashed.digest == file.sha256)
            return install_part(part, hashed, file, pack, write);
        part.remove();
        part = MF_TRY(open_part(std::move(part.place), file));
    }
    // The offset comes from the held file itself: a name swapped meanwhile changes neither where
    // the bytes go nor where the request resumes.
    auto started = platform::ChildProcess::spawn(
        curl_arguments(part.size(), std::string(pack.manifest->base_url) + std::string(file.name), file.size),
        &part.held);
    if (!started)
        return fail("Could not start the download (" + started.error().text + ").");
    const int exit_code = MF_TRY(run_curl(*started, file, part, cancel));
    if (exit_code != 0)
        return fail(download_failed_text(started->error_output()));
    const HashedFile hashed = MF_TRY(hash_part(part, file));
    return install_part(part, hashed, file, pack, write);
}

}

std::vector<std::string> curl_arguments(std::uint64_t offset, const std::string& url, std::uint64_t size)
{
    return { "curl", "-q", "--proto", "=https", "--max-filesize", std::to_string(size), "--location", "--fail",
        "--silent", "--show-error", "--retry", "3", "-C", std::to_string(offset), "--output", "-", url };
}

Status download_pack_files(const InstalledPack& pack, const std::atomic<bool>& cancel, const PackFileWriter& write)
{
    for (const PackFile& file : pack.manifest->files) {
        if (cancel.load())
            return fail(std::string(CANCELLED));
        if (MF_TRY(file_is_current(pack, file, write)))
            continue;
        MF_TRY_STATUS(fetch_file(pack, file, cancel, write));
    }
    return {};
}

}
