/*
 * Orders two UTF-8 strings in up to three passes over their code points, each run only when the
 * one before found no difference. The first compares character class and folded value, the second
 * the lower-cased characters with accents kept, the third upper against lower case.
 */
#include "export/collation.hpp"

#include "core/utf8.hpp"

#include <unicode/uchar.h>

#include <string_view>
#include <vector>

namespace mirefold::exporter {

namespace {

// The position in this string is the sort value, so reordering it reorders the results.
constexpr std::u32string_view PUNCTUATION = U"_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";

// Latin-1 letters U+00C0 to U+00FF folded to their base letter; 0 where there is none.
constexpr char LATIN1_BASE[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
                               "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";

struct Key {
    int cls;
    char32_t value;
};

Key collation_key(char32_t c)
{
    if (c <= 32 || (c >= 127 && c <= 159) || u_isUWhiteSpace(static_cast<UChar32>(c)))
        return { 0, c };
    if (auto at = PUNCTUATION.find(c); at != std::u32string_view::npos)
        return { 1, static_cast<char32_t>(at) };
    if (c >= '0' && c <= '9')
        return { 2, c };
    if (u_isalpha(static_cast<UChar32>(c))) {
        char32_t lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
        // Lower-casing comes first, so U+00C9 becomes U+00E9 and then 'e'.
        if (lower >= 0xC0 && lower <= 0xFF && LATIN1_BASE[lower - 0xC0] != '\0')
            lower = static_cast<char32_t>(LATIN1_BASE[lower - 0xC0]);
        return { 3, lower };
    }
    // Other symbols share the punctuation class but sort after the listed ones, whose positions
    // stay below 100.
    return { 1, c + 100 };
}

template<class Less>
int compare_sequences(const std::u32string& a, const std::u32string& b, Less key)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ka = key(a[i]);
        auto kb = key(b[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    // With one sequence a prefix of the other, the shorter comes first.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

}

int locale_compare(std::string_view a, std::string_view b)
{
    std::u32string ca = core::to_utf32(a);
    std::u32string cb = core::to_utf32(b);
    int first = compare_sequences(ca, cb, [](char32_t c) {
        Key k = collation_key(c);
        return std::pair<int, char32_t>(k.cls, k.value);
    });
    if (first != 0)
        return first;
    int second = compare_sequences(ca, cb, [](char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); });
    if (second != 0)
        return second;
    // The first pass gives 0 only for equal lengths, so both strings reach here equally long; "a"
    // sorts before "A".
    for (std::size_t i = 0; i < std::min(ca.size(), cb.size()); ++i) {
        bool upper_a = u_isupper(static_cast<UChar32>(ca[i]));
        bool upper_b = u_isupper(static_cast<UChar32>(cb[i]));
        if (upper_a != upper_b)
            return upper_a ? 1 : -1;
    }
    return 0;
}

}
