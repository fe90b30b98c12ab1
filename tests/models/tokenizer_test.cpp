/*
 * Pins down what the tokenizer does on small fixture files: encoding, padding, truncation,
 * splitting and the refusal of files it cannot read. Tests load a fixture as it is, or take the
 * tiny one as JSON, change it through a callback and parse the resulting text. Helpers unwrap
 * encodings that should succeed, while tests of failures call the tokenizer directly to see the
 * error. Expected ids belong to the fixture vocabularies, so renumbering a vocabulary changes many
 * of the lists below.
 */
#include "models/tokenizer.hpp"
#include "models/tokenizer_parts.hpp"

#include "core/json_parse.hpp"
#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace mirefold;
using namespace mirefold::models;

namespace {

using core::Json;
using Ids = std::vector<std::uint32_t>;

std::filesystem::path fixture(std::string_view name)
{
    return std::filesystem::path(MIREFOLD_FIXTURES_DIR) / "models" / name;
}

Tokenizer load_tokenizer_fixture(std::string_view name)
{
    auto tokenizer = load_tokenizer(fixture(name));
    EXPECT_TRUE(tokenizer) << tokenizer.error();
    return *tokenizer;
}

Json fixture_json(std::string_view name)
{
    auto text = platform::read_file_capped(fixture(name), 1U << 20U);
    EXPECT_TRUE(text);
    return *core::parse_json_text(*text);
}

// The tiny tokenizer with one change made to its file.
Result<Tokenizer> tiny_with(const std::function<void(Json&)>& change)
{
    // The file is read anew on each call, so a change made for one case cannot reach the next.
    Json root = fixture_json("tokenizer-tiny.json");
    change(root);
    return parse_tokenizer(root.dump());
}

// A failure is reported and replaced by an empty encoding, so the caller's comparisons fail as
// well but the test program goes on.
Encoding encode(const Tokenizer& tokenizer, std::string_view text)
{
    auto encoding = tokenizer.encode(text);
    EXPECT_TRUE(encoding) << encoding.error();
    return encoding.value_or(Encoding {});
}

Encoding encode_pair(const Tokenizer& tokenizer, std::string_view first, std::string_view second)
{
    auto encoding = tokenizer.encode_pair(first, second);
    EXPECT_TRUE(encoding) << encoding.error();
    return encoding.value_or(Encoding {});
}

// One space goes between the words and none at the ends. A count of 0 gives an empty text, which
// some truncation case could not tell from a text cut to nothing.
std::string repeat(std::string_view word, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += std::string(i ? " " : "") + std::string(word);
    return out;
}

TEST(TokenizerEncode, GivesTheIdsOfEachStep)
{
    const Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-tiny.json");
    struct Case {
        const char* name;
        std::string text;
        Ids ids;
    };
    // In the tiny vocabulary 2 and 3 open and close an encoding and 1 stands for an unknown word.
    // "unaffables" becomes 7, 8, 9, 18. "unaffabless" is one letter longer and becomes a single 1,
    // although repeating the piece 18 would cover it: it is the over-long word. The end of
    // "runningx" has no piece, so that whole word is a 1 too. Literals are split after escapes
    // such as "\x0b" because the letters that follow are hex digits and would join the escape.
    const Case cases[] = {
        { "accents stripped and lower-cased", "Café Naïve RÉSUMÉ", { 2, 6, 23, 22, 3 } },
        { "combining marks after ASCII letters, and between non-ASCII ones", "Cafe\u0301 Nai\u0308ve RE\u0301SUME\u0301",
            { 2, 6, 23, 22, 3 } },
        { "ideographs become words of their own", "中文the", { 2, 14, 15, 5, 3 } },
        { "so do those beyond the first plane", "the\U00020000the", { 2, 5, 1, 5, 3 } },
        { "word pieces, an uncovered word and an over-long one",
            "unaffables unaffabless runningx, hello!", { 2, 7, 8, 9, 18, 1, 1, 11, 16, 21, 3 } },
        { "a continuation entry never starts a word", "b", { 2, 1, 3 } },
        { "added tokens: as written, and in the normalised text", "hello<name>world MireFold", { 2, 16, 24, 17, 25, 3 } },
        { "a special token in the text, and a token written otherwise", "a [SEP] b <NAME>", { 2, 12, 3, 1, 1, 1, 1, 3 } },
        { "control characters dropped, white space splits", "the \x01" "cafe\u200b\tthe\u00a0cafe", { 2, 5, 6, 5, 6, 3 } },
        { "ASCII controls that are white space too are dropped, not split at", "ca\x0b" "fe ca\x1c" "fe ca\x7f" "fe\r\nthe",
            { 2, 6, 6, 6, 5, 3 } },
        { "empty text", "", { 2, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Encoding encoding = encode(tokenizer, c.text);
        EXPECT_EQ(encoding.ids, c.ids);
        // One text without padding has type id 0 and mask 1 throughout, and all four lists must be
        // equally long, as callers read them in step.
        EXPECT_EQ(encoding.type_ids, Ids(c.ids.size(), 0));
        EXPECT_EQ(encoding.attention_mask, Ids(c.ids.size(), 1));
        EXPECT_EQ(encoding.tokens.size(), c.ids.size());
    }
}

// Token names show the normalised text: "MireFold" is reported as "mirefold". A word without
// pieces is named [UNK] and not by its own letters.
TEST(TokenizerEncode, NamesEachToken)
{
    const Encoding encoding = encode(load_tokenizer_fixture("tokenizer-tiny.json"), "Unaffables xyz MireFold");
    EXPECT_EQ(encoding.tokens, (std::vector<std::string> { "[CLS]", "un", "##aff", "##able", "##s", "[UNK]", "mirefold", "[SEP]" }));
}

TEST(TokenizerEncode, AddedTokenOptions)
{
    struct Case {
        const char* name;
        const char* option;
        std::string text;
        std::vector<std::string> tokens;
    };
    // As a whole-word token, "<name>" between letters is ordinary text and falls into "<", "name"
    // and ">", three unknown words. White space that joins a token becomes part of its text, both
    // spaces in the lstrip case, and the space and tab in the rstrip case.
    const Case cases[] = {
        { "a whole-word token inside a word is not one", "single_word", "hello<name>world",
            { "[CLS]", "hello", "[UNK]", "[UNK]", "[UNK]", "world", "[SEP]" } },
        { "a whole-word token between spaces is one", "single_word", "hello <name> world", { "[CLS]", "hello", "<name>", "world", "[SEP]" } },
        { "the white space before it joins it", "lstrip", "hello  <name> world", { "[CLS]", "hello", "  <name>", "world", "[SEP]" } },
        { "the white space after it joins it", "rstrip", "hello <name>\t world", { "[CLS]", "hello", "<name>\t ", "world", "[SEP]" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokenizer = tiny_with([&](Json& root) {
            for (Json& token : root["added_tokens"]) {
                // Only the entry for "<name>" gets the option, so the special tokens and the other
                // added tokens match as before.
                if (token["content"] == "<name>")
                    token[c.option] = true;
            }
        });
        ASSERT_TRUE(tokenizer) << tokenizer.error();
        EXPECT_EQ(encode(*tokenizer, c.text).tokens, c.tokens);
    }
}

// Type ids come from the template and not just from the texts: the first [SEP] counts with the
// first text and the closing one with the second.
TEST(TokenizerEncode, PairsCarryTheTemplatesTypeIds)
{
    const Encoding tiny = encode_pair(load_tokenizer_fixture("tokenizer-tiny.json"), "the cafe", "hello world");
    EXPECT_EQ(tiny.ids, (Ids { 2, 5, 6, 3, 16, 17, 3 }));
    EXPECT_EQ(tiny.type_ids, (Ids { 0, 0, 0, 0, 1, 1, 1 }));
    EXPECT_EQ(tiny.attention_mask, Ids(7, 1));

    // This file adds no special tokens to a pair. "Hello" gives 1 and "World" gives 8 and 7, so
    // the type ids change directly from one text to the next.
    const Encoding split = encode_pair(load_tokenizer_fixture("tokenizer-split.json"), "Hello", "World");
    EXPECT_EQ(split.ids, (Ids { 1, 8, 7 }));
    EXPECT_EQ(split.type_ids, (Ids { 0, 1, 1 }));
}

// A template may place a text more than once; each place gets all of its tokens.
TEST(TokenizerEncode, ATemplateMayRepeatAText)
{
    auto tokenizer = tiny_with([](Json& root) {
        // The pair template is replaced as a whole, so [CLS] is gone as well. The first text is
        // placed twice, with type id 0 and then 1, and its four tokens must appear in full both
        // times.
        root["post_processor"]["pair"] = Json::parse(R"([{"Sequence":{"id":"A","type_id":0}},{"SpecialToken":{"id":"[SEP]","type_id":0}},
            {"Sequence":{"id":"B","type_id":1}},{"Sequence":{"id":"A","type_id":1}}])");
    });
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    const Encoding encoding = encode_pair(*tokenizer, "Unaffables", "the");
    EXPECT_EQ(encoding.tokens, (std::vector<std::string> { "un", "##aff", "##able", "##s", "[SEP]", "the", "un", "##aff", "##able", "##s" }));
    EXPECT_EQ(encoding.type_ids, (Ids { 0, 0, 0, 0, 0, 1, 1, 1, 1, 1 }));
}

// The cased file keeps case and accents, puts its special tokens by BERT's rule and pads to a
// multiple of four.
TEST(TokenizerEncode, BertProcessingAndTheFilesPadding)
{
    // Both encodings below have five tokens and are filled up to 8, the next multiple of four.
    // Added places have id 0, type id 0 and mask 0. That case and accents are kept shows in "Café"
    // giving 4 and "café" giving 5.
    const Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-cased.json");
    const Encoding single = encode(tokenizer, "The Café.");
    EXPECT_EQ(single.ids, (Ids { 2, 8, 4, 9, 3, 0, 0, 0 }));
    EXPECT_EQ(single.attention_mask, (Ids { 1, 1, 1, 1, 1, 0, 0, 0 }));
    EXPECT_EQ(single.tokens.back(), "[PAD]");
    const Encoding pair = encode_pair(tokenizer, "The", "café");
    EXPECT_EQ(pair.ids, (Ids { 2, 8, 3, 5, 3, 0, 0, 0 }));
    EXPECT_EQ(pair.type_ids, (Ids { 0, 0, 0, 1, 1, 0, 0, 0 }));
    EXPECT_EQ(pair.attention_mask, (Ids { 1, 1, 1, 1, 1, 0, 0, 0 }));
}

TEST(TokenizerEncode, PaddingSettings)
{
    struct Case {
        const char* name;
        Json padding;
        Ids ids;
        Ids type_ids;
        Ids mask;
    };
    // "the cafe" takes four ids with its special tokens. A fixed length of 6 adds two, at the end
    // or in front. For a single text the longest is its own 4, which rounds up to 6 as a multiple
    // of 3. A fixed length of 3 removes nothing: padding lengthens and leaves cutting to
    // truncation.
    const Case cases[] = {
        { "fixed length at the end", { { "strategy", { { "Fixed", 6 } } }, { "pad_id", 0 } },
            { 2, 5, 6, 3, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 1, 1, 1, 1, 0, 0 } },
        { "fixed length in front, with a type id", { { "strategy", { { "Fixed", 6 } } }, { "direction", "Left" }, { "pad_id", 4 }, { "pad_type_id", 1 } },
            { 4, 4, 2, 5, 6, 3 }, { 1, 1, 0, 0, 0, 0 }, { 0, 0, 1, 1, 1, 1 } },
        { "a multiple of the longest", { { "strategy", "BatchLongest" }, { "pad_to_multiple_of", 3 } },
            { 2, 5, 6, 3, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, { 1, 1, 1, 1, 0, 0 } },
        { "a fixed length below the encoding's", { { "strategy", { { "Fixed", 3 } } } },
            { 2, 5, 6, 3 }, { 0, 0, 0, 0 }, { 1, 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokenizer = tiny_with([&](Json& root) { root["padding"] = c.padding; });
        ASSERT_TRUE(tokenizer) << tokenizer.error();
        const Encoding encoding = encode(*tokenizer, "the cafe");
        EXPECT_EQ(encoding.ids, c.ids);
        EXPECT_EQ(encoding.type_ids, c.type_ids);
        EXPECT_EQ(encoding.attention_mask, c.mask);
    }
}

// Of a pair the longer text loses tokens first; [CLS] A [SEP] B [SEP] spends three of the limit.
TEST(TokenizerTruncation, PairsLoseTheLongerTextFirst)
{
    struct Case {
        const char* name;
        std::size_t limit;
        std::size_t first;
        std::size_t second;
        std::size_t kept_first;
        std::size_t kept_second;
    };
    // A limit of 10 leaves room for 7 tokens. With 2 and 20 the short text keeps its 2 and the
    // other gets the remaining 5. With 8 and 9 neither fits in half the room, so 7 is shared as 3
    // and 4, the odd token going to the longer text. At a limit of 3 the special tokens use
    // everything up and both texts vanish, which is still no error.
    const Case cases[] = {
        { "both fit", 10, 3, 4, 3, 4 },
        { "a short first text stays whole", 10, 2, 20, 2, 5 },
        { "a first text of exactly half the room stays whole", 10, 3, 20, 3, 4 },
        { "a short second text stays whole", 10, 20, 2, 5, 2 },
        { "two long texts share the room, the longer one the odd token", 10, 8, 9, 3, 4 },
        { "the longer first text gets the odd token", 10, 9, 8, 4, 3 },
        { "equal lengths: the second gets the odd token", 10, 6, 6, 3, 4 },
        { "an even room splits in halves", 9, 5, 7, 3, 3 },
        { "no room at all", 3, 4, 4, 0, 0 },
    };
    Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-tiny.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new limit replaces the one before, so a single tokenizer can serve all cases.
        tokenizer.set_truncation(c.limit);
        const Encoding encoding = encode_pair(tokenizer, repeat("the", c.first), repeat("hello", c.second));
        // Each word is one token, "the" being 5 and "hello" 16, so the expected ids can be built
        // from the counts: 2, then the fives, 3, the sixteens, 3.
        Ids expected { 2 };
        expected.insert(expected.end(), c.kept_first, 5);
        expected.push_back(3);
        expected.insert(expected.end(), c.kept_second, 16);
        expected.push_back(3);
        EXPECT_EQ(encoding.ids, expected);
        EXPECT_EQ(encoding.type_ids.size(), expected.size());
        EXPECT_EQ(encoding.attention_mask.size(), expected.size());
    }
}

TEST(TokenizerTruncation, SingleTextsAreCutAtTheEnd)
{
    Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-tiny.json");
    // Two of the four places go to the special tokens. The limit counts tokens and not words, so
    // "unaffable" is cut inside the word and keeps 7 and 8 but loses 9.
    tokenizer.set_truncation(4);
    EXPECT_EQ(encode(tokenizer, "the cafe hello world").ids, (Ids { 2, 5, 6, 3 }));
    EXPECT_EQ(encode(tokenizer, "unaffable").ids, (Ids { 2, 7, 8, 3 }));
    tokenizer.clear_truncation();
    EXPECT_EQ(encode(tokenizer, "unaffable").ids, (Ids { 2, 7, 8, 9, 3 }));
}

// A limit equal to the number of special tokens is valid and keeps no text at all. The same limit
// of 2 fails for a pair, which needs three special tokens.
TEST(TokenizerTruncation, ALimitBelowTheSpecialTokensFails)
{
    Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-tiny.json");
    tokenizer.set_truncation(2);
    EXPECT_EQ(encode(tokenizer, "the cafe").ids, (Ids { 2, 3 }));
    auto pair = tokenizer.encode_pair("the", "cafe");
    ASSERT_FALSE(pair);
    EXPECT_EQ(pair.error(), "The token limit 2 is below the 3 special tokens of a pair of texts.");
    // Zero is a real limit and does not mean "no limit"; that is what clear_truncation is for. It
    // fails even for an empty text, because the special tokens alone need two places.
    tokenizer.set_truncation(0);
    auto single = tokenizer.encode("");
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error(), "The token limit 0 is below the 2 special tokens of one text.");
}

// The limit of 3 from the file leaves room for one word. set_truncation replaces it and may also
// raise it: with 5 both words fit again.
TEST(TokenizerTruncation, TheFilesOwnLimitAppliesUntilChanged)
{
    auto tokenizer = tiny_with([](Json& root) {
        root["truncation"] = { { "direction", "Right" }, { "max_length", 3 }, { "strategy", "LongestFirst" }, { "stride", 0 } };
    });
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    EXPECT_EQ(tokenizer->truncation(), 3U);
    EXPECT_EQ(encode(*tokenizer, "the cafe").ids, (Ids { 2, 5, 3 }));
    tokenizer->set_truncation(5);
    EXPECT_EQ(encode(*tokenizer, "the cafe").ids, (Ids { 2, 5, 6, 3 }));
}

TEST(TokenizerSplit, EachBehaviour)
{
    struct Case {
        const char* name;
        SplitBehavior behavior;
        std::vector<std::string_view> words;
    };
    // All cases split "a-b--c" at the dashes. Removed leaves no empty word between the two
    // neighbouring dashes. Merged with the previous, the first dash joins a and the second joins
    // b, but the third follows a dash that is already used and stands alone; merging with the next
    // is the mirror image. Contiguous keeps the double dash as one word.
    const Case cases[] = {
        { "removed", SplitBehavior::Removed, { "a", "b", "c" } },
        { "isolated", SplitBehavior::Isolated, { "a", "-", "b", "-", "-", "c" } },
        { "merged with the previous", SplitBehavior::MergedWithPrevious, { "a-", "b-", "-", "c" } },
        { "merged with the next", SplitBehavior::MergedWithNext, { "a", "-b", "-", "-c" } },
        { "contiguous", SplitBehavior::Contiguous, { "a", "-", "b", "--", "c" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreTokenizer pre_tokenizer { .kind = PreTokenizerKind::Split, .split = {} };
        pre_tokenizer.split.literal = "-";
        pre_tokenizer.split.behavior = c.behavior;
        EXPECT_EQ(pre_tokenize(pre_tokenizer, "a-b--c"), c.words);
    }
}

TEST(TokenizerSplit, RegexPatterns)
{
    const Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-split.json");
    EXPECT_EQ(encode(tokenizer, "Hello world 12!!").ids, (Ids { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(encode(tokenizer, "World").ids, (Ids { 8, 7 }));

    // A pattern that also matches nothing moves on by one character after each match.
    PreTokenizer pre_tokenizer { .kind = PreTokenizerKind::Split, .split = {} };
    auto regex = compile_regex("x*");
    ASSERT_TRUE(regex) << regex.error();
    pre_tokenizer.split.regex = std::move(*regex);
    pre_tokenizer.split.behavior = SplitBehavior::Isolated;
    // The pattern matches nothing at a, b and c and matches "xx" at offset 2. Empty matches mark a
    // boundary but add no empty words, and moving on by a character keeps the search from standing
    // still.
    EXPECT_EQ(pre_tokenize(pre_tokenizer, "abxxc"), (std::vector<std::string_view> { "a", "b", "xx", "c" }));
}

TEST(TokenizerLoad, RefusesWhatItCannotRead)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string error;
    };
    // Each case spoils the tiny file in one place and expects the full error text. The Unigram
    // model has a list where the tiny model has a map of words, yet the error names the model, so
    // the type must be judged before the vocabulary is read. Erasing the definition of [SEP]
    // leaves the template naming it, and that mismatch is caught on loading and not at the first
    // encoding.
    const Case cases[] = {
        { "a BPE model", [](Json& r) { r["model"]["type"] = "BPE"; },
            "The tokenizer file uses the model \"BPE\", which Mirefold cannot read." },
        { "a Unigram model", [](Json& r) { r["model"] = { { "type", "Unigram" }, { "vocab", Json::array() } }; },
            "The tokenizer file uses the model \"Unigram\", which Mirefold cannot read." },
        { "another normaliser", [](Json& r) { r["normalizer"] = { { "type", "NFKC" } }; },
            "The tokenizer file uses the normaliser \"NFKC\", which Mirefold cannot read." },
        { "another pre-tokeniser", [](Json& r) { r["pre_tokenizer"] = { { "type", "ByteLevel" } }; },
            "The tokenizer file uses the pre-tokeniser \"ByteLevel\", which Mirefold cannot read." },
        { "another post-processor", [](Json& r) { r["post_processor"] = { { "type", "RobertaProcessing" } }; },
            "The tokenizer file uses the post-processor \"RobertaProcessing\", which Mirefold cannot read." },
        { "another truncation", [](Json& r) { r["truncation"] = { { "max_length", 8 }, { "strategy", "OnlySecond" } }; },
            "The tokenizer file uses the truncation strategy \"OnlySecond\", which Mirefold cannot read." },
        { "a split behaviour", [](Json& r) { r["pre_tokenizer"] = { { "type", "Split" }, { "pattern", { { "String", "-" } } }, { "behavior", "Sideways" } }; },
            "The tokenizer file uses the split behaviour \"Sideways\", which Mirefold cannot read." },
        { "a pattern that does not compile", [](Json& r) { r["pre_tokenizer"] = { { "type", "Split" }, { "pattern", { { "Regex", "(a" } } }, { "behavior", "Isolated" } }; },
            "The tokenizer's split pattern does not compile: end pattern with unmatched parenthesis." },
        { "an unknown token outside the vocabulary", [](Json& r) { r["model"]["unk_token"] = "<unk>"; },
            "The tokenizer's unknown token \"<unk>\" is not in its vocabulary." },
        { "a template naming an undefined token", [](Json& r) { r["post_processor"]["special_tokens"].erase("[SEP]"); },
            "The tokenizer file is malformed: the template's special token \"[SEP]\" has no matching ids and tokens." },
        { "a negative id", [](Json& r) { r["model"]["vocab"]["the"] = -5; },
            "The tokenizer file is malformed: a vocabulary id is not a whole number of at least 0." },
        { "no model", [](Json& r) { r.erase("model"); }, "The tokenizer file is malformed: it has no model." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokenizer = tiny_with(c.change);
        ASSERT_FALSE(tokenizer);
        EXPECT_EQ(tokenizer.error(), c.error);
    }
}

TEST(TokenizerLoad, PassesOnReadAndParseErrors)
{
    const auto missing = fixture("no-such-tokenizer.json");
    auto unread = load_tokenizer(missing);
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.error(), missing.string() + ": No such file or directory");
    auto unparsed = parse_tokenizer("{\"model\": ");
    ASSERT_FALSE(unparsed);
    // The expected text is taken from the JSON parser itself, so the test holds whatever its
    // wording is: parse_tokenizer must pass the error on with nothing added.
    EXPECT_EQ(unparsed.error(), core::parse_json_text("{\"model\": ").error());
}

TEST(TokenizerEncode, RefusesTextThatIsNotUtf8)
{
    const Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-tiny.json");
    // The byte C3 opens a two-byte sequence that ends before its second byte. It stands in the
    // second text while the first is valid, so a check of the first alone would miss it.
    auto encoding = tokenizer.encode_pair("the", "caf\xC3");
    ASSERT_FALSE(encoding);
    EXPECT_EQ(encoding.error(), "The text to tokenize is not valid UTF-8.");
}

// Lookup goes by the exact spelling in the vocabulary and covers added tokens as well. "##able"
// continues a word and is another entry than "able", which does not exist and gives no id.
TEST(TokenizerEncode, LooksUpTokenIds)
{
    const Tokenizer tokenizer = load_tokenizer_fixture("tokenizer-tiny.json");
    EXPECT_EQ(tokenizer.token_to_id("<name>"), 24U);
    EXPECT_EQ(tokenizer.token_to_id("##able"), 9U);
    EXPECT_EQ(tokenizer.token_to_id("able"), std::nullopt);
}

}
