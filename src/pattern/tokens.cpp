/*
 * Turns text into lower-case word keys and measures how far apart two texts are. Input goes from
 * UTF-8 to UTF-16 for ICU's lower-casing, then back to UTF-8 for keys or straight into the
 * distance table. A failed ICU call gives an empty string, not an error.
 */
#include "pattern/tokens.hpp"

#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

#include "pattern/patterns.hpp"

namespace mirefold::pattern {

std::u16string to_utf16(std::string_view text)
{
    // UTF-16 never needs more units than UTF-8 has bytes; the extra one leaves room for the
    // terminator.
    std::u16string out(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

namespace {

std::string to_utf8(const std::u16string& text)
{
    // One UTF-16 unit takes at most 3 bytes, and a surrogate pair takes 4 for its two units.
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

// Full case mapping in the root locale (final sigma included, "İ" to "i" and a combining dot).
std::u16string lower_full(std::string_view text)
{
    const std::u16string source = to_utf16(text);
    std::u16string out(source.size() * 3 + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToLower(out.data(), static_cast<int32_t>(out.size()), source.data(),
                                        static_cast<int32_t>(source.size()), "", &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

}

std::string unicode_lower(std::string_view text)
{
    return to_utf8(lower_full(text));
}

std::string normalize_word_token(std::string_view word)
{
    std::u16string lower = lower_full(word);
    // Folding the curly apostrophe first lets one suffix test turn both "Anna’s" and "Anna's" into
    // "anna".
    std::replace(lower.begin(), lower.end(), u'\u2019', u'\'');
    std::string out = to_utf8(lower);
    if (out.size() >= 2 && out.ends_with("'s"))
        out.resize(out.size() - 2);
    return out;
}

std::string word_tokens(std::string_view text)
{
    std::string key;
    bool first = true;
    for (const Span& m : word_pattern().find_all(text)) {
        if (!first)
            key += ' ';
        first = false;
        key += normalize_word_token(text.substr(m.start, m.end - m.start));
    }
    return key;
}

// Counts edits in UTF-16 units after lower-casing, so "Cat" and "cart" are 1 apart. Any result
// above the limit only means too far; it may be larger than limit + 1.
std::uint64_t bounded_edit_distance(std::string_view a, std::string_view b, std::uint64_t limit)
{
    const std::u16string x = lower_full(a);
    const std::u16string y = lower_full(b);
    if (x == y)
        return 0;
    const std::uint64_t gap = x.size() > y.size() ? x.size() - y.size() : y.size() - x.size();
    // Every unit of length difference costs at least one edit, so the table can be skipped.
    if (gap > limit)
        return limit + 1;
    std::vector<std::uint64_t> previous(y.size() + 1), current(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        current[0] = i;
        std::uint64_t row_min = current[0];
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::uint64_t substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({current[j - 1] + 1, previous[j] + 1, substitution});
            row_min = std::min(row_min, current[j]);
        }
        // The smallest value of a row never falls in later rows, so the final distance must exceed
        // the limit too.
        if (row_min > limit)
            return limit + 1;
        std::swap(previous, current);
    }
    return previous[y.size()];
}

}
