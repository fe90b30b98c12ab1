/*
 * Cuts a paragraph into words and picks those the spelling checker should see, and tidies the word
 * lists on both sides of that check. The text is decoded into characters that remember their byte
 * offsets, tokens that look like addresses or paths are marked, and then words are cut out and
 * filtered. Marking has to come before the filter, which reads the mark. Apostrophes are converted
 * between the plain and the typographic form, so that both spellings of a word meet as one.
 */
#include "editor/spell_words.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <unordered_set>

namespace mirefold::editor {

namespace {

bool is_numeric(char32_t c)
{
    // The ICU property is wider than the ten digits: it also covers characters such as "½" and the
    // Roman numeral signs.
    return core::is_ascii_digit(c) || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_alphabetic(char32_t c)
{
    return core::is_ascii_letter(c) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_word_char(char32_t c)
{
    return is_alphabetic(c) || is_numeric(c);
}

bool is_apostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u2019';
}

struct DecodedChar {
    char32_t code = 0;
    std::size_t byte = 0;
    // Inside a token skipped as a whole.
    bool skipped = false;
};

std::vector<DecodedChar> decode_chars(std::string_view text)
{
    std::vector<DecodedChar> chars;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        // decode_utf8 has to move pos past the character, as the loop has no step of its own; `at`
        // keeps the offset where the character began.
        chars.push_back({ core::decode_utf8(text, pos), at, false });
    }
    return chars;
}

bool is_skipped_token(std::string_view token)
{
    if (token.find("://") != std::string_view::npos)
        return true;
    if (token.size() > 3 && token.starts_with("www."))
        return true;
    // One such character rules out the whole token: in "and/or" neither word is checked.
    return token.find_first_of("@/\\_") != std::string_view::npos;
}

// Marks every character of the white-space-separated tokens that are addresses, paths or names.
void mark_skipped_tokens(std::string_view text, std::vector<DecodedChar>& chars)
{
    std::size_t i = 0;
    while (i < chars.size()) {
        if (core::is_unicode_white_space(chars[i].code)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chars.size() && !core::is_unicode_white_space(chars[end].code))
            ++end;
        const std::size_t byte_end = end < chars.size() ? chars[end].byte : text.size();
        if (is_skipped_token(text.substr(chars[i].byte, byte_end - chars[i].byte)))
            for (std::size_t k = i; k < end; ++k)
                chars[k].skipped = true;
        i = end;
    }
}

// The end (exclusive) of the word that starts at `start`: word characters, and apostrophes that
// stand between two of them.
std::size_t word_end(const std::vector<DecodedChar>& chars, std::size_t start)
{
    // The character at `start` is taken as a word character without a test. In "don't" the
    // apostrophe at 3 is followed by "t", so both are taken and the end is 5; in "dogs'" nothing
    // follows it, so the end is 4.
    std::size_t end = start + 1;
    while (end < chars.size()) {
        if (is_word_char(chars[end].code))
            ++end;
        else if (is_apostrophe(chars[end].code) && end + 1 < chars.size() && is_word_char(chars[end + 1].code))
            end += 2;
        else
            break;
    }
    return end;
}

// Words of two or more capitals (NASA, I'M) are left alone as abbreviations.
bool written_in_capitals(std::span<const DecodedChar> word)
{
    std::size_t letters = 0;
    for (const auto& c : word) {
        // Apostrophes count neither way. A letter of a script without case is not uppercase, so it
        // ends the test below with false.
        if (!is_alphabetic(c.code))
            continue;
        if (!u_hasBinaryProperty(static_cast<UChar32>(c.code), UCHAR_UPPERCASE))
            return false;
        ++letters;
    }
    return letters >= 2;
}

bool is_candidate(std::span<const DecodedChar> word)
{
    // The first character speaks for the whole word: a word holds no white space, so it lies
    // within one token, and tokens are marked whole.
    if (word.size() < 2 || word.front().skipped)
        return false;
    if (std::ranges::any_of(word, [](const DecodedChar& c) { return is_numeric(c.code); }))
        return false;
    return !written_in_capitals(word);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // `from` must not be empty, or the search would find the same place forever. The search
    // resumes after the match in the source text, so inserted text is not searched again.
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
        out.append(text.substr(at, found - at));
        out.append(to);
        at = found + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}

bool has_typographic_apostrophe(std::string_view word)
{
    return word.find(TYPOGRAPHIC_APOSTROPHE) != std::string_view::npos;
}

std::string plain_apostrophes(std::string_view word)
{
    return replace_all(word, TYPOGRAPHIC_APOSTROPHE, "'");
}

std::vector<WordSpan> spelling_candidates(std::string_view text)
{
    auto chars = decode_chars(text);
    mark_skipped_tokens(text, chars);
    std::vector<WordSpan> spans;
    std::size_t i = 0;
    while (i < chars.size()) {
        if (!is_word_char(chars[i].code)) {
            ++i;
            continue;
        }
        const std::size_t end = word_end(chars, i);
        if (is_candidate(std::span(chars).subspan(i, end - i))) {
            // Characters and bytes part ways here: "don’t" at the start of a text gives characters
            // 0 to 5 but bytes 0 to 7.
            const std::size_t byte_end = end < chars.size() ? chars[end].byte : text.size();
            spans.push_back({ i, end, chars[i].byte, byte_end });
        }
        i = end;
    }
    return spans;
}

std::set<std::string> read_user_words(std::string_view text)
{
    std::set<std::string> words;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        line = core::trim_unicode_white(line);
        if (!line.empty())
            words.insert(plain_apostrophes(line));
    }
    return words;
}

std::vector<std::string> collect_normalized_words(std::span<const std::string> suggestions, bool typographic,
    std::size_t limit)
{
    std::vector<std::string> out;
    std::unordered_set<std::string> taken;
    for (const auto& suggestion : suggestions) {
        if (out.size() >= limit)
            break;
        // The apostrophes are changed before the duplicate test, so "don't" and "don’t" in one
        // list of suggestions become a single entry when `typographic` is set.
        std::string word = typographic ? replace_all(suggestion, "'", TYPOGRAPHIC_APOSTROPHE) : suggestion;
        if (taken.insert(word).second)
            out.push_back(std::move(word));
    }
    return out;
}

}
