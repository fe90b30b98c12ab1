#include "models/tokenizer_parts.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <utility>

namespace mirefold::models {

namespace {

using Range = std::pair<std::size_t, std::size_t>;

// Most text is ASCII: its characters are read and written here without a call, and only the
// others go through the UTF-8 helpers and the character database.
char32_t next_char(std::string_view text, std::size_t& pos)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return byte;
    }
    return core::decode_utf8(text, pos);
}

void put_char(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else
        core::append_utf8(out, c);
}

// Unicode White_Space: of ASCII, tab to carriage return and the space.
bool is_white_space(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return core::is_unicode_white_space(c);
}

// Tab, line feed and carriage return count as white space, not as control characters; every other
// character of the "other" categories is dropped by cleaning.
bool is_control(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r')
        return false;
    // The ASCII controls are the only ASCII characters of these categories.
    if (c < 0x80)
        return c < 0x20 || c == 0x7F;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
        return true;
    default:
        return false;
    }
}

// The ideographs that get a space on each side, so that each becomes a word of its own.
bool is_chinese_char(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF)
        || (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0x2B820 && c <= 0x2CEAF)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// ASCII symbols such as "$" and "+" split words like the Unicode punctuation categories do.
bool is_bert_punctuation(char32_t c)
{
    if (c < 0x80)
        return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    return u_ispunct(static_cast<UChar32>(c));
}

bool is_word_char(char32_t c)
{
    return c == '_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string clean_and_space(const BertNormalizer& normalizer, std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = next_char(text, pos);
        if (normalizer.clean_text) {
            if (c == 0 || c == 0xFFFD || is_control(c))
                continue;
            if (is_white_space(c))
                c = ' ';
        }
        if (normalizer.handle_chinese_chars && is_chinese_char(c)) {
            out += ' ';
            core::append_utf8(out, c);
            out += ' ';
        } else {
            put_char(out, c);
        }
    }
    return out;
}

// One stretch of non-ASCII text decomposed with its non-spacing marks dropped, appended to `out`;
// false when the decomposition fails.
bool append_stripped(std::string& out, std::string_view stretch)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    const std::u16string source = pattern::to_utf16(stretch);
    std::u16string decomposed(source.size() * 4 + 4, u'\0');
    const int32_t length = unorm2_normalize(nfd, source.data(), static_cast<int32_t>(source.size()), decomposed.data(),
        static_cast<int32_t>(decomposed.size()), &status);
    if (U_FAILURE(status))
        return false;
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U16_NEXT(decomposed.data(), i, length, c);
        if (u_charType(c) != U_NON_SPACING_MARK)
            core::append_utf8(out, static_cast<char32_t>(c));
    }
    return true;
}

// Canonical decomposition with the non-spacing marks it yields (and any already there) dropped.
// An ASCII character neither decomposes nor is a mark, and marks are never reordered across it,
// so the ASCII stretches are kept as they are and only the stretches between them decomposed.
std::string strip_accents(std::string text)
{
    if (core::is_ascii(text))
        return text;
    std::string out;
    out.reserve(text.size());
    const std::string_view all = text;
    for (std::size_t pos = 0; pos < all.size();) {
        const bool ascii = static_cast<unsigned char>(all[pos]) < 0x80;
        std::size_t end = pos;
        while (end < all.size() && (static_cast<unsigned char>(all[end]) < 0x80) == ascii)
            ++end;
        if (ascii)
            out.append(all.substr(pos, end - pos));
        else if (!append_stripped(out, all.substr(pos, end - pos)))
            return text;
        pos = end;
    }
    return out;
}

// Each character lower-cased on its own with the full mapping ("İ" becomes "i" and a combining
// dot), so no character's neighbours change its form.
std::string lowercase(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = next_char(text, pos);
        if (c < 0x80) {
            out += core::ascii_lower(static_cast<char>(c));
            continue;
        }
        if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) {
            out.append(text.substr(start, pos - start));
            continue;
        }
        const std::u16string source = pattern::to_utf16(text.substr(start, pos - start));
        char16_t lowered[8] = {};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strToLower(lowered, 8, source.data(), static_cast<int32_t>(source.size()), "", &status);
        for (int32_t i = 0; U_SUCCESS(status) && i < length;) {
            UChar32 l = 0;
            U16_NEXT(lowered, i, length, l);
            core::append_utf8(out, static_cast<char32_t>(l));
        }
    }
    return out;
}

void bert_words(std::string_view text, std::vector<std::string_view>& words)
{
    std::size_t start = std::string_view::npos;
    auto flush = [&](std::size_t end) {
        if (start != std::string_view::npos)
            words.push_back(text.substr(start, end - start));
        start = std::string_view::npos;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t here = pos;
        const char32_t c = next_char(text, pos);
        if (is_white_space(c)) {
            flush(here);
        } else if (is_bert_punctuation(c)) {
            flush(here);
            words.push_back(text.substr(here, pos - here));
        } else if (start == std::string_view::npos) {
            start = here;
        }
    }
    flush(text.size());
}

std::vector<Range> literal_matches(std::string_view literal, std::string_view text)
{
    std::vector<Range> matches;
    if (literal.empty())
        return matches;
    for (std::size_t at = text.find(literal); at != std::string_view::npos; at = text.find(literal, at + literal.size()))
        matches.emplace_back(at, at + literal.size());
    return matches;
}

// The text cut into matched and unmatched stretches, in order, covering all of it.
std::vector<std::pair<Range, bool>> split_stretches(const SplitPattern& pattern, std::string_view text)
{
    const std::vector<Range> matches = pattern.regex ? regex_matches(*pattern.regex, text) : literal_matches(pattern.literal, text);
    std::vector<std::pair<Range, bool>> stretches;
    std::size_t previous = 0;
    for (const auto& [start, end] : matches) {
        if (previous != start)
            stretches.push_back({ { previous, start }, pattern.invert });
        stretches.push_back({ { start, end }, !pattern.invert });
        previous = end;
    }
    if (previous != text.size())
        stretches.push_back({ { previous, text.size() }, pattern.invert });
    return stretches;
}

std::vector<Range> merge_with_previous(const std::vector<std::pair<Range, bool>>& stretches)
{
    std::vector<Range> out;
    bool previous_match = false;
    for (const auto& [range, is_match] : stretches) {
        if (is_match && !previous_match && !out.empty())
            out.back().second = range.second;
        else
            out.push_back(range);
        previous_match = is_match;
    }
    return out;
}

std::vector<Range> merge_with_next(const std::vector<std::pair<Range, bool>>& stretches)
{
    std::vector<Range> out;
    bool previous_match = false;
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
        const auto& [range, is_match] = *it;
        if (is_match && !previous_match && !out.empty())
            out.back().first = range.first;
        else
            out.push_back(range);
        previous_match = is_match;
    }
    std::ranges::reverse(out);
    return out;
}

std::vector<Range> merge_contiguous(const std::vector<std::pair<Range, bool>>& stretches)
{
    std::vector<Range> out;
    bool previous_match = false;
    for (const auto& [range, is_match] : stretches) {
        if (is_match == previous_match && !out.empty())
            out.back().second = range.second;
        else
            out.push_back(range);
        previous_match = is_match;
    }
    return out;
}

std::vector<Range> split_ranges(const SplitPattern& pattern, std::string_view text)
{
    const auto stretches = split_stretches(pattern, text);
    switch (pattern.behavior) {
    case SplitBehavior::Removed: {
        std::vector<Range> out;
        for (const auto& [range, is_match] : stretches) {
            if (!is_match)
                out.push_back(range);
        }
        return out;
    }
    case SplitBehavior::Isolated: {
        std::vector<Range> out;
        for (const auto& stretch : stretches)
            out.push_back(stretch.first);
        return out;
    }
    case SplitBehavior::MergedWithPrevious:
        return merge_with_previous(stretches);
    case SplitBehavior::MergedWithNext:
        return merge_with_next(stretches);
    case SplitBehavior::Contiguous:
        return merge_contiguous(stretches);
    }
    return {};
}

bool ends_with_word(std::string_view text)
{
    if (text.empty())
        return false;
    std::size_t pos = core::floor_char_boundary(text, text.size() - 1);
    return is_word_char(core::decode_utf8(text, pos));
}

bool starts_with_word(std::string_view text)
{
    std::size_t pos = 0;
    return !text.empty() && is_word_char(core::decode_utf8(text, pos));
}

// The longest token that starts at `pos`.
const AddedToken* token_at(const AddedTokenMatcher& matcher, std::string_view text, std::size_t pos)
{
    const AddedToken* best = nullptr;
    const std::string_view rest = text.substr(pos);
    for (const AddedToken& token : matcher.tokens) {
        if (rest.starts_with(token.content) && (!best || token.content.size() > best->content.size()))
            best = &token;
    }
    return best;
}

}

std::string normalize_bert(const BertNormalizer& normalizer, std::string_view text)
{
    std::string out = clean_and_space(normalizer, text);
    if (normalizer.strip_accents)
        out = strip_accents(std::move(out));
    if (normalizer.lowercase)
        out = lowercase(out);
    return out;
}

std::vector<std::string_view> pre_tokenize(const PreTokenizer& pre_tokenizer, std::string_view text)
{
    std::vector<std::string_view> words;
    switch (pre_tokenizer.kind) {
    case PreTokenizerKind::None:
        if (!text.empty())
            words.push_back(text);
        break;
    case PreTokenizerKind::Bert:
        bert_words(text, words);
        break;
    case PreTokenizerKind::Split:
        for (const auto& [start, end] : split_ranges(pre_tokenizer.split, text)) {
            if (start != end)
                words.push_back(text.substr(start, end - start));
        }
        break;
    }
    return words;
}

std::vector<TextPiece> split_added_tokens(const AddedTokenMatcher& matcher, std::string_view text)
{
    std::vector<TextPiece> pieces;
    std::size_t done = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const AddedToken* token = matcher.first_bytes[static_cast<unsigned char>(text[pos])] ? token_at(matcher, text, pos) : nullptr;
        if (!token) {
            ++pos;
            continue;
        }
        std::size_t start = pos;
        std::size_t stop = pos + token->content.size();
        pos = stop;
        // A token meant as a whole word is passed over inside a longer one, and so is all it spans.
        if (token->single_word && (ends_with_word(text.substr(0, start)) || starts_with_word(text.substr(stop))))
            continue;
        if (token->lstrip) {
            const std::string_view before = core::trim_end_by(text.substr(0, start), core::is_unicode_white_space);
            start = std::max(before.size(), done);
        }
        if (token->rstrip)
            stop = text.size() - core::trim_start_by(text.substr(stop), core::is_unicode_white_space).size();
        if (done < start)
            pieces.push_back({ text.substr(done, start - done), nullptr });
        pieces.push_back({ text.substr(start, stop - start), token });
        done = stop;
        pos = stop;
    }
    if (done < text.size())
        pieces.push_back({ text.substr(done), nullptr });
    return pieces;
}

void word_pieces(const WordPiece& model, std::string_view word, std::vector<std::uint32_t>& ids, std::vector<std::string>& tokens)
{
    const std::size_t before = ids.size();
    // Every text is checked to be UTF-8 before it is tokenized, so its characters are the bytes
    // that do not continue one.
    if (core::utf8_char_count(word) <= model.max_input_chars_per_word) {
        for (std::size_t start = 0; start < word.size();) {
            const TokenIds& entries = start == 0 ? model.words : model.continuations;
            std::size_t end = word.size();
            for (; end > start; end = core::floor_char_boundary(word, end - 1)) {
                const auto found = entries.find(word.substr(start, end - start));
                if (found == entries.end())
                    continue;
                ids.push_back(found->second);
                tokens.push_back(start == 0 ? std::string(found->first) : model.prefix + found->first);
                break;
            }
            if (end == start)
                break;
            start = end;
            if (start == word.size())
                return;
        }
    }
    // A word longer than the limit, or with a stretch no entry covers, is one unknown token.
    ids.resize(before);
    tokens.resize(before);
    ids.push_back(model.unk_id);
    tokens.push_back(model.unk_token);
}

}
