/*
 * Compares texts byte by byte, and manuscript nodes by passing their lower-cased titles through
 * that same comparison.
 */
#include "workspace/orderings.hpp"

#include "core/case_map.hpp"

#include <algorithm>

#include <variant>

namespace mirefold::workspace {

namespace {

const std::string& node_title(const core::ManuscriptNode& node)
{
    return std::visit([](const auto& item) -> const std::string& { return item.title; }, node);
}

}

// "Zebra" comes before "apple" here, since Z is 0x5A and a is 0x61; "é" starts with 0xC3 and
// follows both.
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

// Lower-casing both titles first puts "apple" before "Zebra".
bool compare_items_by_text(const core::ManuscriptNode& a, const core::ManuscriptNode& b)
{
    return natural_text_less(core::lower_case_full(node_title(a)), core::lower_case_full(node_title(b)));
}

}
