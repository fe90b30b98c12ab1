/*
 * Turns the map of passage vectors into one byte string and back, and carries that string to and
 * from a file. The layout is the header, a document count, then for each document its key, a piece
 * count and the piece records, with numbers as four little-endian bytes. Reading and writing build
 * the header with the same function, so parsing starts with a prefix comparison and hands the
 * offset behind it to the reader. The reader and the writer must change together, as the records
 * carry no tags that would reveal a shifted field.
 */
#include "assist/meaning_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "models/passage_finder.hpp"
#include "platform/fs.hpp"
#include "research/meaning_ranking.hpp"
#include "store/atomic_write.hpp"

namespace mirefold::assist {

namespace {

// Two four-byte offsets and 384 four-byte floats: 8 + 4 * 384 = 1544 bytes.
constexpr std::size_t PIECE_RECORD_BYTES = 8 + 4 * MEANING_VECTOR_SIZE;
// Bounds on what a count read from the file may reserve before its records are seen.
constexpr std::size_t RESERVED_DOCUMENTS = 65'536;
constexpr std::size_t RESERVED_PIECES = 4'096;
// The exponent bits of a 32-bit float; all of them set means infinity or NaN. 1.0 is 0x3F800000
// and passes, infinity is 0x7F800000 and is refused.
constexpr std::uint32_t FLOAT_EXPONENT = 0x7F80'0000U;

void append_u32(std::string& out, std::uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: 800 is 0x320 and becomes 20 03 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
}

// The length in front keeps neighbouring texts apart: "ab" then "c" gives other bytes than "a"
// then "bc".
void append_text(std::string& out, std::string_view text)
{
    append_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// The caller must have checked that four bytes remain. The cast through unsigned char stops a byte
// such as 0xFF from being sign-extended over the higher bits.
std::uint32_t load_u32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

bool is_hex_key(std::string_view key)
{
    return std::ranges::all_of(key, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Reads records from the bytes after the header; every failed test rejects the whole file.
class CacheReader {
public:
    explicit CacheReader(std::string_view bytes, std::size_t at) : m_bytes(bytes), m_at(at) {}

    std::optional<MeaningCache> read_all()
    {
        if (remaining() < 4)
            return std::nullopt;
        const std::uint32_t count = take_u32();
        MeaningCache cache;
        cache.reserve(std::min<std::size_t>(count, RESERVED_DOCUMENTS));
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!read_document(cache))
                return std::nullopt;
        }
        // Left-over bytes mean the counts and the content disagree, so even fully read documents
        // are given up.
        if (remaining() != 0)
            return std::nullopt;
        return cache;
    }

private:
    std::size_t remaining() const { return m_bytes.size() - m_at; }

    std::uint32_t take_u32()
    {
        const std::uint32_t value = load_u32(m_bytes, m_at);
        m_at += 4;
        return value;
    }

    bool read_document(MeaningCache& cache)
    {
        if (remaining() < MEANING_KEY_BYTES || !is_hex_key(m_bytes.substr(m_at, MEANING_KEY_BYTES)))
            return false;
        std::string key(m_bytes.substr(m_at, MEANING_KEY_BYTES));
        if (remaining() < MEANING_KEY_BYTES + 4)
            return false;
        m_at += MEANING_KEY_BYTES;
        const std::uint32_t pieces = take_u32();
        CachedDocument document;
        // A large count costs only a bounded reservation here; the vectors still grow past it when
        // the records really follow.
        const std::size_t reserved = std::min<std::size_t>(pieces, RESERVED_PIECES);
        document.pieces.reserve(reserved);
        document.vectors.reserve(reserved * MEANING_VECTOR_SIZE);
        for (std::uint32_t p = 0; p < pieces; ++p) {
            if (!read_piece(document))
                return false;
        }
        cache.insert_or_assign(std::move(key), std::move(document));
        return true;
    }

    bool read_piece(CachedDocument& document)
    {
        if (remaining() < 8)
            return false;
        const std::uint32_t start = load_u32(m_bytes, m_at);
        const std::uint32_t end = load_u32(m_bytes, m_at + 4);
        // The position has not moved yet, so the test covers the whole record, offsets included.
        // An empty range with equal ends is accepted.
        if (end < start || remaining() < PIECE_RECORD_BYTES)
            return false;
        m_at += 8;
        for (std::uint32_t f = 0; f < MEANING_VECTOR_SIZE; ++f) {
            const std::uint32_t bits = take_u32();
            if ((bits & FLOAT_EXPONENT) == FLOAT_EXPONENT)
                return false;
            document.vectors.push_back(std::bit_cast<float>(bits));
        }
        // Added after all 384 floats, so piece p owns the floats from p * 384 on.
        document.pieces.push_back({start, end});
        return true;
    }

    std::string_view m_bytes;
    std::size_t m_at;
};

}

std::string meaning_cache_header(std::string_view model_digest)
{
    std::string out(MEANING_CACHE_MAGIC);
    append_text(out, model_digest);
    append_text(out, models::PIECE_PREFIX);
    append_text(out, research::FUSED_METHOD);
    append_u32(out, MEANING_VECTOR_SIZE);
    append_u32(out, MEANING_PIECE_CHARS);
    append_u32(out, MEANING_PIECE_TOKENS);
    return out;
}

MeaningCache parse_meaning_cache(std::string_view bytes, std::string_view model_digest)
{
    const std::string header = meaning_cache_header(model_digest);
    if (!bytes.starts_with(header))
        return {};
    return CacheReader(bytes, header.size()).read_all().value_or(MeaningCache{});
}

std::string meaning_cache_bytes(const MeaningCache& cache, std::string_view model_digest)
{
    std::vector<const MeaningCache::value_type*> documents;
    documents.reserve(cache.size());
    for (const auto& entry : cache)
        documents.push_back(&entry);
    // The map has no fixed order; sorting pointers gives equal caches equal bytes without copying
    // any vectors.
    std::ranges::sort(documents, {}, [](const auto* entry) -> const std::string& { return entry->first; });
    std::string out = meaning_cache_header(model_digest);
    append_u32(out, static_cast<std::uint32_t>(documents.size()));
    for (const auto* entry : documents) {
        const CachedDocument& document = entry->second;
        out.append(entry->first);
        append_u32(out, static_cast<std::uint32_t>(document.pieces.size()));
        for (std::size_t p = 0; p < document.pieces.size(); ++p) {
            append_u32(out, static_cast<std::uint32_t>(document.pieces[p].start));
            append_u32(out, static_cast<std::uint32_t>(document.pieces[p].end));
            for (std::size_t f = 0; f < MEANING_VECTOR_SIZE; ++f)
                append_u32(out, std::bit_cast<std::uint32_t>(document.vectors[p * MEANING_VECTOR_SIZE + f]));
        }
    }
    return out;
}

MeaningCache read_meaning_cache(const MeaningCacheIdentity& identity)
{
    if (!identity.path || !identity.model_digest)
        return {};
    // The cap is set so high that file size does not in practice limit the read.
    const auto bytes = platform::read_file_capped(*identity.path, std::numeric_limits<std::size_t>::max() - 1);
    if (!bytes)
        return {};
    return parse_meaning_cache(*bytes, *identity.model_digest);
}

void write_meaning_cache(const MeaningCacheIdentity& identity, const MeaningCache& cache)
{
    if (!identity.path || !identity.model_digest)
        return;
    (void)store::write_file_atomic(*identity.path, meaning_cache_bytes(cache, *identity.model_digest));
}

}
