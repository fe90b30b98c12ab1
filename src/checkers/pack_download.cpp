#include "checkers/pack_download.hpp"

#include "checkers/reader.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "platform/process.hpp"
#include "platform/sha256.hpp"

#include <chrono>

namespace mirefold::checkers {

namespace {

constexpr std::chrono::milliseconds POLL_INTERVAL { 250 };
constexpr std::string_view CANCELLED = "Download cancelled.";
constexpr std::string_view MISMATCH = "A downloaded file did not match its checksum, so it was deleted. Try again.";

// Current by its recorded digest; a file of the right size without one is hashed and recorded now,
// so that the download never trusts a size alone.
Result<bool> file_is_current(const InstalledPack& pack, const PackFile& file, const PackFileWriter& write)
{
    const PackChecksums checksums = read_pack_checksums(pack.folder);
    if (!pack_file_is_current(pack, checksums, file))
        return false;
    if (checksums.contains(file.name))
        return true;
    const std::string digest = MF_TRY(platform::file_sha256_hex(pack_file_path(pack, file.name)));
    MF_TRY_STATUS(record_pack_checksum(pack.folder, file.name, digest, write));
    return digest == file.sha256;
}

// Moves a finished partial file whose digest matches over the final file and records the digest; a
// partial file of other bytes is deleted.
Status install_part(const PackFile& file, std::string_view digest, const std::filesystem::path& part,
    const std::filesystem::path& path, const InstalledPack& pack, const PackFileWriter& write)
{
    if (digest != file.sha256) {
        (void)platform::remove_file(part);
        return fail(std::string(MISMATCH));
    }
    if (auto moved = platform::rename_replace(part, path); !moved)
        return fail(std::string(file.name) + " could not be replaced (" + moved.error().text
            + "). Close and reopen Mirefold, then try again.");
    return record_pack_checksum(pack.folder, file.name, file.sha256, write);
}

// Runs curl until it ends, the cancel flag is set or the partial file grows past the file's size
// (curl does not enforce --max-filesize when the server announces no length). Gives the exit code.
Result<int> run_curl(platform::ChildProcess& curl, const PackFile& file, const std::filesystem::path& part,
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
        if (regular_file_size(part).value_or(0) > file.size) {
            (void)curl.kill_and_wait();
            (void)platform::remove_file(part);
            return fail(std::string(MISMATCH));
        }
    }
}

Status fetch_file(const InstalledPack& pack, const PackFile& file, const std::atomic<bool>& cancel,
    const PackFileWriter& write)
{
    const auto path = pack_file_path(pack, file.name);
    if (auto made = platform::create_directories(path.parent_path()); !made)
        return fail(made.error().text);
    const auto part = part_file_path(path);
    // A partial file already at full size cannot be resumed (curl fails on the server's answer to a
    // range past the end, every time): it is either the finished file or garbage.
    if (regular_file_size(part).value_or(0) >= file.size) {
        const std::string digest = MF_TRY(platform::file_sha256_hex(part));
        if (digest == file.sha256)
            return install_part(file, digest, part, path, pack, write);
        (void)platform::remove_file(part);
    }
    auto started = platform::ChildProcess::spawn(
        curl_arguments(part, std::string(pack.manifest->base_url) + std::string(file.name), file.size));
    if (!started)
        return fail("Could not start the download (" + started.error().text + ").");
    const int exit_code = MF_TRY(run_curl(*started, file, part, cancel));
    if (exit_code != 0) {
        const std::string& err = started->error_output();
        const std::string_view shown = core::is_valid_utf8(err) ? core::trim_unicode_white(err) : std::string_view();
        return fail("The download failed. " + std::string(shown));
    }
    const std::string digest = MF_TRY(platform::file_sha256_hex(part));
    return install_part(file, digest, part, path, pack, write);
}

}

std::vector<std::string> curl_arguments(const std::filesystem::path& part_file, const std::string& url,
    std::uint64_t size)
{
    return { "curl", "-q", "--proto", "=https", "--max-filesize", std::to_string(size), "--location", "--fail",
        "--silent", "--show-error", "--retry", "3", "-C", "-", "--output", part_file.string(), url };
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
