/*
 * Picks two colour statements about one person that report different values and prepares them for
 * comparison. read_colour_details() takes the first item and searches the rest for a differing
 * value key, then cuts an excerpt around each. normalize_colour_word() is a separate lookup that
 * maps a colour word to its class.
 */
#include "storyreaders/colour_details.hpp"

#include <map>
#include <utility>

#include "pattern/tokens.hpp"

namespace mirefold::storyreaders {

namespace {

std::string colour_excerpt(const ColourEvidenceItem& item)
{
    // The first occurrence is used. A matched text that is not in the passage gives an empty
    // excerpt, which makes read_colour_details() return nothing.
    const std::size_t at = item.passage_text.find(item.matched);
    if (at == std::string::npos)
        return {};
    return std::string(judge_excerpt(item.passage_text, at, EXCERPT_BUDGET));
}

}

std::optional<std::string_view> normalize_colour_word(std::string_view attribute_word, std::string_view colour)
{
    using Table = std::map<std::pair<std::string_view, std::string>, std::string_view, std::less<>>;
    // Built once and keyed by feature and colour, because the classes differ: "brown" is dark for
    // both, but "grey" is known for eyes only. Brown and hazel eyes share a class and so do not
    // count as different.
    static const Table& table = *new const Table([] {
        Table t;
        auto add = [&](std::string_view word, std::string_view cls, std::initializer_list<const char*> colours) {
            for (const char* c : colours)
                t.emplace(std::pair(word, std::string(c)), cls);
        };
        add("eyes", "blue", {"blue"});
        add("eyes", "grey", {"grey", "gray"});
        add("eyes", "green", {"green"});
        add("eyes", "dark", {"dark", "brown", "hazel", "black"});
        add("hair", "red", {"red", "auburn", "ginger"});
        add("hair", "dark", {"dark", "black", "brown", "chestnut"});
        add("hair", "light", {"fair", "blond", "blonde", "golden", "flaxen", "yellow"});
        return t;
    }());
    // Case is folded for the colour alone; the feature must be exactly "eyes" or "hair".
    const auto it = table.find(std::pair(attribute_word, pattern::unicode_lower(colour)));
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::optional<models::ScorerPair> read_colour_details(std::string_view subject, std::string_view attribute,
                                              const std::vector<ColourEvidenceItem>& items)
{
    const std::string_view word = attribute == "eye colour" ? "eyes" : attribute == "hair colour" ? "hair" : "";
    if (word.empty() || items.size() < 2)
        return std::nullopt;
    const ColourEvidenceItem& first = items.front();
    const ColourEvidenceItem* later = nullptr;
    // Later items that are mere context or have no value are passed over. With the keys dark,
    // dark, blue the third item is chosen, and the loop ends there.
    for (std::size_t i = 1; i < items.size() && !later; ++i) {
        const ColourEvidenceItem& item = items[i];
        if (!item.context && item.value_key && !item.value_key->empty() && item.value_key != first.value_key)
            later = &item;
    }
    if (!later)
        return std::nullopt;
    std::string a = colour_excerpt(first), b = colour_excerpt(*later);
    if (a.empty() || b.empty())
        return std::nullopt;
    return models::ScorerPair{std::string(subject), std::string(word), std::move(a), std::move(b)};
}

}
