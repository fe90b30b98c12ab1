/*
 * Builds the excerpt that leads from one statement to a later one, looks for scene breaks between
 * passages and isolates the clause before a hit. The excerpt gathers the sentences after the
 * earlier statement and grows around the later one, falling back to pair_excerpt when there is no
 * such stretch.
 */
#include "storyreaders/reader_spans.hpp"

#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

const Regex& scene_break_line_pattern()
{
    static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(R"re(^[\s\x1c-\x1f*.\-_~#=•·–—]+$)re", "scene_break_line_pattern"));
    return *re;
}

}

std::string span_excerpt(const std::vector<ReaderChapter>& chapters, const ExcerptAnchor& a, const ExcerptAnchor& b,
                         std::size_t budget)
{
    auto own_cut = [&] { return pair_excerpt(chapters, b.chapter, b.passage, b.offset); };
    if (a.chapter == b.chapter && a.passage == b.passage && a.sentence_start == b.sentence_start)
        return own_cut();
    std::vector<std::string_view> sentences;
    std::optional<std::size_t> h;
    // Passages come from the earlier anchor's chapter alone, so both anchors must share it.
    for (std::size_t p = a.passage; p <= b.passage; ++p) {
        const std::string& text = chapters.at(a.chapter).passages.at(p);
        for (const SentenceSpan& s : sentence_spans(text)) {
            if (p == a.passage && s.start < a.sentence_end)
                continue;
            // Taken before the push, so h is the index the later statement's sentence is about to
            // get.
            if (p == b.passage && !h && s.start <= b.offset && b.offset < s.start + s.text.size())
                h = sentences.size();
            sentences.push_back(reader_trim(s.text));
        }
    }
    if (!h)
        return own_cut();
    // The extra one pays for the joining space.
    auto len = [&](std::size_t i) { return core::utf8_char_count(sentences[i]) + 1; };
    std::size_t first = *h, last = *h, total = len(*h);
    // The 360 includes the later sentence itself. With it at 100, two of 150 before it, one of 80
    // after and a budget of 450, the total goes to 250, then 330, and the second 150 no longer
    // fits.
    while (first > 0 && total + len(first - 1) <= 360)
        total += len(--first);
    while (last + 1 < sentences.size() && total + len(last + 1) <= budget)
        total += len(++last);
    while (first > 0 && total + len(first - 1) <= budget)
        total += len(--first);
    std::string out;
    for (std::size_t i = first; i <= last; ++i) {
        if (sentences[i].empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += sentences[i];
    }
    return out;
}

bool scene_break_between(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t first,
                         std::size_t last)
{
    // Passage first is not tested but last is; equal indexes give false.
    for (std::size_t p = first + 1; p <= last && last > first; ++p)
        if (scene_break_line_pattern().is_match(chapters.at(chapter).passages.at(p)))
            return true;
    return false;
}

std::string clause_before_hit(std::string_view sentence, std::size_t position)
{
    const std::string_view before = sentence.substr(0, position);
    std::size_t start = 0;
    for (const Span& m : age_clause_separator_pattern().find_all(before))
        start = m.end;
    // The clause is cut before folding because start counts bytes of the unfolded text; the
    // offsets below belong to the folded one.
    const CowText folded = fold_dotted_i_cow(before.substr(start));
    std::string out;
    std::size_t at = 0;
    for (const Span& m : day_once_more_pattern().find_all(folded.view())) {
        out.append(folded.view().substr(at, m.start - at));
        at = m.end;
    }
    out.append(folded.view().substr(at));
    return out;
}

}
