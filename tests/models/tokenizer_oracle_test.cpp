/*
 * Compares the tokenizer with a reference that runs in node, over paragraphs of novels and a set
 * of unusual texts. Each test gathers its inputs, the whole list goes to the node script in one
 * run, and ids, type ids and attention masks are then compared input by input. Inputs and answers
 * are matched by position, one line of JSON each, so neither side may drop or add a line. Without
 * node or its package the comparison is skipped and does not fail.
 */
#include "models/tokenizer.hpp"

#include "../export/process_helpers.hpp"

#include "core/json_parse.hpp"
#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace mirefold;
using namespace mirefold::models;
using mirefold::exporter::testing::find_program;
using mirefold::exporter::testing::run_process;

namespace {

using core::Json;

// Without `second` the text is encoded alone; with it the two are encoded as a pair, which adds
// special tokens and type ids.
struct Input {
    std::string first;
    std::optional<std::string> second;
};

const std::filesystem::path MODELS = std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "models";

// Paragraphs of the novel as they stand in the file, line breaks and indents included: every
// 23rd of those between 30 and 1,500 bytes, at most `count`.
std::vector<std::string> corpus_paragraphs(const std::string& novel, std::size_t count)
{
    // The cap is 8 MiB. A novel that cannot be read fails the expectation and then counts as
    // empty, so it yields no paragraphs.
    auto text = platform::read_file_capped(std::filesystem::path(MIREFOLD_CORPUS_DIR) / novel, 8U << 20U);
    EXPECT_TRUE(text) << novel;
    std::vector<std::string> all;
    std::istringstream lines(text.value_or(""));
    std::string line;
    std::string paragraph;
    while (std::getline(lines, line)) {
        // A line of nothing but spaces and carriage returns counts as blank, so files with CRLF
        // line ends split at the same places. Lines with text keep their carriage return.
        if (line.find_first_not_of(" \r") != std::string::npos) {
            paragraph += (paragraph.empty() ? "" : "\n") + line;
            continue;
        }
        // Both bounds are inclusive. The buffer is cleared whether or not the paragraph is kept,
        // so a further blank line only meets an empty string, which the lower bound turns away.
        if (paragraph.size() >= 30 && paragraph.size() <= 1500)
            all.push_back(paragraph);
        paragraph.clear();
    }
    std::vector<std::string> kept;
    // Takes indexes 0, 23, 46 and so on. For 80 paragraphs a novel needs at least 79 * 23 + 1 =
    // 1818 candidates.
    for (std::size_t i = 0; i < all.size() && kept.size() < count; i += 23)
        kept.push_back(all[i]);
    return kept;
}

std::vector<Input> corpus_inputs()
{
    std::vector<Input> inputs;
    for (const char* novel : { "emma.txt", "little_women.txt", "poirot_investigates.txt", "pride_and_prejudice.txt" }) {
        const std::vector<std::string> paragraphs = corpus_paragraphs(novel, 80);
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            inputs.push_back({ paragraphs[i], std::nullopt });
            // Each odd paragraph is also paired with the one before it, so 80 paragraphs give 80
            // single inputs and 40 pairs.
            if (i % 2 == 1)
                inputs.push_back({ paragraphs[i - 1], paragraphs[i] });
        }
    }
    return inputs;
}

// Texts that reach the less common steps: accents, ideographs, symbols, special tokens written in
// the text, control and format characters, other white space. No pair has an empty text: the
// reference takes an empty second text for none.
std::vector<Input> edge_inputs()
{
    // "\x01" and "control" are separate literals because c is a hex digit: written together, \x01c
    // would be read as one escape.
    return {
        { "Ça m’a coûté très cher, naïve façade — Zoë’s «résumé».", std::nullopt },
        { "中文 mixed with 日本語 and 한국어.", "Ünïcödé ÅNGSTRÖM ØRESUND straße" },
        { "[CLS] inside [SEP] the text [MASK], and [UNK]!", "[PAD][SEP]" },
        { "tab\tand\u00a0no-break\u2003em\u200bzero\u00adsoft\x01" "control", std::nullopt },
        { "$100 + 5% = 3 × £2 ~ <tag> `code` ^caret |bar| @home #1", "#" },
        { "", std::nullopt },
        { "Overlonggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggword", std::nullopt },
    };
}

// The oracle's encodings, one JSON value per input, or nothing when node or the package is missing.
std::optional<std::vector<Json>> oracle_encodings(const std::filesystem::path& tokenizer_file, const std::vector<Input>& inputs)
{
    const auto node = find_program("node");
    if (!node || !std::filesystem::exists(MODELS / "../../../node_modules/@huggingface/tokenizers"))
        return std::nullopt;
    std::string lines;
    for (const Input& input : inputs) {
        const Json second = input.second ? Json(*input.second) : Json(nullptr);
        // dump escapes the line breaks within a text, so a paragraph of several lines still takes
        // one line of input.
        lines += Json { { "a", input.first }, { "b", second } }.dump() + "\n";
    }
    const auto result = run_process({ *node, (MODELS / "tokenizer_oracle.js").string(), tokenizer_file.string() }, lines);
    EXPECT_EQ(result.status, 0);
    std::vector<Json> encodings;
    std::istringstream out(result.out);
    // A line that does not parse becomes a null value and is not skipped, so the answers after it
    // keep their positions.
    for (std::string line; std::getline(out, line);)
        encodings.push_back(core::parse_json_text(line).value_or(Json()));
    return encodings;
}

std::vector<std::uint32_t> numbers(const Json& list)
{
    std::vector<std::uint32_t> out;
    if (list.is_array()) {
        for (const Json& value : list)
            out.push_back(value.get<std::uint32_t>());
    }
    return out;
}

// ASSERT and GTEST_SKIP leave only this helper and not the test that called it. The call must
// therefore stay the last statement of a test.
void expect_same_as_oracle(const std::filesystem::path& tokenizer_file, const std::vector<Input>& inputs)
{
    auto tokenizer = load_tokenizer(tokenizer_file);
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    const auto expected = oracle_encodings(tokenizer_file, inputs);
    if (!expected)
        GTEST_SKIP() << "node or @huggingface/tokenizers is not installed (scripts/setup installs both)";
    ASSERT_EQ(expected->size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& input = inputs[i];
        SCOPED_TRACE(input.first + (input.second ? " || " + *input.second : ""));
        auto encoding = input.second ? tokenizer->encode_pair(input.first, *input.second) : tokenizer->encode(input.first);
        ASSERT_TRUE(encoding) << encoding.error();
        EXPECT_EQ(encoding->ids, numbers((*expected)[i]["ids"]));
        EXPECT_EQ(encoding->type_ids, numbers((*expected)[i]["type_ids"]));
        EXPECT_EQ(encoding->attention_mask, numbers((*expected)[i]["attention_mask"]));
    }
}

TEST(OracleTokenizer, CorpusTextsEncodeAsTheReferenceDoes)
{
    std::vector<Input> inputs = corpus_inputs();
    // Four full novels give 4 * 120 = 480 inputs. With one novel missing there would be at most
    // 360, so the floor of 400 notices it. The edge texts are added afterwards and do not count.
    ASSERT_GE(inputs.size(), 400U);
    for (Input& input : edge_inputs())
        inputs.push_back(std::move(input));
    expect_same_as_oracle(MODELS / "tokenizer-corpus.json", inputs);
}

TEST(OracleTokenizer, AddedTokensAndIdeographsEncodeAsTheReferenceDoes)
{
    std::vector<Input> inputs = edge_inputs();
    // These texts aim at the added tokens of the tiny file: one set between letters without
    // spaces, one at the start of a longer word, and one written in capitals.
    inputs.push_back({ "Hello<name>WORLD, MireFold and mirefoldish <NAME>", "unaffables unaffabless 中文the" });
    expect_same_as_oracle(MODELS / "tokenizer-tiny.json", inputs);
}

}
