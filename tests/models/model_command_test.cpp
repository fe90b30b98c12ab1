/*
 * Runs the built mirefold-dev program through the shell and compares its status and printed text
 * with known results, for scoring pairs and for embedding text. Each test fills a scratch pack,
 * writes the manifest and input files beside it, then passes the arguments to run_dev and checks
 * what was captured. The manifest text lists what the pack holds at that moment, so it must be
 * written after the last file is added.
 */
#include "core/json_parse.hpp"
#include "models/passage_finder.hpp"

#include "model_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace mirefold::models {
namespace {

using namespace testing;

// The status is the wait status from pclose, not a plain exit code: 0 means a normal exit with
// code 0, and -1 stays when the pipe could not be opened.
struct CommandRun {
    int status = -1;
    std::string out;
};

// Runs mirefold-dev with the npm runtime as the developer's library and stdin from a file.
CommandRun run_dev(const std::string& arguments, const fs::path& input)
{
    // Only standard output comes through the pipe, so an expected error sentence must be printed
    // there. Single quotes keep paths with spaces whole, but a quote inside a path would end them
    // early.
    const std::string command = "ORT_DYLIB_PATH='" + ORT_LIBRARY.string() + "' " + MIREFOLD_DEV_BIN + " " + arguments
        + " < '" + input.string() + "'";
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.out += buffer;
    run.status = ::pclose(pipe);
    return run;
}

// Text that does not parse fails the test without ending it and gives an empty list, so callers
// assert the size before they index.
std::vector<double> numbers_of(const std::string& line)
{
    auto parsed = core::parse_json_text(line);
    EXPECT_TRUE(parsed) << line;
    return parsed ? parsed->get<std::vector<double>>() : std::vector<double>();
}

TEST(ScoreCommand, PrintsTheProbabilitiesOfEachPairThenTheThreshold)
{
    TestPack pack;
    pack.add_root_checker(labels_json("0.5"));
    put_file(pack.tmp.path / "manifest.json", pack.manifest_json());
    put_file(pack.tmp.path / "pairs.jsonl",
        "{\"subject\":\"Anna\",\"kind\":\"eyes\",\"excerpt_a\":\"one two two\",\"excerpt_b\":\"three three three\"}\n"
        "{\"subject\":\"Anna\",\"kind\":\"hair\",\"excerpt_a\":\"kilo\",\"excerpt_b\":\"\"}\n");
    const CommandRun run = run_dev("score '" + pack.models.pack.folder.string() + "' colours --manifest '"
            + (pack.tmp.path / "manifest.json").string() + "'",
        pack.tmp.path / "pairs.jsonl");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto first_end = run.out.find('\n');
    // With no newline at all, first_end is npos, adding 1 wraps to 0 and this search fails too, so
    // the one assertion below covers both lines.
    const auto second_end = run.out.find('\n', first_end + 1);
    ASSERT_NE(second_end, std::string::npos) << run.out;
    const auto first = numbers_of(run.out.substr(0, first_end));
    const auto second = numbers_of(run.out.substr(first_end + 1, second_end - first_end - 1));
    // The first pair's marker counts 1, 2 and 3, divided by the temperature 0.5, become 2, 4 and
    // 6, whose softmax gives these values.
    const double want_first[] = { 0.0159, 0.1173, 0.8668 };
    const double want_second[] = { 1, 0, 0 };
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(first[i], want_first[i], 1e-4);
        EXPECT_NEAR(second[i], want_second[i], 1e-4);
    }
    // The labels file holds the default threshold 0.4, while the line printed is 1 - 0.4 in single
    // precision. Comparing the whole remainder also shows that nothing follows it.
    EXPECT_EQ(run.out.substr(second_end + 1), "threshold 0.600000024\n");
}

TEST(ScoreCommand, AFailureIsPrintedAsItsSentence)
{
    TestPack pack;
    pack.add_root_checker();
    put_file(pack.tmp.path / "manifest.json", pack.manifest_json());
    put_file(pack.tmp.path / "pairs.jsonl", "{\"subject\":\"Anna\",\"kind\":\"age\",\"excerpt_a\":\"a\",\"excerpt_b\":\"b\"}\n");
    const CommandRun run = run_dev("score '" + pack.models.pack.folder.string() + "' ages --manifest '"
            + (pack.tmp.path / "manifest.json").string() + "'",
        pack.tmp.path / "pairs.jsonl");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "error The installed continuity pack has no ages checker.\n");
}

TEST(EmbedCommand, AnswersTheScriptsVectorsForAQueryAndEachPiece)
{
    TestPack pack;
    pack.add("tokenizer.json", fixture_bytes(MODEL_FIXTURES / "pack_tokenizer.json"));
    pack.add("model.fp16-weights.onnx", fixture_bytes(MODEL_FIXTURES / "embedder.onnx"));
    pack.add("passage.json",
        R"({"pool":"mean","query_prefix":"query: ","passage_prefix":"passage: ","query_len":64,"passage_len":256,"piece_chars":800,"rrf_k":60,"words_top":50,"method":"fused-0.5"})");
    put_file(pack.tmp.path / "manifest.json", pack.manifest_json());
    put_file(pack.tmp.path / "passage.txt", "Anna's   hair\twere green.");
    put_file(pack.tmp.path / "empty", "");
    auto expected = core::parse_json_text(fixture_bytes(MODEL_FIXTURES / "embedder_vectors.json"));
    ASSERT_TRUE(expected);
    const std::string common = "embed '" + pack.models.pack.folder.string() + "' --manifest '"
        + (pack.tmp.path / "manifest.json").string() + "' ";

    const CommandRun query = run_dev(common + "--query 'blue eyes'", pack.tmp.path / "empty");
    ASSERT_EQ(query.status, 0) << query.out;
    const CommandRun passage = run_dev(common + "--passage '" + (pack.tmp.path / "passage.txt").string() + "'",
        pack.tmp.path / "empty");
    ASSERT_EQ(passage.status, 0) << passage.out;
    auto piece = core::parse_json_text(passage.out);
    ASSERT_TRUE(piece) << passage.out;
    EXPECT_EQ((*piece)["start"], 0);
    // Offsets count the original text, without the prefix and with its whitespace uncollapsed: 6 +
    // 3 + 4 + 1 + 4 + 1 + 6 = 25.
    EXPECT_EQ((*piece)["end"], 25);
    const auto cases = { std::pair(numbers_of(query.out), (*expected)[0]["embedding"].get<std::vector<double>>()),
        std::pair((*piece)["embedding"].get<std::vector<double>>(), (*expected)[1]["embedding"].get<std::vector<double>>()) };
    for (const auto& [got, want] : cases) {
        ASSERT_EQ(got.size(), EMBEDDING_SIZE);
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-6) << i;
    }
}

}
}
