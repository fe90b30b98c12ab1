#pragma once

// The parts of a tokenizer as its file describes them: normaliser, pre-tokeniser, added tokens and word
// pieces.

#include "models/tokenizer.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirefold::models {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
};

// Looked up by string_view, so no token text is copied to find its id.
using TokenIds = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

struct BertNormalizer {
    bool clean_text = true;
    bool handle_chinese_chars = true;
    bool strip_accents = true;
    bool lowercase = true;
};

enum class SplitBehavior { Removed, Isolated, MergedWithPrevious, MergedWithNext, Contiguous };

// A compiled Oniguruma pattern; its deleter frees it.
struct CompiledRegex;
struct CompiledRegexDeleter {
    void operator()(CompiledRegex* regex) const;
};

struct SplitPattern {
    // A regular expression, compiled once at load; without one, `literal` is searched as it is.
    std::unique_ptr<CompiledRegex, CompiledRegexDeleter> regex;
    std::string literal;
    SplitBehavior behavior = SplitBehavior::Isolated;
    bool invert = false;
};

enum class PreTokenizerKind { None, Bert, Split };

struct PreTokenizer {
    PreTokenizerKind kind = PreTokenizerKind::None;
    SplitPattern split;
};

struct WordPiece {
    // Whole-word entries, and the continuing entries with their prefix taken off.
    TokenIds words;
    TokenIds continuations;
    std::uint32_t unk_id = 0;
    std::string unk_token;
    std::string prefix = "##";
    std::size_t max_input_chars_per_word = 100;
};

struct AddedToken {
    std::string content;
    std::uint32_t id = 0;
    bool single_word = false;
    bool lstrip = false;
    bool rstrip = false;
    bool normalized = true;
};

// The added tokens matched in one form of the text: at the first position where any matches, the
// longest one.
struct AddedTokenMatcher {
    std::vector<AddedToken> tokens;
    // Whether some token starts with this byte, so most positions are passed over at once.
    bool first_bytes[256] = {};
};

struct TemplatePiece {
    // A special token's ids and texts; empty for a sequence.
    std::vector<std::uint32_t> ids;
    std::vector<std::string> texts;
    // For a sequence: 0 for the first text, 1 for the second.
    std::optional<int> sequence;
    std::uint32_t type_id = 0;
};

struct PostProcessor {
    std::vector<TemplatePiece> single;
    std::vector<TemplatePiece> pair;
};

struct Padding {
    // A fixed length to pad to; without one, each encoding is its own longest.
    std::optional<std::size_t> fixed_length;
    std::optional<std::size_t> multiple_of;
    bool left = false;
    std::uint32_t pad_id = 0;
    std::uint32_t pad_type_id = 0;
    std::string pad_token;
};

struct TokenizerParts {
    std::optional<BertNormalizer> normalizer;
    PreTokenizer pre_tokenizer;
    WordPiece model;
    // Tokens matched before normalising, and those matched in the normalised text.
    AddedTokenMatcher raw_tokens;
    AddedTokenMatcher normalized_tokens;
    TokenIds added_ids;
    PostProcessor post_processor;
    std::optional<Padding> padding;
    // The truncation the file itself sets.
    std::optional<std::size_t> max_length;
};

// One piece of text to tokenize, or an added token already found in it.
struct TextPiece {
    std::string_view text;
    const AddedToken* token = nullptr;
};

// Normalising, splitting and word pieces, in tokenizer_text.cpp; every text they take is UTF-8.
std::string normalize_bert(const BertNormalizer& normalizer, std::string_view text);
std::vector<std::string_view> pre_tokenize(const PreTokenizer& pre_tokenizer, std::string_view text);
std::vector<TextPiece> split_added_tokens(const AddedTokenMatcher& matcher, std::string_view text);
void word_pieces(const WordPiece& model, std::string_view word, std::vector<std::uint32_t>& ids,
    std::vector<std::string>& tokens);

// Oniguruma, in tokenizer_regex.cpp.
[[nodiscard]] Result<std::unique_ptr<CompiledRegex, CompiledRegexDeleter>> compile_regex(std::string_view pattern);
// Byte ranges of the non-overlapping matches, in text order; an empty match right after a match is
// skipped, so the search always moves on.
std::vector<std::pair<std::size_t, std::size_t>> regex_matches(const CompiledRegex& regex, std::string_view text);

}
