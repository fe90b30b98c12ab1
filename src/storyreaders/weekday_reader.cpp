/*
 * Finds sentences of narration that name a weekday and tests whether the days counted between two
 * neighbouring statements lead from the first weekday to the second. read_weekdays runs an ordered
 * pattern list over each sentence, drops matches for a named reason and returns the rest sorted by
 * position. day_candidates depends on that order, since it compares each hit with the one just
 * before it, and day_pair turns one such pair into text and excerpts for a scorer. Hit offsets are
 * byte positions in the passage after align_word_chars, so code that slices by them must align the
 * passage again first.
 */
#include "core/case_map.hpp"
#include "storyreaders/weekday_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <unordered_set>

#include <unicode/uchar.h>

#include "storyreaders/age_reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_spans.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

// Monday-first order carries the arithmetic: an index plus a day count, modulo 7, is the index of
// the later weekday. Hits keep views of these literals, which outlive the chapter text.
constexpr std::array<std::string_view, 7> WEEKDAY_NAMES = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                      "Friday", "Saturday", "Sunday"};

// Words that, inside a pattern's adj capture, show the phrase is not a plain description of the
// day.
const std::unordered_set<std::string_view>& not_before_day_words()
{
    // The set is allocated once and not freed, so the reference stays valid even while other
    // statics are destroyed at exit.
    static const std::unordered_set<std::string_view>& words = *new const std::unordered_set<std::string_view>{
        "about",  "after", "afternoon", "almost", "and",   "another", "as",    "at",       "be",    "before",
        "but",    "by",    "day",       "days",   "each",  "evening", "every", "fifth",    "first", "following",
        "for",    "fourth", "from",     "hardly", "her",   "his",     "in",    "its",      "just",  "last",
        "like",   "morning", "my",      "nearly", "never", "next",    "night", "no",       "not",   "now",
        "of",     "on",    "one",       "only",   "or",    "other",   "our",   "over",     "past",  "previous",
        "same",   "second", "since",    "than",   "that",  "their",   "then",  "third",    "this",  "till",
        "to",     "under", "until",     "week",   "weeks", "what",    "which", "your"};
    return words;
}

// Words that turn a preceding weekday into a modifier, as in "Sunday dinner", where no story day
// is stated. Entries must be lower case because the lookup key is lowered first.
const std::unordered_set<std::string_view>& noun_use_words()
{
    static const std::unordered_set<std::string_view>& words = *new const std::unordered_set<std::string_view>{
        "afternoons", "best",      "bonnet",    "bonnets",  "boots",     "class",     "classes",   "closing",
        "clothes",    "club",      "clubs",     "coat",     "coats",     "concert",   "concerts",  "dinner",
        "dinners",    "dress",     "dresses",   "edition",  "editions",  "evenings",  "excursion", "excursions",
        "fare",       "gown",      "gowns",     "hat",      "hats",      "joint",     "law",       "laws",
        "market",     "markets",   "mornings",  "nights",   "observance", "outing",   "outings",   "paper",
        "papers",     "rest",      "scholars",  "school",   "schools",   "sermon",    "sermons",   "service",
        "services",   "shoes",     "suit",      "suits",    "supplement", "teacher",  "teachers",  "to",
        "trading",    "visit",     "visitor",   "visitors", "visits"};
    return words;
}

// Capture group indices, looked up once per pattern. count and adj are empty when the pattern has
// no group of that name.
struct DayGroups {
    std::size_t day;
    std::optional<std::size_t> count, adj;
};

// The reason a plain statement is no fixed weekday of the story's present, or nothing.
std::optional<std::string_view> plain_reason(std::string_view s, std::string_view kind, Span day)
{
    // The folded copy serves yes-or-no tests only; day holds offsets into s, so slicing uses s.
    const CowText folded = fold_dotted_i_cow(s);
    if (day_intention_pattern().is_match(folded.view()))
        return "plan";
    if (day_habit_pattern().is_match(folded.view()))
        return "habit";
    // Only this kind is tested for a subordinate clause here; the other kinds skip the check.
    if (kind == "on_day_mid" && clause_is_subordinate(s, day.start))
        return "subordinate";
    // Only the text after the weekday is searched, so a pluperfect standing before it does not
    // drop the statement.
    if (pluperfect_clause_pattern().is_match(s.substr(day.end)))
        return "earlier";
    return std::nullopt;
}

std::optional<std::string_view> word_reason(std::string_view s, const pattern::Captures& caps, const DayGroups& g,
                                            Span day)
{
    // Two separate conditions: the pattern has an adj group, and that group took part in this
    // match.
    if (g.adj && caps[*g.adj]) {
        const std::string_view adj = slice(s, *caps[*g.adj]);
        for (const Span& w : lower_word_pattern().find_all(adj)) {
            const std::string_view word = slice(adj, w);
            // One listed word is enough to refuse the match. An adj of "the next" is refused for
            // "next", while "a wet" passes.
            if (word != "the" && word != "an" && word != "a" && not_before_day_words().contains(word))
                return "not_before_day";
        }
    }
    const std::string_view after = s.substr(day.end);
    if (const auto m = weekday_suffix_pattern().captures_at(after)) {
        // When group 1 took no part in the match, the suffix counts as a possessive, so it gives
        // noun_use without a lookup in the word set.
        const std::string next = (*m)[1] ? core::ascii_lower(slice(after, *(*m)[1])) : std::string("'s");
        if (next == "'s" || noun_use_words().contains(next))
            return "noun_use";
    }
    return std::nullopt;
}

}

// The match is exact and case-sensitive, and any other text ends in stop. Day groups in the
// patterns must therefore capture just the capitalised name.
std::size_t parse_weekday(std::string_view name)
{
    for (std::size_t i = 0; i < WEEKDAY_NAMES.size(); ++i)
        if (WEEKDAY_NAMES[i] == name)
            return i;
    stop("a weekday");
}

std::uint32_t day_count_value(std::string_view phrase)
{
    const std::string lower = core::lower_case_full(phrase);
    if (lower.find("fortnight") != std::string::npos)
        return 14;
    const auto m = day_count_pattern().captures_at(lower);
    // A phrase without a number that the pattern accepts counts as one day.
    if (!m)
        return 1;
    const std::string_view number = slice(lower, *(*m)[1]);
    std::uint32_t value = 1;
    if (number != "a") {
        if (const auto word = number_word_value(number)) {
            value = static_cast<std::uint32_t>(*word);
        } else {
            // Digits are read one code point at a time, with decode_utf8 moving pos forward. "12"
            // gives 1, then 1 * 10 + 2 = 12.
            value = 0;
            for (std::size_t pos = 0; pos < number.size();)
                value = value * 10 + static_cast<std::uint32_t>(u_charDigitValue(
                                         static_cast<UChar32>(core::decode_utf8(number, pos))));
        }
    }
    const std::string_view unit = slice(lower, *(*m)[2]);
    // Weeks become days: "three" with "weeks" gives 3 * 7 = 21.
    if (unit.size() >= 4 && unit.starts_with("week"))
        value *= 7;
    return value;
}

// position is a byte offset within the sentence, not the passage. Only the clause leading up to it
// is tested, so a subordinator after the hit has no effect.
bool clause_is_subordinate(std::string_view sentence, std::size_t position)
{
    return day_subordinator_pattern().is_match(clause_before_hit(sentence, position));
}

std::vector<DayHit> read_weekdays(const std::vector<ReaderChapter>& chapters, ReasonCounts* reasons)
{
    const PatternList& patterns = weekday_patterns();
    std::vector<DayGroups> groups;
    // groups is filled in the order of patterns, so groups[i] belongs to patterns[i]. A pattern
    // without a day group stops the run before any text is read.
    for (const auto& [kind, re] : patterns) {
        const auto day = re->group_index("day");
        if (!day)
            stop("every pattern has a day");
        groups.push_back(DayGroups{*day, re->group_index("count"), re->group_index("adj")});
    }
    std::vector<DayHit> hits;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const CowText aligned = align_word_chars(chapters[c].passages[p]);
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                const std::string_view s = sentence.text;
                // Sentences with no weekday leave before the quotation test, so "dialogue" counts
                // only quoted sentences that name one.
                if (!weekday_pattern().is_match(s))
                    continue;
                if (inside_quotation(aligned.view(), sentence.start, s)) {
                    bump_reason_count(reasons, "dialogue");
                    continue;
                }
                // Day spans already accepted in this sentence. Patterns run in list order, so an
                // earlier pattern wins a weekday that a later one also matches.
                std::vector<Span> taken;
                for (std::size_t i = 0; i < patterns.size(); ++i) {
                    const DayGroups& g = groups[i];
                    for (const pattern::Captures& caps : patterns[i].second->captures_all(s)) {
                        if (!caps[g.day])
                            stop("every pattern has a day");
                        const Span day = *caps[g.day];
                        if (std::any_of(taken.begin(), taken.end(),
                                        [&](Span t) { return t.start < day.end && day.start < t.end; }))
                            continue;
                        std::optional<std::string_view> reason = word_reason(s, caps, g, day);
                        std::optional<Span> count;
                        // Still empty when the pattern has a count group that did not take part in
                        // this match.
                        if (g.count)
                            count = caps[*g.count];
                        std::size_t statement = day.start;
                        if (!reason && !count) {
                            reason = plain_reason(s, patterns[i].first, day);
                        } else if (!reason) {
                            // The count may stand on either side of the weekday, so the statement
                            // begins at whichever comes first. Counted statements skip the plan,
                            // habit and pluperfect tests of plain_reason.
                            statement = std::min(day.start, count->start);
                            if (weekday_possessive_pattern().is_match(s.substr(count->end)))
                                reason = "count_noun";
                            else if (clause_is_subordinate(s, statement))
                                reason = "subordinate";
                        }
                        // A refused match is not added to taken, so a later pattern may still
                        // accept the same weekday, or refuse it again and add a further reason
                        // count.
                        if (reason) {
                            bump_reason_count(reasons, *reason);
                            continue;
                        }
                        taken.push_back(day);
                        const std::size_t at = sentence.start;
                        // Sentence offsets become passage offsets by adding the sentence start.
                        // The values are positional and must follow the field order of DayHit. The
                        // weekday comes from the table because a view into the aligned text would
                        // dangle once the passage is done.
                        hits.push_back(DayHit{count.has_value(), count ? day_count_value(slice(s, *count)) : 0,
                                              patterns[i].first, WEEKDAY_NAMES[parse_weekday(slice(s, day))], c, p,
                                              at + statement, at + caps[0]->end, at + day.start, at + day.end, at,
                                              at + s.size()});
                    }
                }
            }
        }
    }
    // Within a sentence, hits arrive in pattern order, not text order, so they are sorted here to
    // make neighbours in the list neighbours in the story.
    std::stable_sort(hits.begin(), hits.end(), [](const DayHit& a, const DayHit& b) {
        return std::tie(a.chapter, a.passage, a.day_start) < std::tie(b.chapter, b.passage, b.day_start);
    });
    return hits;
}

// Both hits must be of one chapter with a not after b, as only a.chapter is read. The first
// sentence in between that holds a weekday or a day count decides the reason.
std::optional<std::string_view> day_between_reason(const std::vector<ReaderChapter>& chapters, const DayHit& a,
                                                   const DayHit& b)
{
    for (std::size_t p = a.passage; p <= b.passage; ++p) {
        const CowText aligned = align_word_chars(chapters.at(a.chapter).passages.at(p));
        const std::string_view text = aligned.view();
        for (const SentenceSpan& s : sentence_spans(text)) {
            const std::size_t s_end = s.start + s.text.size();
            // Clips each sentence to the gap between the hits. With sentences 0-40 and 40-90, a
            // match ending at 25 and b starting at 60, the parts searched are 25-40 and 40-60.
            // Sentences wholly outside the gap come out empty and are skipped.
            const std::size_t start = p == a.passage && a.match_end >= s.start ? a.match_end : s.start;
            const std::size_t end = p == b.passage ? std::min(s_end, b.statement_start) : s_end;
            if (start >= end || inside_quotation(text, s.start, s.text))
                continue;
            const std::string_view part = text.substr(start, end - start);
            if (weekday_pattern().is_match(part))
                return "day_between";
            if (next_day_pattern().is_match(part))
                return "count_between";
        }
    }
    return std::nullopt;
}

std::vector<CandidatePair> day_candidates(const std::vector<ReaderChapter>& chapters, const std::vector<DayHit>& hits,
                                          ReasonCounts* reasons)
{
    std::vector<CandidatePair> pairs;
    // Starting at 1 means an empty or single-hit list yields no pairs.
    for (std::size_t i = 1; i < hits.size(); ++i) {
        const DayHit& a = hits[i - 1];
        const DayHit& b = hits[i];
        // Only the later hit needs a count; the earlier one just supplies a weekday. Pairs more
        // than three passages apart or split by a scene break are passed over without a reason
        // count.
        if (!b.has_count || a.chapter != b.chapter || b.passage > a.passage + 3 ||
            scene_break_between(chapters, a.chapter, a.passage, b.passage))
            continue;
        if (const auto reason = day_between_reason(chapters, a, b)) {
            bump_reason_count(reasons, *reason);
            continue;
        }
        // Friday (4) with a count of 5 gives 9 % 7 = 2, Wednesday. If b names Wednesday the pair
        // fits; any other weekday makes it a candidate, stored as indices into hits, so that list
        // must keep its order afterwards.
        if (WEEKDAY_NAMES[(parse_weekday(a.weekday) + b.count) % 7] == b.weekday)
            bump_reason_count(reasons, "fits");
        else
            pairs.push_back(CandidatePair{i - 1, i});
    }
    return pairs;
}

models::ScorerPair day_pair(const std::vector<ReaderChapter>& chapters, const DayHit& a, const DayHit& b)
{
    // The text names the weekday the count leads to, not the one b states. Monday with a count of
    // 3 reads "Monday, then Thursday" even when b says Friday. Without a count, a's own weekday is
    // repeated.
    const std::string_view expected = WEEKDAY_NAMES[(parse_weekday(a.weekday) + (b.has_count ? b.count : 0)) % 7];
    auto anchor = [](const DayHit& h) {
        return ExcerptAnchor{h.chapter, h.passage, h.statement_start, h.sentence_start, h.sentence_end};
    };
    return models::ScorerPair{std::string(a.weekday) + ", then " + std::string(expected), "day",
                      pair_excerpt(chapters, a.chapter, a.passage, a.day_start),
                      span_excerpt(chapters, anchor(a), anchor(b), EXCERPT_BUDGET)};
}

}
