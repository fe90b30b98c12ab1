#pragma once

// The passage finder, the model that turns questions and passages into vectors for meaning search.

#include "core/json_parse.hpp"
#include "models/model_runtime.hpp"
#include "models/tokenizer.hpp"
#include "platform/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::models {

inline constexpr std::string_view QUERY_PREFIX = "query: ";
inline constexpr std::string_view PIECE_PREFIX = "passage: ";
inline constexpr std::size_t QUERY_TOKEN_LIMIT = 64;
inline constexpr std::size_t PIECE_TOKEN_LIMIT = 256;
inline constexpr std::size_t PIECE_CHAR_LIMIT = 800;
inline constexpr std::size_t EMBEDDING_SIZE = 384;
inline constexpr std::string_view EMBEDDING_OUTPUT = "embedding";

inline constexpr std::string_view FINDER_MISMATCH = "The passage finder does not match this version of Mirefold.";
inline constexpr std::string_view FINDER_BAD_SHAPE = "The passage finder answered in an unexpected shape.";
inline constexpr std::string_view PIECE_NOT_IN_PASSAGE = "A piece must be a range of its passage.";
inline constexpr std::string_view FINDER_FILE_CHANGED
    = "A file of the passage finder does not match its checksum. Remove the passage finder, then download it again.";

// The digests the finder's files must have to be used (the pack's, from its manifest); nothing for
// a file taken as it stands, as a developer's copy is.
struct PassageFinderDigests {
    std::optional<std::string_view> model;
    std::optional<std::string_view> tokenizer;
    std::optional<std::string_view> settings;
};

// What passage.json leaves after its tests; its other keys must hold the values the program uses.
struct PassageConfig {
    std::string method;
    std::optional<std::string> hf;
    std::optional<std::string> int8_file;
};

// The embedding model of meaning search with its query and piece tokenizers. Used by one thread
// at a time; it keeps the runtime environment alive.
struct PassageFinder {
    Tokenizer query_tokenizer;
    Tokenizer piece_tokenizer;
    ModelSession model;
    std::vector<std::string> input_names;
    PassageConfig config;
    std::uint64_t size = EMBEDDING_SIZE;
};

using Embedding = std::vector<float>;

// A byte range of a UTF-8 text on character boundaries.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Intra-op threads of the finder's session: half the processors, 1 to 4; 2 when the count is
// unknown (0).
unsigned passage_finder_thread_count(unsigned processors);

// With a digest, passage.json is parsed from exactly the bytes that were hashed, which must have it.
[[nodiscard]] Result<PassageConfig> read_passage_config(const std::filesystem::path& path,
    std::optional<std::string_view> sha256 = std::nullopt);
std::optional<std::string> config_optional_text(const core::Json& value, std::string_view key);

[[nodiscard]] Result<PassageFinder> load_passage_finder(const RuntimeHandle& runtime, const std::filesystem::path& model,
    const std::filesystem::path& tokenizer, const std::filesystem::path& settings, unsigned threads,
    std::uint64_t size, const PassageFinderDigests& digests = {});

[[nodiscard]] Result<Embedding> embed_query(const PassageFinder& finder, std::string_view query);
[[nodiscard]] Result<Embedding> embed_piece(const PassageFinder& finder, std::string_view passage, std::size_t start,
    std::size_t end);
[[nodiscard]] Result<Encoding> encode_passage_piece(const PassageFinder& finder, std::string_view piece);
[[nodiscard]] Result<Embedding> run_embedding_model(const PassageFinder& finder, const Encoding& encoding);

const OutputDeclaration* find_embedding_output(const std::vector<OutputDeclaration>& outputs);

// The words of the text joined by single spaces.
std::string collapse_whitespace(std::string_view text);

// Sentence ranges in text order, trimmed, none empty.
std::vector<TextRange> split_sentences(std::string_view text);

// Runs of whole sentences of at most `char_limit` characters from the first one's start to the
// last one's end; a longer sentence is a piece of its own.
std::vector<TextRange> passage_pieces(std::string_view text, std::size_t char_limit);

// Per passage: the best dot-product score of its pieces with the query and that piece's index, or
// minus infinity and none. Vectors lie back to back, each as long as the query.
struct BestPiece {
    float score = 0.0F;
    std::optional<std::size_t> piece;
};
std::vector<BestPiece> best_piece_per_passage(std::span<const float> piece_vectors,
    std::span<const std::size_t> piece_passages, std::size_t passage_count, std::span<const float> query);

}
