// Feeds arbitrary texts to the tokenizer, as manuscript passages reach it: one flag byte (1 a pair,
// the rest a token limit of 0 to 127), then the text, and for a pair a NUL byte and the second
// text. Both tokenizers run: the corpus one (BERT normaliser and pre-tokeniser) and the split one
// (an Oniguruma pattern). UTF-8 must encode; whatever encodes has one type id, mask value and
// token text per id and keeps within the limit.
#include "models/tokenizer.hpp"
#include "core/utf8.hpp"
#include "fuzz_support.hpp"

#include <cstdlib>
#include <filesystem>

using namespace mirefold::models;

namespace {

Tokenizer load(const char* name)
{
    auto tokenizer = load_tokenizer(std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "models" / name);
    if (!tokenizer)
        std::abort();
    return *tokenizer;
}

void check(Tokenizer tokenizer, std::size_t limit, bool pair, std::string_view first, std::string_view second)
{
    const bool utf8 = mirefold::core::is_valid_utf8(first) && mirefold::core::is_valid_utf8(second);
    const auto whole = pair ? tokenizer.encode_pair(first, second) : tokenizer.encode(first);
    if (whole.has_value() != utf8)
        __builtin_trap();
    tokenizer.set_truncation(limit);
    const auto cut = pair ? tokenizer.encode_pair(first, second) : tokenizer.encode(first);
    if (!cut)
        return;
    const std::size_t n = cut->ids.size();
    if (n > limit || cut->type_ids.size() != n || cut->attention_mask.size() != n || cut->tokens.size() != n)
        __builtin_trap();
    if (n > whole->ids.size())
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Tokenizer corpus = load("tokenizer-corpus.json");
    static const Tokenizer split = load("tokenizer-split.json");
    if (size == 0)
        return 0;
    const bool pair = (data[0] & 1U) != 0;
    const std::size_t limit = data[0] >> 1U;
    std::string_view first = mirefold::fuzz::input_text(data + 1, size - 1);
    std::string_view second;
    if (pair) {
        const std::size_t nul = first.find('\0');
        second = nul == std::string_view::npos ? std::string_view() : first.substr(nul + 1);
        first = first.substr(0, nul);
    }
    check(corpus, limit, pair, first, second);
    check(split, limit, pair, first, second);
    return 0;
}
