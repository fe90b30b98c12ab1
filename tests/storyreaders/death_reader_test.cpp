/*
 * Checks the path from prose to a pair of excerpts in which someone dies and later acts. Tables
 * fix which sentences count as a death or as an act; later tests feed both lists of hits into the
 * pairing step, together with the names that several people share. Pairs are indexes into those
 * two lists, so the lists must stay unchanged until the excerpts are built. The last test covers
 * two helpers, the mask of quoted speech and the builder of verb patterns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storyreaders/death_reader.hpp"
#include "storyreaders/people_index.hpp"
#include "reader_test_support.hpp"

using namespace mirefold::storyreaders;
using mirefold::models::ScorerPair;
using mirefold::storyreaders::testing::passage;

namespace {

const PeopleIndex DEATH_PEOPLE = {{"Anna", Gender::female}, {"Grey", Gender::male}, {"James", Gender::male},
                                  {"Howe", Gender::male}, {"Tom", Gender::male}};

TEST(DeathReader, DeathStatements)
{
    struct Case {
        const char* text;
        std::size_t hits;
    };
    // A hit needs the narrator to state the death as fact. Idioms ("died laughing"), conditions,
    // reports, thoughts, questions and quoted speech are refused, also when the doubt comes after
    // the verb, as in "or so they said". "Drowned in tears" and "drowned in the lake" differ only
    // in what follows. Name and verb must stand together with one space: two spaces or an inserted
    // "pale" give no hit.
    const Case cases[] = {
        {"Anna died.", 1},
        {"Anna died laughing.", 0},
        {"Anna was dead tired.", 0},
        {"Anna was dead.", 1},
        {"Anna had been dead for years.", 1},
        {"Anna drowned in tears.", 0},
        {"Anna was killed with kindness.", 0},
        {"Anna drowned in the lake.", 1},
        {"If Anna died, the farm was lost.", 0},
        {"They said that Anna died.", 0},
        {"The farm was lost, and Anna died.", 1},
        {"Anna died, or so they said.", 0},
        {"Anna died, he thought.", 0},
        {"Had Anna died?", 0},
        {"Anna, pale, died.", 0},
        {"Anna  died.", 0},
        {"“Anna died,” he said.", 0},
        {"They mourned the memory of Anna passed away.", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_deaths(passage(c.text), DEATH_PEOPLE).size(), c.hits) << c.text;
    // The dot after "Mr" must not end the sentence or stay in the title. The name offset points at
    // "Grey", after the 4 bytes of "Mr. ".
    const auto titled = read_deaths(passage("Mr. Grey died."), DEATH_PEOPLE);
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(titled[0].name, "Grey");
    EXPECT_EQ(titled[0].qualifier.title, "Mr");
    EXPECT_EQ(titled[0].name_offset, 4u);
    EXPECT_TRUE(read_deaths(passage("Anna died."), {}).empty());
}

TEST(DeathReader, ActStatements)
{
    struct Case {
        const char* text;
        std::size_t hits;
        const char* kind;
    };
    // A question mark alone does not stop an act, but the inverted "Had Anna walked" does. A
    // speech tag needs the quotation before it, so a bare "said Anna." is no act.
    const Case cases[] = {
        {"The ghost of Anna walked in.", 0, nullptr},
        {"Had Anna walked there?", 0, nullptr},
        {"Anna walked there?", 1, "subject"},
        {"“Hello,” said Anna.", 1, "tag"},
        {"Then said Anna nothing.", 0, nullptr},
        {"said Anna.", 0, nullptr},
        {"“Anna walked in,” he said.", 0, nullptr},
    };
    for (const Case& c : cases) {
        const auto acts = read_after_death_acts(passage(c.text), DEATH_PEOPLE);
        // Fatal, since the kind is read from the first act below. The rows that name a kind expect
        // exactly one hit.
        ASSERT_EQ(acts.size(), c.hits) << c.text;
        if (c.kind) {
            EXPECT_EQ(acts[0].kind, c.kind) << c.text;
        }
    }
}

TEST(DeathReader, AnnaDiesAndSpeaksInTheNextChapter)
{
    // Anna is named often enough, and not only at sentence starts, to enter the people index.
    const std::vector<ReaderChapter> chapters = {
        {{"They waited for Anna. The doctor came for Anna at dawn, and said Anna was weak.", "Anna died."}},
        {{"“Hello,” said Anna."}},
    };
    const PeopleIndex people = people_in_passages(chapters, chapter_word_count(chapters));
    // The index is drawn from the text itself here. If Anna were not in it, both readers would
    // return nothing and the failure would look like one of pairing.
    ASSERT_TRUE(people.contains("Anna"));
    const auto deaths = read_deaths(chapters, people);
    const auto acts = read_after_death_acts(chapters, people);
    const auto pairs = death_candidates(deaths, acts, 2, death_name_pattern(chapters, people));
    ASSERT_EQ(pairs.size(), 1u);
    const ScorerPair pair = death_pair(chapters, deaths[pairs[0].first], acts[pairs[0].second]);
    EXPECT_EQ(pair, (ScorerPair{"Anna", "death", "Anna died.", "“Hello,” said Anna."}));
    // The span is in bytes and covers the whole passage of one sentence: 23 bytes, as each curly
    // quote takes three.
    const Span span = death_hit_span(chapters, 1, 0, acts[pairs[0].second].start);
    EXPECT_EQ(span, (Span{0, chapters[1].passages[0].size()}));
}

TEST(DeathReader, QualifiersTellBearersOfOneNameApart)
{
    const std::unordered_set<std::string_view> known = {"James", "Anna"};
    const std::string text = "Colonel Sir James Howe died.";
    // The words before the name are read as its qualifier. "Sir", the nearest title, becomes the
    // title, while "Colonel" and the known name "James" are kept as words in text order.
    const NameQualifier q = name_qualifier(text, text.find("Howe"), known);
    EXPECT_EQ(q.title, "Sir");
    EXPECT_EQ(q.words, (std::vector<std::string>{"Colonel", "James"}));

    const std::vector<ReaderChapter> chapters = {
        {{"Mr Grey came. Mrs Grey came.", "Grey died.", "Mrs Grey died."}},
        {{"Mr Grey walked in.", "Mrs Grey walked in.", "Mrs Anna Grey walked in.", "Grey walked in."}},
    };
    // Grey appears with both Mr and Mrs, so the plain name cannot be tied to one person. Of two
    // deaths and four acts a single pair is left: Mrs Grey's death with passage 1. Passage 0 has
    // another title, passage 2 adds "Anna", and passage 3 has the plain name.
    const AmbiguousNames ambiguous = death_name_pattern(chapters, DEATH_PEOPLE);
    EXPECT_EQ(ambiguous, (AmbiguousNames{"Grey"}));
    const auto deaths = read_deaths(chapters, DEATH_PEOPLE);
    const auto acts = read_after_death_acts(chapters, DEATH_PEOPLE);
    const auto pairs = death_candidates(deaths, acts, 5, ambiguous);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(deaths[pairs[0].first].qualifier.title, "Mrs");
    EXPECT_EQ(acts[pairs[0].second].passage, 1u);

    // With Grey's only titled form "Mr Grey", plain Grey's death pairs with both forms.
    const std::vector<ReaderChapter> single = {{{"Grey died."}}, {{"Mr Grey walked in.", "Grey walked in."}}};
    EXPECT_EQ(death_candidates(read_deaths(single, DEATH_PEOPLE), read_after_death_acts(single, DEATH_PEOPLE), 5,
                               death_name_pattern(single, DEATH_PEOPLE))
                  .size(),
              2u);
}

TEST(DeathCandidates, FirstDeathLaterPassagesAndTheCap)
{
    // The first death is in chapter 2, passage 3. The act in that same passage is skipped, those
    // at (2, 4) and (3, 0) are taken, and (3, 1) falls to the cap of 2. The second death adds no
    // pair, although (3, 1) lies after it.
    const std::vector<DeathHit> deaths = {{"Tom", "died", {}, 2, 3, 0, 4}, {"Tom", "died", {}, 3, 0, 0, 4}};
    std::vector<ActHit> acts;
    for (auto [c, p] : {std::pair{2, 3}, {2, 4}, {3, 0}, {3, 1}})
        acts.push_back(ActHit{"Tom", "walked", {}, "subject", std::size_t(c), std::size_t(p), 0, 10});
    const std::vector<CandidatePair> expected = {{0, 1}, {0, 2}};
    EXPECT_EQ(death_candidates(deaths, acts, 2, {}), expected);
}

TEST(DeathReader, QuotedSpeechMask)
{
    const std::string text = "He said “go” and 'run' but don’t.";
    const auto mask = quoted_speech_mask(text);
    std::string marked;
    // The mask has one entry per byte, so a curly quote is marked whole. The quote marks belong to
    // the speech, while the apostrophe in "don’t" opens none.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (mask[i])
            marked += text[i];
    EXPECT_EQ(marked, "“go”'run'");
    // Duplicates go and longer verbs come first. In a pattern that tries alternatives from left to
    // right, "went" placed before "went on" would match first and hide the longer form.
    EXPECT_EQ(verb_alternation({"went", "went on", "ran", "went"}), "went on|went|ran");
}

}
