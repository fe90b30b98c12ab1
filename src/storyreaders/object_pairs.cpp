/*
 * Pairs a person's loss of a thing with that person's next use of it, and builds the texts by
 * which such a pair is judged. `object_candidates` picks the pairs as indexes into the hit list,
 * so that list must keep its order while they are in use. For a chosen pair, `object_pair` and
 * `object_evidence_text` both collect the sentences between the two hits and keep the last few
 * that mention the thing. Offsets in hits are bytes within a passage, while excerpt sizes are
 * counted in characters.
 */
#include "storyreaders/object_pairs.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "core/chars.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

constexpr std::size_t MENTIONS_KEPT = 3;
constexpr std::size_t WHOLE_MENTION_CHARS = 200;
constexpr std::size_t MENTION_HALF_WIDTH = 100;
constexpr std::size_t USE_WINDOW_BEFORE = 360;

using PhrasePatterns = std::map<std::string_view, pattern::RegexPtr>;

// Each pattern needs a determiner or a possessive name, then up to three lower-case words, then
// the noun, captured as `n`: "his old silver watch" matches, a bare "watch" does not. The map's
// keys are views of the nouns, whose text must outlive the map.
void object_lazy_pattern(const std::vector<std::string_view>& nouns, PhrasePatterns& map)
{
    for (std::string_view noun : nouns) {
        const std::string plural = object_plural(noun);
        std::vector<std::string_view> forms = {noun};
        if (plural != noun)
            forms.push_back(plural);
        const std::string source =
            R"re(\b(?:[Tt]he|[Aa]n?|[Aa]nother|[Nn]o|[Aa]ny|[Oo]ne|[Ss]ome|[Ee]very|[Hh]is|[Hh]er|[Ii]ts|[Tt]heir|[Tt]his|[Tt]hat|[Mm]y|[Yy]our|[Oo]ur|[A-Z][a-z]+['’]s)(?: [a-z]+(?:-[a-z]+)?){0,3} (?P<n>)re" +
            longest_first_alternation(forms) + R"re()\b)re";
        map.emplace(noun, pattern::compile_reader_regex_or_die(source, "object_phrase_patterns"));
    }
}

// All nouns are compiled together on the first call, and the map is kept for the rest of the run.
const PhrasePatterns& object_phrase_patterns()
{
    static const PhrasePatterns& map = *new const PhrasePatterns([] {
        PhrasePatterns m;
        object_lazy_pattern(models::object_nouns(), m);
        return m;
    }());
    return map;
}

// Whole words, in either case, that can explain why a lost thing is seen again: it was found,
// mended, replaced or lent, or it appears in a memory, dream or tale.
const Regex& recovery_word_pattern()
{
    static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(
        R"re((?i)\b(?:found|find|finding|recovered|recover|back|returned|return|restored|restore|again|mended|mend|repaired|repair|new|another|bought|buy|replaced|replace|redeemed|redeem|gift|present|lent|borrowed|spare|second|dream|dreamed|dreamt|dreams|dreaming|nightmare|remembered|remember|memory|recollection|recalled|past|ago|years|youth|vision|fancy|story|tale|days)\b)re",
        "recovery_word_pattern"));
    return *re;
}

// Entry c is the number of passages in the chapters before c. With chapters of 3 and 5 passages
// the starts are 0 and 3, so passage 2 of the second chapter is number 5 overall.
std::vector<std::size_t> global_passage_starts(const std::vector<ReaderChapter>& chapters)
{
    std::vector<std::size_t> starts;
    std::size_t total = 0;
    for (const ReaderChapter& chapter : chapters) {
        starts.push_back(total);
        total += chapter.passages.size();
    }
    return starts;
}

std::string_view hit_sentence(const std::vector<ReaderChapter>& chapters, const ObjectHit& hit)
{
    return std::string_view(chapters.at(hit.chapter).passages.at(hit.passage))
        .substr(hit.sentence_start, hit.sentence_end - hit.sentence_start);
}

// One mention sentence as an excerpt: whole when short, else about 100 characters either side of the noun.
std::string_view mention_excerpt(std::string_view sentence, std::size_t noun_offset)
{
    const std::string_view trimmed = reader_trim(sentence);
    const std::size_t length = char_count(trimmed);
    if (length <= WHOLE_MENTION_CHARS)
        return trimmed;
    // `noun_offset` is a byte offset into the untrimmed sentence. Counting characters from the end
    // of the trimmed-off lead gives `m`, the noun's place in the trimmed text.
    const std::size_t lead = static_cast<std::size_t>(trimmed.data() - sentence.data());
    const std::size_t m = core::chars_between(sentence, core::ByteOffset{lead}, core::ByteOffset{noun_offset});
    const std::u32string chars = core::to_utf32(trimmed);
    std::size_t start = 0, end = std::min(length, m + MENTION_HALF_WIDTH);
    // With `m` at 150 in 400 characters the raw cut is 50 to 250. The start then moves forward
    // past the first space and the end back to the last one, so no word is split. Neither search
    // passes the noun's first character; where no space is found, the raw cut stands.
    if (m >= MENTION_HALF_WIDTH + 1) {
        start = m - MENTION_HALF_WIDTH;
        for (std::size_t i = start; i < m; ++i) {
            if (chars[i] == U' ') {
                start = i + 1;
                break;
            }
        }
    }
    if (m + MENTION_HALF_WIDTH < length) {
        for (std::size_t i = end; i-- > m;) {
            if (chars[i] == U' ') {
                if (i > m)
                    end = i;
                break;
            }
        }
    }
    const std::size_t from = static_cast<std::size_t>(core::advance_chars(trimmed, core::ByteOffset{0}, start));
    const std::size_t to = static_cast<std::size_t>(core::advance_chars(trimmed, core::ByteOffset{0}, end));
    return reader_trim(trimmed.substr(from, to - from));
}

}

// The phrase patterns accept only the noun and the form returned here, so a noun with another
// irregular plural needs its own branch. An unchanged form, as for "spectacles", is left out of
// the pattern as a duplicate.
std::string object_plural(std::string_view noun)
{
    if (noun == "watch" || noun == "brooch" || noun == "compass")
        return std::string(noun) + "es";
    if (noun == "knife")
        return "knives";
    if (noun == "spectacles")
        return "spectacles";
    return std::string(noun) + "s";
}

std::vector<CandidatePair> cap_pairs_per_person(const std::vector<CandidatePair>& pairs,
                                                const std::vector<ObjectHit>& hits, std::size_t cap)
{
    // The count is per person over all their things, taken from the loss hit. Pairs are kept in
    // the order given, so the caller's sort decides which survive; a cap of 0 keeps none.
    std::map<std::string_view, std::size_t> kept;
    std::vector<CandidatePair> out;
    for (const CandidatePair& pair : pairs) {
        std::size_t& count = kept[hits[pair.first].person];
        if (count < cap) {
            ++count;
            out.push_back(pair);
        }
    }
    return out;
}

// Hits must come in text order, since a loss is matched only with hits later in the list. They are
// grouped by person and thing, and each group is walked on its own.
std::vector<CandidatePair> object_candidates(const std::vector<ReaderChapter>& chapters,
                                             const std::vector<ObjectHit>& hits, std::size_t cap)
{
    const std::vector<std::size_t> starts = global_passage_starts(chapters);
    auto global = [&](const ObjectHit& h) { return starts.at(h.chapter) + h.passage; };
    using Key = std::pair<std::string_view, std::string_view>;
    std::vector<Key> order;
    std::map<Key, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        auto [it, added] = groups.try_emplace(Key{hits[i].person, hits[i].thing});
        if (added)
            order.push_back(it->first);
        it->second.push_back(i);
    }
    std::vector<CandidatePair> out;
    for (const Key& key : order) {
        // An index and a flag rather than std::optional: g++ 12 at -O3 takes the optional's value
        // for possibly uninitialised, which fails the release build when warnings are errors.
        bool has_pending = false;
        std::size_t pending = 0;
        for (std::size_t i : groups[key]) {
            const ObjectHit& hit = hits[i];
            // A later loss replaces one still waiting. Hits of loss, loss, use, use give one pair,
            // the second loss with the first use.
            if (hit.role == "gone") {
                pending = i;
                has_pending = true;
                continue;
            }
            if (!has_pending)
                continue;
            const ObjectHit& loss = hits[pending];
            const bool same_passage = loss.chapter == hit.chapter && loss.passage == hit.passage;
            // Reach is counted in passages across chapter breaks and includes the limit itself.
            // Within the loss's own passage, the use must lie in a later sentence.
            if (global(hit) <= global(loss) + OBJECT_USE_REACH &&
                !(same_passage && hit.sentence_start < loss.sentence_end))
                out.push_back(CandidatePair{pending, i});
            // Cleared even when the pair was refused: the person has been seen with the thing, so
            // a later use no longer bears on this loss.
            has_pending = false;
        }
    }
    // Puts the pairs in the order of their uses. This must come before the cap, which then keeps
    // each person's earliest uses.
    std::stable_sort(out.begin(), out.end(), [&](const CandidatePair& x, const CandidatePair& y) {
        const ObjectHit& a = hits[x.second];
        const ObjectHit& b = hits[y.second];
        return std::tie(a.chapter, a.passage, a.start) < std::tie(b.chapter, b.passage, b.start);
    });
    return cap_pairs_per_person(out, hits, cap);
}

// Covers the text from the end of the loss's sentence up to the use's sentence, with neither
// included. A loss in a later chapter than the use gives an empty list.
std::vector<ObjectSentence> sentences_between_hits(const std::vector<ReaderChapter>& chapters, const ObjectHit& loss,
                                                   const ObjectHit& use)
{
    std::vector<ObjectSentence> out;
    for (std::size_t c = loss.chapter; c <= use.chapter; ++c) {
        const std::size_t first = c == loss.chapter ? loss.passage : 0;
        const std::size_t last = c == use.chapter ? use.passage + 1 : chapters[c].passages.size();
        for (std::size_t p = first; p < last; ++p) {
            const bool in_loss = c == loss.chapter && p == loss.passage;
            const bool in_use = c == use.chapter && p == use.passage;
            for (const SentenceSpan& s : sentence_spans(chapters[c].passages[p])) {
                // Stopping here rather than skipping relies on the spans coming in text order.
                if (in_use && s.start >= use.sentence_start)
                    break;
                if (in_loss && s.start < loss.sentence_end)
                    continue;
                out.push_back(ObjectSentence{c, p, s.start, s.text});
            }
        }
    }
    return out;
}

// A thing with no pattern gives no offsets. The offsets are measured in the aligned text, but
// `thing_mention_excerpts` applies them to the original sentence, so alignment must keep byte
// positions.
std::vector<std::size_t> thing_mention_offsets(std::string_view sentence, std::string_view thing)
{
    const auto it = object_phrase_patterns().find(thing);
    if (it == object_phrase_patterns().end())
        return {};
    const Regex& re = *it->second;
    const auto n = re.group_index("n");
    const CowText aligned = align_word_chars(sentence);
    std::vector<std::size_t> offsets;
    for (const pattern::Captures& caps : re.captures_all(aligned.view())) {
        // The group `n` is a required part of the pattern, so a match without it means the pattern
        // was changed wrongly, and the program stops.
        if (!n || !caps[*n]) {
            std::fputs("a noun\n", stderr);
            std::abort();
        }
        if (!noun_continues(aligned.view().substr(caps[*n]->end)))
            offsets.push_back(caps[*n]->start);
    }
    return offsets;
}

std::vector<std::string_view> thing_mention_excerpts(const std::vector<ObjectSentence>& sentences,
                                                     std::string_view thing)
{
    std::vector<std::string_view> out;
    for (const ObjectSentence& s : sentences) {
        const auto offsets = thing_mention_offsets(s.text, thing);
        // A sentence gives one excerpt, around its first mention, however often it names the
        // thing.
        if (!offsets.empty())
            out.push_back(mention_excerpt(s.text, offsets.front()));
    }
    return out;
}

// `n` limits the sentences searched, not the mentions returned; a value past the end is clamped.
// Dropping from the front keeps the mentions nearest the use, still in text order.
std::vector<std::string_view> last_thing_mentions(const std::vector<ObjectSentence>& sentences, std::string_view thing,
                                                  std::size_t n)
{
    const std::vector<ObjectSentence> first(
        sentences.begin(), sentences.begin() + static_cast<std::ptrdiff_t>(std::min(n, sentences.size())));
    std::vector<std::string_view> mentions = thing_mention_excerpts(first, thing);
    if (mentions.size() > MENTIONS_KEPT)
        mentions.erase(mentions.begin(), mentions.end() - MENTIONS_KEPT);
    return mentions;
}

// The result holds the person, the thing, an excerpt around the loss, and the text around the use,
// preceded by the last earlier mentions of the thing.
models::ScorerPair object_pair(const std::vector<ReaderChapter>& chapters, const ObjectHit& loss, const ObjectHit& use)
{
    const std::vector<ObjectSentence> between = sentences_between_hits(chapters, loss, use);
    std::size_t k0 = between.size();
    for (std::size_t k = 0; k < between.size(); ++k) {
        // Context before the use comes from its own chapter, at most two passages back. Adding 2
        // on the left avoids subtracting from an unsigned passage number of 0 or 1. When no
        // sentence qualifies, `k0` stays at the end and no earlier context is taken.
        if (between[k].chapter == use.chapter && between[k].passage + 2 >= use.passage) {
            k0 = k;
            break;
        }
    }
    std::vector<std::string_view> items;
    for (std::size_t k = k0; k < between.size(); ++k)
        items.push_back(reader_trim(between[k].text));
    // `c` is the index of the use's own sentence: earlier sentences lie below it, the rest of the
    // passage above. This needs `use.sentence_start` to be the start of a sentence in that
    // passage.
    const std::size_t c = items.size();
    for (const SentenceSpan& s : sentence_spans(chapters.at(use.chapter).passages.at(use.passage)))
        if (s.start >= use.sentence_start)
            items.push_back(reader_trim(s.text));
    // Both ends are included, and each item costs one extra character for the joining space: items
    // of 50 and 80 weigh 132.
    auto weight = [&](std::size_t from, std::size_t to) {
        std::size_t sum = 0;
        for (std::size_t i = from; i <= to; ++i)
            sum += char_count(items[i]) + 1;
        return sum;
    };
    // The window begins as the use's sentence alone, which stays even when it exceeds the budget.
    // It grows backwards to 360 characters, then forwards to the full budget, and what remains
    // goes to still earlier sentences. With a use of 100 characters after sentences of 150 and
    // 120, the first step takes the 120 (222 in all) and stops at the 150 (373).
    std::size_t start = c, end = c + 1;
    while (start > 0 && weight(start - 1, c) <= USE_WINDOW_BEFORE)
        --start;
    while (end < items.size() && weight(start, end) <= EXCERPT_BUDGET)
        ++end;
    while (start > 0 && weight(start - 1, end - 1) <= EXCERPT_BUDGET)
        --start;
    std::vector<std::string_view> window;
    for (std::size_t i = start; i < end; ++i)
        if (!items[i].empty())
            window.push_back(items[i]);
    // Only sentences before the window are searched for mentions, so none appears twice. With `k0`
    // 4 and `start` 2, those are the first six.
    const std::size_t before_window = start < c ? k0 + start : between.size();
    std::vector<std::string_view> parts = last_thing_mentions(between, loss.thing, before_window);
    // Held in a named string because `parts` stores views; a temporary would be gone before the
    // final join.
    const std::string window_text = fmt::format("{}", fmt::join(window, " "));
    parts.push_back(window_text);
    return models::ScorerPair{loss.person, loss.thing, pair_excerpt(chapters, loss.chapter, loss.passage, loss.start),
                      fmt::format("{}", fmt::join(parts, " ... "))};
}

// Unlike `object_pair`, this searches the whole gap for mentions and adds only the use's sentence,
// with no context around it.
std::string object_evidence_text(const std::vector<ReaderChapter>& chapters, const ObjectHit& loss,
                                 const ObjectHit& use)
{
    const std::vector<ObjectSentence> between = sentences_between_hits(chapters, loss, use);
    std::vector<std::string_view> parts = last_thing_mentions(between, loss.thing, between.size());
    parts.push_back(hit_sentence(chapters, use));
    return fmt::format("{}", fmt::join(parts, " "));
}

// One such word anywhere in the text is enough; empty text gives false. The folded text is kept in
// a local so that the view passed on stays valid during the match.
bool has_recovery_word(std::string_view text)
{
    const CowText folded = fold_dotted_i_cow(text);
    return recovery_word_pattern().is_match(align_word_chars(folded.view()).view());
}

}
