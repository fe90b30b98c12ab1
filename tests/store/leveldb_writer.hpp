#pragma once

#include "core/utf8.hpp"

#include <nlohmann/json.hpp>
#include <snappy.h>

#include <bit>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writers of the LevelDB and browser-database byte forms, for building small stores in tests.
namespace mirefold::test {

inline std::string varint(std::uint64_t v)
{
    std::string out;
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
    return out;
}

inline std::string fixed(std::uint64_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string prefixed(const std::string& bytes) { return varint(bytes.size()) + bytes; }

// One physical log record; the checksum is left zero.
inline std::string log_physical(int type, const std::string& payload)
{
    return fixed(0, 4) + fixed(payload.size(), 2) + static_cast<char>(type) + payload;
}

// Whole records framed as FULL, each in the current block (padded to the next block when needed).
inline std::string log_file(const std::vector<std::string>& records)
{
    std::string out;
    for (const auto& record : records) {
        std::size_t left = 32768 - out.size() % 32768;
        if (left < 7 + record.size())
            out.append(left, '\0');
        out += log_physical(1, record);
    }
    return out;
}

struct BatchOp {
    std::string key;
    std::optional<std::string> value; // nothing: deletion
};

inline std::string write_batch(std::uint64_t sequence, const std::vector<BatchOp>& ops)
{
    std::string out = fixed(sequence, 8) + fixed(ops.size(), 4);
    for (const auto& op : ops) {
        out += static_cast<char>(op.value ? 1 : 0);
        out += prefixed(op.key);
        if (op.value)
            out += prefixed(*op.value);
    }
    return out;
}

// Block contents with every key shared as far as it matches the previous one; one restart.
inline std::string table_block(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string out;
    std::string previous;
    for (const auto& [key, value] : entries) {
        std::size_t shared = 0;
        while (shared < key.size() && shared < previous.size() && key[shared] == previous[shared])
            ++shared;
        out += varint(shared) + varint(key.size() - shared) + varint(value.size()) + key.substr(shared) + value;
        previous = key;
    }
    return out + fixed(0, 4) + fixed(1, 4);
}

inline std::string internal_key(const std::string& user_key, std::uint64_t sequence, int type)
{
    return user_key + fixed((sequence << 8) | static_cast<std::uint64_t>(type), 8);
}

struct TableEntry {
    std::string key;
    std::uint64_t sequence = 0;
    std::optional<std::string> value; // nothing: deletion
};

// Appends the metaindex, an index of the given (key, data block handle) entries and the footer.
inline std::string finish_table(std::string file, const std::vector<std::pair<std::string, std::string>>& index)
{
    std::string meta = table_block({});
    std::string meta_handle = varint(file.size()) + varint(meta.size());
    file += meta + '\0' + fixed(0, 4);
    std::string index_block = table_block(index);
    std::string index_handle = varint(file.size()) + varint(index_block.size());
    file += index_block + '\0' + fixed(0, 4);
    std::string footer = meta_handle + index_handle;
    footer.resize(40, '\0');
    return file + footer + fixed(0xdb4775248b80fb57ULL, 8);
}

// A table file with one data block per group of entries, optionally Snappy-compressed.
inline std::string table_file(const std::vector<std::vector<TableEntry>>& blocks, bool snappy_blocks)
{
    std::string file;
    std::vector<std::pair<std::string, std::string>> index;
    for (const auto& block : blocks) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& e : block)
            entries.emplace_back(internal_key(e.key, e.sequence, e.value ? 1 : 0), e.value.value_or(""));
        std::string contents = table_block(entries);
        if (snappy_blocks) {
            std::string compressed;
            snappy::Compress(contents.data(), contents.size(), &compressed);
            contents = compressed;
        }
        index.emplace_back(entries.back().first, varint(file.size()) + varint(contents.size()));
        file += contents + static_cast<char>(snappy_blocks ? 1 : 0) + fixed(0, 4);
    }
    return finish_table(file, index);
}

// A table file of one block, stored as given with its compression byte, that the index names
// `times` times over.
inline std::string table_file_naming(const std::string& stored, char compression, int times)
{
    std::vector<std::pair<std::string, std::string>> index(static_cast<std::size_t>(times), { "k", varint(0) + varint(stored.size()) });
    return finish_table(stored + compression + fixed(0, 4), index);
}

// A MANIFEST record: log number and the live table files.
inline std::string version_edit(std::uint64_t log_number, const std::vector<std::uint64_t>& tables)
{
    std::string out = varint(1) + prefixed("leveldb.BytewiseComparator") + varint(2) + varint(log_number);
    for (auto number : tables)
        out += varint(7) + varint(0) + varint(number) + varint(100) + prefixed("a") + prefixed("z");
    return out;
}

// Browser database pieces: big-endian UTF-16 texts and key prefixes with one-byte ids.
inline std::string utf16be(const std::string& ascii)
{
    std::string out;
    for (char c : ascii)
        out += std::string(1, '\0') + c;
    return out;
}

inline std::string idb_text(const std::string& ascii) { return varint(ascii.size()) + utf16be(ascii); }

inline std::string idb_prefix(int database, int store, int index)
{
    return std::string(1, '\0') + static_cast<char>(database) + static_cast<char>(store) + static_cast<char>(index);
}

inline std::string idb_string_key(const std::string& ascii) { return std::string(1, '\x01') + idb_text(ascii); }

inline BatchOp idb_database(const std::string& name, int id)
{
    return { idb_prefix(0, 0, 0) + '\xC9' + idb_text("http://x") + idb_text(name), varint(static_cast<std::uint64_t>(id)) };
}

inline BatchOp idb_store(int database, int store, const std::string& name)
{
    return { idb_prefix(database, 0, 0) + '\x32' + varint(static_cast<std::uint64_t>(store)) + '\0', utf16be(name) };
}

// A stored value: the version varint, then the envelope the browser writes, then the serialized value.
inline BatchOp idb_value(int database, int store, const std::string& key, const std::string& serialized)
{
    return { idb_prefix(database, store, 1) + idb_string_key(key), varint(1) + "\xFF\x0F" + serialized };
}

// Structured-clone pieces.
inline std::string v8_string(const std::string& latin1) { return "\"" + varint(latin1.size()) + latin1; }
inline std::string v8_int(std::int64_t v)
{
    return "I" + varint(v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1) | 1 : static_cast<std::uint64_t>(v) << 1);
}
inline std::string v8_object(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string out = "o";
    for (const auto& [key, value] : members)
        out += v8_string(key) + value;
    return out + "{" + varint(members.size());
}

inline std::string v8_double(double x) { return "N" + fixed(std::bit_cast<std::uint64_t>(x), 8); }
inline std::string v8_date(double millis) { return "D" + fixed(std::bit_cast<std::uint64_t>(millis), 8); }

// Arrays nested `levels` deep, each holding the next and a back reference to it, so that the
// decoded value doubles with every level: a few bytes a level for 2^levels values.
inline std::string v8_doubling(int levels)
{
    std::string out = "A" + varint(2) + "TT$" + varint(0) + varint(2);
    for (int i = levels - 1; i >= 0; --i)
        out = "A" + varint(2) + out + "^" + varint(static_cast<std::uint64_t>(i + 1)) + "$" + varint(0) + varint(2);
    return out;
}

// A JSON value as the browser would serialize the equal script value: texts as one-byte strings when
// every character fits, else two-byte strings.
inline std::string v8_from_json(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "0";
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? "T" : "F";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        return v8_int(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_float:
        return v8_double(value.get<double>());
    case nlohmann::json::value_t::string: {
        const auto& text = value.get_ref<const std::string&>();
        std::string latin1;
        std::string utf16;
        bool narrow = true;
        std::size_t pos = 0;
        while (pos < text.size()) {
            char32_t cp = core::decode_utf8(text, pos);
            if (cp > 0xFF)
                narrow = false;
            latin1 += static_cast<char>(cp & 0xFF);
            auto unit = [&](char32_t u) { utf16 += static_cast<char>(u & 0xFF); utf16 += static_cast<char>(u >> 8); };
            if (cp >= 0x10000) {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                unit(cp);
            }
        }
        return narrow ? v8_string(latin1) : "c" + varint(utf16.size()) + utf16;
    }
    case nlohmann::json::value_t::array: {
        std::string out = "A" + varint(value.size());
        for (const auto& element : value)
            out += v8_from_json(element);
        return out + "$" + varint(0) + varint(value.size());
    }
    default: {
        std::vector<std::pair<std::string, std::string>> members;
        for (const auto& [key, member] : value.items())
            members.emplace_back(key, v8_from_json(member));
        return v8_object(members);
    }
    }
}

}
