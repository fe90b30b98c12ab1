/*
 * Fetches a release's program into memory, checks it there and writes it to disk only if the
 * checks pass. A step that fails ends the run with a sentence for the user in place of the path.
 * Progress goes out through counters the caller owns, which must outlive the call.
 */
#include "update/update_download.hpp"

#include "platform/fs.hpp"
#include "update/minisign.hpp"
#include "update/release_version.hpp"

namespace mirefold::update {

namespace {

// Split in two because a hex escape takes every hex digit that follows, and the E would be read as
// part of it.
constexpr std::string_view ELF_MAGIC = "\x7f" "ELF";

std::variant<std::filesystem::path, std::string> save_program(std::string_view bytes, const AvailableRelease& release)
{
    const auto failed = [](const platform::IoError& error) { return "The installer could not be saved: " + error.text; };
    // A folder of our own (0700, a name no one could choose before us), and a file created there
    // anew, never through a link.
    auto folder = platform::make_temp_dir("Mirefold-" + release.version + "-updater-");
    if (!folder)
        return failed(folder.error());
    const std::filesystem::path program = *folder / ("Mirefold-" + release.version + "-installer");
    if (auto written = platform::write_file_synced(program, bytes, platform::FileCreation::NewOnly); !written)
        return failed(written.error());
    // The execute permission comes last, once the content has been completely written.
    if (auto made = platform::make_executable(program); !made)
        return failed(made.error());
    return program;
}

}

std::string update_public_key()
{
    return MIREFOLD_UPDATE_PUBLIC_KEY;
}

std::optional<std::string> check_downloaded_program(std::string_view bytes, const AvailableRelease& release,
    std::string_view public_key)
{
    if (auto refused = verify_release_signature(bytes, release.signature, public_key, release.version))
        return refused;
    if (!bytes.starts_with(ELF_MAGIC))
        return std::string("The download is not a Linux program, so it was not installed.");
    return std::nullopt;
}

std::variant<std::filesystem::path, std::string> download_update(const HttpAgent& agent,
    const AvailableRelease& release, std::string_view public_key, const DownloadProgress& progress, std::uint64_t limit)
{
    if (auto loaded = agent.load_client(); !loaded)
        return std::move(loaded).error();
    // The buffer grows with what arrives: an announced length alone never decides an allocation.
    std::string bytes;
    bool too_large = false;
    auto head = agent.get(release.url, {},
        [&](const HttpHead& h) {
            if (h.status < 200 || h.status >= 300)
                return BodyChoice::Skip;
            // A missing or unparsable length is stored as 0; the figure serves progress only, and
            // the limit is applied to the bytes received.
            progress.total->store(h.content_length ? parse_version_number(*h.content_length).value_or(0) : 0);
            return BodyChoice::Read;
        },
        [&](std::string_view piece) {
            // Tested before appending, so the buffer stays below the limit: with a limit of 100
            // and 60 bytes held, a piece of 40 is refused.
            if (download_too_large(bytes.size() + piece.size(), limit)) {
                too_large = true;
                return false;
            }
            bytes.append(piece);
            progress.received->store(bytes.size());
            if (progress.on_block)
                progress.on_block();
            return true;
        },
        DOWNLOAD_BLOCK);
    // The explicit std::string matters: a bare string_view would convert to the path alternative
    // and look like success.
    if (!head || too_large)
        return std::string(CANNOT_REACH_TEXT);
    if (head->status < 200 || head->status >= 300)
        return std::string(NO_UPDATE_INFORMATION_TEXT);
    if (auto refused = check_downloaded_program(bytes, release, public_key))
        return *refused;
    return save_program(bytes, release);
}

}
