#include "export/file_name.hpp"

#include "core/utf8.hpp"

#include <array>

namespace mirefold::exporter {

namespace {

bool is_reserved_device(std::string_view stem)
{
    std::string lowered;
    for (char c : stem.substr(0, stem.find('.')))
        lowered += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (std::string_view name : { "con", "prn", "aux", "nul" }) {
        if (lowered == name)
            return true;
    }
    if (lowered.size() == 4 && (lowered.starts_with("com") || lowered.starts_with("lpt")))
        return lowered[3] >= '1' && lowered[3] <= '9';
    return false;
}

}

std::string utf16_substring(std::string_view text, std::size_t start, std::size_t end)
{
    std::string out;
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t from = pos;
        char32_t cp = core::decode_utf8(text, pos);
        std::size_t width = cp > 0xFFFF ? 2 : 1;
        if (units >= start) {
            if (units + width > end)
                break;
            out += text.substr(from, pos - from);
        }
        units += width;
    }
    return out;
}

std::string export_file_name(std::string_view name, std::string_view extension)
{
    constexpr std::string_view FORBIDDEN = "<>:\"/\\|?*";
    std::string replaced;
    replaced.reserve(name.size());
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        replaced += (byte < 0x20 || FORBIDDEN.find(c) != std::string_view::npos) ? '_' : c;
    }
    std::string stem = utf16_substring(replaced, 0, 100);
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' '))
        stem.pop_back();
    if (stem.empty())
        stem = "manuscript";
    std::string prefix = is_reserved_device(stem) ? "_" : "";
    return prefix + stem + "." + std::string(extension);
}

}
