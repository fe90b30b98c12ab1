/*
 * Finds statements such as "Ann's brother Tom" and pairs up those that give two people different
 * relations. read_relations builds patterns around the indexed names, walks the sentences outside
 * quotations and hands each match to RelationReader, which vets it, resolves "his" or "her" from
 * names earlier in the sentence or in the one before, and records a hit. The hits leave in text
 * order, and relation_candidates relies on that order to choose the first usable hit for two
 * people as anchor. Kin words, inverses and labels come from fixed tables that have to agree with
 * each other.
 */
#include "storyreaders/relation_reader.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include <unicode/uchar.h>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/text_offsets.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

struct KinWord {
    std::string_view word;
    std::string_view relation;
    Gender gender;
};

// The words have to be those of kin_words(), because take() stops the process on a matched word
// that has no row here. The gender is that of the person the word describes: "Ann's brother Tom"
// makes Tom male and says nothing of Ann.
constexpr std::array<KinWord, 17> KIN_WORDS = {{
    {"brother", "sibling", Gender::male},
    {"sister", "sibling", Gender::female},
    {"cousin", "cousin", Gender::unknown},
    {"father", "parent", Gender::male},
    {"mother", "parent", Gender::female},
    {"son", "child", Gender::male},
    {"daughter", "child", Gender::female},
    {"uncle", "auncle", Gender::male},
    {"aunt", "auncle", Gender::female},
    {"nephew", "nibling", Gender::male},
    {"niece", "nibling", Gender::female},
    {"husband", "spouse", Gender::male},
    {"wife", "spouse", Gender::female},
    {"grandfather", "grandparent", Gender::male},
    {"grandmother", "grandparent", Gender::female},
    {"grandson", "grandchild", Gender::male},
    {"granddaughter", "grandchild", Gender::female},
}};

// At most two adjectives, each with its trailing space: "own dear brother" matches, a third
// adjective does not.
const std::string& MOD = *new const std::string("(?:(?:own|only|eldest|youngest|elder|younger|little|dear|late|poor|beloved|favourite|"
                        "favorite|twin|first|second) ){0,2}");

// `names` has to be an escaped alternation; the group around it keeps its "|" from splitting the
// whole pattern. In the groups, y is the person the kin word r describes, x the person whose
// relation that is, and p a pronoun standing for x. The list order is the order of preference:
// once a pattern has yielded a hit for a kin word, take() ignores later matches on that word.
PatternTexts relation_texts(const std::string& names)
{
    const std::string n = "(?:" + names + ")";
    const std::string k = "(?P<r>" + kin_words() + ")";
    return {
        {"poss", "\\b(?P<x>" + n + ")['’]s " + MOD + k + ",? " + optional_title_prefix() + "(?P<y>" + n + ")\\b"},
        {"appos", "\\b(?P<y>" + n + "), " + optional_title_prefix() + "(?P<x>" + n + ")['’]s " + MOD + k + "\\b"},
        {"copula", "\\b(?P<y>" + n + ") (?:was|is|had been) " + optional_title_prefix() + "(?P<x>" + n + ")['’]s " + MOD + k + "\\b"},
        {"the_of", "\\b(?P<y>" + n + "),? (?:who was |was )?the " + MOD + k + " of " + optional_title_prefix() + "(?P<x>" + n + ")\\b"},
        {"pron_copula", "\\b(?P<y>" + n + ") (?:was|is|had been) (?P<p>his|her) " + MOD + k + "\\b"},
        {"pron", "\\b(?P<p>[Hh]is|[Hh]er) " + MOD + k + ",? " + optional_title_prefix() + "(?P<y>" + n + ")\\b"},
    };
}

bool letter_or_digit(char32_t c)
{
    return u_isalpha(static_cast<UChar32>(c)) || u_isdigit(static_cast<UChar32>(c));
}

// The kin word runs on into a longer word, a possessive or an in-law compound.
bool kin_word_continues(std::string_view sentence, std::size_t kin_end)
{
    // Eight characters are enough for the longest thing looked for, a dashed "–in–law" of seven.
    const std::string_view tail = sentence.substr(kin_end, core::to_size(core::advance_chars(sentence, core::ByteOffset{kin_end}, 8)) - kin_end);
    if (!tail.empty()) {
        std::size_t pos = 0;
        const char32_t c = core::decode_utf8(tail, pos);
        if (letter_or_digit(c) || c == U'_' || c == U'-' || c == 0x2010 || c == 0x2011)
            return true;
    }
    // Hyphens have already returned true above, so the in-law pattern is left with the en and em
    // dash.
    return possessive_at(tail, 0) || in_law_suffix_pattern().is_match(tail);
}

// Repeats have to go because choose_antecedent counts entries: a name mentioned twice would look
// like two people.
std::vector<std::string_view> distinct_except(const std::vector<std::string_view>& names, std::string_view y)
{
    std::vector<std::string_view> out;
    for (std::string_view n : names)
        if (n != y && std::find(out.begin(), out.end(), n) == out.end())
            out.push_back(n);
    return out;
}

// Group numbers of one pattern. Each pattern has either x or p, so a match without x can be
// resolved through p.
struct Groups {
    std::size_t r, y;
    std::optional<std::size_t> x, p;
};

// Refers to the people index, the patterns and kin_named, which have to outlive it. `groups` runs
// parallel to `patterns`, entry for entry.
struct RelationReader {
    const PeopleIndex& people;
    const PatternList& patterns;
    std::vector<Groups> groups;
    const Regex& kin_named;
    std::vector<RelationHit> hits;

    // The person the pronoun of a match stands for, with the kind the hit takes, or nothing.
    std::optional<std::pair<std::string_view, std::string_view>>
    pronoun_x(std::string_view s, const pattern::Captures& caps, const Groups& g, std::string_view y,
              std::string_view kind, const std::vector<std::string_view>& previous) const
    {
        std::string p(slice(s, *caps[*g.p]));
        for (char& c : p)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const Gender gender = p == "his" ? Gender::male : Gender::female;
        const std::string_view before = s.substr(0, caps[0]->start);
        const auto candidates = distinct_except(known_names_in_text(before, people), y);
        if (candidates.empty()) {
            // Nobody but y is named earlier in the sentence, so the sentence before is asked. The
            // kind "carried" keeps such a hit from becoming an anchor in relation_candidates.
            const auto x = choose_antecedent(distinct_except(previous, y), gender, people);
            if (!x)
                return std::nullopt;
            return std::pair(*x, std::string_view("carried"));
        }
        // A candidate already introduced by a kin phrase leaves the pronoun unresolved: in "Ann
        // met her brother Tom and his wife Mary", Tom follows "brother", so "his wife Mary" gives
        // no hit.
        const auto ky = kin_named.group_index("y");
        for (const pattern::Captures& named : kin_named.captures_all(before))
            if (std::find(candidates.begin(), candidates.end(), slice(before, *named[*ky])) != candidates.end())
                return std::nullopt;
        const auto x = choose_antecedent(candidates, gender, people);
        if (!x)
            return std::nullopt;
        return std::pair(*x, kind);
    }

    // Turns one match into a hit or drops it. The kin word enters `taken` only when a hit is
    // recorded, so a match rejected here leaves the word open to the patterns that follow. `taken`
    // belongs to one sentence and holds offsets within it.
    void take(std::string_view s, std::size_t sentence_start, std::size_t chapter, std::size_t passage,
              std::string_view kind, const Groups& g, const pattern::Captures& caps,
              const std::vector<std::string_view>& previous, std::vector<std::size_t>& taken)
    {
        if (!caps[g.r])
            stop("every pattern has r");
        if (!caps[g.y])
            stop("every pattern has y");
        const Span r = *caps[g.r], y = *caps[g.y];
        // A pattern that ends at a word boundary also matches the "brother" of "brother-in-law",
        // hence the second test.
        if (std::find(taken.begin(), taken.end(), r.start) != taken.end() || kin_word_continues(s, r.end))
            return;
        // "Tom was the son of Ann's cousin" makes Tom the cousin's son, not Ann's.
        if (kind == "the_of" && possessive_at(s, caps[*g.x]->end))
            return;
        if (kind == "poss" || kind == "pron") {
            // After a comma the name may be an item of a list: "Ann's brother, Tom, and Mary"
            // doesn't show that Tom is the brother. Without that comma, "Ann's brother Tom and
            // Mary" stands.
            if (r.end < s.size() && s[r.end] == ',') {
                std::string_view after = s.substr(y.end);
                if (after.starts_with(','))
                    after.remove_prefix(1);
                if (after.starts_with(" and ") || after.starts_with(" or "))
                    return;
            }
            if (possessive_at(s, y.end))
                return;
        }
        const std::string_view yname = slice(s, y);
        std::string_view xname, hit_kind = kind;
        if (g.x && caps[*g.x]) {
            xname = slice(s, *caps[*g.x]);
        } else {
            const auto found = pronoun_x(s, caps, g, yname, kind, previous);
            if (!found)
                return;
            std::tie(xname, hit_kind) = *found;
        }
        std::string kin(slice(s, r));
        for (char& c : kin)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const auto relation = relation_of_word(kin);
        if (!relation)
            stop("r is a kin word");
        if (xname == yname)
            return;
        // A word whose gender contradicts the index is dropped, such as "sister" for a name
        // indexed as male. An unknown gender on either side lets the hit through.
        if (relation->second != Gender::unknown) {
            const auto it = people.find(yname);
            if (it != people.end() && it->second != Gender::unknown && it->second != relation->second)
                return;
        }
        taken.push_back(r.start);
        // The offsets move from the sentence to the passage: a kin word at 10 in a sentence
        // starting at 40 is stored as 50.
        hits.push_back(RelationHit{std::string(xname), std::string(yname), std::move(kin), relation->first, hit_kind,
                                   chapter, passage, sentence_start + r.start, sentence_start + r.end});
    }
};

}

// Lowers ASCII letters and compares the whole word: "Brother" gives sibling and male, "brothers"
// gives nothing.
std::optional<std::pair<std::string_view, Gender>> relation_of_word(std::string_view word)
{
    std::string lower(word);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const KinWord& k : KIN_WORDS)
        if (k.word == lower)
            return std::pair(k.relation, k.gender);
    return std::nullopt;
}

// Turns what y is to x into what x is to y. Symmetric relations such as cousin map to themselves.
std::optional<std::string_view> inverse_relation(std::string_view relation)
{
    static const std::map<std::string_view, std::string_view>& inverses = *new const std::map<std::string_view, std::string_view>{
        {"parent", "child"},         {"child", "parent"},          {"auncle", "nibling"},
        {"nibling", "auncle"},       {"grandparent", "grandchild"}, {"grandchild", "grandparent"},
        {"sibling", "sibling"},      {"cousin", "cousin"},          {"spouse", "spouse"}};
    const auto it = inverses.find(relation);
    if (it == inverses.end())
        return std::nullopt;
    return it->second;
}

// `gender` is that of the person being labelled: auncle gives "uncle", "aunt" or, when unknown,
// "aunt or uncle".
std::string_view relation_label(std::string_view relation, Gender gender)
{
    struct Label {
        std::string_view relation, male, female, unknown;
    };
    static constexpr Label labels[] = {
        {"child", "son", "daughter", "child"},
        {"parent", "father", "mother", "parent"},
        {"auncle", "uncle", "aunt", "aunt or uncle"},
        {"spouse", "husband", "wife", "husband or wife"},
        {"cousin", "cousin", "cousin", "cousin"},
        {"sibling", "brother", "sister", "sibling"},
        {"nibling", "nephew", "niece", "niece or nephew"},
        {"grandchild", "grandson", "granddaughter", "grandchild"},
        {"grandparent", "grandfather", "grandmother", "grandparent"},
    };
    for (const Label& l : labels)
        if (l.relation == relation)
            return gender == Gender::male ? l.male : gender == Gender::female ? l.female : l.unknown;
    return "relative";
}

// `position` has to be the start of a character. Straight and curly apostrophes both count, and
// the s may end the text.
bool possessive_at(std::string_view text, std::size_t position)
{
    if (position >= text.size())
        return false;
    std::size_t pos = position;
    const char32_t c = core::decode_utf8(text, pos);
    if ((c != U'\'' && c != 0x2019) || pos >= text.size() || text[pos] != 's')
        return false;
    ++pos;
    if (pos >= text.size())
        return true;
    return !letter_or_digit(core::decode_utf8(text, pos));
}

// Answers only when every candidate has a known gender and exactly one matches. For "her", Ann
// (female) and Tom (male) give Ann; Ann and Mary give nothing, and neither do Ann and a Sam of
// unknown gender, who might be the one meant.
std::optional<std::string_view> choose_antecedent(const std::vector<std::string_view>& candidates, Gender gender,
                                                  const PeopleIndex& people)
{
    std::optional<std::string_view> found;
    std::size_t matching = 0;
    for (std::string_view name : candidates) {
        const auto it = people.find(name);
        if (it == people.end() || it->second == Gender::unknown)
            return std::nullopt;
        if (it->second == gender) {
            ++matching;
            found = name;
        }
    }
    if (matching != 1)
        return std::nullopt;
    return found;
}

std::vector<RelationHit> read_relations(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    const std::vector<std::string_view> names = collect_name_keys_for_relations(people);
    // An empty alternation would let the patterns match with no name at all.
    if (names.empty())
        return {};
    const std::string alternation = escaped_alternation(names);
    const PatternList patterns = compile_relation_patterns(relation_texts(alternation));
    auto kin_named = pattern::compile_reader_regex("\\b(?:" + kin_words() + "),? " + optional_title_prefix() + "(?P<y>" + alternation +
                                                   ")\\b");
    if (!kin_named)
        stop("kin_named compiles");
    RelationReader reader{people, patterns, {}, **kin_named, {}};
    for (const auto& [kind, re] : patterns) {
        const auto r = re->group_index("r");
        const auto y = re->group_index("y");
        if (!r)
            stop("every pattern has r");
        if (!y)
            stop("every pattern has y");
        reader.groups.push_back(Groups{*r, *y, re->group_index("x"), re->group_index("p")});
    }
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t p = 0; p < chapters[c].passages.size(); ++p) {
            const CowText aligned = align_word_chars(chapters[c].passages[p]);
            std::vector<std::string_view> previous;
            for (const SentenceSpan& sentence : sentence_spans(aligned.view())) {
                if (inside_quotation(aligned.view(), sentence.start, sentence.text)) {
                    previous.clear();
                    continue;
                }
                // Collected even without a kin word here, because the next sentence may need them
                // to resolve a pronoun.
                std::vector<std::string_view> current = known_names_in_text(sentence.text, people);
                if (kin_alternation_pattern().is_match(sentence.text)) {
                    std::vector<std::size_t> taken;
                    for (std::size_t i = 0; i < patterns.size(); ++i)
                        for (const pattern::Captures& caps : patterns[i].second->captures_all(sentence.text))
                            reader.take(sentence.text, sentence.start, c, p, patterns[i].first, reader.groups[i], caps,
                                        previous, taken);
                }
                previous = std::move(current);
            }
        }
    }
    // Within a sentence the hits come in pattern order, so they still have to be put in text
    // order.
    std::stable_sort(reader.hits.begin(), reader.hits.end(), [](const RelationHit& a, const RelationHit& b) {
        return std::tie(a.chapter, a.passage, a.kin_start) < std::tie(b.chapter, b.passage, b.kin_start);
    });
    return std::move(reader.hits);
}

// Looks for later statements at odds with the first usable one about the same two people. `hits`
// must be in text order, and the pairs hold indices into it. `cap` limits the pairs for each two
// people, not the total.
std::vector<CandidatePair> relation_candidates(const std::vector<RelationHit>& hits, std::size_t cap)
{
    using Key = std::pair<std::string_view, std::string_view>;
    std::vector<Key> order;
    std::map<Key, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const std::string_view a = hits[i].x, b = hits[i].y;
        // The smaller name goes first, so "Ann's brother Tom" and "Tom's sister Ann" share the key
        // (Ann, Tom).
        const Key key = a < b ? Key{a, b} : Key{b, a};
        auto& members = groups[key];
        if (members.empty())
            order.push_back(key);
        members.push_back(i);
    }
    std::vector<CandidatePair> pairs;
    for (const Key& key : order) {
        const auto& members = groups[key];
        // A carried hit can be the later statement of a pair but not its anchor.
        const auto anchor = std::find_if(members.begin(), members.end(),
                                         [&](std::size_t i) { return hits[i].kind != "carried"; });
        if (anchor == members.end())
            continue;
        const RelationHit& f = hits[*anchor];
        std::size_t given = 0;
        for (auto it = anchor + 1; it != members.end() && given < cap; ++it) {
            const RelationHit& o = hits[*it];
            const bool same_direction = o.x == f.x && o.y == f.y;
            // Brings the later statement into the anchor's direction. After "Ann's father Tom"
            // (parent), "Tom's daughter Ann" inverts from child to parent and agrees; "Tom's
            // sister Ann" stays sibling and makes a pair.
            const auto relation = same_direction ? std::optional(o.relation) : inverse_relation(o.relation);
            if (!relation || *relation == f.relation)
                continue;
            // Cousins can be married to each other, so these two don't conflict.
            if ((*relation == "cousin" && f.relation == "spouse") || (*relation == "spouse" && f.relation == "cousin"))
                continue;
            // In the same direction both words describe y, so a male and a female word are passed
            // over. In opposite directions they describe different people and their genders say
            // nothing about each other.
            if (same_direction) {
                const Gender fg = relation_of_word(f.kin_word)->second, og = relation_of_word(o.kin_word)->second;
                if (fg != Gender::unknown && og != Gender::unknown && fg != og)
                    continue;
            }
            pairs.push_back(CandidatePair{*anchor, *it});
            ++given;
        }
    }
    // The pairs were made group by group; they leave in the text order of their later statements.
    std::stable_sort(pairs.begin(), pairs.end(), [&](const CandidatePair& a, const CandidatePair& b) {
        const RelationHit& x = hits[a.second];
        const RelationHit& y = hits[b.second];
        return std::tie(x.chapter, x.passage, x.kin_start) < std::tie(y.chapter, y.passage, y.kin_start);
    });
    return pairs;
}

std::string relation_excerpt(const std::vector<ReaderChapter>& chapters, const RelationHit& hit)
{
    return pair_excerpt(chapters, hit.chapter, hit.passage, hit.kin_start);
}

models::ScorerPair relation_pair(const std::vector<ReaderChapter>& chapters, const RelationHit& anchor,
                         const RelationHit& later)
{
    return models::ScorerPair{anchor.x + " and " + anchor.y, "relation", relation_excerpt(chapters, anchor),
                      relation_excerpt(chapters, later)};
}

std::string_view relation_hit_span(const std::vector<ReaderChapter>& chapters, const RelationHit& hit)
{
    return hit_sentence_text(chapters, hit.chapter, hit.passage, hit.kin_start);
}

// For "Ann's father Tom", asking from Ann to Tom gives parent, and from Tom to Ann gives child.
std::optional<std::string_view> relation_between(const RelationHit& hit, std::string_view a, std::string_view b)
{
    if (hit.x == a && hit.y == b)
        return hit.relation;
    if (hit.x == b && hit.y == a)
        return inverse_relation(hit.relation);
    return std::nullopt;
}

}
