#pragma once

#include "platform/fs.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A read-only reader of LevelDB folders, enough to take the live records out of a browser
// profile's storage. It never writes, locks, repairs or compacts anything.
namespace mirefold::store {

// A file bigger than this is refused rather than read whole into memory.
inline constexpr std::size_t MAX_LEVELDB_FILE_BYTES = std::size_t { 512 } * 1024 * 1024;

// Unsigned LEB128 of at most 10 bytes; nothing when it runs past the bytes or continues after the
// tenth byte. `pos` moves past every byte looked at, also on failure.
std::optional<std::uint64_t> read_legacy_varint(std::string_view bytes, std::size_t& pos);

// The bytes (at most eight) as an unsigned little-endian number.
std::uint64_t read_legacy_little_endian(std::string_view bytes);

// Key bytes to value bytes for every key whose newest record is a put.
using LevelDbRecords = std::unordered_map<std::string, std::string>;

struct LatestEntry {
    std::uint64_t sequence = 0;
    std::optional<std::string> value; // nothing: deleted
};
using LatestValues = std::unordered_map<std::string, LatestEntry>;

// Fails only when the folder cannot be listed or a file it chose to read cannot be read; damaged
// pieces are passed over.
[[nodiscard]] platform::IoResult<LevelDbRecords> read_leveldb(const std::filesystem::path& folder);

// The logical records of a log-format file, in file order; torn pieces are dropped.
std::vector<std::string> read_leveldb_log(std::string_view bytes);

using LevelDbEntry = std::pair<std::string, std::string>;

// The entries of one block's contents, in order, as far as they decode.
std::vector<LevelDbEntry> parse_table_block(std::string_view block);

// One raw Snappy block of at most `max_length` decompressed bytes, checked whole before any room
// is made for it; fails with a lower-case phrase saying what is wrong with it.
[[nodiscard]] Result<std::string> uncompress_snappy(std::string_view compressed, std::size_t max_length);

// The contents of the block at the handle, decompressed when stored with Snappy; nothing when the
// handle lies outside the file or the block cannot be decoded.
std::optional<std::string> read_table_block(std::string_view file, std::uint64_t offset, std::uint64_t size);

// A record replaces the stored one unless that has a higher sequence number.
void apply_leveldb_record(LatestValues& latest, std::string key, std::optional<std::string> value, std::uint64_t sequence);

// Folds one table file's entries or one write batch into `latest`.
void apply_leveldb_table(LatestValues& latest, std::string_view file);
void apply_leveldb_batch(LatestValues& latest, std::string_view batch);

}
