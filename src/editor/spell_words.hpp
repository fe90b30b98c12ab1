#pragma once

// The words of a paragraph as the spelling checker reads them.

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::editor {

// One word of a paragraph text. Characters are Unicode scalar values; bytes are offsets into the
// text's UTF-8 form; both ends exclusive.
struct WordSpan {
    std::uint64_t char_start = 0;
    std::uint64_t char_end = 0;
    std::uint64_t byte_start = 0;
    std::uint64_t byte_end = 0;

    bool operator==(const WordSpan&) const = default;
};

// "’" (U+2019), the typographic apostrophe that the checker and the personal words read as "'".
inline constexpr std::string_view TYPOGRAPHIC_APOSTROPHE = "\u2019";

bool has_typographic_apostrophe(std::string_view word);
std::string plain_apostrophes(std::string_view word);

// The words of a paragraph that are worth checking, in text order: words of at least two
// characters, without digits or other numerals, not written in capitals, and not inside a token
// that looks like an address, a path or a code name.
std::vector<WordSpan> spelling_candidates(std::string_view text);

// The personal words held in a dictionary.txt text: one per line (LF or CR LF), trimmed of white
// space, empty lines skipped, "’" read as "'", each once, in ascending byte order.
std::set<std::string> read_user_words(std::string_view text);

// The checker's suggestions as the spelling menu lists them: in the checker's order, each written
// with "’" when the word was, every text once, at most `limit` of them.
std::vector<std::string> collect_normalized_words(std::span<const std::string> suggestions, bool typographic,
    std::size_t limit);

}
