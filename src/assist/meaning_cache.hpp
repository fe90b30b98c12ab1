#pragma once

// The cache of passage vectors for meaning search, kept in one file per model so that unchanged passages are
// not embedded again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "research/tool_calls.hpp"

namespace mirefold::assist {

inline constexpr std::string_view MEANING_CACHE_MAGIC = "MRFMEAN1";
inline constexpr std::uint32_t MEANING_VECTOR_SIZE = 384;
inline constexpr std::uint32_t MEANING_PIECE_CHARS = 800;
inline constexpr std::uint32_t MEANING_PIECE_TOKENS = 256;
inline constexpr std::size_t MEANING_KEY_BYTES = 64;

// The vectors of one embedded passage: 384 finite floats per piece, in piece order; pieces are
// byte ranges of the passage text.
struct CachedDocument {
    std::vector<research::ByteRange> pieces;
    std::vector<float> vectors;
    friend bool operator==(const CachedDocument&, const CachedDocument&) = default;
};

// Keyed by the SHA-256 of the passage text as lower-case hexadecimal, so equal texts share one entry.
using MeaningCache = std::unordered_map<std::string, CachedDocument>;

// Without either part the cache lives in memory only: nothing is read or written.
struct MeaningCacheIdentity {
    std::optional<std::filesystem::path> path;
    std::optional<std::string> model_digest;
};

// The bytes every cache file begins with: the magic, then the model digest and the settings that
// shape the vectors, so that a file made for another model or other settings is never read.
std::string meaning_cache_header(std::string_view model_digest);

// The cache in a file's bytes, or an empty cache when anything in them is damaged or differs.
MeaningCache parse_meaning_cache(std::string_view bytes, std::string_view model_digest);
// The whole file for the cache, documents in ascending key order.
std::string meaning_cache_bytes(const MeaningCache& cache, std::string_view model_digest);

// Never fails: a missing, unreadable or rejected file reads as an empty cache.
MeaningCache read_meaning_cache(const MeaningCacheIdentity& identity);
// Writes the whole file in one atomic replace; a failure is dropped, as the next occasion writes
// everything again.
void write_meaning_cache(const MeaningCacheIdentity& identity, const MeaningCache& cache);

}
