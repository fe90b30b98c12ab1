/*
 * Turns the records of an IndexedDB folder, stored as LevelDB keys and values, into JSON values
 * sorted by store name. read_indexeddb_folder goes over the same records three times, and the
 * order matters: the first pass finds the ids of the known databases and their stores, the second
 * gathers the blob lists of those stores, and the third decodes the data records, which need both.
 * A value is unwrapped first and decoded after that. A record that fails there adds a line to the
 * failures and the rest are still read.
 */
#include "store/indexeddb_read.hpp"

#include "store/legacy.hpp"
#include "store/leveldb_read.hpp"
#include "store/v8_value.hpp"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace mirefold::store {

namespace {

constexpr std::size_t MAX_KEY_ARRAY_ELEMENTS = 64;
// The earlier edition's keys are texts; arrays of arrays this deep, or array key texts this long,
// are never real keys.
constexpr std::size_t MAX_KEY_ARRAY_DEPTH = 32;
constexpr std::size_t MAX_ARRAY_KEY_TEXT_BYTES = std::size_t { 1 } << 20;
constexpr int MAX_UNWRAPS = 4;
constexpr std::string_view BLOB_MISSING_TEXT = "A large value's blob file is missing.";

struct KeyPrefix {
    std::uint64_t database = 0;
    std::uint64_t store = 0;
    std::uint64_t index = 0;
    std::size_t length = 0;
};

std::optional<KeyPrefix> split_prefix(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    // The first byte packs three lengths, each less one: three bits for the database id, three for
    // the store id, two for the index id. For example 0x25 is 001 001 01, so each id takes two
    // bytes and the prefix 1 + 2 + 2 + 2 = 7. No id is longer than eight bytes, so each fits in 64
    // bits.
    auto b = static_cast<unsigned char>(key[0]);
    std::size_t db_len = (b >> 5) + 1;
    std::size_t store_len = ((b >> 2) & 7) + 1;
    std::size_t index_len = (b & 3) + 1;
    std::size_t length = 1 + db_len + store_len + index_len;
    // A key cut short inside its prefix is refused here, before substr would give shorter ids that
    // look real.
    if (key.size() < length)
        return std::nullopt;
    return KeyPrefix { read_legacy_little_endian(key.substr(1, db_len)), read_legacy_little_endian(key.substr(1 + db_len, store_len)),
        read_legacy_little_endian(key.substr(1 + db_len + store_len, index_len)), length };
}

std::optional<std::string> read_text_with_length(std::string_view bytes, std::size_t& pos)
{
    auto units = read_legacy_varint(bytes, pos);
    // The length counts UTF-16 units of two bytes. Comparing it with half of the bytes left,
    // instead of doubling it, keeps a huge length from overflowing; the doubling below is then
    // within range.
    if (!units || *units > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
        || *units > (bytes.size() - pos) / 2)
        return std::nullopt;
    auto text = decode_utf16be(bytes.substr(pos, static_cast<std::size_t>(*units * 2)));
    // pos moves past the text even when it did not decode, which lets read_metadata step over an
    // origin it cannot read.
    pos += static_cast<std::size_t>(*units * 2);
    return text;
}

std::optional<double> read_key_double(std::string_view bytes, std::size_t& pos)
{
    // pos must not lie beyond the end, or this unsigned subtraction would wrap round and let the
    // read through.
    if (bytes.size() - pos < 8)
        return std::nullopt;
    double x = std::bit_cast<double>(read_legacy_little_endian(bytes.substr(pos, 8)));
    pos += 8;
    return x;
}

// Each level of an array key writes its elements' texts again as JSON strings, escaping them once
// more, so the text can double with every level: both the nesting and the text are bounded.
std::optional<std::string> decode_key_at_depth(std::string_view bytes, std::size_t& pos, std::size_t depth)
{
    if (pos >= bytes.size())
        return std::nullopt;
    auto type = static_cast<unsigned char>(bytes[pos++]);
    switch (type) {
    case 1:
        return read_text_with_length(bytes, pos);
    case 2:
    case 3: {
        // Types 2 and 3 are read alike, so two keys that differ only in this type get the same
        // text.
        auto x = read_key_double(bytes, pos);
        if (!x)
            return std::nullopt;
        return indexeddb_number_text(*x);
    }
    case 4: {
        auto count = read_legacy_varint(bytes, pos);
        // The outermost array has depth 0, so 32 arrays inside one another are read and a 33rd is
        // refused.
        if (!count || depth >= MAX_KEY_ARRAY_DEPTH)
            return std::nullopt;
        Json texts = Json::array();
        std::size_t text_bytes = 0;
        // The count comes from the data, so it is capped: a key that claims a billion elements
        // costs at most 64 reads here.
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(*count, MAX_KEY_ARRAY_ELEMENTS); ++i) {
            auto element = decode_key_at_depth(bytes, pos, depth + 1);
            // text_bytes never passes the limit, because each element is checked against what is
            // left of it before being added; the subtraction cannot wrap.
            if (!element || element->size() > MAX_ARRAY_KEY_TEXT_BYTES - text_bytes)
                return std::nullopt;
            text_bytes += element->size();
            texts.push_back(std::move(*element));
        }
        // Numbers become JSON strings too: an array key of the number 5 and the text a gives
        // ["5","a"].
        std::string text = texts.dump();
        // Checked again because quotes, commas and escapes make the written array longer than the
        // sum of its elements.
        if (text.size() > MAX_ARRAY_KEY_TEXT_BYTES)
            return std::nullopt;
        return text;
    }
    default:
        return std::nullopt;
    }
}

// The blob numbers of one record's blob list, as far as it reads.
std::vector<std::uint64_t> read_blob_list(std::string_view value)
{
    std::vector<std::uint64_t> numbers;
    std::size_t pos = 0;
    while (pos < value.size()) {
        auto kind = read_legacy_varint(value, pos);
        auto number = kind ? read_legacy_varint(value, pos) : std::nullopt;
        if (!number)
            break;
        // Kept before the rest of the entry is read, so an entry broken further on still gives its
        // number. Reading stops there, since the start of the next entry is then unknown.
        numbers.push_back(*number);
        if (!read_text_with_length(value, pos))
            break;
        if (*kind == 1) {
            if (!read_text_with_length(value, pos) || !read_legacy_varint(value, pos))
                break;
        } else if (*kind == 0) {
            if (!read_legacy_varint(value, pos))
                break;
        } else {
            // The length of an entry of another kind is not known, so nothing after it can be
            // found.
            break;
        }
    }
    return numbers;
}

std::filesystem::path blob_folder_of(const std::filesystem::path& folder)
{
    auto blob = folder;
    // Only the last extension is replaced: a folder named x.indexeddb.leveldb gives
    // x.indexeddb.blob beside it.
    return blob.replace_extension(".blob");
}

// Removes blob and compression wrappers (at most four) from a stored payload.
Result<std::string> unwrap_payload(std::string payload, const std::vector<std::filesystem::path>& blob_files)
{
    // Each turn removes one wrapper and looks at the result again, because a blob file may itself
    // hold a compressed value: wrapper 1 is replaced by the file's bytes, and if those begin with
    // 0xFF 0x11 0x02 the next turn decompresses them.
    for (int removed = 0; removed < MAX_UNWRAPS; ++removed) {
        if (payload.size() < 3 || static_cast<unsigned char>(payload[0]) != 0xFF || static_cast<unsigned char>(payload[1]) != 0x11)
            break;
        auto wrapper = static_cast<unsigned char>(payload[2]);
        if (wrapper == 1) {
            std::size_t pos = 3;
            auto size = read_legacy_varint(payload, pos);
            // The size is read only to reach the index behind it and is not compared with the
            // length of the file. At least one byte must be left for that index.
            if (payload.size() == 3 || !size || pos >= payload.size())
                return fail("Broken blob reference.");
            auto index = read_legacy_varint(payload, pos);
            if (!index)
                return fail("Broken blob reference.");
            // The index counts from zero, so with two files only 0 and 1 are accepted.
            if (*index >= blob_files.size())
                return fail(std::string(BLOB_MISSING_TEXT));
            const auto& path = blob_files[static_cast<std::size_t>(*index)];
            auto bytes = read_legacy_file(path, MAX_LEVELDB_FILE_BYTES);
            if (!bytes)
                return fail(fmt::format("Could not read {}: {}", path_text(path), bytes.error().text));
            if (!*bytes) // something other than a file stands in its place
                return fail(std::string(BLOB_MISSING_TEXT));
            payload = std::move(**bytes);
        } else if (wrapper == 2) {
            auto out = uncompress_snappy(std::string_view(payload).substr(3), MAX_LEVELDB_FILE_BYTES);
            if (!out)
                return fail("Could not decompress a stored value: " + out.error());
            payload = std::move(*out);
        } else {
            return fail(fmt::format("Unsupported stored value wrapper (0x{:02x}).", wrapper));
        }
    }
    return payload;
}

Result<Json> decode_payload(std::string_view payload)
{
    std::size_t pos = 0;
    // Steps over any run of headers before the value: 0xFF with a number, or 0xFE with twelve
    // bytes. With FF 14 FF 0F in front, pos goes from 0 to 2 to 4, and decoding starts there.
    while (pos < payload.size()) {
        auto byte = static_cast<unsigned char>(payload[pos]);
        if (byte == 0xFF) {
            ++pos;
            if (!read_legacy_varint(payload, pos))
                return fail(std::string(VALUE_BROKEN_NUMBER_TEXT));
        } else if (byte == 0xFE) {
            if (payload.size() - pos - 1 < 12)
                return fail(std::string(VALUE_ENDS_EARLY_TEXT));
            // The tag byte and its twelve bytes.
            pos += 13;
        } else {
            break;
        }
    }
    return decode_stored_value(payload, pos);
}

// The pointer leads into values and is good only as long as that object; null means a store whose
// records are not collected.
std::vector<Json>* store_list(LegacyRecords& values, std::string_view name)
{
    if (name == "projects")
        return &values.projects;
    if (name == "settings")
        return &values.settings;
    if (name == "recovery")
        return &values.recovery;
    if (name == "continuityPreferences")
        return &values.continuity_preferences;
    if (name == "findings")
        return &values.findings;
    if (name == "aliases")
        return &values.aliases;
    if (name == "reviews")
        return &values.reviews;
    return nullptr;
}

struct Metadata {
    LegacyDatabaseIds databases;
    std::vector<LegacyStoreNameEntry> stores;
};

// Picks out two kinds of record: the one that gives a database name its id, and the one that gives
// a store of some database its name. prefix must come from this same key, since its length says
// where the rest begins.
void read_metadata(const std::string& key, const std::string& value, const KeyPrefix& prefix, Metadata& meta)
{
    std::string_view rest = std::string_view(key).substr(prefix.length);
    if (prefix.database == 0 && prefix.store == 0 && prefix.index == 0 && !rest.empty()
        && static_cast<unsigned char>(rest[0]) == 201) {
        std::size_t pos = 1;
        // The origin text is only passed over; when it cannot be read, the name read after it fails
        // or names no database of ours.
        (void)read_text_with_length(rest, pos);
        auto name = read_text_with_length(rest, pos);
        if (!name || (*name != LEGACY_LIBRARY_DATABASE && *name != LEGACY_MEMORY_DATABASE))
            return;
        std::size_t at = 0;
        if (auto id = read_legacy_varint(value, at))
            legacy_name_id_insert(meta.databases, std::move(*name), *id);
    } else if (prefix.database != 0 && prefix.store == 0 && prefix.index == 0 && rest.size() >= 2
        && static_cast<unsigned char>(rest[0]) == 50) {
        std::size_t pos = 1;
        auto store_id = read_legacy_varint(rest, pos);
        // The byte after the store id tells which property of the store this is; only 0, the name,
        // is wanted.
        if (!store_id || pos >= rest.size() || rest[pos] != 0)
            return;
        if (auto name = decode_utf16be(value))
            meta.stores.push_back({ std::move(*name), prefix.database, *store_id });
    }
}

}

std::optional<std::string> decode_utf16be(std::string_view bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    return utf16_to_text_strict(legacy_utf16be_units(bytes));
}

std::string indexeddb_number_text(double x)
{
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x > 0 ? "inf" : "-inf";
    // Fixed notation writes out every digit, so 1e21 becomes a 1 and 21 zeros. The longest texts
    // come from tiny numbers: 5e-324 takes 326 characters, which still fits.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    if (error != std::errc())
        return "NaN";
    return std::string(buffer, end);
}

std::optional<std::string> decode_indexeddb_key(std::string_view bytes, std::size_t& pos)
{
    return decode_key_at_depth(bytes, pos, 0);
}

IndexedDbFolderOutcome read_indexeddb_folder(const std::filesystem::path& folder)
{
    IndexedDbFolderOutcome outcome;
    auto records = read_leveldb(folder);
    if (!records) {
        outcome.unreadable = fmt::format("Could not read {}: {}", path_text(folder), records.error().text);
        return outcome;
    }

    Metadata meta;
    for (const auto& [key, value] : *records)
        if (auto prefix = split_prefix(key))
            read_metadata(key, value, *prefix, meta);
    // Returning here leaves both known_database and unreadable unset, which tells the caller that
    // the folder was read but holds no database of ours.
    if (meta.databases.empty())
        return outcome;
    outcome.known_database = true;
    auto stores = filter_legacy_store_groups(std::move(meta.stores), meta.databases);

    LegacyBlobEntries blobs;
    for (const auto& [key, value] : *records) {
        auto prefix = split_prefix(key);
        // Index 3 holds the blob lists and index 1, used further down, the records themselves.
        // Both carry the same user key after the prefix, so its text joins a list to its record.
        if (!prefix || prefix->index != 3 || !stores.contains({ prefix->database, prefix->store }))
            continue;
        std::size_t pos = prefix->length;
        if (auto key_text = decode_indexeddb_key(key, pos))
            legacy_blob_entry_insert(blobs, { prefix->database, prefix->store, std::move(*key_text) }, read_blob_list(value));
    }

    auto blob_folder = blob_folder_of(folder);
    for (const auto& [key, value] : *records) {
        auto prefix = split_prefix(key);
        if (!prefix || prefix->index != 1)
            continue;
        auto store = stores.find({ prefix->database, prefix->store });
        if (store == stores.end())
            continue;
        std::size_t pos = prefix->length;
        auto key_text = decode_indexeddb_key(key, pos);
        if (!key_text)
            continue;
        std::size_t at = 0;
        if (!read_legacy_varint(value, at))
            continue;
        // Stays unset when the record has no blob entry, which is kept apart from an entry whose
        // list is empty.
        std::optional<std::vector<std::uint64_t>> numbers;
        if (auto found = blobs.find({ prefix->database, prefix->store, *key_text }); found != blobs.end())
            numbers = found->second;
        auto blob_files = collect_blob_file_paths(numbers, blob_folder, prefix->database);
        // The number at the start of the value is not part of the payload, so unwrapping begins
        // behind it.
        auto payload = unwrap_payload(value.substr(at), blob_files);
        auto decoded = payload ? decode_payload(*payload) : Result<Json>(std::unexpected(payload.error()));
        if (!decoded) {
            outcome.failures.push_back(fmt::format("{} record {}: {}", store->second, *key_text, decoded.error()));
            continue;
        }
        // A value from a store that store_list does not know is dropped here, though a failure to
        // decode it has been reported above.
        if (auto* list = store_list(outcome.records, store->second))
            list->push_back(std::move(*decoded));
    }
    return outcome;
}

}
