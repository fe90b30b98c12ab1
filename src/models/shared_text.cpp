/*
 * Word splitting and fixed word lists. Both splitters share one loop and differ only in which
 * characters separate words. The lists are built on first use and never freed, so references to
 * them stay valid until the program ends.
 */
#include "models/shared_text.hpp"

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::models {

// Adds the control characters U+001C to U+001F, which Unicode does not count as white space;
// collect_name_words does not split at them.
bool reader_space(char32_t c)
{
    return (c >= 0x1C && c <= 0x1F) || core::is_unicode_white_space(c);
}

namespace {

// The views point into the text, which must outlive them. In "a  b" the first space ends "a" and
// the second finds nothing before it, so no empty word arises.
template<class Split>
std::vector<std::string_view> split_at(std::string_view text, Split is_separator)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        const char32_t c = core::decode_utf8(text, pos);
        if (is_separator(c)) {
            if (at > start)
                out.push_back(text.substr(start, at - start));
            start = pos;
        }
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

}

std::vector<std::string_view> collect_whitespace_words(std::string_view text)
{
    return split_at(text, reader_space);
}

std::vector<std::string_view> collect_name_words(std::string_view text)
{
    return split_at(text, core::is_unicode_white_space);
}

const std::unordered_set<std::string>& title_words()
{
    static const std::unordered_set<std::string>& words = *new const std::unordered_set<std::string>(pattern::split_words("mr mrs miss ms dr sir lady lord madam madame monsieur mademoiselle captain "
                                          "colonel king queen prince princess duke count uncle aunt st saint"));
    return words;
}

// A list, so its order is kept; possession_nouns holds the same words as a set for lookup.
const std::vector<std::string_view>& object_nouns()
{
    static const std::vector<std::string_view>& nouns = *new const std::vector<std::string_view>{
        "watch", "ring", "sword", "pistol", "revolver", "dagger", "knife", "cane", "stick", "umbrella",
        "spectacles", "purse", "pocket-book", "snuff-box", "telescope", "violin", "fiddle", "locket", "brooch",
        "necklace", "bracelet", "fan", "parasol", "whip", "lantern", "compass", "rifle", "gun"};
    return nouns;
}

const std::unordered_set<std::string>& possession_nouns()
{
    static const std::unordered_set<std::string>& nouns = *new const std::unordered_set<std::string>([] {
        std::unordered_set<std::string> set;
        for (std::string_view noun : object_nouns())
            set.emplace(noun);
        return set;
    }());
    return nouns;
}

// Case is ignored, so "She" passes; "hers" and "they" do not.
bool is_linker_pronoun(std::string_view word)
{
    const std::string lower = pattern::unicode_lower(word);
    return lower == "he" || lower == "she" || lower == "her" || lower == "his" || lower == "him";
}

}
