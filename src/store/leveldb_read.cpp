#include "store/leveldb_read.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "store/legacy.hpp"
#include "store/library_paths.hpp"

#include <snappy.h>

#include <algorithm>
#include <charconv>
#include <set>

namespace mirefold::store {

namespace {

constexpr std::size_t LOG_BLOCK_SIZE = 32'768;
constexpr std::size_t LOG_HEADER_SIZE = 7;
constexpr std::size_t FOOTER_SIZE = 48;
constexpr std::uint64_t TABLE_MAGIC = 0xdb4775248b80fb57ULL;
// Snappy's densest tag, a copy of 64 bytes, takes 3 bytes.
constexpr std::uint64_t MAX_SNAPPY_EXPANSION = 22;

enum class FileKind { Table, Log, Other };

struct NamedFile {
    FileKind kind = FileKind::Other;
    std::uint64_t number = 0;
};

std::uint32_t read_u32(std::string_view bytes, std::size_t pos)
{
    return static_cast<std::uint32_t>(read_legacy_little_endian(bytes.substr(pos, 4)));
}

std::uint64_t read_u64(std::string_view bytes, std::size_t pos)
{
    return read_legacy_little_endian(bytes.substr(pos, 8));
}

std::optional<std::string_view> read_prefixed(std::string_view bytes, std::size_t& pos)
{
    auto length = read_legacy_varint(bytes, pos);
    if (!length || *length > bytes.size() - pos)
        return std::nullopt;
    auto out = bytes.substr(pos, static_cast<std::size_t>(*length));
    pos += static_cast<std::size_t>(*length);
    return out;
}

std::optional<std::uint64_t> file_number(std::string_view digits)
{
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), core::is_ascii_digit))
        return std::nullopt;
    std::uint64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

NamedFile classify(std::string_view name)
{
    constexpr std::pair<std::string_view, FileKind> EXTENSIONS[] = {
        { ".ldb", FileKind::Table }, { ".sst", FileKind::Table }, { ".log", FileKind::Log } };
    for (auto [extension, kind] : EXTENSIONS)
        if (name.ends_with(extension))
            if (auto number = file_number(name.substr(0, name.size() - extension.size())))
                return { kind, *number };
    return {};
}

struct LiveSet {
    std::set<std::uint64_t> files;
    std::uint64_t log_number = 0;
};

// Applies one version edit; a malformed field ends the record, keeping what it applied before.
void apply_version_edit(LiveSet& live, std::string_view edit)
{
    std::size_t pos = 0;
    while (pos < edit.size()) {
        auto tag = read_legacy_varint(edit, pos);
        if (!tag)
            return;
        switch (*tag) {
        case 1:
            if (!read_prefixed(edit, pos))
                return;
            break;
        case 2: {
            auto number = read_legacy_varint(edit, pos);
            if (!number)
                return;
            live.log_number = *number;
            break;
        }
        case 3:
        case 4:
        case 9:
            if (!read_legacy_varint(edit, pos))
                return;
            break;
        case 5:
            if (!read_legacy_varint(edit, pos) || !read_prefixed(edit, pos))
                return;
            break;
        case 6: {
            auto level = read_legacy_varint(edit, pos);
            auto number = level ? read_legacy_varint(edit, pos) : std::nullopt;
            if (!number)
                return;
            live.files.erase(*number);
            break;
        }
        case 7: {
            auto level = read_legacy_varint(edit, pos);
            auto number = level ? read_legacy_varint(edit, pos) : std::nullopt;
            auto size = number ? read_legacy_varint(edit, pos) : std::nullopt;
            if (!size)
                return;
            live.files.insert(*number);
            if (!read_prefixed(edit, pos) || !read_prefixed(edit, pos))
                return;
            break;
        }
        default:
            return;
        }
    }
}

// The live tables and the oldest log to read, from CURRENT and its MANIFEST; nothing when either is
// missing or unreadable, so that every file is read. A CURRENT naming anything but a plain file of
// the folder, or either of them not being a regular file, counts as unreadable.
std::optional<LiveSet> read_live_set(const std::filesystem::path& folder)
{
    auto current = read_legacy_file(folder / "CURRENT", MAX_LEVELDB_FILE_BYTES);
    if (!current || !*current || !core::is_valid_utf8(**current))
        return std::nullopt;
    // CURRENT is written by the engine itself; ASCII white space and the line breaks cover it.
    std::string_view name = core::trim_ascii_white(**current);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto manifest = read_legacy_file(folder / std::string(name), MAX_LEVELDB_FILE_BYTES);
    if (!manifest || !*manifest)
        return std::nullopt;
    LiveSet live;
    for (const auto& edit : read_leveldb_log(**manifest))
        if (!edit.empty())
            apply_version_edit(live, edit);
    return live;
}

struct BlockHandle {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    auto operator<=>(const BlockHandle&) const = default;
};

// What is left to decode of one table; once a block asks for more than that, nothing more is
// decoded.
struct DecodeAllowance {
    std::uint64_t left = UINT64_MAX;
    bool exhausted = false;

    bool spend(std::uint64_t bytes)
    {
        if (exhausted || bytes > left) {
            exhausted = true;
            return false;
        }
        left -= bytes;
        return true;
    }
};

// The block's contents, paying its stored and decompressed bytes out of `allowance` before they
// are copied or decompressed; nothing for a damaged block or one the allowance does not cover.
std::optional<std::string> read_block_within(std::string_view file, BlockHandle handle, DecodeAllowance& allowance)
{
    auto [offset, size] = handle;
    if (offset > UINT64_MAX - size || offset + size >= file.size() || !allowance.spend(size))
        return std::nullopt;
    std::string_view stored = file.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    switch (file[static_cast<std::size_t>(offset + size)]) {
    case 0:
        return std::string(stored);
    case 1: {
        std::size_t length = 0;
        if (!snappy::GetUncompressedLength(stored.data(), stored.size(), &length) || !allowance.spend(length))
            return std::nullopt;
        auto out = uncompress_snappy(stored, MAX_LEVELDB_FILE_BYTES);
        if (!out)
            return std::nullopt;
        return std::move(*out);
    }
    default:
        return std::nullopt;
    }
}

}

std::optional<std::uint64_t> read_legacy_varint(std::string_view bytes, std::size_t& pos)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
        if (pos >= bytes.size())
            return std::nullopt;
        auto byte = static_cast<unsigned char>(bytes[pos++]);
        if (i < 9)
            value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
        else
            value |= static_cast<std::uint64_t>(byte & 1) << 63;
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

std::uint64_t read_legacy_little_endian(std::string_view bytes)
{
    std::uint64_t v = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

std::vector<std::string> read_leveldb_log(std::string_view bytes)
{
    std::vector<std::string> records;
    std::string pending;
    for (std::size_t block = 0; block < bytes.size(); block += LOG_BLOCK_SIZE) {
        std::string_view rest = bytes.substr(block, LOG_BLOCK_SIZE);
        std::size_t pos = 0;
        while (rest.size() - pos >= LOG_HEADER_SIZE) {
            std::size_t length = static_cast<unsigned char>(rest[pos + 4]) | (static_cast<unsigned char>(rest[pos + 5]) << 8);
            auto type = static_cast<unsigned char>(rest[pos + 6]);
            if (type == 0 && length == 0)
                break;
            if (length > rest.size() - pos - LOG_HEADER_SIZE)
                break;
            std::string_view payload = rest.substr(pos + LOG_HEADER_SIZE, length);
            pos += LOG_HEADER_SIZE + length;
            switch (type) {
            case 1:
                records.emplace_back(payload);
                break;
            case 2:
                pending.assign(payload);
                break;
            case 3:
                pending.append(payload);
                break;
            case 4:
                pending.append(payload);
                records.push_back(std::move(pending));
                pending.clear();
                break;
            default:
                break;
            }
        }
    }
    return records;
}

std::vector<LevelDbEntry> parse_table_block(std::string_view block)
{
    std::vector<LevelDbEntry> entries;
    if (block.size() < 4)
        return entries;
    std::uint64_t restarts = read_u32(block, block.size() - 4);
    if (restarts * 4 + 4 > block.size())
        return entries;
    std::size_t limit = block.size() - static_cast<std::size_t>(restarts * 4 + 4);
    std::string key;
    std::size_t pos = 0;
    while (pos < limit) {
        auto shared = read_legacy_varint(block, pos);
        auto unshared = shared ? read_legacy_varint(block, pos) : std::nullopt;
        auto value_length = unshared ? read_legacy_varint(block, pos) : std::nullopt;
        if (!value_length || *unshared > block.size() - pos || *value_length > block.size() - pos - *unshared)
            break;
        key.resize(std::min<std::uint64_t>(*shared, key.size()));
        key.append(block.substr(pos, static_cast<std::size_t>(*unshared)));
        pos += static_cast<std::size_t>(*unshared);
        entries.emplace_back(key, std::string(block.substr(pos, static_cast<std::size_t>(*value_length))));
        pos += static_cast<std::size_t>(*value_length);
    }
    return entries;
}

Result<std::string> uncompress_snappy(std::string_view compressed, std::size_t max_length)
{
    std::size_t length = 0;
    if (!snappy::GetUncompressedLength(compressed.data(), compressed.size(), &length))
        return fail("the compressed length is unreadable.");
    if (length > max_length)
        return fail("the value is too large.");
    // Uncompress sizes and zero-fills the whole claimed length before it finds out that a few
    // bytes cannot make it; the check walks the tags without writing anything.
    std::string out;
    if (!snappy::IsValidCompressedBuffer(compressed.data(), compressed.size())
        || !snappy::Uncompress(compressed.data(), compressed.size(), &out))
        return fail("the compressed data is damaged.");
    return out;
}

std::optional<std::string> read_table_block(std::string_view file, std::uint64_t offset, std::uint64_t size)
{
    DecodeAllowance unlimited;
    return read_block_within(file, { offset, size }, unlimited);
}

void apply_leveldb_record(LatestValues& latest, std::string key, std::optional<std::string> value, std::uint64_t sequence)
{
    auto [it, inserted] = latest.try_emplace(std::move(key));
    if (inserted || it->second.sequence <= sequence)
        it->second = LatestEntry { sequence, std::move(value) };
}

void apply_leveldb_table(LatestValues& latest, std::string_view file)
{
    if (file.size() < FOOTER_SIZE || read_u64(file, file.size() - 8) != TABLE_MAGIC)
        return;
    std::string_view footer = file.substr(file.size() - FOOTER_SIZE);
    std::size_t pos = 0;
    std::uint64_t handle[4] {};
    for (auto& part : handle) {
        std::size_t start = pos;
        auto value = read_legacy_varint(footer, pos);
        if (!value || pos - start > 10)
            return;
        part = *value;
    }
    // A sound table decodes less than this: its blocks do not overlap, and Snappy makes at most
    // MAX_SNAPPY_EXPANSION bytes out of one. A damaged index that names blocks over and over, or
    // blocks that claim more than they hold, runs out of it, and the rest of the table is passed over.
    DecodeAllowance allowance { (1 + MAX_SNAPPY_EXPANSION) * static_cast<std::uint64_t>(file.size()) };
    auto index = read_block_within(file, { handle[2], handle[3] }, allowance);
    if (!index)
        return;
    std::set<BlockHandle> applied;
    for (const auto& [unused, value] : parse_table_block(*index)) {
        std::size_t at = 0;
        auto offset = read_legacy_varint(value, at);
        auto size = offset ? read_legacy_varint(value, at) : std::nullopt;
        if (!size || !applied.insert({ *offset, *size }).second)
            continue;
        auto data = read_block_within(file, { *offset, *size }, allowance);
        if (allowance.exhausted)
            return;
        if (!data)
            continue;
        for (auto& [key, entry_value] : parse_table_block(*data)) {
            if (key.size() < 8)
                continue;
            std::uint64_t trailer = read_u64(key, key.size() - 8);
            key.resize(key.size() - 8);
            std::optional<std::string> put;
            if ((trailer & 0xFF) == 1)
                put = std::move(entry_value);
            apply_leveldb_record(latest, std::move(key), std::move(put), trailer >> 8);
        }
    }
}

void apply_leveldb_batch(LatestValues& latest, std::string_view batch)
{
    if (batch.size() < 12)
        return;
    std::uint64_t sequence = read_u64(batch, 0);
    std::uint32_t count = read_u32(batch, 8);
    std::size_t pos = 12;
    while (count > 0 && batch.size() - pos >= 2) {
        auto tag = static_cast<unsigned char>(batch[pos++]);
        if (tag > 1)
            return;
        auto key = read_prefixed(batch, pos);
        if (!key)
            return;
        std::optional<std::string> value;
        if (tag == 1) {
            auto bytes = read_prefixed(batch, pos);
            if (!bytes)
                return;
            value.emplace(*bytes);
        }
        apply_leveldb_record(latest, std::string(*key), std::move(value), sequence);
        ++sequence;
        --count;
    }
}

platform::IoResult<LevelDbRecords> read_leveldb(const std::filesystem::path& folder)
{
    auto live = read_live_set(folder);
    auto listing = open_folder_listing(folder);
    if (!listing)
        return std::unexpected(listing.error());
    auto names = leveldb_list_file_names(std::move(*listing));
    std::sort(names.begin(), names.end());

    LatestValues latest;
    for (const auto& name : names) {
        auto file = classify(name);
        bool wanted = file.kind == FileKind::Table ? (!live || live->files.contains(file.number))
            : file.kind == FileKind::Log           ? (!live || file.number >= live->log_number)
                                                   : false;
        if (!wanted)
            continue;
        auto bytes = read_legacy_file(folder / name, MAX_LEVELDB_FILE_BYTES);
        if (!bytes)
            return std::unexpected(bytes.error());
        if (!*bytes)
            continue; // not a regular file: a damaged piece
        if (file.kind == FileKind::Table)
            apply_leveldb_table(latest, **bytes);
        else
            for (const auto& batch : read_leveldb_log(**bytes))
                apply_leveldb_batch(latest, batch);
    }

    LevelDbRecords records;
    for (auto& [key, entry] : latest)
        if (entry.value)
            records.emplace(key, std::move(*entry.value));
    return records;
}

}
