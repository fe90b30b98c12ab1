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

Status fetch_file(const InstalledPack& pack, const PackFile& file, const std::atomic<bool>& cancel,
    const PackFileWriter& write)
{
    const auto path = pack_file_path(pack, file.name);
    if (auto made = platform::create_directories(path.parent_path()); !made)
        return fail(made.error().text);
    const auto part = part_file_path(path);
    auto started = platform::ChildProcess::spawn(
        curl_arguments(part, std::string(pack.manifest->base_url) + std::string(file.name)));
    if (!started)
        return fail("Could not start the download (" + started.error().text + ").");
    platform::ChildProcess& curl = *started;
    int exit_code = 0;
    for (;;) {
        if (cancel.load()) {
            (void)curl.kill_and_wait();
            return fail(std::string(CANCELLED));
        }
        auto ended = curl.wait_for(POLL_INTERVAL);
        if (!ended)
            return fail(ended.error().text);
        if (*ended) {
            exit_code = **ended;
            break;
        }
    }
    if (exit_code != 0) {
        const std::string& err = curl.error_output();
        const std::string_view shown = core::is_valid_utf8(err) ? core::trim_unicode_white(err) : std::string_view();
        return fail("The download failed. " + std::string(shown));
    }
    const std::string digest = MF_TRY(platform::file_sha256_hex(part));
    if (digest != file.sha256) {
        (void)platform::remove_file(part);
        return fail("A downloaded file did not match its checksum, so it was deleted. Try again.");
    }
    if (auto moved = platform::rename_replace(part, path); !moved)
        return fail(std::string(file.name) + " could not be replaced (" + moved.error().text
            + "). Close and reopen Mirefold, then try again.");
    return record_pack_checksum(pack.folder, file.name, file.sha256, write);
}

}

std::vector<std::string> curl_arguments(const std::filesystem::path& part_file, const std::string& url)
{
    return { "curl", "--location", "--fail", "--silent", "--show-error", "--retry", "3", "-C", "-", "--output",
        part_file.string(), url };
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
