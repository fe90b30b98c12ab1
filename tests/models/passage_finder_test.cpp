/*
 * Checks the passage finder from its settings file through to the choice of the best piece of each
 * passage. The settings tests write a passage.json into a scratch folder and read it back. The
 * loading and embedding tests build a whole finder from such a file, a fixture model and the
 * fixture tokenizer, and compare its vectors with stored ones. The sentence, piece and best-piece
 * tests call plain functions on text or numbers and need no model. Refusals are mostly compared
 * with shared error constants, so a reworded constant does not break them, but a different choice
 * of error does.
 */
#include "models/passage_finder.hpp"

#include "model_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mirefold::models {
namespace {

using namespace testing;

// Most settings cases are cut from this text by one replacement, so its spelling matters: the
// search strings below rely on there being no space after a colon.
constexpr std::string_view GOOD_SETTINGS =
    R"({"pool":"mean","query_prefix":"query: ","passage_prefix":"passage: ","query_len":64,"passage_len":256,"piece_chars":800,"rrf_k":60,"words_top":50,"method":"fused-0.5","hf":"some/model"})";

// Only the first occurrence is replaced. That is why "{" can be used to slip an extra key in at
// the front of the object.
std::string settings_with(std::string_view from, std::string_view to)
{
    std::string text(GOOD_SETTINGS);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// ASSERT macros return void, so a helper that returns a value reports with EXPECT and hands back a
// null handle instead.
RuntimeHandle test_runtime()
{
    auto runtime = load_runtime(ORT_LIBRARY, std::nullopt);
    EXPECT_TRUE(runtime) << runtime.error();
    return runtime ? *runtime : nullptr;
}

// The scratch folder belongs to this call, so the settings must be read in full before the finder
// is returned; nothing may go back to passage.json later.
Result<PassageFinder> load_finder_fixture(std::string_view model, std::string_view settings = GOOD_SETTINGS)
{
    Scratch tmp;
    put_file(tmp.path / "passage.json", std::string(settings));
    return load_passage_finder(test_runtime(), MODEL_FIXTURES / model, MODEL_FIXTURES / "pack_tokenizer.json",
        tmp.path / "passage.json", 1, EMBEDDING_SIZE);
}

// Ranges are half-open byte ranges: start 0 and end 500 cover 500 bytes, hence the length end -
// start. Turning them into texts makes a failed comparison print sentences rather than offsets.
std::vector<std::string> range_texts(std::string_view text, const std::vector<TextRange>& ranges)
{
    std::vector<std::string> out;
    for (const TextRange& r : ranges)
        out.emplace_back(text.substr(r.start, r.end - r.start));
    return out;
}

// Each case departs from the good settings in one point. A number is judged by its value and not
// its notation, so 64.0 loads, but "64" in quotes is text and is refused. Unknown keys are let
// through, while a fixed key that is missing or holds another value is not.
TEST(PassageSettings, EveryFixedKeyMustHoldItsValue)
{
    struct Case {
        std::string name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        { "as written", std::string(GOOD_SETTINGS), true },
        { "query_len as 64.0", settings_with("\"query_len\":64", "\"query_len\":64.0"), true },
        { "query_len in quotes", settings_with("\"query_len\":64", "\"query_len\":\"64\""), false },
        { "an extra key", settings_with("{", "{\"extra\":true,"), true },
        { "another pool", settings_with("\"mean\"", "\"max\""), false },
        { "no method", settings_with(",\"method\":\"fused-0.5\"", ""), false },
        { "rrf_k 61", settings_with("\"rrf_k\":60", "\"rrf_k\":61"), false },
        { "not an object", "[1]", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch tmp;
        put_file(tmp.path / "passage.json", c.text);
        auto config = read_passage_config(tmp.path / "passage.json");
        if (c.loads) {
            ASSERT_TRUE(config) << config.error();
            EXPECT_EQ(config->method, "fused-0.5");
        } else {
            ASSERT_FALSE(config);
            EXPECT_EQ(config.error(), FINDER_MISMATCH);
        }
    }
}

// An optional text of the wrong type counts as absent and not as an error: hf holds the number 7
// and comes back empty, while int8_file, a proper string, is kept.
TEST(PassageSettings, OptionalTextsAndUnreadableFiles)
{
    Scratch tmp;
    put_file(tmp.path / "passage.json", settings_with("\"hf\":\"some/model\"", "\"hf\":7,\"int8_file\":\"m.onnx\""));
    auto config = read_passage_config(tmp.path / "passage.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_FALSE(config->hf);
    EXPECT_EQ(config->int8_file, "m.onnx");

    // A missing file must give the path followed by the system's own text. For broken JSON just
    // the path prefix is fixed, so the parser may word the rest as it likes.
    auto missing = read_passage_config(tmp.path / "missing.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (tmp.path / "missing.json").string() + ": No such file or directory");
    put_file(tmp.path / "broken.json", "{");
    auto broken = read_passage_config(tmp.path / "broken.json");
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().starts_with((tmp.path / "broken.json").string() + ": ")) << broken.error();
}

// A model that does not fit gives the same FINDER_MISMATCH as a bad settings file, so the text
// alone does not tell the two apart. The dynamic model loads here; ShapesAndRangesAreChecked shows
// it being refused once it is run.
TEST(PassageFinderLoading, ModelInputsAndOutputMustFit)
{
    struct Case {
        std::string_view model;
        bool loads;
    };
    const Case cases[] = {
        { "embedder.onnx", true },
        { "embedder_ids_only.onnx", true },
        { "embedder_dynamic.onnx", true },
        { "embedder_768.onnx", false },
        { "embedder_extra_input.onnx", false },
        { "checker.onnx", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        auto finder = load_finder_fixture(c.model);
        if (c.loads) {
            EXPECT_TRUE(finder) << finder.error();
        } else {
            ASSERT_FALSE(finder);
            EXPECT_EQ(finder.error(), FINDER_MISMATCH);
        }
    }
}

TEST(PassageFinderEmbedding, TheTinyEmbedderAnswersTheScriptsVectors)
{
    auto finder = load_finder_fixture("embedder.onnx");
    ASSERT_TRUE(finder) << finder.error();
    auto expected = core::parse_json_text(fixture_bytes(MODEL_FIXTURES / "embedder_vectors.json"));
    ASSERT_TRUE(expected) << expected.error();
    const auto& query = (*expected)[0];
    const auto& piece = (*expected)[1];
    // The stored text already carries the prefix "query: ", while embed_query below gets the bare
    // "blue eyes". The vectors can agree only if the finder adds the prefix from its settings
    // itself.
    ASSERT_EQ(query["text"], "query: blue eyes");

    auto query_vector = embed_query(*finder, "blue eyes");
    // The piece starts inside the passage: "Then:", a line break and two spaces take 8 bytes, so
    // start is 8. The same tail goes to encode_passage_piece, so the ids checked belong to the
    // text that was embedded.
    const std::string passage = "Then:\n  Anna's   hair\twere green.";
    const std::size_t start = passage.find("Anna");
    auto piece_vector = embed_piece(*finder, passage, start, passage.size());
    auto piece_tokens = encode_passage_piece(*finder, passage.substr(start));
    ASSERT_TRUE(query_vector) << query_vector.error();
    ASSERT_TRUE(piece_vector) << piece_vector.error();
    ASSERT_TRUE(piece_tokens) << piece_tokens.error();
    EXPECT_EQ(std::vector<std::uint32_t>(piece_tokens->ids), piece["ids"].get<std::vector<std::uint32_t>>());
    // Pairs of pointers let one loop check both results without copying vectors or JSON. Sizes are
    // asserted first because the loop indexes the result by the stored length.
    for (const auto& [got, want] : { std::pair(&*query_vector, &query), std::pair(&*piece_vector, &piece) }) {
        const auto values = (*want)["embedding"].get<std::vector<double>>();
        ASSERT_EQ(got->size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_NEAR((*got)[i], values[i], 1e-6) << (*want)["text"] << " at " << i;
    }
}

TEST(PassageFinderEmbedding, ShapesAndRangesAreChecked)
{
    // Loading accepts this model, and the wrong output shape comes to light only when a query is
    // run through it.
    auto dynamic = load_finder_fixture("embedder_dynamic.onnx");
    ASSERT_TRUE(dynamic) << dynamic.error();
    auto wide = embed_query(*dynamic, "blue");
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error(), FINDER_BAD_SHAPE);

    auto finder = load_finder_fixture("embedder.onnx");
    ASSERT_TRUE(finder) << finder.error();
    // The é takes two bytes in UTF-8, at offsets 2 and 3, so the text is 6 bytes long. A range
    // that starts or ends at 3 cuts the letter in half and is refused, while 0..4 ends just behind
    // it and passes. The empty range 6..6 is valid too and still gives a vector of full size.
    const std::string text = "ab\u00e9cd";
    struct Case {
        std::size_t start;
        std::size_t end;
        bool accepted;
    };
    const Case cases[] = { { 3, 2, false }, { 0, text.size() + 1, false }, { 0, 3, false }, { 3, 4, false },
        { text.size(), text.size(), true }, { 0, 4, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end);
        auto vector = embed_piece(*finder, text, c.start, c.end);
        if (c.accepted) {
            ASSERT_TRUE(vector) << vector.error();
            EXPECT_EQ(vector->size(), EMBEDDING_SIZE);
        } else {
            ASSERT_FALSE(vector);
            EXPECT_EQ(vector.error(), PIECE_NOT_IN_PASSAGE);
        }
    }
}

// A full stop after a title, a capital initial or within a number ends nothing, but "a. b" shows
// that a lone small letter does end a sentence and that the next one may start in lower case. A
// closing quote stays with its sentence, and a line break splits even without punctuation.
TEST(Sentences, SplitWhereASentenceEnds)
{
    struct Case {
        std::string text;
        std::vector<std::string> sentences;
    };
    const Case cases[] = {
        { "Mr. Smith left. He ran.", { "Mr. Smith left.", "He ran." } },
        { "J. R. Wells wrote.", { "J. R. Wells wrote." } },
        { "it was 3. Then", { "it was 3.", "Then" } },
        { "He said \u201cGo.\u201d Then left.", { "He said \u201cGo.\u201d", "Then left." } },
        { "Version 2.5 is out", { "Version 2.5 is out" } },
        { "Wait... what?", { "Wait...", "what?" } },
        { "one line\nand its next", { "one line", "and its next" } },
        { "Ask Dr. Who! Now\u2026 fine", { "Ask Dr. Who!", "Now\u2026", "fine" } },
        { "  \n \r\n ", {} },
        { "a. b", { "a.", "b" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(range_texts(c.text, split_sentences(c.text)), c.sentences);
    }
}

// Sentences are joined while they fit and are not cut. Three of 200 with two spaces make 602 and
// stay together; two of 500 with a space make 1001 and are split, the space at 500 belonging to
// neither piece. The sentence of 1200 is over the limit but stays whole.
TEST(Pieces, WholeSentencesUpToTheLimit)
{
    const std::string s500 = std::string(499, 'a') + ".";
    const std::string s200 = std::string(199, 'b') + ".";
    const std::string s1200 = std::string(1199, 'c') + ".";
    struct Case {
        std::string name;
        std::string text;
        std::vector<TextRange> pieces;
    };
    const std::string three = s200 + " " + s200 + " " + s200;
    const Case cases[] = {
        { "one long sentence", s1200, { { 0, 1200 } } },
        { "two 500s", s500 + " " + s500, { { 0, 500 }, { 501, 1001 } } },
        { "three 200s", three, { { 0, three.size() } } },
        { "no sentences", " \n ", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(passage_pieces(c.text, PIECE_CHAR_LIMIT), c.pieces);
    }
}

TEST(BestPiece, HighestDotProductPerPassageFirstOfEqualScores)
{
    const std::vector<float> query { 1.0F, 2.0F };
    // Four pieces of two values each, laid end to end. Their dot products with (1, 2) are 1, 2, 2
    // and 2. The next list names the passage of each piece, so passage 0 owns pieces 0 and 1,
    // passage 1 owns 2 and 3, and passage 2 has none.
    const std::vector<float> pieces { 1.0F, 0.0F, 0.0F, 1.0F, 2.0F, 0.0F, 2.0F, 0.0F };
    const std::vector<std::size_t> passages { 0, 0, 1, 1 };
    const auto best = best_piece_per_passage(pieces, passages, 3, query);
    ASSERT_EQ(best.size(), 3u);
    EXPECT_EQ(best[0].score, 2.0F);
    // The piece number counts through the whole list and not within the passage, which is why
    // passage 1 answers 2 below and not 0.
    EXPECT_EQ(best[0].piece, 1u);
    EXPECT_EQ(best[1].score, 2.0F);
    EXPECT_EQ(best[1].piece, 2u) << "equal scores keep the earlier piece";
    // A passage without pieces still gets its entry, with a score below any finite one, so results
    // can be indexed by passage number.
    EXPECT_EQ(best[2].score, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(best[2].piece);
    // With an empty query even a passage that owns pieces gets no best piece.
    const auto none = best_piece_per_passage(pieces, passages, 2, {});
    EXPECT_FALSE(none[0].piece);
}

}
}
