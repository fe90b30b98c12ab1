#pragma once

// The WordPiece tokenizer that turns texts into the inputs of the models.

#include "platform/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::models {

// The model input of one text or pair of texts: one entry per token in every list, special tokens
// and the file's padding included.
struct Encoding {
    std::vector<std::uint32_t> ids;
    // 0 for the first text and the tokens the template gives 0, 1 (or the template's value) for
    // the second.
    std::vector<std::uint32_t> type_ids;
    // 1 for every token, 0 for padding.
    std::vector<std::uint32_t> attention_mask;
    std::vector<std::string> tokens;
};

// What a tokenizer.json file describes, read once and shared by every copy of a Tokenizer.
struct TokenizerParts;

// A WordPiece tokenizer as a tokenizer.json file describes it. Copies are cheap and share the
// loaded vocabulary; each copy keeps its own truncation.
class Tokenizer {
public:
    explicit Tokenizer(std::shared_ptr<const TokenizerParts> parts);

    // One text with the special tokens of a single sequence.
    [[nodiscard]] Result<Encoding> encode(std::string_view text) const;
    // Two texts as one pair of sequences with the special tokens of a pair.
    [[nodiscard]] Result<Encoding> encode_pair(std::string_view first, std::string_view second) const;

    // Keeps every encoding within `max_length` tokens, special tokens included: a text is cut at
    // its end, and of a pair the longer text loses tokens first. A limit below the special-token
    // count fails each encoding that would need it. No stride.
    void set_truncation(std::size_t max_length);
    void clear_truncation();
    std::optional<std::size_t> truncation() const { return m_max_length; }

    // The id of a vocabulary entry or added token, if the tokenizer has it.
    std::optional<std::uint32_t> token_to_id(std::string_view token) const;

private:
    std::shared_ptr<const TokenizerParts> m_parts;
    std::optional<std::size_t> m_max_length;
};

// Reads a tokenizer.json text. Parts this reader does not implement (another model, normaliser,
// pre-tokeniser or post-processor) fail with a sentence naming them.
[[nodiscard]] Result<Tokenizer> parse_tokenizer(std::string_view json_text);

// Reads a tokenizer.json file; an unreadable file fails with its path and the system's text.
[[nodiscard]] Result<Tokenizer> load_tokenizer(const std::filesystem::path& path);

}
