/*
 * Parses an archive held in memory and throws at the first field that differs from the single
 * layout it accepts. read_zip starts from the last 22 bytes, follows the directory offset stored
 * there, and for each directory record checks the local header and passes the compressed bytes to
 * inflate_raw. All integers come through get16 and get32, whose bounds check turns a cut-off
 * archive into an exception.
 */
#pragma once

// A strict little reader of the archives our writer makes, so tests can check every header field.

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::exporter::testing {

inline std::uint32_t get16(std::string_view b, std::size_t at)
{
    if (at + 2 > b.size())
        throw std::runtime_error("read past end");
    return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8;
}

// Little-endian: the bytes 50 4B 01 02 give 0x4B50 | 0x0201 << 16 = 0x02014B50. get16 returns an
// unsigned 32-bit value, so the shift cannot overflow a signed int.
inline std::uint32_t get32(std::string_view b, std::size_t at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

inline std::string inflate_raw(std::string_view compressed, std::size_t expected)
{
    std::string out(expected, '\0');
    z_stream s {};
    // Negative window bits select raw DEFLATE, without the zlib header and checksum, which is how
    // ZIP stores it.
    if (inflateInit2(&s, -15) != Z_OK)
        throw std::runtime_error("inflateInit2");
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    s.avail_in = static_cast<uInt>(compressed.size());
    // With an expected size of 0, one spare byte of room lets a stream that wrongly yields data
    // show up as 1 byte produced.
    char spare = 0;
    s.next_out = reinterpret_cast<Bytef*>(expected ? out.data() : &spare);
    s.avail_out = static_cast<uInt>(expected ? expected : 1);
    int rc = inflate(&s, Z_FINISH);
    auto produced = s.total_out;
    auto consumed = s.total_in;
    inflateEnd(&s);
    // The consumed count catches bytes left over after the final block, which the return code
    // alone would let through.
    if (rc != Z_STREAM_END || produced != expected || consumed != compressed.size())
        throw std::runtime_error("bad deflate stream");
    return out;
}

struct ReadEntry {
    std::string name;
    std::string data;
    std::uint32_t offset = 0;
    std::uint32_t crc = 0;
};

// Reads the end record, walks the central directory and checks each local header against it.
inline std::vector<ReadEntry> read_zip(std::string_view b)
{
    if (b.size() < 22)
        throw std::runtime_error("too short");
    auto const end = b.size() - 22;
    if (get32(b, end) != 0x06054b50 || get16(b, end + 4) != 0 || get16(b, end + 6) != 0 || get16(b, end + 20) != 0)
        throw std::runtime_error("bad end record");
    auto const count = get16(b, end + 8);
    if (get16(b, end + 10) != count)
        throw std::runtime_error("counts differ");
    auto const dir_size = get32(b, end + 12);
    auto const dir_offset = get32(b, end + 16);
    if (std::size_t(dir_offset) + dir_size != end)
        throw std::runtime_error("directory does not end at the end record");
    std::vector<ReadEntry> entries;
    std::size_t at = dir_offset;
    std::size_t expected_local = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (get32(b, at) != 0x02014b50 || get16(b, at + 4) != 20 || get16(b, at + 6) != 20 || get16(b, at + 8) != 0x0800
            || get16(b, at + 10) != 8 || get16(b, at + 12) != 0 || get16(b, at + 14) != 33)
            throw std::runtime_error("bad central header");
        auto const crc = get32(b, at + 16), csize = get32(b, at + 20), usize = get32(b, at + 24);
        auto const name_len = get16(b, at + 28);
        if (get16(b, at + 30) || get16(b, at + 32) || get16(b, at + 34) || get16(b, at + 36) || get32(b, at + 38))
            throw std::runtime_error("unexpected central field");
        auto const offset = get32(b, at + 42);
        std::string name(b.substr(at + 46, name_len));
        // The extra and comment lengths were just checked to be 0, so 46 fixed bytes and the name
        // are the whole record.
        at += 46 + name_len;
        if (offset != expected_local)
            throw std::runtime_error("local header not right after the previous entry");
        auto const l = std::size_t(offset);
        if (get32(b, l) != 0x04034b50 || get16(b, l + 4) != 20 || get16(b, l + 6) != 0x0800 || get16(b, l + 8) != 8
            || get16(b, l + 10) != 0 || get16(b, l + 12) != 33 || get32(b, l + 14) != crc || get32(b, l + 18) != csize
            || get32(b, l + 22) != usize || get16(b, l + 26) != name_len || get16(b, l + 28) != 0
            || b.substr(l + 30, name_len) != name)
            throw std::runtime_error("local header disagrees with the central directory");
        auto const data_at = l + 30 + name_len;
        if (data_at + csize > b.size())
            throw std::runtime_error("data past end");
        auto data = inflate_raw(b.substr(data_at, csize), usize);
        // No data descriptor can follow the data, as the flags are exactly 0x0800, so the next
        // local header must start here.
        expected_local = data_at + csize;
        entries.push_back({ std::move(name), std::move(data), offset, crc });
    }
    // Both walks must meet their borders: the directory ends at the end record, and the last
    // entry's data ends where the directory begins.
    if (at != end || expected_local != dir_offset)
        throw std::runtime_error("gaps in the archive");
    return entries;
}

}
