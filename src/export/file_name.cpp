/*
 * Replaces characters Windows forbids, cuts the result to 100 UTF-16 units, then trims trailing
 * full stops and spaces. Trimming comes after the cut because the cut can expose new ones.
 */
#include "export/file_name.hpp"

#include "core/chars.hpp"
#include "core/text_offsets.hpp"

#include <array>

namespace mirefold::exporter {

namespace {

bool is_reserved_device(std::string_view stem)
{
    // Only the part before the first full stop counts: "Aux.notes" gives "aux" and is reserved.
    const std::string lowered = core::ascii_lower(stem.substr(0, stem.find('.')));
    for (std::string_view name : { "con", "prn", "aux", "nul" }) {
        if (lowered == name)
            return true;
    }
    if (lowered.size() == 4 && (lowered.starts_with("com") || lowered.starts_with("lpt")))
        return lowered[3] >= '1' && lowered[3] <= '9';
    return false;
}

}

std::string export_file_name(std::string_view name, std::string_view extension)
{
    constexpr std::string_view FORBIDDEN = "<>:\"/\\|?*";
    std::string replaced;
    replaced.reserve(name.size());
    for (char c : name) {
        // Without the cast, a signed char would put UTF-8 bytes from 0x80 up below 0x20.
        auto byte = static_cast<unsigned char>(c);
        replaced += (byte < 0x20 || FORBIDDEN.find(c) != std::string_view::npos) ? '_' : c;
    }
    // A character above U+FFFF that would cross the limit is left out whole.
    std::string stem(core::utf16_slice_leaving_out_straddlers(replaced, core::Utf16Index{0}, core::Utf16Index{100}));
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' '))
        stem.pop_back();
    if (stem.empty())
        stem = "manuscript";
    // Added after the cut, so the stem can reach 101 units.
    std::string prefix = is_reserved_device(stem) ? "_" : "";
    return prefix + stem + "." + std::string(extension);
}

}
