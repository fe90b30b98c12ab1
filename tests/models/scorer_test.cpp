/*
 * Runs pairs of excerpts through the scoring entries and checks the probabilities, thresholds and
 * error texts that come back. Most tests fill a TestPack with fixture checkers and pass its models
 * to an entry, which loads the checker it needs and keeps it in those models for the next call.
 * Because of that shared state the order of calls matters: loading another checker pushes the
 * first one out, whereas a failed load leaves it in place. The last test calls the softmax
 * directly.
 */
#include "models/scorer.hpp"

#include "model_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mirefold::models {
namespace {

using namespace testing;

// The subject and the kind "eyes" are ones the colour entry accepts, so a test that varies the
// excerpts alone cannot be refused for the other fields.
ScorerPair colour_pair(std::string excerpt_a, std::string excerpt_b = "her eyes were green")
{
    return { "Anna", "eyes", std::move(excerpt_a), std::move(excerpt_b) };
}

// The count is of units and not of bytes: 120 times é gives 240 bytes.
std::string repeated(std::string_view unit, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// The expected values are written to four decimals, hence the tolerance of 1e-4. EXPECT lets all
// three differences be reported at once.
void expect_near(const Probabilities& got, const Probabilities& want)
{
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4) << "value " << i;
}

// The expected values fit scores that count the marker words. "one one" gives 2, 0, 0 and e^2 /
// (e^2 + 2) = 0.7870. In the second case 1, 2, 3 divided by the temperature 0.5 become 2, 4, 6, so
// the last value is 1 / (1 + e^-2 + e^-4) = 0.8668. For "kilo" one score leads so far that the
// others vanish at this tolerance.
TEST(ColourScoring, MarkerLogitsGiveTheTemperatureSoftmax)
{
    struct Case {
        std::string_view temperature;
        std::string excerpt;
        Probabilities expected;
    };
    const Case cases[] = {
        { "1", "one one", { 0.7870F, 0.1065F, 0.1065F } },
        { "0.5", "one two two three three three", { 0.0159F, 0.1173F, 0.8668F } },
        { "1", "kilo", { 1.0F, 0.0F, 0.0F } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excerpt);
        // Each case needs its own pack: the temperature comes from labels.json, and a checker that
        // is already loaded is reused without reading its files again.
        TestPack pack;
        pack.add_root_checker(labels_json(c.temperature));
        const std::vector<ScorerPair> pairs { colour_pair(c.excerpt) };
        auto scored = score_colour_pairs(pack.models, pairs);
        ASSERT_TRUE(scored) << scored.error();
        ASSERT_EQ(scored->scores.size(), 1u);
        expect_near(scored->scores[0], c.expected);
        EXPECT_EQ(scored->threshold, 0.6F) << "the colour checker answers its own threshold, not the file's";
    }
}

// A checksums.txt record vouching for a model file, with the file's own identity (as anyone who can
// write the data folder can put there), gets no other bytes loaded: what is loaded is hashed.
TEST(ColourScoring, AModelWhoseBytesAreNotTheManifestsIsRefusedWhateverItsRecordSays)
{
    TestPack pack;
    pack.add_root_checker();
    const InstalledPack& installed = pack.models.pack;
    const auto model = pack_file_path(installed, COLOUR_CHECKER.model);
    // Another model of the same size that runs just as well: only a byte of its producer's name differs.
    std::string tampered = fixture_bytes(MODEL_FIXTURES / "checker.onnx");
    // Both spellings are 14 bytes long, the length given to replace, so the file keeps its size
    // and only its content differs.
    const std::size_t at = tampered.find("mirefold-tests");
    ASSERT_NE(at, std::string::npos);
    tampered.replace(at, 14, "mirefold-TESTS");
    replace_by_new_file(model, tampered);
    // The identity is taken after the replacement, since it must describe the file that now lies
    // there and not the one it replaced.
    const auto identity = platform::file_identity(model);
    ASSERT_TRUE(identity);
    // The record joins the checksum of the genuine bytes to the identity of the altered file, so
    // it claims that this very file was hashed and found right.
    ASSERT_TRUE(record_pack_checksum(installed.folder, COLOUR_CHECKER.model,
        platform::sha256_hex(fixture_bytes(MODEL_FIXTURES / "checker.onnx")), atomic_writer(), hashed_identity(*identity)));
    ASSERT_TRUE(record_present_file_digests(installed, atomic_writer()));
    // These two checks show that the bookkeeping accepts the pack as it stands. The refusal below
    // therefore comes from the load itself and not from an earlier look at the records.
    ASSERT_TRUE(pack_is_current(installed));
    ASSERT_FALSE(pack_has_unverified_files(installed));

    const std::vector<ScorerPair> pairs { colour_pair("one one") };
    auto scored = score_colour_pairs(pack.models, pairs);
    ASSERT_FALSE(scored);
    EXPECT_EQ(scored.error(), "A model file of the continuity pack does not match its checksum. Remove the pack, then download it again.");
    // Nothing of the refused model stays behind, so the next call goes back to the files. The
    // retry below uses the same models object and shows that a refusal is not remembered.
    EXPECT_FALSE(pack.models.colours);

    // The manifest's own bytes load again.
    replace_by_new_file(model, fixture_bytes(MODEL_FIXTURES / "checker.onnx"));
    auto rescored = score_colour_pairs(pack.models, pairs);
    ASSERT_TRUE(rescored) << rescored.error();
}

// The same holds for the pack's other files that a checker reads: a labels.json or tokenizer.json of
// other bytes, the same size and vouched for by a forged record, is refused, not parsed.
TEST(ColourScoring, ALabelsOrTokenizerFileWhoseBytesAreNotTheManifestsIsRefused)
{
    struct Case {
        const char* name;
        std::string_view file;
        std::string forged;
    };
    std::string tokenizer = fixture_bytes(MODEL_FIXTURES / "pack_tokenizer.json");
    // The quotes are part of the search, so a longer word containing "one" does not match, and
    // both quoted words are five bytes long.
    const std::size_t word = tokenizer.find("\"one\"");
    ASSERT_NE(word, std::string::npos);
    tokenizer.replace(word, 5, "\"two\"");
    const Case cases[] = {
        // A threshold that would let every pair through, the same length as the real one.
        { "labels.json", COLOUR_CHECKER.labels, labels_json("1", "0.0") },
        { "tokenizer.json", PACK_TOKENIZER_FILE, tokenizer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPack pack;
        pack.add_root_checker();
        const InstalledPack& installed = pack.models.pack;
        const auto path = pack_file_path(installed, c.file);
        const std::string genuine = file_text(path);
        // The two assertions guard the premise of the test: with another size the refusal would
        // prove less, and with equal bytes there would be nothing to refuse.
        ASSERT_EQ(c.forged.size(), genuine.size());
        ASSERT_NE(c.forged, genuine);
        replace_by_new_file(path, c.forged);
        const auto identity = platform::file_identity(path);
        ASSERT_TRUE(identity);
        // As with the model, the genuine checksum is recorded under the identity of the changed
        // file, so the records alone look right.
        ASSERT_TRUE(record_pack_checksum(installed.folder, c.file, platform::sha256_hex(genuine), atomic_writer(),
            hashed_identity(*identity)));
        ASSERT_TRUE(record_present_file_digests(installed, atomic_writer()));
        ASSERT_TRUE(pack_is_current(installed));

        const std::vector<ScorerPair> pairs { colour_pair("one one") };
        auto scored = score_colour_pairs(pack.models, pairs);
        ASSERT_FALSE(scored);
        // The wording differs from the one for a model by design of the test: here it says "A
        // file", there "A model file", so the two messages must stay distinct.
        EXPECT_EQ(scored.error(), "A file of the continuity pack does not match its checksum. Remove the pack, then download it again.");
        EXPECT_FALSE(pack.models.colours);

        replace_by_new_file(path, genuine);
        auto rescored = score_colour_pairs(pack.models, pairs);
        ASSERT_TRUE(rescored) << rescored.error();
    }
}

TEST(ColourScoring, AFailingThirdPairOfFiveReturnsOnlyTheRuntimeText)
{
    TestPack pack;
    pack.add_root_checker();
    // The failure sits in the middle on purpose of the check: the two pairs before it can be
    // scored, as the second call shows, yet the failed call hands back no partial scores.
    std::vector<ScorerPair> pairs(5, colour_pair("one"));
    // The word has no row in the checker's table, so the run fails inside the runtime.
    pairs[2] = colour_pair("boom");
    auto scored = score_colour_pairs(pack.models, pairs);
    ASSERT_FALSE(scored);
    EXPECT_FALSE(scored.error().empty());
    // The runtime's own message is passed on. Its wording is not fixed here; it must only be
    // non-empty and differ from the text for a pack that does not fit.
    EXPECT_NE(scored.error(), PACK_MISMATCH);
    pairs.resize(2);
    auto again = score_colour_pairs(pack.models, pairs);
    ASSERT_TRUE(again) << "the model stays loaded after a failed run: " << again.error();
    EXPECT_EQ(again->scores.size(), 2u);
}

// runtime_text tells whose words are expected. Where it is true the message must mention "logits"
// and may otherwise vary; where it is false the run's output is refused with exactly
// PACK_MISMATCH.
TEST(ColourScoring, NonConformingCheckersFailWithTheirText)
{
    struct Case {
        std::string_view model;
        bool runtime_text;
    };
    const Case cases[] = {
        { "checker_no_logits.onnx", true },
        { "checker_int64_logits.onnx", false },
        { "checker_two_logits.onnx", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TestPack pack;
        pack.add_root_checker(labels_json(), c.model);
        const std::vector<ScorerPair> pairs { colour_pair("one") };
        auto scored = score_colour_pairs(pack.models, pairs);
        ASSERT_FALSE(scored);
        if (c.runtime_text)
            EXPECT_NE(scored.error().find("logits"), std::string::npos) << scored.error();
        else
            EXPECT_EQ(scored.error(), PACK_MISMATCH);
    }
}

// The limits are inclusive: 200 pairs, a subject of 120 characters and excerpts of 4000 pass, and
// one more of any of them is refused. A single bad pair refuses the batch, even behind four good
// ones.
TEST(ScoringBatches, CountAndLengthLimitsRefuseTheWholeBatch)
{
    // These are 120 characters but 240 bytes. That they pass, and that one more "e" does not,
    // shows that the subject limit counts characters.
    const std::string accented_120 = repeated("\u00e9", 120);
    const std::string long_4000 = repeated("a", 4000);
    struct Case {
        std::string name;
        std::vector<ScorerPair> pairs;
        std::optional<std::string> error;
    };
    std::vector<Case> cases;
    cases.push_back({ "200 pairs", std::vector<ScorerPair>(200, colour_pair("one")), std::nullopt });
    cases.push_back({ "201 pairs", std::vector<ScorerPair>(201, colour_pair("one")),
        "At most 200 pairs can be checked at once." });
    cases.push_back({ "120 two-byte subject", { { accented_120, "eyes", "one", "b" } }, std::nullopt });
    cases.push_back({ "121 subject", { { accented_120 + "e", "eyes", "one", "b" } },
        "The continuity pack only checks short eye and hair colour passages." });
    // Both excerpts are at the limit, 8000 together, so the limit holds for each excerpt and not
    // for their sum.
    cases.push_back({ "4000 excerpts", { { "Anna", "hair", long_4000, long_4000 } }, std::nullopt });
    cases.push_back({ "4001 first excerpt", { { "Anna", "hair", long_4000 + "a", "b" } },
        "The continuity pack only checks short eye and hair colour passages." });
    cases.push_back({ "4001 second excerpt", { { "Anna", "hair", "a", long_4000 + "a" } },
        "The continuity pack only checks short eye and hair colour passages." });
    std::vector<ScorerPair> bad_fifth(4, colour_pair("one"));
    // The texts of this pair are short enough; it is bad because "age" is not a kind the colour
    // entry takes.
    bad_fifth.push_back({ "Anna", "age", "one", "b" });
    cases.push_back({ "bad fifth pair", bad_fifth, "The continuity pack only checks short eye and hair colour passages." });

    TestPack pack;
    pack.add_root_checker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scored = score_colour_pairs(pack.models, c.pairs);
        if (c.error) {
            ASSERT_FALSE(scored);
            EXPECT_EQ(scored.error(), *c.error);
        } else {
            ASSERT_TRUE(scored) << scored.error();
            EXPECT_EQ(scored->scores.size(), c.pairs.size());
        }
    }
}

// Letter case is ignored for pronouns, so "sHe" passes, while "Age" is refused by the age entry.
// Spelling counts as well: the limit phrase needs the plain apostrophe, and "pocket-book" needs
// its hyphen.
TEST(ScoringBatches, EachEntryTakesOnlyItsOwnKindWords)
{
    struct Case {
        ScoringEntry entry;
        std::string_view kind;
        bool accepted;
    };
    const Case cases[] = {
        { score_age_pairs, "age", true },
        { score_age_pairs, "Age", false },
        { score_age_pairs, "ages", false },
        { score_pronoun_links, "HE", true },
        { score_pronoun_links, "sHe", true },
        { score_pronoun_links, "him", true },
        { score_pronoun_links, "they", false },
        { score_limit_pairs, "can't swim", true },
        { score_limit_pairs, "can\u2019t swim", false },
        { score_object_pairs, "pocket-book", true },
        { score_object_pairs, "pocketbook", false },
        { score_object_pairs, "Watch", false },
        { score_colour_pairs, "age", false },
        { score_knowledge_pairs, "first meeting", true },
        { score_relation_pairs, "relation", true },
        { score_day_pairs, "day", true },
        { score_year_pairs, "years", true },
        { score_death_pairs, "death", true },
        { score_place_pairs, "place", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // No pack is installed, so an accepted pair fails later, at the checker's files.
        CheckerModels models;
        Scratch tmp;
        models.pack = pack_folder(CONTINUITY_PACK, tmp.path);
        const std::vector<ScorerPair> pairs { { "Anna", std::string(c.kind), "a", "b" } };
        auto scored = c.entry(models, pairs);
        ASSERT_FALSE(scored);
        // Both sides are booleans: the refusal text must appear exactly when the kind is not
        // accepted. An accepted kind has to fail with some other text.
        EXPECT_EQ(scored.error() == "The continuity pack only checks short eye and hair colour passages.", !c.accepted)
            << scored.error();
    }
}

// The age entry has its own threshold and answers an empty list with nothing installed. The linker
// takes its threshold from labels.json, so it must load its checker even for an empty list and
// fails when there is no pack.
TEST(ScoringBatches, AnEmptyListAnswersTheThreshold)
{
    Scratch tmp;
    CheckerModels models;
    models.pack = pack_folder(CONTINUITY_PACK, tmp.path);
    auto ages = score_age_pairs(models, {});
    ASSERT_TRUE(ages) << ages.error();
    EXPECT_TRUE(ages->scores.empty());
    EXPECT_EQ(ages->threshold, 0.5F);
    auto linker = score_pronoun_links(models, {});
    ASSERT_FALSE(linker);
    EXPECT_EQ(linker.error(), PACK_NOT_INSTALLED);

    TestPack pack;
    pack.add("tokenizer.json", fixture_bytes(MODEL_FIXTURES / "pack_tokenizer.json"));
    pack.add_checker(LINKER_CHECKER, labels_json("1", "0.25", "64", R"(["refers","other","none"])"));
    auto loaded = score_pronoun_links(pack.models, {});
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_TRUE(loaded->scores.empty());
    // The file's own 0.25 comes back. Plain equality is enough, since 0.25 is exact in binary.
    EXPECT_EQ(loaded->threshold, 0.25F);
    EXPECT_TRUE(pack.models.linker);
}

// Every labels.json here says 0.125, a value none of the cases expects, so an entry that answered
// the file's threshold would fail at once.
TEST(ScoringBatches, JudgeEntriesAnswerTheirOwnThresholds)
{
    struct Case {
        ScoringEntry entry;
        CheckerFiles files;
        std::string_view kind;
        float threshold;
    };
    const Case cases[] = {
        { score_colour_pairs, COLOUR_CHECKER, "hair", 0.6F },
        { score_limit_pairs, LIMIT_CHECKER, "can't read", 0.98F },
        { score_knowledge_pairs, KNOWLEDGE_CHECKER, "first meeting", 0.95F },
        { score_relation_pairs, RELATION_CHECKER, "relation", 0.9F },
        { score_age_pairs, AGE_CHECKER, "age", 0.5F },
    };
    TestPack pack;
    pack.add("tokenizer.json", fixture_bytes(MODEL_FIXTURES / "pack_tokenizer.json"));
    for (const Case& c : cases)
        pack.add_checker(c.files, labels_json("1", "0.125"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<ScorerPair> pairs { { "Anna", std::string(c.kind), "two", "b" } };
        auto scored = c.entry(pack.models, pairs);
        ASSERT_TRUE(scored) << scored.error();
        EXPECT_EQ(scored->threshold, c.threshold);
        ASSERT_EQ(scored->scores.size(), 1u);
        // The excerpt "two" lifts the second value above the first, which shows that the model
        // really ran on this pair and that the values keep their order.
        EXPECT_GT(scored->scores[0][1], scored->scores[0][0]);
    }
}

// Scoring ages drops the colour checker, so alternating between two kinds costs a load each time.
// The runtime is held apart from the checkers and is still there at the end.
TEST(ScoringBatches, OneModelIsLoadedAtATime)
{
    TestPack pack;
    pack.add_root_checker();
    pack.add_checker(AGE_CHECKER);
    const std::vector<ScorerPair> colours { colour_pair("one") };
    const std::vector<ScorerPair> ages { { "Anna", "age", "one", "b" } };
    ASSERT_TRUE(score_colour_pairs(pack.models, colours));
    ASSERT_TRUE(score_age_pairs(pack.models, ages));
    EXPECT_FALSE(pack.models.colours);
    EXPECT_TRUE(pack.models.ages);
    // A loaded model is reused without reading its files again.
    ASSERT_TRUE(platform::remove_file(pack_file_path(pack.models.pack, AGE_CHECKER.model)));
    // With the model file removed, this call can succeed only from the checker already in memory.
    auto again = score_age_pairs(pack.models, ages);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(pack.models.runtime);
}

// The loaded checker gives way only once its successor is ready. If it were dropped first, a pack
// without an ages checker would cost the caller the colour checker as well.
TEST(ScoringBatches, AMissingCheckerLeavesTheLoadedOneInPlace)
{
    TestPack pack;
    pack.add_root_checker();
    const std::vector<ScorerPair> colours { colour_pair("one") };
    ASSERT_TRUE(score_colour_pairs(pack.models, colours));
    const std::vector<ScorerPair> ages { { "Anna", "age", "one", "b" } };
    auto scored = score_age_pairs(pack.models, ages);
    ASSERT_FALSE(scored);
    EXPECT_EQ(scored.error(), "The installed continuity pack has no ages checker.");
    EXPECT_TRUE(pack.models.colours);
}

TEST(Softmax, SubtractsTheLargestValueAndIgnoresNaN)
{
    const float nan = std::nanf("");
    const std::vector<float> with_nan { 1.0F, nan, 0.0F, 0.0F };
    const Probabilities got = temperature_softmax(with_nan, 1.0F);
    EXPECT_TRUE(std::isnan(got[0])) << "a NaN logit makes the sum NaN but does not replace the maximum";
    // In float, e to the power 1e30 is infinity, and infinity divided by itself is NaN. With the
    // largest value subtracted first the exponents are 0, -1e30 and -1e30, which give 1, 0 and 0.
    const std::vector<float> huge { 1e30F, 0.0F, 0.0F };
    expect_near(temperature_softmax(huge, 1.0F), { 1.0F, 0.0F, 0.0F });
}

}
}
