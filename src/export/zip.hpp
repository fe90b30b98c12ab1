#pragma once

// Writing ZIP archives, as the Word document export packages its parts.

#include "platform/result.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace mirefold::exporter {

// One file of an archive, borrowed from the caller for the duration of the call. `name` uses "/"
// as separator and is stored as its UTF-8 bytes.
struct ZipEntry {
    std::string_view name;
    std::string_view data;
};

// The classic ZIP records count entries in 16 bits and sizes and offsets in 32 bits.
inline constexpr std::size_t ZIP_MAX_ENTRIES = 0xFFFF;
inline constexpr std::uint64_t ZIP_MAX_OFFSET = 0xFFFFFFFFu;

// Appends the raw DEFLATE stream of `data` to `out`; the default one is zlib at level 6.
using Deflate = std::function<Status(std::string_view data, std::string& out)>;

// The archive of the entries in the given order: local headers with their compressed data, the
// central directory and the end record, with a fixed 1980-01-01 00:00:00 time so the same entries
// always give the same bytes. Input beyond the classic limits is refused rather than written with
// wrapped counts or offsets.
[[nodiscard]] Result<std::string> write_zip(std::span<const ZipEntry> entries);
[[nodiscard]] Result<std::string> write_zip(std::span<const ZipEntry> entries, const Deflate& deflate);

// CRC-32 of the ZIP format (ISO 3309 polynomial).
std::uint32_t zip_crc32(std::string_view data);

}
