/*
 * Small independent operations on lists of texts, spans and names.
 */
#include "continuity/list_helpers.hpp"

#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::continuity {

void insert_first_texts(const std::vector<TextItem>& items, std::unordered_set<std::string>& set)
{
    for (const auto& item : items)
        if (!item.excluded && !item.texts.empty())
            set.insert(item.texts.front());
}

std::optional<pattern::Span> next_span_after(const std::vector<pattern::Span>& spans, std::optional<std::size_t> position)
{
    // Strictly after: from position 4, a span starting at 4 is passed over for one starting at 9.
    // The first hit is the nearest one only if the spans come sorted by start.
    for (const auto& span : spans)
        if (position ? span.start > *position : span.start != 0)
            return span;
    return std::nullopt;
}

void sort_names_longest_first(std::vector<std::string>& names)
{
    std::vector<std::pair<std::size_t, std::string>> keyed;
    keyed.reserve(names.size());
    // `std::move` is only a cast here, so the length is read before the pair takes the text.
    for (auto& name : names)
        keyed.emplace_back(core::utf16_length(name), std::move(name));
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

}
