/*
 * Cuts excerpts of whole sentences around a hit, finds the sentence that holds an offset and
 * counts words. Both excerpt cuts go through widen and differ in sentence pattern and final trim.
 * Hit lookups use sentence_spans instead, which joins a sentence split after an abbreviation such
 * as "Mr.", so their bounds can differ from an excerpt's. Offsets are bytes while budgets are
 * characters, and returned views point into the caller's text, which must outlive them.
 */
#include "storyreaders/reader.hpp"

#include "storyreaders/reader_text.hpp"
#include "pattern/patterns.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

const Regex& reader_sentence_pattern()
{
    static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(READER_SENTENCE_SOURCE, "reader_sentence_pattern"));
    return *re;
}

const Regex& judge_sentence_pattern()
{
    static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(JUDGE_SENTENCE_SOURCE, "judge_sentence_pattern"));
    return *re;
}

namespace {

std::size_t char_count(std::string_view text, std::size_t start, std::size_t end)
{
    return core::chars_between(text, core::ByteOffset{start}, core::ByteOffset{end});
}

// The sentence holding the position is kept whole even when it alone exceeds the budget, which
// limits only what is added. Lengths are taken before any trim, so space after the last sentence
// counts.
std::string_view widen(std::string_view text, std::size_t position, std::size_t budget, const Regex& sentence)
{
    std::vector<Span> ranges = sentence.find_all(text);
    // A match needs a character other than a stop, so empty text or "..." gives none and the whole
    // text stands in.
    if (ranges.empty())
        ranges.push_back(Span{0, text.size()});
    // Stays 0 when no match holds the position, as on the leading stops of "...Yes."; the first
    // sentence is then the centre.
    std::size_t h = 0;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        if (ranges[k].start <= position && position < ranges[k].end) {
            h = k;
            break;
        }
    }
    std::size_t first = h, last = h;
    // With a budget of 450, a centre of 200 and neighbours of 100 on the left and 200 on the
    // right, the left one joins (300) and the right one does not (500). The next pass tries both
    // sides again, and the loop ends once neither grows.
    for (bool moved = true; moved;) {
        moved = false;
        if (first > 0 && char_count(text, ranges[first - 1].start, ranges[last].end) <= budget) {
            --first;
            moved = true;
        }
        if (last + 1 < ranges.size() && char_count(text, ranges[first].start, ranges[last + 1].end) <= budget) {
            ++last;
            moved = true;
        }
    }
    return text.substr(ranges[first].start, ranges[last].end - ranges[first].start);
}

}

std::string_view reader_trim(std::string_view text)
{
    return core::trim_by(text, models::reader_space);
}

std::string_view cut_excerpt(std::string_view text, std::size_t position, std::size_t budget, const Regex& sentence)
{
    return reader_trim(widen(text, position, budget, sentence));
}

std::string_view judge_excerpt(std::string_view text, std::size_t position, std::size_t budget)
{
    return core::trim_unicode_white(widen(text, position, budget, judge_sentence_pattern()));
}

std::string fold_dotted_i(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = core::decode_utf8(text, pos);
        // Both letters take two bytes and become one, so after the first fold an offset into the
        // result no longer fits the source text.
        if (c == 0x130 || c == 0x131)
            out += 'i';
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

const std::unordered_set<std::string>& name_stop_words()
{
    // Contractions stand here with both the straight and the curly apostrophe, since a lookup
    // compares exact bytes.
    static const auto& words = *new const auto(pattern::split_words(
        "a an the and but or nor so yet for if then than when while where what which who whom whose why how "
        "as at by from in into of on to with without he she it they we you i me him her his hers its their "
        "them our us your my this that these those there here yes no oh ah well now not all one some only even "
        "still just also after before since until though although because once perhaps indeed chapter however "
        "many let good come go are is was were be do did does have has had shall would should could might must "
        "can nothing everything something every each both either neither none such very much more most never "
        "always often sometimes i'm i've i'll i'd i’m i’ve i’ll i’d it's it’s let's let’s"));
    return words;
}

Span hit_sentence_range(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                        std::size_t offset)
{
    const std::string& text = chapters.at(chapter).passages.at(passage);
    for (const SentenceSpan& s : sentence_spans(text))
        if (s.start <= offset && offset < s.start + s.text.size())
            return Span{s.start, s.start + s.text.size()};
    return Span{0, text.size()};
}

std::string_view hit_sentence_text(const std::vector<ReaderChapter>& chapters, std::size_t chapter,
                                   std::size_t passage, std::size_t offset)
{
    const std::string& text = chapters.at(chapter).passages.at(passage);
    const Span s = hit_sentence_range(chapters, chapter, passage, offset);
    return std::string_view(text).substr(s.start, s.end - s.start);
}

std::size_t chapter_word_count(const std::vector<ReaderChapter>& chapters)
{
    std::size_t words = 0;
    for (const auto& chapter : chapters) {
        for (const auto& text : chapter.passages) {
            // Reset for each passage, so the last word of one and the first of the next count as
            // two.
            bool in_word = false;
            for (std::size_t pos = 0; pos < text.size();) {
                const bool space = models::reader_space(core::decode_utf8(text, pos));
                // Adds one only where a run begins: "to  go" counts at "t" and at "g".
                words += !space && !in_word;
                in_word = !space;
            }
        }
    }
    return words;
}

std::string pair_excerpt(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                         std::size_t offset)
{
    return std::string(cut_excerpt(chapters.at(chapter).passages.at(passage), offset, EXCERPT_BUDGET,
                                   reader_sentence_pattern()));
}

}
