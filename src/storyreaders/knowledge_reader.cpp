/*
 * Finds sentences which say that two named people meet for the first time or do not know each
 * other, and sentences which show two people already acquainted, then pairs the two where they
 * clash. Both readings run through one matcher that builds its patterns from the people index,
 * walks the chapters sentence by sentence, filters each match by the words around it, and sorts
 * the hits into reading order. The pairing step depends on that order, because it takes the first
 * acquaintance it meets for a couple as the earliest. Its results are indices into the two hit
 * vectors, so those vectors must stay unchanged while the candidates are in use.
 */
#include "storyreaders/knowledge_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include <unicode/uchar.h>

#include "storyreaders/death_reader.hpp"
#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

// Allocated once and not freed, like the constants below, so it stays usable while other statics
// are destroyed at exit.
const std::string& IN_LIFE = *new const std::string("in (?:his|her|all his|all her|their|all their) (?:life|lives)");
// Carries no group of its own, so a pattern must wrap it in (?:...) or its bars would split the
// whole pattern.
const std::string& NUMBER_WORDS = *new const std::string("two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|fifteen|twenty|thirty|"
                                 "forty|fifty|a few|few|many|some|several|so many|a great many|[0-9]+");
// The trailing space belongs to the optional group, so "Anna then said" and "Anna said" both match
// without a doubled space. Only one adverb is allowed.
const std::string& ADV = *new const std::string("(?:(?:then|now|again|once|often|always|sometimes|frequently|first|quickly|slowly|quietly|"
                        "softly|gently|warmly|gravely|eagerly|presently|afterwards|later|also|still|cheerfully|"
                        "kindly) )?");
// Takes at most one adjective: "old friend" matches, "dear old friend" does not.
const std::string& FRIEND = *new const std::string("(?:old |dear |good |best |intimate |close |great |faithful |trusted |oldest |dearest |"
                           "constant )?(?:friend|acquaintance|companion|comrade|playfellow|playmate|schoolfellow|"
                           "confidant|confidante|sweetheart|betrothed|fiancée|fiancé|lover)");
// Required after "knew" or "had known", so a bare "Anna knew Tom" does not count as acquaintance.
const std::string& LONG_KNOWN = *new const std::string("(?:well|intimately|of old|from childhood|for years|for many years|for a long time|"
                               "long|all (?:his|her|their) li(?:fe|ves)|since (?:childhood|boyhood|girlhood|they "
                               "were)|from a child|from a boy|from a girl)");

// Simple past forms, used without "had"; the next list holds the forms used after "had". A verb
// added to one needs its counterpart in the other.
const std::vector<std::string_view>& SPOKE = *new const std::vector<std::string_view>{"said",     "spoke",     "talked",    "whispered",  "murmured",
                                             "replied",  "explained", "confided",  "confessed",  "apologised",
                                             "apologized"};
const std::vector<std::string_view>& SPOKEN = *new const std::vector<std::string_view>{"said",     "spoken",    "talked",    "whispered",  "murmured",
                                              "replied",  "explained", "confided",  "confessed",  "apologised",
                                              "apologized"};
// Verbs that lead straight to the second name, so any preposition is part of the entry. This list
// gives the simple past; met_participles derives the "had" forms from it.
const std::vector<std::string_view>& MET = *new const std::vector<std::string_view>{
    "told", "asked", "thanked", "kissed", "embraced", "greeted", "hugged", "visited", "married", "consulted",
    "escorted", "accompanied", "warned", "begged", "urged", "scolded", "teased", "questioned", "implored",
    "entreated", "assured", "reminded", "congratulated", "welcomed", "introduced", "called on", "shook hands with",
    "talked with", "spoke with", "walked with", "danced with", "dined with", "quarrelled with", "quarreled with",
    "played with", "argued with", "chatted with", "laughed with", "rode with", "travelled with", "traveled with",
    "lunched with", "breakfasted with", "supped with", "stayed with", "joked with", "flirted with",
    "sat talking with"};
const std::vector<std::string_view>& TOGETHER = *new const std::vector<std::string_view>{"talked",   "walked",      "danced",     "dined",      "chatted",
                                                "quarrelled", "quarreled", "laughed",    "conversed",  "shook hands",
                                                "sat talking", "talked together", "walked together"};

std::vector<std::string_view> met_participles()
{
    std::vector<std::string_view> out;
    for (std::string_view w : MET) {
        // This entry gets no "had" form, so "had sat talking with" is not matched by the "obj"
        // pattern.
        if (w == "sat talking with")
            continue;
        // Only these three entries have a participle that differs from the past tense. A new
        // irregular verb in MET needs its own case here, or the "had" pattern will look for the
        // wrong form.
        out.push_back(w == "shook hands with" ? "shaken hands with"
                      : w == "spoke with"     ? "spoken with"
                      : w == "rode with"      ? "ridden with"
                                              : w);
    }
    return out;
}

// The regex is compiled on the first call and kept for the rest of the run; the function's name is
// passed along as the label of the pattern.
#define MIREFOLD_KNOWLEDGE_PATTERN(name, source)                                                      \
    const Regex& name()                                                                               \
    {                                                                                                 \
        static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                   \
    }
// Accepts one plain capital followed by plain lower-case letters: "Anna" passes, while "O'Brien",
// "Zoë" and "Mary Ann" do not. The "follow" patterns below are anchored at the start because they
// are applied to the text right after a match.
MIREFOLD_KNOWLEDGE_PATTERN(simple_name_pattern, std::string("^[A-Z][a-z]+$"))
MIREFOLD_KNOWLEDGE_PATTERN(before_follow_pattern,
                           "^[\\s\\x1c-\\x1f]+(?:and|but|nor|yet|or|though|although|then|now|that "
                           "(?:day|night|evening|morning|afternoon|moment)|" + IN_LIFE + ")\\b")
MIREFOLD_KNOWLEDGE_PATTERN(known_follow_pattern,
                           std::string("^[\\s\\x1c-\\x1f]+(?:by sight|at all|from Adam|in the least)\\b"))
MIREFOLD_KNOWLEDGE_PATTERN(never_follow_pattern,
                           "^[\\s\\x1c-\\x1f]+(?:before|till|until|and|but|nor|yet|though|although|whom|who|or|when|"
                           "as|" + IN_LIFE + ")\\b")
MIREFOLD_KNOWLEDGE_PATTERN(first_time_follow_pattern,
                           "(?i)^[\\s\\x1c-\\x1f]+(?:at|in|on|upon|when|while|and|but|as|there|here|across|through|"
                           "that|with|among|outside|inside|near|beside|by|since|after|again|today|tonight|this|for|"
                           "of|" + IN_LIFE + ")\\b")
MIREFOLD_KNOWLEDGE_PATTERN(time_since_pattern,
                           "(?i)^[\\s\\x1c-\\x1f]+(?:since|after|again|today|tonight|that day|this "
                           "(?:day|morning|afternoon|evening|night|week|month|year|time|season|summer|winter|spring|"
                           "autumn|visit)|for (?:" + NUMBER_WORDS + ") (?:years?|months?|weeks?|days?)|for (?:a "
                           "long|so long|long|ages|years|months|weeks|some time)|in (?:(?:a|" + NUMBER_WORDS +
                               "|the last|over|more than|nearly|almost) )?(?:years?|months?|weeks?|days?|ages|long|so "
                               "long|many a)|of (?:the|that|this) (?:day|evening|morning|night|week|visit))\\b")
MIREFOLD_KNOWLEDGE_PATTERN(preposition_before_name_pattern,
                           std::string("\\b(?i:of|by|to|with|for|from|than|like|at|on|in|into|onto|upon|about|whom|"
                                       "whose|the|a|an|his|her|their|its)[\\s\\x1c-\\x1f]+$"))
MIREFOLD_KNOWLEDGE_PATTERN(title_at_end_pattern, optional_title_prefix() + "$")
MIREFOLD_KNOWLEDGE_PATTERN(clause_separator_pattern, std::string("[,;:—–(]|--"))
MIREFOLD_KNOWLEDGE_PATTERN(knowledge_condition_pattern,
                           std::string("\\b(?i:if|unless|whether|as if|as though|lest|suppose|supposing|wish|wished|"
                                       "wishing|would that|would rather|had rather|regretted|but for)\\b"))
#undef MIREFOLD_KNOWLEDGE_PATTERN

bool letter_or_number(char32_t c)
{
    return u_isalpha(static_cast<UChar32>(c)) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
           u_isdigit(static_cast<UChar32>(c)) || u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) !=
                                                     U_NT_NONE;
}

// Tells whether the word goes on past a matched name, with pos just after the name. For "Tom" it
// is true before "my" and before "'s", and false before a space or at the end of the text.
bool word_continues_at(std::string_view s, std::size_t pos)
{
    if (pos >= s.size())
        return false;
    std::size_t next = pos;
    const char32_t c = core::decode_utf8(s, next);
    if (letter_or_number(c))
        return true;
    // Apostrophes, hyphens and underscores continue a word only when a letter or number comes
    // next. So "Tom's" continues, but a closing quote after "Tom" or the dash in "Tom--" does not.
    if (c != U'\'' && c != U'-' && c != U'_' && c != 0x2019)
        return false;
    if (next >= s.size())
        return false;
    return letter_or_number(core::decode_utf8(s, next));
}

bool clause_end_follows(std::string_view after)
{
    std::size_t pos = 0;
    while (pos < after.size()) {
        std::size_t next = pos;
        if (!models::reader_space(core::decode_utf8(after, next)))
            break;
        pos = next;
    }
    const std::string_view rest = after.substr(pos);
    // The empty case must be settled before a character is decoded. A double hyphen counts as a
    // dash here, since a single hyphen is not in the list below.
    if (rest.empty() || rest.starts_with("--"))
        return true;
    std::size_t p = 0;
    const char32_t c = core::decode_utf8(rest, p);
    return std::u32string_view(U",.:;!?)\"\u2019\u201D'\u2013\u2014").find(c) != std::u32string_view::npos;
}

// Judges a first-meeting match by the words after it, since they can change its meaning: "had
// never met Tom" states a first meeting, "had never met Tom's" or "did not know Tom was ill" does
// not. The end of a clause is enough for any group; otherwise the group selects which following
// words are allowed.
bool first_meeting_tail_ok(std::string_view group, std::string_view after)
{
    if (clause_end_follows(after))
        return true;
    if (group == "before")
        return before_follow_pattern().is_match(after);
    if (group == "known")
        return known_follow_pattern().is_match(after);
    if (group == "never") {
        const auto m = never_follow_pattern().find_at(after);
        if (!m)
            return false;
        // A "before" after a "never" match needs a second look at what follows it. "Had never seen
        // Tom before that day" passes, while "had never seen Tom before the ball" fails, because
        // "the" is not an accepted follower. The match includes leading space, hence the trim.
        if (reader_trim(after.substr(m->start, m->end - m->start)) == "before")
            return first_meeting_tail_ok("before", after.substr(m->end));
        return true;
    }
    // Two tests are needed because the list of allowed followers is broad. "For the first time in
    // London" passes both, but "for the first time in years" also fits the time pattern and is
    // refused, as it implies an earlier meeting.
    const CowText folded = fold_dotted_i_cow(after);
    return first_time_follow_pattern().is_match(folded.view()) && !time_since_pattern().is_match(folded.view());
}

// Checks the words before the name that stands first in the match, where position is the start of
// the bare name without its title.
bool name_context_ok(std::string_view s, std::size_t position)
{
    // Steps back over a title, so that in "to Mrs Smith" the next test sees "to" and not "Mrs".
    // The title pattern can match nothing, and such empty matches are ignored.
    for (const Span& m : title_at_end_pattern().find_all(s.substr(0, position)))
        if (m.end == position && m.start < m.end)
            position = m.start;
    // A preposition or article here means the name belongs to another phrase: in "the brother of
    // Anna had never met Tom" it is the brother who had not met him.
    if (preposition_before_name_pattern().is_match(fold_dotted_i_cow(s.substr(0, position)).view()))
        return false;
    // Only the clause holding the name is searched for words of condition or wish. "If Anna met
    // Tom" is refused, but in "If it rained, Anna met Tom" the search starts after the comma and
    // finds nothing.
    std::size_t start = 0;
    for (const Span& m : clause_separator_pattern().find_all(s.substr(0, position)))
        start = m.end;
    return !knowledge_condition_pattern().is_match(fold_dotted_i_cow(s.substr(start, position - start)).view());
}

struct KindPattern {
    // Copied into hits as a view, so it must refer to text that outlives them, such as a string
    // literal.
    std::string_view kind;
    // Selects the rule in first_meeting_tail_ok; left empty for acquaintance patterns, whose tails
    // are not checked.
    std::string_view group;
    std::string source;
};

// Each source must contain x and y once, as they carry the named groups read later. Order matters:
// an earlier pattern claims its stretch of the sentence, and later overlapping matches are
// dropped.
std::vector<KindPattern> first_meeting_texts(const std::string& x, const std::string& y)
{
    const std::string seen = "(?:seen|met|set eyes on|laid eyes on|beheld)";
    const std::string stranger =
        "(?:a |an )?(?:perfect |total |complete |utter |entire |absolute |quite a )?stranger";
    return {
        {"never", "never", "\\b" + x + " had never (?:before )?" + seen + " " + y},
        {"not_before", "before", "\\b" + x + " had not (?:ever )?(?:seen|met) " + y + " before"},
        {"pair_never", "never", "\\b" + x + " and " + y + " had never (?:before )?met"},
        {"first_time", "first", "\\b" + x + " (?:met|saw) " + y + ",? for the first time"},
        {"pair_first", "first", "\\b" + x + " and " + y + " met,? for the first time"},
        {"it_first", "first", "\\b[Ii]t was the (?:very )?first time (?:that )?" + x + " had (?:ever )?(?:seen|met) " + y},
        {"stranger", "never", "\\b" + y + " was " + stranger + " to " + x},
        {"not_know", "known", "\\b" + x + " (?:did not|didn't|did not even) know " + y},
    };
}

// A pattern that ends in a name has no closing word boundary, because read_meetings checks the end
// of the names itself and also rejects "Tom's".
std::vector<KindPattern> acquaintance_texts(const std::string& x, const std::string& y)
{
    return {
        {"to", "", "\\b" + x + " (?:" + ADV + "(?:" + verb_alternation(SPOKE) + ")|had " + ADV + "(?:" +
                       verb_alternation(SPOKEN) + ")) to " + y},
        {"obj", "", "\\b" + x + " (?:" + ADV + "(?:" + verb_alternation(MET) + ")|had " + ADV + "(?:" +
                        verb_alternation(met_participles()) + ")) " + y},
        {"pair", "", "\\b" + x + " and " + y + " (?:had )?" + ADV + "(?:" + verb_alternation(TOGETHER) + ")\\b"},
        {"friend", "", "\\b" + x + "['’]s " + FRIEND + ",? " + y},
        {"friend_appos", "", "\\b" + y + ", " + x + "['’]s " + FRIEND + "\\b"},
        {"knew", "", "\\b" + x + " (?:knew|had known) " + y + " " + LONG_KNOWN + "\\b"},
    };
}

// The flag does more than choose the patterns: for first meetings it also skips sentences with a
// question mark and turns on the tail check.
std::vector<MeetingHit> read_meetings(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people,
                                      bool first_meetings)
{
    // These are views of the keys in people. Names of unknown gender are left out.
    std::vector<std::string_view> names;
    for (const auto& [name, gender] : people)
        if (gender != Gender::unknown && simple_name_pattern().is_match(name))
            names.push_back(name);
    if (names.size() < 2)
        return {};
    const std::string alternation = escaped_alternation(names);
    // The title stays outside the named group, so "Mrs Smith" is compared and stored as "Smith".
    const std::string x = optional_title_prefix() + "(?P<x>" + alternation + ")";
    const std::string y = optional_title_prefix() + "(?P<y>" + alternation + ")";
    const auto texts = first_meetings ? first_meeting_texts(x, y) : acquaintance_texts(x, y);
    struct Compiled {
        // Points into texts, which must stay unchanged while the compiled patterns are in use.
        const KindPattern* text;
        pattern::RegexPtr re;
        std::size_t x, y;
    };
    std::vector<Compiled> patterns;
    for (const KindPattern& t : texts) {
        auto re = pattern::compile_reader_regex(t.source);
        if (!re)
            stop("the reader's patterns compile");
        const auto gx = (*re)->group_index("x"), gy = (*re)->group_index("y");
        if (!gx)
            stop("x");
        if (!gy)
            stop("y");
        patterns.push_back(Compiled{&t, std::move(*re), *gx, *gy});
    }
    std::vector<MeetingHit> hits;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const CowText aligned = align_word_chars(chapters[c].passages[p]);
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                const std::string_view s = sentence.text;
                if (inside_quotation(aligned.view(), sentence.start, s) ||
                    (first_meetings && s.find('?') != std::string_view::npos))
                    continue;
                // Spans accepted in this sentence, shared by all patterns. A match is added only
                // after passing each test, so a rejected one blocks nothing.
                std::vector<Span> taken;
                for (const Compiled& pat : patterns) {
                    const std::string_view kind = pat.text->kind;
                    for (const pattern::Captures& caps : pat.re->captures_all(s)) {
                        if (!caps[0])
                            stop("a match");
                        const Span m = *caps[0], gx = *caps[pat.x], gy = *caps[pat.y];
                        const std::string_view xs = s.substr(gx.start, gx.end - gx.start);
                        const std::string_view ys = s.substr(gy.start, gy.end - gy.start);
                        // Names are compared without titles, so "Mr Smith met Mrs Smith" is
                        // dropped. Spans are half-open: [0,20) and [20,35) can both stay, while
                        // [19,35) would clash with the first.
                        if (xs == ys || std::any_of(taken.begin(), taken.end(), [&](Span t) {
                                return t.start < m.end && m.start < t.end;
                            }))
                            continue;
                        // In "Anna's friend Tom" the possessive after Anna is part of the pattern,
                        // so the test for a continuing word must not be applied to x. It still
                        // applies to y: "Anna told Tom's brother" is no contact with Tom.
                        const bool possessive_x = kind == "friend" || kind == "friend_appos";
                        if (word_continues_at(s, gy.end) || (!(possessive_x && !first_meetings) &&
                                                             word_continues_at(s, gx.end)))
                            continue;
                        if (first_meetings && !first_meeting_tail_ok(pat.text->group, s.substr(m.end)))
                            continue;
                        // In these two kinds y comes before x in the sentence, and the context
                        // test needs the leading name.
                        const bool y_first = kind == "stranger" || kind == "friend_appos";
                        if (!name_context_ok(s, y_first ? gy.start : gx.start))
                            continue;
                        taken.push_back(m);
                        // The names are copied because xs and ys point into text that lasts only
                        // for this passage. Adding sentence.start turns offsets within the
                        // sentence into offsets within the passage.
                        hits.push_back(MeetingHit{std::string(xs), std::string(ys), kind, c, p,
                                                  sentence.start + m.start, sentence.start + m.end});
                    }
                }
            }
        }
    }
    // Hits were gathered pattern by pattern, so those within one sentence may be out of order.
    // knowledge_candidates relies on this sort.
    std::stable_sort(hits.begin(), hits.end(), [](const MeetingHit& a, const MeetingHit& b) {
        return std::tie(a.chapter, a.passage, a.start) < std::tie(b.chapter, b.passage, b.start);
    });
    return hits;
}

using PairKey = std::pair<std::string_view, std::string_view>;

// Gives one key for a couple whichever is named first: Tom and Anna, or Anna and Tom, become
// {Anna, Tom}. The key views the hit's own strings, so the hit must outlive it.
PairKey pair_key(const MeetingHit& h)
{
    const std::string_view a = h.x, b = h.y;
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

}

std::vector<MeetingHit> read_first_meetings(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    return read_meetings(chapters, people, true);
}

std::vector<MeetingHit> read_acquaintance(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    return read_meetings(chapters, people, false);
}

// Returns index pairs, acquaintance first, with at most cap for each couple. Take a couple
// acquainted in chapters 2 and 5, with first meetings in chapters 1, 4 and 7 and a cap of 1:
// chapter 1 comes too early, chapter 4 is paired with chapter 2, and chapter 7 exceeds the cap.
std::vector<KnowledgeCandidate> knowledge_candidates(const std::vector<MeetingHit>& first_meetings,
                                                     const std::vector<MeetingHit>& acquaintances, std::size_t cap)
{
    std::map<PairKey, std::size_t> first;
    // try_emplace keeps the index already stored, so input in reading order leaves the earliest
    // acquaintance for each couple.
    for (std::size_t i = 0; i < acquaintances.size(); ++i)
        first.try_emplace(pair_key(acquaintances[i]), i);
    std::map<PairKey, std::size_t> given;
    std::vector<KnowledgeCandidate> out;
    for (std::size_t j = 0; j < first_meetings.size(); ++j) {
        const PairKey key = pair_key(first_meetings[j]);
        const auto it = first.find(key);
        // The acquaintance must lie in a strictly earlier chapter; two statements in the same
        // chapter are not paired.
        if (it == first.end() || acquaintances[it->second].chapter >= first_meetings[j].chapter)
            continue;
        // A new key starts at zero, so a cap of zero yields no candidates.
        std::size_t& count = given[key];
        if (count >= cap)
            continue;
        ++count;
        out.push_back(KnowledgeCandidate{it->second, j});
    }
    return out;
}

// The excerpts go in story order, the acquaintance before the first meeting, and the names keep
// the order used in the first-meeting sentence.
models::ScorerPair knowledge_pair(const std::vector<ReaderChapter>& chapters, const MeetingHit& acquaintance,
                          const MeetingHit& first_meeting)
{
    return models::ScorerPair{first_meeting.x + " and " + first_meeting.y, "first meeting",
                      pair_excerpt(chapters, acquaintance.chapter, acquaintance.passage, acquaintance.start),
                      pair_excerpt(chapters, first_meeting.chapter, first_meeting.passage, first_meeting.start)};
}

std::string_view knowledge_hit_span(const std::vector<ReaderChapter>& chapters, const MeetingHit& hit)
{
    return hit_sentence_text(chapters, hit.chapter, hit.passage, hit.start);
}

}
