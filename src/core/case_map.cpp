/*
 * Maps case with ICU, whose string functions work on UTF-16: map_case converts the UTF-8, runs the
 * mapping it is handed and converts the result back. An ICU failure yields an empty string, not an
 * error.
 */
#include "core/case_map.hpp"

#include <unicode/ustring.h>

namespace mirefold::core {

namespace {

std::u16string to_utf16(std::string_view text)
{
    // UTF-16 needs no more units than the UTF-8 has bytes; the extra one is for the terminator.
    std::u16string out(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
        0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::string from_utf16(const std::u16string& text)
{
    // A UTF-16 unit takes at most three UTF-8 bytes; a surrogate pair takes four for its two.
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
        0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

using CaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string map_case(std::string_view text, CaseMapping mapping)
{
    const std::u16string source = to_utf16(text);
    // A full mapping can grow a text; the first call reports the length it needs.
    std::u16string out(source.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset on each attempt, because ICU functions do nothing when handed a status that
        // already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = mapping(out.data(), static_cast<int32_t>(out.size()), source.data(), static_cast<int32_t>(source.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // Ten "ß" in upper case need 20 units but the first buffer has 18, so the second
            // attempt gets 21.
            out.assign(static_cast<std::size_t>(length) + 1, u'\0');
            continue;
        }
        out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
        return from_utf16(out);
    }
    return {};
}

}

std::string lower_case_full(std::string_view text)
{
    return map_case(text, u_strToLower);
}

std::string upper_case_full(std::string_view text)
{
    return map_case(text, u_strToUpper);
}

}
