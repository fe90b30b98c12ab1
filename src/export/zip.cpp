/*
 * Builds a ZIP archive in memory, compressing each entry with zlib or with a function the caller
 * passes in. For each entry the local header, name and compressed data go straight to the archive,
 * while a matching directory record collects in a second string. That directory can only follow
 * the last entry, and a closing record then tells where it starts. Sizes and offsets are checked
 * against the format's limits before they are narrowed to its 16-bit and 32-bit fields. Date and
 * time are constants, so the output does not depend on when it is written.
 */
#include "export/zip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace mirefold::exporter {

namespace {

constexpr std::uint16_t VERSION = 20;
constexpr std::uint16_t FLAG_UTF8_NAME = 0x0800;
constexpr std::uint16_t METHOD_DEFLATE = 8;
constexpr std::uint16_t DOS_TIME = 0;
// The day takes the low five bits and the month the next four, with years counted from 1980: 33 is
// 1 * 32 + 1, the first of January 1980. Zero would name month 0 and day 0.
constexpr std::uint16_t DOS_DATE = 33;
constexpr std::size_t OUTPUT_CHUNK = 32 * 1024;

const std::string COMPRESS_FAILED = "The Word document could not be compressed.";
const std::string TOO_MANY_ENTRIES = "The archive would hold more than 65,535 files, more than a ZIP file can list.";
const std::string TOO_LARGE = "The archive would be larger than 4 GiB, more than a ZIP file can describe.";

// ZIP numbers are stored low byte first whatever the machine's own order: 0x0800 is written as 00
// 08.
void put16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The run of fields a local header and its central directory record share: flags, method, time,
// date, CRC, both sizes and the name length. The sizes have been checked to fit 32 bits.
void put_entry_fields(std::string& out, std::uint32_t crc, std::size_t compressed_size, std::size_t size,
    std::uint16_t name_length)
{
    put16(out, FLAG_UTF8_NAME);
    put16(out, METHOD_DEFLATE);
    put16(out, DOS_TIME);
    put16(out, DOS_DATE);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(compressed_size));
    put32(out, static_cast<std::uint32_t>(size));
    put16(out, name_length);
}

// One zlib stream reused for every entry of an archive (reset between entries).
class ZlibDeflater {
public:
    ZlibDeflater()
    {
        // The negative window size asks for raw deflate data, without the zlib header and
        // checksum, which is the form ZIP entries hold. A failed start is kept in `ok_` and makes
        // each later `compress` fail.
        ok_ = deflateInit2(&stream_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~ZlibDeflater()
    {
        if (ok_)
            deflateEnd(&stream_);
    }
    // Not copyable: zlib's internal state belongs to this one stream, and a copy would release it
    // a second time.
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    // Appends to `out` without clearing it; on failure, part of the output may already be there.
    Status compress(std::string_view data, std::string& out)
    {
        if (!ok_ || deflateReset(&stream_) != Z_OK)
            return fail(COMPRESS_FAILED);
        std::array<unsigned char, OUTPUT_CHUNK> buffer;
        auto const* next = reinterpret_cast<const unsigned char*>(data.data());
        std::size_t left = data.size();
        int rc = Z_OK;
        do {
            if (stream_.avail_in == 0 && left > 0) {
                // zlib counts input in a `uInt`, so larger data is handed over in pieces of at
                // most 1 GiB.
                auto take = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
                stream_.next_in = const_cast<unsigned char*>(next);
                stream_.avail_in = take;
                next += take;
                left -= take;
            }
            stream_.next_out = buffer.data();
            stream_.avail_out = static_cast<uInt>(buffer.size());
            // Z_FINISH is passed as soon as the last piece has been handed over, and on each
            // further round until the stream ends, as zlib requires. Empty data goes straight to
            // it and still yields a short, complete stream.
            rc = deflate(&stream_, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible in this round; the next one
            // brings a fresh output buffer.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return fail(COMPRESS_FAILED);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream_.avail_out);
        } while (rc != Z_STREAM_END);
        return {};
    }

private:
    z_stream stream_ {};
    bool ok_ = false;
};

}

// The running value is carried from piece to piece, which gives the same result as one pass over
// all the data. Empty data gives 0.
std::uint32_t zip_crc32(std::string_view data)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    auto const* next = reinterpret_cast<const Bytef*>(data.data());
    std::size_t left = data.size();
    while (left > 0) {
        auto take = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
        crc = crc32(crc, next, take);
        next += take;
        left -= take;
    }
    return static_cast<std::uint32_t>(crc);
}

Result<std::string> write_zip(std::span<const ZipEntry> entries)
{
    // The deflater cannot be copied, so the lambda holds it through a shared pointer and stays
    // copyable itself.
    auto deflater = std::make_shared<ZlibDeflater>();
    return write_zip(entries, [deflater](std::string_view data, std::string& out) {
        return deflater->compress(data, out);
    });
}

// Inside this function `deflate` is the parameter, not zlib's function of that name. It has to
// append raw deflate data to its second argument, since the headers declare that method for each
// entry.
Result<std::string> write_zip(std::span<const ZipEntry> entries, const Deflate& deflate)
{
    if (entries.size() > ZIP_MAX_ENTRIES)
        return fail(TOO_MANY_ENTRIES);
    std::string archive;
    std::string directory;
    std::string compressed;
    for (auto const& entry : entries) {
        // The buffer is reused and compression appends, so the previous entry's data must go
        // first.
        compressed.clear();
        MF_TRY_STATUS(deflate(entry.data, compressed));
        // Taken before the header is written, because the directory must point at the header's
        // first byte. The header is 30 bytes plus the name: after a first entry with a 5-byte name
        // and 10 compressed bytes, the second has offset 45.
        auto const offset = archive.size();
        // The casts below depend on these checks; a name over 65,535 bytes is refused with the
        // same message as too much data.
        if (entry.name.size() > 0xFFFF || entry.data.size() > ZIP_MAX_OFFSET || compressed.size() > ZIP_MAX_OFFSET
            || offset > ZIP_MAX_OFFSET)
            return fail(TOO_LARGE);
        auto const crc = zip_crc32(entry.data);
        auto const name_length = static_cast<std::uint16_t>(entry.name.size());

        put32(archive, 0x04034b50);
        put16(archive, VERSION);
        put_entry_fields(archive, crc, compressed.size(), entry.data.size(), name_length);
        put16(archive, 0);
        archive.append(entry.name);
        archive.append(compressed);

        put32(directory, 0x02014b50);
        put16(directory, VERSION);
        put16(directory, VERSION);
        put_entry_fields(directory, crc, compressed.size(), entry.data.size(), name_length);
        // These zeros stand for no extra field, no comment, the first disk, and no internal or
        // external attributes.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, static_cast<std::uint32_t>(offset));
        directory.append(entry.name);
    }
    auto const directory_offset = archive.size();
    // Checked again because the last entry's data was added after its own offset check, and the
    // directory has not been measured until now.
    if (directory_offset > ZIP_MAX_OFFSET || directory.size() > ZIP_MAX_OFFSET)
        return fail(TOO_LARGE);
    archive.append(directory);
    // Fits 16 bits thanks to the entry limit checked at the start. It is written twice, as the
    // entries on this disk and in all, which agree in a single-part archive. With no entries the
    // archive is just this 22-byte closing record.
    auto const count = static_cast<std::uint16_t>(entries.size());
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, count);
    put16(archive, count);
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, static_cast<std::uint32_t>(directory_offset));
    put16(archive, 0);
    return archive;
}

}
