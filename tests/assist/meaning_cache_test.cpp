/*
 * Pins the byte layout and the failure rules of the meaning cache. A cache maps a 64-character key
 * to a document; document_of makes the documents, meaning_cache_bytes turns the map into bytes and
 * parse_meaning_cache reads it back, while write_meaning_cache and read_meaning_cache work through
 * a file. The bytes are a 118-byte header followed by one record per document. The tests patch
 * those bytes at fixed offsets, so a change of layout has to move the offsets here as well.
 * Damaged input is expected to read as an empty map, not as a partial one.
 */
#include "assist/meaning_cache.hpp"

#include "../store/temp_folder.hpp"
#include "meaning_digest.hpp"
#include "platform/sha256.hpp"

#include <gtest/gtest.h>


namespace mirefold::assist {
namespace {

using test::MEANING_MODEL_DIGEST;

// The pieces' vectors lie end to end in one flat list, MEANING_VECTOR_SIZE floats to a piece.
// Values differ by piece and by slot so that a shifted float shows: with base 1.5, piece 1 covers
// bytes 10 to 17 and its slot 5 holds 2.505.
CachedDocument document_of(std::size_t pieces, float base)
{
    CachedDocument document;
    for (std::size_t p = 0; p < pieces; ++p) {
        document.pieces.push_back({p * 10, p * 10 + 7});
        for (std::size_t f = 0; f < MEANING_VECTOR_SIZE; ++f)
            document.vectors.push_back(base + static_cast<float>(p) + static_cast<float>(f) / 1000.0F);
    }
    return document;
}

std::string golden_empty()
{
    return std::string(test::read_bytes(std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "meaning" / "empty.bin"));
}

// Overwrites four bytes in place, lowest byte first, so 385 becomes 81 01 00 00. The string must
// already reach to at + 4.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFFU);
}

TEST(MeaningCache, EmptyCacheIsTheGoldenFileAndReadsBack)
{
    test::TempFolder folder;
    const MeaningCacheIdentity identity{folder / "p1.bin", MEANING_MODEL_DIGEST};
    // An empty map still produces a file, the header alone.
    write_meaning_cache(identity, {});
    const std::string written = test::read_bytes(*identity.path);
    EXPECT_EQ(written.size(), 118U);
    EXPECT_EQ(written, golden_empty());
    EXPECT_TRUE(read_meaning_cache(identity).empty());
}

TEST(MeaningCache, DocumentsRoundTripInKeyOrder)
{
    const std::string low = platform::sha256_hex("a lantern");
    const std::string high = platform::sha256_hex("the harbour");
    // Capital hex digits make a valid key too; in byte order 'F' sorts after the digits and before
    // 'a'.
    std::string upper(64, 'F');
    MeaningCache cache{{upper, document_of(0, 0.0F)}, {high, document_of(2, 1.5F)}, {low, document_of(1, -2.0F)}};
    // A piece that ends where it starts is legal, unlike one whose end is below its start.
    cache[low].pieces[0] = {5, 5};
    const std::string bytes = meaning_cache_bytes(cache, MEANING_MODEL_DIGEST);
    // A record spends 68 bytes ahead of its pieces, and a piece takes 8 bytes of range and 1536 of
    // floats. With 0, 2 and 1 pieces that makes 118 + 204 + 4632 = 4954.
    EXPECT_EQ(bytes.size(), 118 + 3 * 68 + 3 * 1544U);
    const std::string first_key = std::min({upper, low, high});
    EXPECT_EQ(bytes.substr(118, 64), first_key);
    EXPECT_EQ(parse_meaning_cache(bytes, MEANING_MODEL_DIGEST), cache);

    test::TempFolder folder;
    const MeaningCacheIdentity identity{folder / "p1.bin", MEANING_MODEL_DIGEST};
    write_meaning_cache(identity, cache);
    EXPECT_EQ(read_meaning_cache(identity), cache);
}

// One document of two pieces; the offsets are those of its fields in the file.
struct Damage {
    const char* name;
    void (*apply)(std::string& bytes);
};

constexpr std::size_t KEY_AT = 118;
constexpr std::size_t FIRST_PIECE_AT = KEY_AT + 68;
constexpr std::size_t FIRST_FLOAT_AT = FIRST_PIECE_AT + 8;

TEST(MeaningCache, AnyDamageReadsAsAnEmptyCache)
{
    const MeaningCache cache{{platform::sha256_hex("text"), document_of(2, 0.25F)}};
    const std::string valid = meaning_cache_bytes(cache, MEANING_MODEL_DIGEST);
    ASSERT_EQ(parse_meaning_cache(valid, MEANING_MODEL_DIGEST), cache);
    // The two float entries hit slot 200 of the first piece and slot 1 of the second, 1544 bytes
    // further on, so checking just the first float or the first piece would not be enough. The
    // entry for another model swaps in a different hex letter, so the digest stays well formed and
    // merely fails to match.
    const Damage damages[] = {
        {"NaN float", [](std::string& b) { put_u32(b, FIRST_FLOAT_AT + 4 * 200, 0x7FC0'0000U); }},
        {"infinite float", [](std::string& b) { put_u32(b, FIRST_FLOAT_AT + 1544 + 4, 0xFF80'0000U); }},
        {"g in the key", [](std::string& b) { b[KEY_AT + 63] = 'g'; }},
        {"non-ASCII in the key", [](std::string& b) { b[KEY_AT] = static_cast<char>(0xC3); }},
        {"end below start", [](std::string& b) { put_u32(b, FIRST_PIECE_AT, 8); put_u32(b, FIRST_PIECE_AT + 4, 7); }},
        {"one extra byte", [](std::string& b) { b.push_back('\0'); }},
        {"a count above the documents", [](std::string& b) { put_u32(b, KEY_AT - 4, 2); }},
        {"another model", [](std::string& b) { b[12] = b[12] == 'a' ? 'b' : 'a'; }},
        {"another prefix", [](std::string& b) { b[16 + 64 + 7] = '-'; }},
        {"another vector size", [](std::string& b) { put_u32(b, 38 + 64, 385); }},
        {"another piece size", [](std::string& b) { put_u32(b, 42 + 64, 801); }},
        {"another token length", [](std::string& b) { put_u32(b, 46 + 64, 255); }},
    };
    for (const Damage& damage : damages) {
        std::string bytes = valid;
        damage.apply(bytes);
        EXPECT_TRUE(parse_meaning_cache(bytes, MEANING_MODEL_DIGEST).empty()) << damage.name;
    }
}

TEST(MeaningCache, EveryShortenedFileReadsAsAnEmptyCache)
{
    const MeaningCache cache{{platform::sha256_hex("one"), document_of(1, 0.5F)},
                             {platform::sha256_hex("two"), document_of(0, 0.0F)}};
    const std::string valid = meaning_cache_bytes(cache, MEANING_MODEL_DIGEST);
    // The whole file has 1798 bytes. One of the cuts falls exactly between the two records, where
    // what remains is a complete record but the header still counts two.
    for (std::size_t size = 0; size < valid.size(); ++size)
        ASSERT_TRUE(parse_meaning_cache(valid.substr(0, size), MEANING_MODEL_DIGEST).empty()) << "cut at " << size;
}

TEST(MeaningCache, ALaterRecordOfTheSameKeyReplacesTheEarlier)
{
    const std::string key = platform::sha256_hex("twice");
    const std::string first = meaning_cache_bytes({{key, document_of(1, 1.0F)}}, MEANING_MODEL_DIGEST);
    const std::string second = meaning_cache_bytes({{key, document_of(2, 3.0F)}}, MEANING_MODEL_DIGEST);
    // Dropping the second header leaves a bare record to append. The count at byte 114 must then
    // become 2, since bytes beyond the counted records make the file unreadable.
    std::string both = first + second.substr(118);
    put_u32(both, 114, 2);
    const MeaningCache read = parse_meaning_cache(both, MEANING_MODEL_DIGEST);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read.at(key), document_of(2, 3.0F));
}

TEST(MeaningCache, SeventyThousandDocumentsReadBack)
{
    MeaningCache cache;
    // 70,000 is more than a 16-bit count can hold. Just seven documents, at the multiples of
    // 10,000, carry a piece, which keeps the bytes below five million.
    for (std::size_t i = 0; i < 70'000; ++i)
        cache.emplace(platform::sha256_hex(std::to_string(i)), document_of(i % 10'000 == 0 ? 1 : 0, 0.5F));
    const MeaningCache read = parse_meaning_cache(meaning_cache_bytes(cache, MEANING_MODEL_DIGEST), MEANING_MODEL_DIGEST);
    EXPECT_EQ(read.size(), 70'000U);
    EXPECT_EQ(read, cache);
}

TEST(MeaningCache, NoIdentityNoFile)
{
    test::TempFolder folder;
    write_meaning_cache({folder / "p1.bin", std::nullopt}, {});
    write_meaning_cache({std::nullopt, MEANING_MODEL_DIGEST}, {});
    EXPECT_TRUE(test::names_in(folder.path()).empty());
    // Reading needs the digest as well: even a well-formed file gives nothing when there is no
    // digest to hold it against.
    test::put_bytes(folder / "p2.bin", golden_empty());
    EXPECT_TRUE(read_meaning_cache({folder / "p2.bin", std::nullopt}).empty());
}

}
}
