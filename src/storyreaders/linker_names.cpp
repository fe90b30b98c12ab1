/*
 * Pulls people's names out of text by pattern and rule, then groups the mentions into the few
 * people named most recently. Extraction finds capitalised runs, trims them word by word and
 * records each survivor with its byte place in the text. Indexing then reads the whole mention
 * list twice: first for the names that stand alone, then to file each mention under its key. The
 * single-word lists and keys are views into the mentions, so those mentions must stay alive and
 * unchanged while the views are in use.
 */
#include "storyreaders/linker_names.hpp"

#include <algorithm>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::storyreaders {

namespace {

bool is_stop_word(std::string_view word) { return name_stop_words().contains(normalize_word(word)); }

bool is_title_word(std::string_view word) { return models::title_words().contains(normalize_word(word)); }

std::string join(const std::vector<std::string_view>& words)
{
    std::string out;
    for (std::string_view w : words) {
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

}

std::vector<Span> find_name_candidates(std::string_view text)
{
    std::vector<Span> out;
    const pattern::RegexSearcher runs(name_run_pattern(), text);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const auto m = runs.find_at(pos);
        if (!m)
            break;
        // The character before a match is tested whole: stepping back one byte could land inside a
        // multi-byte letter. When it belongs to a name the match began mid-word, so the search
        // resumes one character on and can still find a later word of the same run.
        if (m->start > 0) {
            const std::size_t before = core::floor_char_boundary(text, m->start - 1);
            if (name_char_pattern().is_match(text.substr(before, m->start - before))) {
                pos = m->start + core::utf8_char_length(text, m->start);
                continue;
            }
        }
        out.push_back(*m);
        // Moves on at least one byte, so an empty match cannot hold the loop in place.
        pos = std::max(m->end, m->start + 1);
    }
    return out;
}

std::string normalize_word(std::string_view word)
{
    std::string out = pattern::unicode_lower(word);
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

// A name that crosses `limit` is seen only up to it. Starts found in the cut text are valid in
// `text` too, since both begin at the same byte.
std::vector<NameMention> extract_names(std::string_view text, std::size_t limit)
{
    const std::string_view searched = text.substr(0, std::min(limit, text.size()));
    std::vector<NameMention> out;
    for (const Span& candidate : find_name_candidates(searched)) {
        std::vector<std::string_view> words =
            models::collect_name_words(searched.substr(candidate.start, candidate.end - candidate.start));
        // A full stop on a word that is no title ends the sentence, so the words after it are
        // dropped: "Brown. Then" keeps "Brown." alone. The last word is not tested, having nothing
        // after it to drop.
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i].ends_with('.') && !models::title_words().contains(normalize_word(words[i]))) {
                words.resize(i + 1);
                break;
            }
        }
        std::size_t start = candidate.start;
        // Each dropped opener moves `start` to the next word. The search begins after the dropped
        // word, so equal text earlier on is not taken for it.
        while (!words.empty() && is_stop_word(words.front())) {
            const std::size_t after = static_cast<std::size_t>(words.front().data() - text.data()) +
                                      words.front().size();
            words.erase(words.begin());
            if (!words.empty())
                start = text.find(words.front(), after);
        }
        if (words.empty())
            continue;
        while (words.size() >= 2 && is_stop_word(words.back()))
            words.pop_back();
        // One ending at most comes off, the possessive being tried before the full stop. The curly
        // apostrophe takes several bytes, hence the measured length.
        std::string_view& last = words.back();
        if (last.ends_with("'s"))
            last.remove_suffix(2);
        else if (last.ends_with("’s"))
            last.remove_suffix(std::string_view("’s").size());
        else if (last.ends_with('.'))
            last.remove_suffix(1);
        const std::string name = join(words);
        // At least one word must be neither stop word nor title, so a title alone is no name. The
        // lower-case test below also drops runs written wholly in capitals.
        const bool qualifies = std::any_of(words.begin(), words.end(), [](std::string_view w) {
            return !is_stop_word(w) && !is_title_word(w);
        });
        if (!qualifies || !lowercase_letter_pattern().is_match(name))
            continue;
        const std::size_t chars = core::to_utf32(name).size();
        // The end is counted in characters from `start` over the cleaned name, which leaves a
        // removed possessive outside the span.
        out.push_back(NameMention{name, start, core::to_size(core::advance_chars(text, core::ByteOffset{start}, chars))});
    }
    return out;
}

std::vector<std::string_view> single_word_names(const std::vector<NameMention>& mentions)
{
    std::vector<std::string_view> single;
    for (const NameMention& m : mentions)
        if (m.name.find(' ') == std::string::npos)
            single.push_back(m.name);
    return single;
}

std::string_view linker_name_key(std::string_view name, const std::vector<std::string_view>& single_words)
{
    const std::size_t space = name.find(' ');
    if (space == std::string_view::npos)
        return name;
    const std::string_view first = name.substr(0, space);
    if (std::find(single_words.begin(), single_words.end(), first) != single_words.end() && !is_title_word(first))
        return first;
    return name;
}

std::vector<LinkerNameEntry> index_linker_names(const std::vector<NameMention>& mentions)
{
    // Gathered from all mentions before any is filed, so a full name joins its short form even
    // when the short form comes later.
    const std::vector<std::string_view> single = single_word_names(mentions);
    std::vector<LinkerNameEntry> entries;
    for (const NameMention& m : mentions) {
        const std::string_view key = linker_name_key(m.name, single);
        auto it = std::find_if(entries.begin(), entries.end(), [&](const LinkerNameEntry& e) { return e.key == key; });
        if (it == entries.end()) {
            entries.push_back(LinkerNameEntry{std::string(key), {}});
            it = entries.end() - 1;
        }
        it->mentions.emplace_back(m.start, m.end);
    }
    // Sorts by the start of each entry's last mention, latest first, which relies on mentions
    // arriving in text order. No entry is empty, as one is created only when a mention is about to
    // be added. The cut below must follow the sort, or it would keep the first people named
    // instead of the latest.
    std::stable_sort(entries.begin(), entries.end(), [](const LinkerNameEntry& a, const LinkerNameEntry& b) {
        return a.mentions.back().first > b.mentions.back().first;
    });
    if (entries.size() > LINKER_NAME_ENTRIES)
        entries.resize(LINKER_NAME_ENTRIES);
    return entries;
}

}
