#include "storyreaders/limit_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

#include "storyreaders/reader_helpers.hpp"
#include "storyreaders/reader_text.hpp"
#include "storyreaders/time_kin_patterns.hpp"
#include "core/chars.hpp"
#include "core/utf8.hpp"

namespace mirefold::storyreaders {

namespace {

const std::string& LIMIT_ADVERBS = *new const std::string("(?:(?:still|also|himself|herself|simply|absolutely|utterly|actually|really) )?");
const std::string& NEITHER = *new const std::string("(?:could|can|was able to) neither (?P<n1>read|write) nor (?P<n2>read|write)");
const std::string& INABILITY = *new const std::string("(?:could not|could never|couldn't|couldn’t|cannot|can not|can't|can’t|never could|was unable to|"
    "was not able to|had never learned to|had never learnt to|never learned to|never learnt to|"
    "had not learned to|had not learnt to|had never been taught to|was never taught to|did not know how to|"
    "didn't know how to|didn’t know how to|knew not how to)");
const std::string& SKILL = *new const std::string("(?P<s1>read|write|swim)(?: (?:or|nor|and) (?:even )?(?P<s2>read|write))?");
const std::string& ILLITERACY = *new const std::string("(?:was|had always been|had been|is) (?:(?:quite|wholly|entirely|completely|totally) )?"
    "(?P<ill>illiterate|unlettered)");
const std::string& LIMIT_ACT_ADVERBS = *new const std::string("(?:(?:then|now|quickly|slowly|carefully|eagerly|hastily|again|silently|presently|soon|at once|also|"
    "once more|first|finally|immediately|calmly|quietly|easily|bravely|boldly|steadily|strongly|desperately|"
    "hurriedly|gravely|attentively|aloud|actually|himself|herself|alone|still|afterwards|instantly|anxiously|"
    "rapidly|swiftly|laboriously|patiently|softly) )");
const std::string& READING_NOUNS = *new const std::string("letters?|notes?|books?|pages?|papers?|newspapers?|lines?|words?|messages?|telegrams?|cards?|notices?|"
    "inscriptions?|address|chapters?|verses?|passages?|lists?|documents?|will|signs?|signboards?|placards?|"
    "bills?|stor(?:y|ies)|poems?|titles?|labels?|writing|handwriting|contents|epistles?|missives?|scrolls?|"
    "manuscripts?|despatch(?:es)?|dispatch(?:es)?|volumes?|novels?|text|names?|records?|entr(?:y|ies)|diary|"
    "journal|paragraphs?|sentences?|tracts?|Bible|psalms?|prayers?|scriptures?|gazette|magazine|print|"
    "proclamation|advertisement|placard|postscript|superscription|direction|dedication|epitaph|motto|legend|"
    "headlines?|columns?|accounts?|reports?|leaves|sheets?|scraps?|slips?");

#define MIREFOLD_LIMIT_PATTERN(name, source)                                                          \
    const Regex& name()                                                                               \
    {                                                                                                 \
        static const auto& re = *new const auto(pattern::compile_reader_regex_or_die(source, #name)); \
        return *re;                                                                                   \
    }
MIREFOLD_LIMIT_PATTERN(limit_tail_pattern,
                       std::string("^(?: a stroke| at all| a word| or write| nor write| and write| or read| nor read)"))
MIREFOLD_LIMIT_PATTERN(word_of_pattern, std::string(R"re(^ of\b)re"))
MIREFOLD_LIMIT_PATTERN(comma_word_pattern, std::string(R"re(^,[\s\x1c-\x1f]*([A-Za-z]+))re"))
MIREFOLD_LIMIT_PATTERN(leading_word_pattern, std::string("^([A-Za-z]+)"))
MIREFOLD_LIMIT_PATTERN(
    limit_hedge_pattern,
    std::string(R"re(\b(?i:thought|think|thinks|believed|believe|believes|supposed|suppose|imagined|imagine|fancied|feared|suspected|said|says|told|tells|declared|claimed|claims|swore|insisted|pretended|pretending|perhaps|probably|possibly|doubtless|seemed|seems|appeared|rumoured|rumored|reported|whispered|heard|guessed|assumed|alleged|according|as if|as though|or so)\b)re"))
MIREFOLD_LIMIT_PATTERN(
    limit_subordinate_pattern,
    std::string(R"re(\b(?i:when|whenever|if|unless|though|although|because|since|until|till|before|after|while|whilst|whether|that|lest|once|how|why|where|as if|as though)\b)re"))
MIREFOLD_LIMIT_PATTERN(pronoun_word_pattern, std::string(R"re(\b(?:he|she|they|it|who|which|I|we|you)\b)re"))
MIREFOLD_LIMIT_PATTERN(conjunction_word_pattern, std::string(R"re(\b(?:and|but|or|then)\b)re"))
MIREFOLD_LIMIT_PATTERN(
    to_verb_end_pattern,
    std::string(R"re(\bto (?:read|write|swim|spell|sing|draw|sew|count|sign|learn|talk|speak|play|work|walk|ride|dance|sit|rest|think|wait|listen|look|study)$)re"))
MIREFOLD_LIMIT_PATTERN(
    figurative_swim_pattern,
    std::string(R"re(^[\s\x1c-\x1f]+(?:into\b|(?:[a-zA-Z'’-]+ ){0,3}(?:floor|room|ballroom|dance|figure|crowd|view|sight|eyes|head|brain|tears|air|mist|haze|dreams?)\b))re"))
MIREFOLD_LIMIT_PATTERN(
    figurative_read_pattern,
    std::string(R"re(^[\s\x1c-\x1f]+(?:[a-zA-Z'’-]+ ){0,4}(?:faces?|eyes|looks?|expressions?|countenances?|minds?|thoughts?|hearts?|character|meaning|signs? of|riddle|future|fortunes?|palms?|hand|stars|sky|situation|souls?|intentions?|purposes?|answer|truth|guilt|fear|anger|love|scorn|reproach|lips|features|silence|weather|clouds|between the lines)\b)re"))
MIREFOLD_LIMIT_PATTERN(
    read_object_pattern,
    R"re(^(?:[,;:.!?]|[\s\x1c-\x1f]+(?:it|them|aloud|on|out|through|over|again|slowly|silently|carefully|eagerly|to (?:him|her|them|herself|himself)|in (?:a|the|his|her) )|[\s\x1c-\x1f]+(?:[a-zA-Z'’-]+ ){0,4}(?:)re" +
        READING_NOUNS + R"re()\b))re")
MIREFOLD_LIMIT_PATTERN(it_them_pattern, std::string(R"re(^[\s\x1c-\x1f]+(?:it|them)\b)re"))
MIREFOLD_LIMIT_PATTERN(reading_noun_pattern, "\\b(?:" + READING_NOUNS + ")\\b")
MIREFOLD_LIMIT_PATTERN(
    act_condition_pattern,
    std::string(R"re(\b(?i:if|unless|whether|lest|before|until|till|as if|as though|in case|wished|wish|hoped|tried|meant|would|could|might|should|must|unable|refused|forbidden|pretended)\b)re"))
MIREFOLD_LIMIT_PATTERN(negation_pattern,
                       std::string(R"re(\b(?i:never|not|no|nobody|none|nothing|cannot|n't)\b|n’t\b|n't\b)re"))
#undef MIREFOLD_LIMIT_PATTERN

std::string learning_pattern(std::string_view words)
{
    return R"re(\b(?i:learn(?:ed|t|s|ing)?|taught|teach(?:es|ing)?|lessons?)\b[^.!?]{0,40}\b(?i:)re" +
           std::string(words) + R"re()\b)re";
}

const std::map<std::string_view, pattern::RegexPtr>& learning_patterns()
{
    static const std::map<std::string_view, pattern::RegexPtr>& map = *new const std::map<std::string_view, pattern::RegexPtr>{
        {"read", pattern::compile_reader_regex_or_die(
                     learning_pattern("read|reading|letters|alphabet|spell|spelling|primer"), "learning_patterns")},
        {"write", pattern::compile_reader_regex_or_die(
                      learning_pattern("write|writing|letters|pen|penmanship|copybook"), "learning_patterns")},
        {"swim", pattern::compile_reader_regex_or_die(learning_pattern("swim|swimming"), "learning_patterns")},
    };
    return map;
}

bool overlaps(const std::vector<Span>& taken, Span m)
{
    return std::any_of(taken.begin(), taken.end(), [&](Span s) { return s.start < m.end && m.start < s.end; });
}

std::string folded_clause_before(std::string_view s, std::size_t position)
{
    std::size_t start = 0;
    for (const Span& m : age_clause_separator_pattern().find_all(s.substr(0, position)))
        start = m.end;
    return fold_dotted_i(s.substr(start, position - start));
}

Gender pronoun_gender(std::string_view p)
{
    return core::ascii_lower(p) == "he" ? Gender::male : Gender::female;
}

struct Compiled {
    std::string_view kind;
    std::string_view skill;
    pattern::RegexPtr re;
    std::optional<std::size_t> x, p, v, mid, n1, n2, s1, s2, ill;
};

std::vector<Compiled> compile_all(std::vector<std::pair<std::string_view, std::string_view>> kinds,
                                  const PatternTexts& texts)
{
    PatternList list = compile_limit_patterns(texts);
    std::vector<Compiled> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Regex& re = *list[i].second;
        out.push_back(Compiled{kinds[i].first, kinds[i].second, list[i].second, re.group_index("x"),
                               re.group_index("p"), re.group_index("v"), re.group_index("mid"), re.group_index("n1"),
                               re.group_index("n2"), re.group_index("s1"), re.group_index("s2"),
                               re.group_index("ill")});
    }
    return out;
}

std::vector<Compiled> limit_patterns(const std::string& names)
{
    const std::string x = "\\b" + optional_title_prefix() + "(?P<x>" + names + ")";
    const std::string can_not = INABILITY + " " + SKILL;
    return compile_all({{"neither", ""}, {"who", ""}, {"named", ""}, {"illiterate", ""}, {"pron", ""}},
        {
            {"neither", x + " " + LIMIT_ADVERBS + NEITHER},
            {"who", x + ", who " + LIMIT_ADVERBS + "(?:" + NEITHER + "|" + can_not + ")"},
            {"named", x + " " + LIMIT_ADVERBS + can_not},
            {"illiterate", x + " " + ILLITERACY},
            {"pron",
                "^[\\s\\x1c-\\x1f]*" + pronoun_sentence_opener() + "(?P<p>[Hh]e|[Ss]he) " + LIMIT_ADVERBS +
                    "(?:" + NEITHER + "|" + can_not + "|" + ILLITERACY + ")"},
        });
}

std::vector<Compiled> act_patterns(const std::string& names)
{
    struct Verbs {
        std::string_view skill;
        std::string verbs, short_form;
    };
    const Verbs skills[] = {
        {"read",
         "(?P<v>read|had read|was reading|had been reading|sat reading|lay reading|stood reading|began to read|"
         "went on reading|kept reading)",
         "(?P<v>read)"},
        {"write",
         "(?P<v>wrote|had written|was writing|had been writing|sat writing|began to write|went on writing|"
         "scribbled|scrawled|penned|jotted)",
         "(?P<v>wrote)"},
        {"swim",
         "(?P<v>swam|had swum|was swimming|had been swimming|began to swim|went on swimming|kept swimming)",
         "(?P<v>swam)"},
    };
    const std::string x = "\\b" + optional_title_prefix() + "(?P<x>" + names + ")";
    std::vector<std::pair<std::string_view, std::string_view>> kinds;
    PatternTexts texts;
    for (const Verbs& s : skills) {
        kinds.insert(kinds.end(), {{"named", s.skill}, {"and", s.skill}, {"pron", s.skill}});
        texts.push_back({"named", x + " " + LIMIT_ACT_ADVERBS + "{0,2}" + s.verbs + "\\b"});
        texts.push_back({"and",
            x + " (?P<mid>[a-z]+(?: [^.;:!?\"“”]{0,60}?)?) and (?:then )?" + LIMIT_ACT_ADVERBS + "?" + s.short_form + "\\b"});
        texts.push_back({"pron",
            "^[\\s\\x1c-\\x1f]*" + pronoun_sentence_opener() + "(?P<p>[Hh]e|[Ss]he) " + LIMIT_ACT_ADVERBS + "{0,2}" +
                s.verbs + "\\b"});
    }
    return compile_all(std::move(kinds), texts);
}

// Where the statement ends after the tail rule, when what follows lets it stand.
std::optional<std::size_t> statement_end(std::string_view s, std::size_t end)
{
    if (const auto tail = limit_tail_pattern().find_at(s.substr(end))) {
        const std::string_view matched = s.substr(end, tail->end);
        if (!(matched == " a word" && word_of_pattern().is_match(s.substr(end + tail->end))))
            end += tail->end;
    }
    const std::string_view rest = core::trim_start_by(s.substr(end), models::reader_space);
    if (rest.empty() || rest.starts_with("--"))
        return end;
    std::size_t at = 0;
    const char32_t next = core::decode_utf8(rest, at);
    if (std::u32string_view(U".;:!?)\u2014\u2013\"\u201D\u2019").find(next) != std::u32string_view::npos)
        return end;
    static const std::vector<std::string_view>& comma_stop_words = *new const std::vector<std::string_view>{
        "for", "because", "as", "since", "being", "now", "then", "yet", "in", "at", "on", "by", "with", "without",
        "that", "this", "there", "here", "even", "except", "unless", "until", "till", "when", "while", "if",
        "any", "owing", "having", "so"};
    if (next == U',') {
        const auto caps = comma_word_pattern().captures_at(rest);
        if (!caps || !(*caps)[1])
            return end;
        const std::string word = core::ascii_lower(slice(rest, *(*caps)[1]));
        if (std::find(comma_stop_words.begin(), comma_stop_words.end(), word) == comma_stop_words.end())
            return end;
        return std::nullopt;
    }
    if (const auto caps = leading_word_pattern().captures_at(rest); caps && (*caps)[1]) {
        const std::string word = core::ascii_lower(slice(rest, *(*caps)[1]));
        if ((word == "or" || word == "and" || word == "but" || word == "nor") && end < s.size() && s[end] == ' ')
            return end;
    }
    return std::nullopt;
}

std::string_view skill_word(std::string_view text)
{
    if (text == "read" || text == "write" || text == "swim")
        return text == "read" ? "read" : text == "write" ? "write" : "swim";
    stop("a skill word");
}

auto hit_position = [](const auto& h) { return std::tie(h.chapter, h.passage, h.start); };

struct Person {
    std::string_view name;
    std::size_t start = 0;
    std::size_t end = 0;
};

// The person of a limit match, or nothing when the pronoun is unclear or a subordinate clause leads in.
std::optional<Person> limit_person(const Compiled& pat, std::string_view s, const pattern::Captures& caps,
                                   const std::vector<std::string_view>& previous, const PeopleIndex& people)
{
    if (pat.kind == "pron") {
        if (!pat.p || !caps[*pat.p])
            stop("pron has p");
        const Span p = *caps[*pat.p];
        const auto name = resolve_limit_pronoun(previous, pronoun_gender(slice(s, p)), people);
        if (!name)
            return std::nullopt;
        return Person{*name, p.start, p.end};
    }
    if (!pat.x || !caps[*pat.x])
        stop("a named form has x");
    const Span x = *caps[*pat.x];
    if (limit_subordinate_pattern().is_match(folded_clause_before(s, x.start)))
        return std::nullopt;
    return Person{slice(s, x), x.start, x.end};
}

std::vector<std::string_view> limit_skills(const Compiled& pat, std::string_view s, const pattern::Captures& caps)
{
    if (pat.ill && caps[*pat.ill])
        return {"read", "write"};
    std::vector<std::string_view> skills;
    for (const auto& g : {pat.n1, pat.n2, pat.s1, pat.s2}) {
        if (!g || !caps[*g])
            continue;
        const std::string_view skill = skill_word(slice(s, *caps[*g]));
        if (std::find(skills.begin(), skills.end(), skill) == skills.end())
            skills.push_back(skill);
    }
    return skills;
}

// Up to 300 characters of the passage before the sentence, then the sentence.
std::string_view reading_window(std::string_view aligned, const SentenceSpan& sentence)
{
    std::size_t start = sentence.start;
    for (std::size_t chars = 0; start > 0 && chars < 300; ++chars)
        start = core::floor_char_boundary(aligned, start - 1);
    return aligned.substr(start, sentence.start + sentence.text.size() - start);
}

bool act_follows(const Compiled& pat, std::string_view after, std::string_view aligned, const SentenceSpan& sentence)
{
    if (pat.skill == "swim")
        return !figurative_swim_pattern().is_match(after);
    if (pat.skill != "read")
        return true;
    if (figurative_read_pattern().is_match(after) || !read_object_pattern().is_match(after))
        return false;
    return !it_them_pattern().is_match(after) || reading_noun_pattern().is_match(reading_window(aligned, sentence));
}

bool middle_ok(std::string_view mid, const PeopleIndex& people)
{
    return !pronoun_word_pattern().is_match(mid) && known_names_in_text(mid, people).empty() &&
           !conjunction_word_pattern().is_match(mid) && !to_verb_end_pattern().is_match(mid);
}

}

std::optional<std::string_view> resolve_limit_pronoun(const std::vector<std::string_view>& previous, Gender gender,
                                                      const PeopleIndex& people)
{
    if (people.empty())
        return std::nullopt;
    std::optional<std::string_view> found;
    std::size_t matching = 0;
    for (std::string_view name : previous) {
        const auto it = people.find(name);
        if (it == people.end() || it->second == Gender::unknown)
            return std::nullopt;
        if (it->second == gender) {
            ++matching;
            found = it->first;
        }
    }
    if (matching != 1)
        return std::nullopt;
    return found;
}

bool learned_between(std::string_view sentence, std::string_view skill)
{
    const auto it = learning_patterns().find(skill);
    if (it == learning_patterns().end())
        return false;
    const std::string folded = fold_dotted_i(align_word_chars(sentence).view());
    return it->second->is_match(folded) && !negation_pattern().is_match(folded);
}

std::vector<LimitHit> read_stated_limits(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    const auto names = capitalised_people_names(people);
    if (names.empty())
        return {};
    const std::vector<Compiled> patterns = limit_patterns(escaped_alternation(names));
    std::vector<LimitHit> hits;
    walk_reader_sentences(chapters, people,
        [&](std::size_t c, std::size_t p, std::string_view, const SentenceSpan& sentence,
            const std::vector<std::string_view>& previous) {
            const std::string_view s = sentence.text;
            std::vector<Span> taken;
            for (const Compiled& pat : patterns) {
                for (const pattern::Captures& caps : pat.re->captures_all(s)) {
                    if (!caps[0])
                        stop("a match");
                    const Span m = *caps[0];
                    if (overlaps(taken, m))
                        continue;
                    const auto end = statement_end(s, m.end);
                    if (!end || limit_hedge_pattern().is_match(fold_dotted_i(s.substr(0, m.start))))
                        continue;
                    const auto person = limit_person(pat, s, caps, previous, people);
                    if (!person)
                        continue;
                    taken.push_back(Span{m.start, *end});
                    const std::string_view passage = chapters[c].passages[p];
                    const std::size_t start = sentence.start + person->start, stop_at = sentence.start + *end;
                    hits.push_back(LimitHit{std::string(person->name), limit_skills(pat, s, caps),
                        std::string(passage.substr(start, stop_at - start)), pat.kind, c, p, start, stop_at});
                }
            }
        });
    sort_reader_hits(hits, hit_position);
    return hits;
}

std::vector<SkillActHit> read_skill_acts(const std::vector<ReaderChapter>& chapters, const PeopleIndex& people)
{
    const auto names = capitalised_people_names(people);
    if (names.empty())
        return {};
    const std::vector<Compiled> patterns = act_patterns(escaped_alternation(names));
    std::vector<SkillActHit> hits;
    walk_reader_sentences(chapters, people, [&](std::size_t c, std::size_t p, std::string_view aligned,
                                         const SentenceSpan& sentence, const std::vector<std::string_view>& previous) {
        const std::string_view s = sentence.text;
        std::vector<Span> taken;
        for (const Compiled& pat : patterns) {
            for (const pattern::Captures& caps : pat.re->captures_all(s)) {
                if (!caps[0])
                    stop("a match");
                if (!pat.v || !caps[*pat.v])
                    stop("every act pattern has v");
                const Span m = *caps[0], v = *caps[*pat.v];
                if (overlaps(taken, v))
                    continue;
                if (pat.kind == "and") {
                    if (!pat.mid || !caps[*pat.mid])
                        stop("and has mid");
                    if (!middle_ok(slice(s, *caps[*pat.mid]), people))
                        continue;
                }
                if (!act_follows(pat, s.substr(m.end), aligned, sentence))
                    continue;
                std::optional<Person> person;
                std::string clause;
                if (pat.kind == "pron") {
                    if (!pat.p || !caps[*pat.p])
                        stop("pron has p");
                    const Span pr = *caps[*pat.p];
                    if (const auto name = resolve_limit_pronoun(previous, pronoun_gender(slice(s, pr)), people))
                        person = Person{*name, pr.start, pr.end};
                    clause = fold_dotted_i(s.substr(0, pr.start));
                } else {
                    if (!pat.x || !caps[*pat.x])
                        stop("a named form has x");
                    const Span x = *caps[*pat.x];
                    person = Person{slice(s, x), x.start, x.end};
                    clause = folded_clause_before(s, x.start);
                }
                if (!person || act_condition_pattern().is_match(clause) ||
                    act_condition_pattern().is_match(fold_dotted_i(s.substr(person->end, v.start - person->end))))
                    continue;
                taken.push_back(v);
                const std::string_view passage = chapters[c].passages[p];
                const std::size_t from = sentence.start + person->start;
                hits.push_back(SkillActHit{std::string(person->name),
                                           std::string(passage.substr(from, sentence.start + m.end - from)), pat.skill,
                                           pat.kind, c, p, sentence.start + v.start, sentence.start + v.end});
            }
        }
    });
    sort_reader_hits(hits, hit_position);
    return hits;
}

namespace {

// A sentence between the limit and the act tells that the person learned the skill.
bool learned_in_between(const std::vector<ReaderChapter>& chapters, const LimitHit& limit, const SkillActHit& act)
{
    auto name = pattern::compile_reader_regex("\\b" + escaped_alternation({limit.person}) + "\\b");
    if (!name)
        stop("a name pattern compiles");
    for (std::size_t c = limit.chapter; c <= act.chapter; ++c) {
        const std::size_t first = c == limit.chapter ? limit.passage : 0;
        const std::size_t last = c == act.chapter ? act.passage + 1 : chapters[c].passages.size();
        for (std::size_t p = first; p < last; ++p) {
            const CowText aligned = align_word_chars(chapters[c].passages[p]);
            for (const SentenceSpan& s : sentence_spans(aligned.view())) {
                if (c == limit.chapter && p == limit.passage && s.start <= limit.start)
                    continue;
                if (c == act.chapter && p == act.passage && s.start + s.text.size() > act.start)
                    continue;
                if ((*name)->is_match(s.text) && learned_between(s.text, act.skill) &&
                    !inside_quotation(aligned.view(), s.start, s.text))
                    return true;
            }
        }
    }
    return false;
}

}

std::vector<LimitCandidate> limit_candidates(const std::vector<ReaderChapter>& chapters,
                                             const std::vector<LimitHit>& limits,
                                             const std::vector<SkillActHit>& acts, std::size_t cap)
{
    using Key = std::pair<std::string_view, std::string_view>;
    std::map<Key, std::size_t> first;
    for (std::size_t i = 0; i < limits.size(); ++i)
        for (std::string_view skill : limits[i].skills)
            first.try_emplace(Key{limits[i].person, skill}, i);
    std::map<Key, std::size_t> given;
    std::vector<LimitCandidate> out;
    for (std::size_t j = 0; j < acts.size(); ++j) {
        const SkillActHit& act = acts[j];
        const Key key{act.person, act.skill};
        const auto it = first.find(key);
        if (it == first.end())
            continue;
        const LimitHit& limit = limits[it->second];
        if (std::tie(limit.chapter, limit.passage, limit.end) >= std::tie(act.chapter, act.passage, act.start))
            continue;
        std::size_t& count = given[key];
        if (count >= cap || learned_in_between(chapters, limit, act))
            continue;
        ++count;
        out.push_back(LimitCandidate{it->second, j, act.skill});
    }
    return out;
}

models::ScorerPair limit_pair(const std::vector<ReaderChapter>& chapters, const LimitHit& limit, const SkillActHit& act)
{
    return models::ScorerPair{limit.person, "can't " + std::string(act.skill),
                      pair_excerpt(chapters, limit.chapter, limit.passage, limit.start),
                      pair_excerpt(chapters, act.chapter, act.passage, act.start)};
}

Span limit_hit_span(const std::vector<ReaderChapter>& chapters, std::size_t chapter, std::size_t passage,
                    std::size_t position)
{
    return hit_sentence_range(chapters, chapter, passage, position);
}

}
