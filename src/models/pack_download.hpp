#pragma once

// Downloading a model pack file by file with the system's curl, resuming partial files and checking each one.

#include "models/pack_files.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::models {

// The curl command line for one file of `size` bytes whose partial file holds `offset` bytes: reads
// no curlrc (it could redirect the output or turn off certificate checks), speaks HTTPS only, also
// after redirects, refuses a body announced larger than the file, asks for the rest from `offset`,
// follows redirects, retries three times and fails on an HTTP error. The body goes to standard
// output, which the download makes its own open partial file, so curl never opens a path that
// someone could have put a link at; each argument is its own argv entry.
// The sentence of a curl run that ended with a failure: all that curl wrote on standard error,
// trimmed at both ends (nothing when it is not UTF-8).
std::string download_failed_text(std::string_view error_output);

std::vector<std::string> curl_arguments(std::uint64_t offset, const std::string& url, std::uint64_t size);

// Brings the pack up to date, file by file in manifest order: a current file is skipped; any other
// is fetched with the system's curl into its partial file, which replaces the file only once its
// SHA-256 equals the manifest's, and the digest is recorded. Blocks until done, the first failure
// or the cancel flag; the text of the failure is ready to show. Nothing is written through a link:
// a partial file, or a folder on the way, that is a link ends the download with a sentence, and
// files are installed by a move within their own folder.
[[nodiscard]] Status download_pack_files(const InstalledPack& pack, const std::atomic<bool>& cancel,
    const PackFileWriter& write);

}
