/*
 * Finds the people of a manuscript and their gender from its wording alone. A first pass weighs
 * capitalised words inside sentences against lower-case words to get candidate names; a second
 * counts, for each candidate, the sentences that tag it as a speaker or titled person and those
 * where "he" or "she" follows it. name_stats turns these counts into the index. Both passes match
 * on text from align_word_chars but use the offsets on the original too, so the two must agree
 * byte for byte in position.
 */
#include "storyreaders/people_index.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "storyreaders/name_stats.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

// The four characters before `pos`, fewer at the start of the text.
std::string_view window_before(std::string_view text, std::size_t pos)
{
    // Going back one byte and then down to a character boundary moves by one whole character, so
    // the window does not begin inside a multi-byte one.
    std::size_t start = pos;
    for (int n = 0; n < 4 && start > 0; ++n)
        start = core::floor_char_boundary(text, start - 1);
    return text.substr(start, pos - start);
}

bool starts_sentence(std::string_view text, std::size_t pos)
{
    const std::string_view window = window_before(text, pos);
    // The window equals a lone newline only when that newline is the first character of the text;
    // other positions are left to the pattern.
    return window == "\n" || sentence_start_context_pattern().is_match(window);
}

// Sentences that end where a reader space follows ".", "!" or "?"; the run of spaces belongs to
// neither neighbour, and leading spaces stay with the first sentence.
std::vector<std::string_view> speaker_sentences(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Going byte by byte is sound because ".", "!" and "?" do not occur inside a multi-byte UTF-8
    // character. "Hi. Tom ran." gives "Hi." and "Tom ran.", while "3.5" is not split.
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        std::size_t next = pos + 1;
        if ((c == '.' || c == '!' || c == '?') && next < text.size()) {
            std::size_t after = next;
            if (models::reader_space(core::decode_utf8(text, after))) {
                out.push_back(text.substr(start, next - start));
                std::size_t skip = next;
                while (skip < text.size()) {
                    std::size_t p = skip;
                    if (!models::reader_space(core::decode_utf8(text, p)))
                        break;
                    skip = p;
                }
                start = pos = skip;
                continue;
            }
        }
        pos = next;
    }
    // Takes the last sentence, whose end mark has no space behind it; after trailing spaces start
    // equals the size and no empty piece is added.
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

// Three forms count: a title before the name, the name before a speech verb with at most one word
// between ("Tom quietly said"), and the verb before the name ("said Tom"). The name goes in
// unescaped, so it must hold no regex characters.
std::string speaker_source(std::string_view name)
{
    std::string titles;
    for (std::string_view t : people_titles()) {
        if (!titles.empty())
            titles += '|';
        titles += t;
    }
    const std::string verbs =
        R"re(\b(said|says|asked|replied|cried|answered|exclaimed|whispered|thought|smiled|laughed|nodded|called|shouted|muttered|yelled)\b)re";
    const std::string n(name);
    return "\\b(?:" + titles + ")\\.? " + n + "\\b|\\b" + n + "(?:'s|’s)? (?:\\w+ )?" + verbs + "|" + verbs + ",? " +
           n + "\\b";
}


}

// A manuscript of exactly the limit counts as large. It then takes 8 mentions and 3 tags to be
// listed, against 2 and 1 in a smaller one.
PeopleIndex people_in_passages(const std::vector<ReaderChapter>& chapters, std::size_t manuscript_words,
                               std::size_t large_manuscript_words)
{
    const bool large = manuscript_words >= large_manuscript_words;
    const NameSet names = collect_people_names(chapters, large ? 8 : 2);
    return attribute_speakers(chapters, names, large ? 3 : 1);
}

NameSet collect_people_names(const std::vector<ReaderChapter>& chapters, std::size_t minimum_mentions)
{
    CapitalisedCounts capitalised;
    LowerCaseCounts lower;
    for (const auto& chapter : chapters) {
        for (const std::string& text : chapter.passages) {
            const CowText aligned = align_word_chars(text);
            for (const Span& m : people_word_pattern().find_all(aligned.view())) {
                const std::string_view word = std::string_view(text).substr(m.start, m.end - m.start);
                if (word[0] >= 'a' && word[0] <= 'z')
                    ++lower[std::string(word)];
                else if (!starts_sentence(text, m.start))
                    ++capitalised[word];
            }
        }
    }
    return names_from_word_counts(capitalised, lower, minimum_mentions);
}

PeopleIndex attribute_speakers(const std::vector<ReaderChapter>& chapters, const NameSet& candidates,
                               std::size_t minimum_tags)
{
    CountMap tags, he, she;
    // Each name's regex is compiled at its first use and kept. The keys are views into candidates,
    // which must therefore stay unchanged during the call.
    std::unordered_map<std::string_view, pattern::RegexPtr> speaker;
    auto speaker_pattern = [&](std::string_view name) -> const Regex& {
        auto& slot = speaker[name];
        if (!slot) {
            auto re = pattern::compile_reader_regex(speaker_source(name));
            if (!re)
                stop("a name is letters only");
            slot = std::move(*re);
        }
        return *slot;
    };
    for (const auto& chapter : chapters) {
        for (const std::string& text : chapter.passages) {
            for (std::string_view sentence : speaker_sentences(text)) {
                const CowText aligned = align_word_chars(sentence);
                std::vector<std::string_view> present;
                for (const Span& m : long_capitalised_word_pattern().find_all(aligned.view())) {
                    const auto it = candidates.find(aligned.view().substr(m.start, m.end - m.start));
                    if (it == candidates.end())
                        continue;
                    // Lists a name once per sentence, so repeating it there adds neither a second
                    // tag nor doubt about whom a pronoun means.
                    if (std::find(present.begin(), present.end(), std::string_view(*it)) == present.end())
                        present.push_back(*it);
                }
                for (std::string_view name : present)
                    if (speaker_pattern(name).is_match(aligned.view()))
                        ++tags[std::string(name)];
                // With two candidates in the sentence, a "he" or "she" could belong to either, so
                // only a sole name gives evidence of gender.
                if (present.size() != 1)
                    continue;
                const std::size_t at = sentence.find(present.front());
                if (at == std::string_view::npos)
                    stop("the name is in its sentence");
                // The search starts at the name, so a pronoun standing before it is ignored.
                const auto caps = he_she_pattern().captures_at(aligned.view().substr(at));
                if (!caps || !(*caps)[1])
                    continue;
                // Two bytes are enough, as the first letter already tells "he" from "she".
                const std::string_view pronoun = aligned.view().substr(at + (*caps)[1]->start, 2);
                if (core::ascii_lower(pronoun[0]) == 'h')
                    ++he[std::string(present.front())];
                else
                    ++she[std::string(present.front())];
            }
        }
    }
    // The zeros only carry the candidate names into name_stats; the evidence is in the other three
    // maps.
    CountMap candidate_map;
    for (const std::string& name : candidates)
        candidate_map.emplace(name, 0);
    PeopleIndex out;
    // A minimum of 0 is raised to 1 before it reaches name_stats.
    for (auto& [name, gender] : name_stats(candidate_map, tags, he, she, std::max<std::size_t>(minimum_tags, 1)))
        out.emplace(std::move(name), gender);
    return out;
}

}
