/*
 * Finds statements that years went by in a story and tests them against the ages given for its
 * people. read_years tries a list of patterns on each sentence, refuses a match for the first
 * reason that applies, and keeps the rest as hits with byte offsets and a low and high count.
 * year_candidates pairs neighbouring ages of one person around a single hit and keeps the pairs
 * that disagree with it. Candidates hold indices, so the age and year lists must stay unchanged
 * while they are in use.
 */
#include "storyreaders/years_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_spans.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::storyreaders {

namespace {

// What follows a statement: a closing mark, a word, or neither.
struct NextToken {
    std::optional<char32_t> stop;
    std::optional<std::string> word;
};

// At most one field is set. The end of the sentence is reported as the stop U'\0', which differs
// from an empty stop; both fields stay empty when neither test recognises what follows.
NextToken next_token(std::string_view after)
{
    const std::string_view rest = trim_leading_space(after);
    if (rest.empty())
        return NextToken{U'\0', std::nullopt};
    if (const auto c = stop_after_phrase(rest))
        return NextToken{c, std::nullopt};
    if (const auto m = years_next_word_pattern().find_at(rest))
        return NextToken{std::nullopt, core::ascii_lower(slice(rest, *m))};
    return {};
}

// Returns why a statement is refused, or nothing when it stands; a kind not listed here passes.
std::optional<std::string_view> kind_reason(std::string_view kind, std::string_view word, const NextToken& next,
                                            std::string_view after)
{
    if (kind == "next_year") {
        if ((!next.stop && !next.word) || years_possessive_pattern().is_match(after))
            return "noun_use";
    } else if (kind == "passed") {
        if (const auto since = years_since_pattern().find_at(after);
            since && !years_then_pattern().is_match(after.substr(since->end)))
            return "from_elsewhere";
    } else if (kind == "later") {
        // "on" and "after" need a closing mark or the end of the sentence behind them; the other
        // words fail only before "of", "in" or "than".
        if (((word == "on" || word == "after") && !next.stop) ||
            (next.word && (*next.word == "of" || *next.word == "in" || *next.word == "than")))
            return "from_elsewhere";
    } else if (kind == "after") {
        // The end of the sentence and a missing mark both give U'\0' here, so both are refused
        // along with marks other than these four.
        const char32_t c = next.stop.value_or(U'\0');
        if (c != U',' && c != U';' && c != 0x2014 && c != U'-')
            return "from_elsewhere";
    }
    return std::nullopt;
}

struct YearGroups {
    std::optional<std::size_t> n1, n2, unit, word;
};

std::optional<std::int32_t> unit_multiplier(std::string_view unit)
{
    // Allocated once and never freed, so it stays readable while other statics are destroyed at
    // exit. The keys are lower case, so callers must lower the unit first.
    static const std::map<std::string_view, std::int32_t>& units = *new const std::map<std::string_view, std::int32_t>{{"year", 1},         {"years", 1},
                                                                   {"twelvemonth", 1},  {"twelvemonths", 1},
                                                                   {"decade", 10},      {"decades", 10}};
    const auto it = units.find(unit);
    if (it == units.end())
        return std::nullopt;
    return it->second;
}

// Use low and high only when nothing is returned, because a refusal can leave high already set.
// Counts 2 and 3 with a unit worth 10 give 20 to 30; a lone count serves as both ends.
std::optional<std::string_view> count_range(std::string_view s, const pattern::Captures& caps, const YearGroups& g,
                                            std::int32_t& low, std::int32_t& high)
{
    if (!g.unit || !caps[*g.unit]) {
        low = high = 1;
        return std::nullopt;
    }
    const auto multiplier = unit_multiplier(pattern::unicode_lower(slice(s, *caps[*g.unit])));
    if (!multiplier)
        return "not_a_number";
    if (!g.n1 || !caps[*g.n1])
        stop("a count");
    const auto first = parse_year_count(slice(s, *caps[*g.n1]));
    const auto second = g.n2 && caps[*g.n2] ? parse_year_count(slice(s, *caps[*g.n2])) : first;
    if (!first || !second)
        return "not_a_number";
    high = *second * *multiplier;
    // Nine decades give 90 and pass; ten give 100 and are refused.
    if (high > 99)
        return "range";
    low = *first * *multiplier;
    // Refuses a zero count and a falling pair such as 3 and 2.
    if (low < 1 || high < low)
        return "range";
    return std::nullopt;
}

bool clause_before_matches(std::string_view before, const Regex& re)
{
    // Keeps the end of the last comma match, so only the clause nearest the statement is tested,
    // or the whole text without one.
    std::size_t start = 0;
    for (const Span& m : years_comma_clause_pattern().find_all(before))
        start = m.end;
    // The folded text is a temporary, so its view must be used within this one expression.
    return re.is_match(fold_dotted_i_cow(before.substr(start)).view());
}

bool clause_after_matches(std::string_view after, const Regex& re)
{
    const auto cut = years_clause_separator_pattern().find_at(after);
    return re.is_match(fold_dotted_i_cow(after.substr(0, cut ? cut->start : after.size())).view());
}

}

std::optional<std::int32_t> parse_year_count(std::string_view text)
{
    const std::string lower = pattern::unicode_lower(text);
    if (lower == "a" || lower == "an")
        return 1;
    return number_phrase_value(lower, UnknownNumberWord::Refuses);
}

std::vector<YearsHit> read_years(const std::vector<ReaderChapter>& chapters, ReasonCounts* reasons)
{
    const PatternList& patterns = years_patterns();
    std::vector<YearGroups> groups;
    for (const auto& [kind, re] : patterns)
        groups.push_back(
            YearGroups{re->group_index("n1"), re->group_index("n2"), re->group_index("unit"), re->group_index("word")});
    std::vector<YearsHit> hits;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const std::string& text = chapters[c].passages[p];
            // Offsets found in the aligned text later cut the original text, so both must share
            // one byte layout.
            const CowText aligned = align_word_chars(text);
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                const std::string_view s = sentence.text;
                if (!years_unit_pattern().is_match(s))
                    continue;
                // Counted once per quoted sentence with a unit word, however many statements it
                // holds.
                if (inside_quotation(aligned.view(), sentence.start, s)) {
                    bump_reason_count(reasons, "dialogue");
                    continue;
                }
                // Holds accepted matches only: an earlier pattern wins an overlap, but a match it
                // lost to a refusal does not block later patterns.
                std::vector<Span> accepted;
                for (std::size_t i = 0; i < patterns.size(); ++i) {
                    const std::string_view kind = patterns[i].first;
                    const YearGroups& g = groups[i];
                    for (const pattern::Captures& caps : patterns[i].second->captures_all(s)) {
                        if (!caps[0])
                            stop("a match");
                        const Span m = *caps[0];
                        // Ranges are half-open, so 3 to 9 and 9 to 12 do not overlap. An
                        // overlapping match is skipped without a count.
                        if (std::any_of(accepted.begin(), accepted.end(),
                                        [&](Span a) { return a.start < m.end && m.start < a.end; }))
                            continue;
                        const std::string word =
                            g.word && caps[*g.word] ? core::ascii_lower(slice(s, *caps[*g.word])) : std::string();
                        const std::string_view after = s.substr(m.end);
                        std::optional<std::string_view> reason = kind_reason(kind, word, next_token(after), after);
                        const auto n1 = g.n1 ? caps[*g.n1] : std::nullopt;
                        // Reads the whole sentence up to the first number, including matched words
                        // ahead of it. Each test runs only while no reason is set, so a match is
                        // counted under one reason.
                        if (!reason && n1 &&
                            years_hedge_before_pattern().is_match(fold_dotted_i_cow(s.substr(0, n1->start)).view()))
                            reason = "hedged";
                        if (!reason && clause_before_matches(s.substr(0, m.start), years_condition_pattern()))
                            reason = "subordinate";
                        if (!reason && clause_after_matches(after, years_intention_pattern()))
                            reason = "plan";
                        std::int32_t low = 0, high = 0;
                        if (!reason)
                            reason = count_range(s, caps, g, low, high);
                        if (reason) {
                            bump_reason_count(reasons, *reason);
                            continue;
                        }
                        accepted.push_back(m);
                        const std::string_view matched = slice(s, m);
                        // A match can begin with white space, which start must skip: a match at 4
                        // with one leading space starts at 5 within the sentence.
                        const std::size_t lead = matched.size() - trim_leading_space(matched).size();
                        const std::size_t start = sentence.start + m.start + lead, end = sentence.start + m.end;
                        hits.push_back(YearsHit{std::string(reader_trim(std::string_view(text).substr(
                                                    sentence.start + m.start, m.end - m.start))),
                                                kind, c, p, start, end, sentence.start, sentence.start + s.size(),
                                                low, high});
                    }
                }
            }
        }
    }
    // Hits of one sentence arrive pattern by pattern, so they need sorting into reading order.
    std::stable_sort(hits.begin(), hits.end(), [](const YearsHit& a, const YearsHit& b) {
        return std::tie(a.chapter, a.passage, a.start) < std::tie(b.chapter, b.passage, b.start);
    });
    return hits;
}

// Splits the passage as read_years does, so the bounds agree. A hit outside the sentences gets the
// whole passage; a chapter index out of range throws.
std::pair<std::size_t, std::size_t> year_hit_span(const std::vector<ReaderChapter>& chapters, const AgeHit& hit)
{
    const std::string& text = chapters.at(hit.chapter).passages.at(hit.passage);
    const CowText aligned = align_word_chars(text);
    for (const SentenceSpan& s : sentence_spans(aligned.view()))
        if (s.start <= hit.start && hit.start < s.start + s.text.size())
            return {s.start, s.start + s.text.size()};
    return {0, text.size()};
}

std::vector<YearsCandidate> year_candidates(const std::vector<ReaderChapter>& chapters,
                                            const std::vector<AgeHit>& ages, const std::vector<YearsHit>& years,
                                            ReasonCounts* reasons)
{
    const AgeHitsByPerson groups = age_hits_by_person(ages);
    std::vector<YearsCandidate> out;
    for (std::string_view person : groups.order) {
        const auto& members = groups.members.at(person);
        // Only neighbours are compared, so three ages give two pairs. Writing k + 1 avoids
        // unsigned wrap on an empty list.
        for (std::size_t k = 0; k + 1 < members.size(); ++k) {
            const AgeHit& e = ages[members[k]];
            const AgeHit& l = ages[members[k + 1]];
            if (e.chapter != l.chapter || l.passage > e.passage + 3)
                continue;
            if (scene_break_between(chapters, e.chapter, e.passage, l.passage)) {
                bump_reason_count(reasons, "scene_break");
                continue;
            }
            // The window closes where the later age's sentence begins, not at the age itself.
            const std::size_t s = year_hit_span(chapters, l).first;
            const auto between = hits_between_positions(years, ReaderPosition{e.chapter, e.passage, e.end},
                                                        ReaderPosition{l.chapter, l.passage, s});
            // Several statements are counted as a reason; a pair with none is passed over without
            // a count.
            if (between.size() > 1)
                bump_reason_count(reasons, "spans_between");
            if (between.size() != 1)
                continue;
            const YearsHit& y = years[between[0]];
            // One year of slack is allowed on each side. From age 20 with 10 years between, 29 to
            // 31 fit, 28 and 32 become candidates, and 19 is younger. That case must be tested
            // first, since it would also meet the candidate test.
            if (l.high < e.low)
                bump_reason_count(reasons, "younger");
            else if (l.high < e.low + y.low - 1 || e.high + y.high + 1 < l.low)
                out.push_back(YearsCandidate{members[k], members[k + 1], between[0]});
            else
                bump_reason_count(reasons, "fits");
        }
    }
    std::stable_sort(out.begin(), out.end(), [&](const YearsCandidate& a, const YearsCandidate& b) {
        const AgeHit& x = ages[a.later];
        const AgeHit& y = ages[b.later];
        return std::tie(x.chapter, x.passage, x.start) < std::tie(y.chapter, y.passage, y.start);
    });
    return out;
}

std::string format_year_count(std::int32_t low, std::int32_t high)
{
    if (low == high)
        return std::to_string(low);
    return std::to_string(low) + " to " + std::to_string(high);
}

std::string year_pair_subject(const AgeHit& earlier, const YearsHit& years)
{
    // The second part is the age to expect, without slack, not the age found: 20 plus 2 to 3 years
    // reads "20, then 22 to 23".
    return earlier.person + ", " + format_year_count(earlier.low, earlier.high) + ", then " +
           format_year_count(earlier.low + years.low, earlier.high + years.high);
}

models::ScorerPair year_pair(const std::vector<ReaderChapter>& chapters, const AgeHit& earlier, const AgeHit& later,
                     const YearsHit& years)
{
    auto anchor = [&](const AgeHit& h) {
        const auto [start, end] = year_hit_span(chapters, h);
        return ExcerptAnchor{h.chapter, h.passage, h.start, start, end};
    };
    return models::ScorerPair{year_pair_subject(earlier, years), "years", age_excerpt(chapters, earlier),
                      span_excerpt(chapters, anchor(earlier), anchor(later), EXCERPT_BUDGET)};
}

}
