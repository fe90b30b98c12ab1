/*
 * Reads which known person a sentence puts at which named place, then pairs one person's
 * successive, differing whereabouts. read_places builds its patterns from the people's names; each
 * match goes through PlaceWalk, which settles the person first and the place second, and the hits
 * are sorted into reading order. place_candidates depends on that order, and also needs the index
 * from capitalised_word_counts, built from the same chapters, to drop pairs of places that another
 * sentence names together. Its results are positions in the hit vector, so that vector must stay
 * unchanged until place_pair has turned the chosen hits into excerpts.
 */
#include "storyreaders/place_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <unordered_set>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_spans.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"

namespace mirefold::storyreaders {

namespace {

using WordSet = std::unordered_set<std::string_view>;

// Second words that make a two-word name a street, building or room: "Baker Street" is turned down
// as "local". classify_place tests this set before non_place_words, which shares entries such as
// "House" and "Church", so those words reject the whole name when they come second instead of
// being cut off it.
const WordSet& place_suffix_words()
{
    // Built on the first call and never destroyed, so it stays usable while other statics are torn
    // down. The views point at string literals; an entry made from a temporary string would
    // dangle.
    static const WordSet& words = *new const WordSet{
        "Street", "Square", "Road", "Lane", "Place", "Row", "Gardens", "Terrace", "Crescent", "Walk", "Station",
        "Bridge", "Church", "Chapel", "Gate", "Corner", "Market", "Wharf", "Quay", "Docks", "Yard", "Close", "Hill",
        "Park", "Street's", "Avenue", "Mews", "Buildings", "Inn", "Hotel", "Arms", "Theatre", "Cathedral", "Abbey",
        "Gaol", "Prison", "House", "Hall", "Court", "Manor", "Castle", "Lodge", "Grange", "Cottage", "Farm",
        "Towers", "Priory", "Rectory", "Vicarage", "Parsonage", "Villa", "Palace", "Barracks", "Mill", "Manse",
        "Office", "Bank", "Exchange", "Hospital", "School", "College", "University", "Room", "Rooms"};
    return words;
}

// Names too wide to pin a person down. They count as either word of the name, so both "York" and
// "New York" are "broad".
const WordSet& broad_place_words()
{
    static const WordSet& words = *new const WordSet{
        "England", "Scotland", "Ireland", "Wales", "Britain", "Europe", "France", "Italy", "Germany", "Spain",
        "Portugal", "Russia", "Austria", "Switzerland", "Holland", "Belgium", "America", "Canada", "India",
        "Australia", "Africa", "Asia", "China", "Egypt", "Greece", "Turkey", "Prussia", "Sweden", "Norway",
        "Denmark", "Poland", "Hungary", "Mexico", "Brazil", "Japan", "Persia", "Arabia", "Palestine", "Syria",
        "Jamaica", "Indies", "States", "Continent", "North", "South", "East", "West", "Town", "City", "Country",
        "Kingdom", "Empire", "Colonies", "Colony", "Province", "County", "Shire", "Highlands", "Lowlands",
        "Midlands", "London", "Paris", "Rome", "Edinburgh", "Dublin", "Glasgow", "Liverpool", "Manchester",
        "Birmingham", "Bristol", "Vienna", "Berlin", "Madrid", "Lisbon", "Naples", "Venice", "Florence", "Milan",
        "Brussels", "Amsterdam", "Petersburg", "Moscow", "Constantinople", "Calcutta", "Bombay", "Madras", "Delhi",
        "Cairo", "Washington", "Boston", "Philadelphia", "Chicago", "York", "Orleans", "Francisco", "Sydney",
        "Melbourne", "Toronto", "Montreal", "Quebec"};
    return words;
}

// Capitalised words that are no place. As the first word they reject the name; as the second they
// are merely cut off, unless place_suffix_words or broad_place_words already settled the case.
const WordSet& non_place_words()
{
    static const WordSet& words = *new const WordSet{
        "Christmas", "Easter", "Michaelmas", "Whitsuntide", "Whitsun", "Lent", "Advent", "Midsummer", "Candlemas",
        "Lammas", "Heaven", "Hell", "God", "Paradise", "Providence", "Christ", "Jesus", "Scripture", "Bible",
        "Parliament", "Chancery", "Court", "Church", "Chapel", "Mass", "Nature", "Time", "Fate", "Fortune", "Love",
        "Truth", "Death", "Life", "Spring", "Summer", "Autumn", "Winter", "Earth", "English", "French", "German",
        "Latin", "Greek", "Italian", "Spanish", "Dutch", "Russian", "Hebrew", "Irish", "Scotch", "Scottish",
        "Welsh", "Lord", "Lady", "Sir", "Mr", "Mrs", "Miss", "Ms", "Dr", "Saint", "St", "Captain", "Colonel",
        "Major", "General", "Master", "King", "Queen", "Prince", "Princess", "Duke", "Duchess", "Majesty",
        "Highness", "Ladyship", "Lordship", "Grace", "Mamma", "Papa", "Mother", "Father", "Aunt", "Uncle",
        "Chapter", "Book", "Part", "Volume", "The", "This", "That", "His", "Her", "Their", "Its", "Our", "My",
        "Your", "One", "All", "Some", "Any", "Every", "Each", "No", "It", "He", "She", "They", "We", "You", "I",
        "Heavens", "Lords", "Commons", "Office", "Society", "Company", "Bank", "Exchange", "Hospital", "School",
        "College", "University", "Army", "Navy", "Regiment", "Service", "Government", "Ministry", "Cabinet",
        "House", "Hall", "Manor", "Castle", "Lodge", "Grange", "Cottage", "Farm", "Towers", "Priory", "Rectory",
        "Vicarage", "Parsonage", "Villa", "Palace", "Barracks", "Mill", "Manse", "Room", "Rooms"};
    return words;
}

// Handled like non_place_words: "in March" is rejected, while "at Oakford Monday" is cut to
// "Oakford".
const WordSet& calendar_words()
{
    static const WordSet& words = *new const WordSet{"January", "February", "March",  "April",    "May",       "June",     "July",
                                  "August",  "September", "October", "November", "December", "Monday",   "Tuesday",
                                  "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return words;
}

// Words between a stay verb and "at" or "in" that tie the place to something other than the
// person's stay: with the gap "for letters", "Anna waited for letters in Oakford" says where the
// letters are. One such word drops the match.
const WordSet& gap_stop_words()
{
    static const WordSet& words = *new const WordSet{"to",      "of",      "for",     "war",      "not",      "from",
                                  "news",    "word",    "about",   "sight",    "heard",    "never",
                                  "toward",  "letter",  "battle",  "towards",  "letters",  "thought",
                                  "hearing", "thinking", "dreaming", "remembering"};
    return words;
}

// Up to two adverbs, each taking its own optional comma and trailing space. Because the space is
// inside the repeated group, zero adverbs leave no stray space, and whatever follows in a pattern
// must start without one.
const std::string& WHEREABOUTS_ADVERBS = *new const std::string("(?:(?:comfortably settled|all this while|at that moment|at this moment|all the while|at that time|"
    "at this time|by this time|quite alone|once again|once more|meanwhile|at last|by then|in fact|standing|"
    "stopping|already|by now|lodging|settled|sitting|staying|waiting|indeed|safely|again|alone|still|there|"
    "back|safe|then|now),? ){0,2}");
// One or two capitalised words of three or more letters. A leading "the " is matched outside the
// place group, so "at the Grange" yields "Grange".
const std::string& PLACE_NAME_GROUP = *new const std::string("(?P<the>the )?(?P<place>[A-Z][a-z]{2,}(?: [A-Z][a-z]{2,})?)");
const std::string& STAY_VERBS = *new const std::string("(?:sat|stood|lay|slept|waited|stayed|remained|lingered|lodged|stopped|dined|breakfasted|supped)");
const std::string& OPENERS = *new const std::string("(?:(?:And|But|Now|Then|Yet|Still|So|Meanwhile|There) )?");

// A clause opened by one of these words states a time, condition or reason, not plainly where
// somebody is. person_of looks for them ahead of the name, in any letter case.
const Regex& place_subordinator_pattern()
{
    static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(
        R"re(\b(?i:when|whenever|since|until|till|before|after|if|unless|though|although|because|whether|lest|as soon as|by the time|ever since|from the time|in case|as if|as though|once)\b)re",
        "place_subordinator_pattern"));
    return *re;
}

// Whole words of one capital and at least one small letter, so "I" and all-capital words stay out
// of the index.
const Regex& capitalised_word_pattern()
{
    static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(R"re(\b[A-Z][a-z]+\b)re", "capitalised_word_pattern"));
    return *re;
}

// One pattern text per sentence shape, with names as an alternation of the known people. "pron" is
// anchored to the sentence start, behind at most one opener, because a pronoun is resolved from
// the previous sentence and a name earlier in its own sentence could claim it.
PatternTexts place_texts(const std::string& names)
{
    const std::string x = "\\b" + optional_title_prefix() + "(?P<x>" + names + ")";
    // Copula shapes take adverbs alone before "at" or "in", while stay verbs also allow a gap of
    // other words. In "pron" both shapes share one pattern, so its gap group stays unset for "He
    // was at Oakford".
    return {
        {"copula", x + " (?:was|is) " + WHEREABOUTS_ADVERBS + "(?:at|in) " + PLACE_NAME_GROUP},
        {"who", x + ", who (?:was|is) " + WHEREABOUTS_ADVERBS + "(?:at|in) " + PLACE_NAME_GROUP},
        {"stay", x + " " + WHEREABOUTS_ADVERBS + STAY_VERBS + "(?P<gap>" + WORD_GAP + ") (?:at|in) " + PLACE_NAME_GROUP},
        {"pron", "^[\\s\\x1c-\\x1f]*" + OPENERS + "(?P<p>[Hh]e|[Ss]he) (?:(?:was|is) " + WHEREABOUTS_ADVERBS + "|" +
                     WHEREABOUTS_ADVERBS + STAY_VERBS + "(?P<gap>" + WORD_GAP + ") )(?:at|in) " + PLACE_NAME_GROUP},
    };
}

// A compiled pattern with its group numbers looked up once. x, p and gap are empty for kinds whose
// text lacks that group. kind is a view that is also copied into each PlaceHit, so its text must
// outlive the hits.
struct PlacePattern {
    std::string_view kind;
    pattern::RegexPtr re;
    std::size_t place;
    std::optional<std::size_t> x, p, gap;
};

// The accepted place text of a match (a prefix of the group), or the reason it is no place.
struct Classified {
    // One of the two is always empty: a rejection has a reason and no place, an accepted name has
    // a place and no reason.
    std::string_view place;
    std::string_view reason;
};

// Decides on the second word first, since it can reject the name or shorten it, then on what
// follows the kept part, then on the first word. "Lyme Regis", with neither word listed, is kept
// whole.
Classified classify_place(std::string_view sentence, Span group, const PeopleIndex& people)
{
    const std::string_view text = slice(sentence, group);
    const std::size_t space = text.find(' ');
    std::string_view kept = text;
    if (space != std::string_view::npos) {
        const std::string_view second = text.substr(space + 1);
        if (place_suffix_words().contains(second))
            return {{}, "local"};
        if (broad_place_words().contains(second))
            return {{}, "broad"};
        // A known person, a calendar word or a non-place as second word probably starts something
        // new, so the first word alone goes on to the checks below.
        if (people.contains(second) || non_place_words().contains(second) || calendar_words().contains(second))
            kept = text.substr(0, space);
    }
    // Measured from the end of the kept part. "at Brackley's" means somebody's house or shop, and
    // a hyphen makes the name part of a compound; both the plain and the typographic signs are
    // tested.
    const std::string_view after = sentence.substr(group.start + kept.size());
    if (after.starts_with("'s") || after.starts_with("\u2019s") || after.starts_with("-") ||
        after.starts_with("\u2010"))
        return {{}, "possessive"};
    const std::string_view first = kept.substr(0, kept.find(' '));
    if (people.contains(first))
        return {{}, "person"};
    if (non_place_words().contains(first) || calendar_words().contains(first))
        return {{}, "not_a_place"};
    if (broad_place_words().contains(first))
        return {{}, "broad"};
    return {kept, {}};
}

// State for one walk over the chapters. It refers to the people and patterns without owning them,
// so both must outlive it; hits gather pattern by pattern within a sentence and are not yet
// sorted.
struct PlaceWalk {
    const PeopleIndex& people;
    const std::vector<PlacePattern>& patterns;
    ReasonCounts* reasons;
    std::vector<PlaceHit> hits;

    // Gives the person the match speaks of, or nothing after counting the reason. The view points
    // into the sentence for a name and into people for a pronoun, so take copies it into the hit.
    std::optional<std::string_view> person_of(const PlacePattern& pat, std::string_view s, const pattern::Captures& caps,
                                              const std::vector<std::string_view>& previous)
    {
        if (pat.kind != "pron") {
            if (!pat.x || !caps[*pat.x])
                stop("every pattern but pron has x");
            const Span x = *caps[*pat.x];
            // Looks at the clause up to the name: "If Anna was at Oakford" is dropped as
            // "subordinate". Pronoun matches skip this, as their pattern leaves no room for such a
            // word before the pronoun.
            if (place_subordinator_pattern().is_match(clause_before_hit(s, x.start))) {
                bump_reason_count(reasons, "subordinate");
                return std::nullopt;
            }
            return slice(s, x);
        }
        if (!pat.p || !caps[*pat.p])
            stop("pron has p");
        const std::string p = core::ascii_lower(slice(s, *caps[*pat.p]));
        // The pattern admits just "he" and "she", so anything but "he" here is "she".
        const auto person = resolve_pronoun(previous, p == "he" ? Gender::male : Gender::female, people);
        if (!person)
            bump_reason_count(reasons, "pron_unclear");
        return person;
    }

    // Runs the checks in turn and stops at the first failure, so a match adds at most one reason.
    // A rejected match leaves accepted untouched, and a later pattern may still claim the same
    // words.
    void take(const PlacePattern& pat, const SentenceSpan& sentence, std::size_t chapter, std::size_t passage,
              const pattern::Captures& caps, const std::vector<std::string_view>& previous, std::vector<Span>& accepted)
    {
        const std::string_view s = sentence.text;
        if (!caps[pat.place])
            stop("a place");
        const Span group = *caps[pat.place];
        // Spans are half-open: [20, 27) clashes with [20, 33) but not with [27, 30). The first
        // pattern to have a place accepted keeps it, and later matches on it go uncounted.
        if (std::any_of(accepted.begin(), accepted.end(),
                        [&](Span a) { return a.start < group.end && group.start < a.end; }))
            return;
        if (pat.gap && caps[*pat.gap]) {
            const auto words = models::collect_name_words(slice(s, *caps[*pat.gap]));
            if (std::any_of(
                    words.begin(), words.end(), [](std::string_view w) { return gap_stop_words().contains(w); })) {
                bump_reason_count(reasons, "gap");
                return;
            }
        }
        const auto person = person_of(pat, s, caps, previous);
        if (!person)
            return;
        const Classified place = classify_place(s, group, people);
        if (!place.reason.empty()) {
            bump_reason_count(reasons, place.reason);
            return;
        }
        // Records the shortened place, not the whole group, so words cut off by classify_place
        // stay free for another match.
        accepted.push_back(Span{group.start, group.start + place.place.size()});
        // Shifts the place from sentence offsets to those of sentence_start: a sentence at 100
        // with "Oakford" at 15 gives 115 to 122.
        const std::size_t start = sentence.start + group.start;
        hits.push_back(PlaceHit{std::string(*person), std::string(place.place), pat.kind, chapter, passage, start,
                                start + place.place.size(), sentence.start, sentence.start + s.size()});
    }

    void read_sentence(std::size_t chapter, std::size_t passage, const SentenceSpan& sentence,
                       const std::vector<std::string_view>& previous)
    {
        // Cheap test before the regexes: every pattern needs a small "at" or "in" with a space on
        // both sides.
        if (sentence.text.find(" at ") == std::string_view::npos &&
            sentence.text.find(" in ") == std::string_view::npos)
            return;
        // Shared by all patterns but fresh for each sentence, because the spans are offsets within
        // that sentence.
        std::vector<Span> accepted;
        for (const PlacePattern& pat : patterns)
            for (const pattern::Captures& caps : pat.re->captures_all(sentence.text))
                take(pat, sentence, chapter, passage, caps, previous, accepted);
    }
};

// Each pattern must have a place group, which take reads without asking; the other groups are
// optional here and checked where they are used.
std::vector<PlacePattern> compile_places(const std::string& names)
{
    std::vector<PlacePattern> out;
    for (auto& [kind, re] : compile_place_patterns(place_texts(names))) {
        const auto place = re->group_index("place");
        if (!place)
            stop("every pattern has a place");
        out.push_back(PlacePattern{kind, re, *place, re->group_index("x"), re->group_index("p"), re->group_index("gap")});
    }
    return out;
}

// Splits at single spaces into views of the argument, which must outlive them. An empty place
// gives one empty word.
std::vector<std::string_view> place_words(std::string_view place)
{
    std::vector<std::string_view> words;
    for (std::size_t start = 0;;) {
        const std::size_t space = place.find(' ', start);
        // For the last word space is npos, and substr clips the oversized length to the end of the
        // text.
        words.push_back(place.substr(start, space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

// Uses the same three fields as the capitalised word index, so a hit's own sentence can be found
// there by equality.
SentencePosition position_of(const PlaceHit& h) { return SentencePosition{h.chapter, h.passage, h.sentence_start}; }

ExcerptAnchor anchor_of(const PlaceHit& h)
{
    return ExcerptAnchor{h.chapter, h.passage, h.place_start, h.sentence_start, h.sentence_end};
}

}

// Example: for "she" after a sentence with Anna, Tom and Anna again, Tom is passed over, the
// repeat is ignored, and Anna is returned. Anna and Mary together give nothing, as does an empty
// list. The result is a view into people.
std::optional<std::string_view> resolve_pronoun(const std::vector<std::string_view>& previous, Gender gender,
                                                const PeopleIndex& people)
{
    std::optional<std::string_view> found;
    for (std::string_view name : previous) {
        // Tested for every name, even once one has been found: a person of unknown gender might be
        // the one meant, so guessing stops there.
        const auto it = people.find(name);
        if (it == people.end() || it->second == Gender::unknown)
            return std::nullopt;
        if (it->second != gender || found == it->first)
            continue;
        if (found)
            return std::nullopt;
        found = it->first;
    }
    return found;
}

std::vector<PlaceHit> read_places(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                                  ReasonCounts* reasons)
{
    const auto names = capitalised_people_names(people);
    // Without names there is nothing for the x group to match.
    if (names.empty())
        return {};
    const std::vector<PlacePattern> patterns = compile_places(word_alternation(names));
    PlaceWalk walk{people, patterns, reasons, {}};
    walk_reader_sentences(chapters, people,
        [&](std::size_t c, std::size_t p, std::string_view, const SentenceSpan& sentence,
            const std::vector<std::string_view>& previous) { walk.read_sentence(c, p, sentence, previous); });
    // Matches arrive pattern by pattern, so a "stay" hit early in a sentence can follow a "copula"
    // hit late in it. place_candidates takes neighbours in this order as successive whereabouts.
    sort_reader_hits(walk.hits, [](const PlaceHit& h) { return std::tie(h.chapter, h.passage, h.place_start); });
    // hits is a member of walk, so a plain return would copy the vector.
    return std::move(walk.hits);
}

// Visits chapters, passages and sentences in order, which keeps each word's position list
// ascending.
CapitalisedWordIndex capitalised_word_counts(const std::vector<ReaderChapter>& chapters)
{
    CapitalisedWordIndex index;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            // Held in a named variable because the sentence spans, and the words sliced from them,
            // view its text.
            const CowText aligned = align_word_chars(chapters[c].passages[p]);
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                const SentencePosition at{c, p, sentence.start};
                for (const Span& m : capitalised_word_pattern().find_all(sentence.text)) {
                    const std::string_view word = slice(sentence.text, m);
                    auto it = index.find(word);
                    if (it == index.end())
                        it = index.emplace(std::string(word), std::vector<SentencePosition>{}).first;
                    // Comparing with the last entry is enough to avoid repeats, since all matches
                    // of one sentence come one after another.
                    if (it->second.empty() || it->second.back() != at)
                        it->second.push_back(at);
                }
            }
        }
    }
    return index;
}

// Without a space find gives npos and substr keeps the whole name, so "Lyme" is compared with the
// "lyme" of "Lyme Regis".
bool same_place(std::string_view a, std::string_view b)
{
    const std::string la = core::ascii_lower(a), lb = core::ascii_lower(b);
    return la == lb || la.substr(0, la.find(' ')) == lb.substr(0, lb.find(' '));
}

// Matches single words, so one word of each place in the same sentence is enough. The excluded
// positions are the hits' own sentences; otherwise "Anna stayed at Oakford and dined at Brackley"
// would rule out its own pair.
bool places_named_together(const CapitalisedWordIndex& index, std::string_view a, std::string_view b,
                           const std::vector<SentencePosition>& excluded)
{
    std::vector<SentencePosition> in_a;
    for (std::string_view word : place_words(a))
        if (const auto it = index.find(word); it != index.end())
            in_a.insert(in_a.end(), it->second.begin(), it->second.end());
    // Lists of several words are joined end to end, so they must be sorted again for
    // binary_search. Repeated positions do no harm.
    std::sort(in_a.begin(), in_a.end());
    for (std::string_view word : place_words(b)) {
        const auto it = index.find(word);
        if (it == index.end())
            continue;
        for (const SentencePosition& at : it->second)
            if (std::binary_search(in_a.begin(), in_a.end(), at) &&
                std::find(excluded.begin(), excluded.end(), at) == excluded.end())
                return true;
    }
    return false;
}

// Pairs each hit with the same person's next one. hits must be in reading order, as read_places
// returns them.
std::vector<CandidatePair> place_candidates(const std::vector<ReaderChapter>& chapters,
                                            const std::vector<PlaceHit>& hits, std::size_t cap,
                                            const CapitalisedWordIndex& index)
{
    std::vector<std::string_view> order;
    // The keys are views of the person strings in hits, so hits must not change while the groups
    // are in use.
    std::map<std::string_view, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        auto [it, added] = groups.try_emplace(hits[i].person);
        if (added)
            order.push_back(hits[i].person);
        it->second.push_back(i);
    }
    std::vector<CandidatePair> out;
    for (std::string_view person : order) {
        const std::vector<std::size_t>& group = groups[person];
        std::size_t kept = 0;
        // The cap counts pairs kept, not pairs tried, so the earliest ones that qualify win. A
        // single hit yields no pair.
        for (std::size_t k = 0; k + 1 < group.size() && kept < cap; ++k) {
            const PlaceHit& a = hits[group[k]];
            const PlaceHit& b = hits[group[k + 1]];
            // The passages may lie at most two apart: 3 and 5 pass, 3 and 6 do not. The
            // conditional keeps the unsigned difference from wrapping. A rejected pair is not
            // bridged, so the first hit is not tried against the third.
            if (a.chapter != b.chapter || (b.passage > a.passage ? b.passage - a.passage : 0) > 2 ||
                same_place(a.place, b.place) || scene_break_between(chapters, a.chapter, a.passage, b.passage) ||
                places_named_together(index, a.place, b.place, {position_of(a), position_of(b)}))
                continue;
            out.push_back(CandidatePair{group[k], group[k + 1]});
            ++kept;
        }
    }
    // The pairs were made person by person; this puts them in the reading order of their later
    // hit.
    std::stable_sort(out.begin(), out.end(), [&](const CandidatePair& x, const CandidatePair& y) {
        const PlaceHit& a = hits[x.second];
        const PlaceHit& b = hits[y.second];
        return std::tie(a.chapter, a.passage, a.place_start) < std::tie(b.chapter, b.passage, b.place_start);
    });
    return out;
}

// Takes the person from the earlier hit alone, so both hits must concern the same one, as the
// grouping in place_candidates ensures. The first excerpt surrounds the earlier place; the second
// runs from the earlier statement to the later within the budget.
models::ScorerPair place_pair(const std::vector<ReaderChapter>& chapters, const PlaceHit& earlier, const PlaceHit& later)
{
    return models::ScorerPair{earlier.person, "place",
                      pair_excerpt(chapters, earlier.chapter, earlier.passage, earlier.place_start),
                      span_excerpt(chapters, anchor_of(earlier), anchor_of(later), EXCERPT_BUDGET)};
}

}
