#include "workspace/orderings.hpp"

#include <algorithm>

#include <unicode/ustring.h>

#include <variant>

namespace mirefold::workspace {

namespace {

std::u16string to_utf16(std::string_view text)
{
    std::u16string out(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
        0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::string to_utf8(const std::u16string& text)
{
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(), static_cast<int32_t>(text.size()),
        0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

const std::string& node_title(const core::ManuscriptNode& node)
{
    return std::visit([](const auto& item) -> const std::string& { return item.title; }, node);
}

}

std::string lower_case_full(std::string_view text)
{
    const std::u16string source = to_utf16(text);
    // A full mapping can grow a text; the first call reports the length it needs.
    std::u16string out(source.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strToLower(out.data(), static_cast<int32_t>(out.size()), source.data(),
            static_cast<int32_t>(source.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length) + 1, u'\0');
            continue;
        }
        out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
        return to_utf8(out);
    }
    return {};
}

bool natural_text_less(std::string_view a, std::string_view b)
{
    // std::string_view compares as char, which is signed here; bytes must compare unsigned.
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool compare_items_by_text(const core::ManuscriptNode& a, const core::ManuscriptNode& b)
{
    return natural_text_less(lower_case_full(node_title(a)), lower_case_full(node_title(b)));
}

}
