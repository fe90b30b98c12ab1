/*
 * Loads a text embedding model, cuts passages into pieces and finds the piece of each passage that
 * scores best against a query. load_passage_finder reads settings, tokenizer and model in that
 * order and returns a finder only when all of them fit the constants compiled in here. embed_query
 * and embed_piece each add their own prefix, encode with their own tokenizer and meet in
 * run_embedding_model. passage_pieces yields the byte ranges that embed_piece takes, and
 * best_piece_per_passage compares the resulting vectors with the query's.
 */
#include "models/passage_finder.hpp"

#include "core/utf8.hpp"
#include "models/checker_models.hpp"
#include "models/shared_text.hpp"
#include "pattern/tokens.hpp"
#include "platform/fs.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirefold::models {

namespace {

// Largest passage.json read; a real one holds a few hundred bytes.
constexpr std::size_t MAX_SETTINGS_BYTES = 1024 * 1024;

// run_embedding_model has a value list for each of these names, and gives the type ids to
// whichever is not one of the first two. A name added here needs its own branch there.
constexpr std::string_view ACCEPTED_INPUTS[] = { "input_ids", "attention_mask", "token_type_ids" };

struct FixedText {
    std::string_view key;
    std::string_view value;
};
struct FixedNumber {
    std::string_view key;
    double value;
};

// A missing key or a value of another type counts as a mismatch, not as an error. The is_string
// test has to come before get_ref, which needs a string.
bool holds_text(const core::Json& config, const FixedText& fixed)
{
    const auto found = config.find(fixed.key);
    return found != config.end() && found->is_string() && found->get_ref<const std::string&>() == fixed.value;
}

// Both sides are compared as doubles, so 60 and 60.0 in the file both match, while the string "60"
// does not.
bool holds_number(const core::Json& config, const FixedNumber& fixed)
{
    const auto found = config.find(fixed.key);
    return found != config.end() && found->is_number() && found->get<double>() == fixed.value;
}

// The keys in the order they are tested; the first that fails decides.
bool settings_match(const core::Json& config)
{
    if (!config.is_object())
        return false;
    // The prefixes and limits come from the constants used for encoding and cutting, so changing
    // one of them makes every passage.json that still has the earlier value fail to load.
    const FixedText texts[] = { { "pool", "mean" }, { "query_prefix", QUERY_PREFIX }, { "passage_prefix", PIECE_PREFIX } };
    const FixedNumber numbers[] = { { "query_len", static_cast<double>(QUERY_TOKEN_LIMIT) },
        { "passage_len", static_cast<double>(PIECE_TOKEN_LIMIT) }, { "piece_chars", static_cast<double>(PIECE_CHAR_LIMIT) },
        { "rrf_k", 60 }, { "words_top", 50 } };
    return std::ranges::all_of(texts, [&](const FixedText& t) { return holds_text(config, t); })
        && std::ranges::all_of(numbers, [&](const FixedNumber& n) { return holds_number(config, n); })
        && holds_text(config, { "method", "fused-0.5" });
}

// input_ids is required and the other two are optional: a model that takes input_ids and
// attention_mask passes, while one that also wants position_ids fails, since there would be
// nothing to feed it.
bool inputs_acceptable(const std::vector<std::string>& names)
{
    if (names.empty() || std::ranges::find(names, "input_ids") == names.end())
        return false;
    return std::ranges::all_of(names, [](const std::string& name) {
        return std::ranges::find(ACCEPTED_INPUTS, name) != std::end(ACCEPTED_INPUTS);
    });
}

// Only a positive last dimension can contradict the size. With size 384, {-1, 384} fits and {-1,
// 768} does not, while {-1, -1} passes because run_embedding_model tests the real shape after each
// run.
bool embedding_declaration_fits(const OutputDeclaration& output, std::uint64_t size)
{
    if (!output.is_tensor || output.dimensions.empty() || output.dimensions.back() <= 0)
        return true;
    return static_cast<std::uint64_t>(output.dimensions.back()) == size;
}

// The end of the text is tested first, so that no byte past it is read; offset must not exceed the
// size. In "é!" (bytes C3 A9 21) offset 1 is a continuation byte and fails, while 0, 2 and 3 pass.
bool on_boundary(std::string_view text, std::size_t offset)
{
    return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// Letters, letter numbers such as Ⅳ and other numbers such as ² count, but decimal digits do not.
// So no word stands before the stop in "1990.", and that stop can end a sentence.
bool is_word_character(char32_t c)
{
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_L_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

// The terminators ".", "!" and "?" are included, so the whole of "?!" or "..." stays with the
// sentence it ends.
bool is_closing_character(char32_t c)
{
    return c == U'!' || c == U'"' || c == U'\'' || c == U')' || c == U'.' || c == U'?' || c == U']' || c == U'\u2019'
        || c == U'\u201D';
}

// The character that ends at `end`, with its start.
char32_t char_before(std::string_view text, std::size_t end, std::size_t& start)
{
    // end must be above 0, or end - 1 wraps round; the callers ask only while end is beyond their
    // start.
    start = core::floor_char_boundary(text, end - 1);
    std::size_t pos = start;
    return core::decode_utf8(text, pos);
}

// A full stop after a title word or a single capital ends no sentence.
bool full_stop_ends_sentence(std::string_view text, std::size_t sentence_start, std::size_t stop)
{
    // Walks back from the stop over the word before it, never past the sentence start. `only` ends
    // up as the word's first character and is used just when the word has one.
    std::size_t word_start = stop;
    std::size_t chars = 0;
    char32_t only = 0;
    while (word_start > sentence_start) {
        std::size_t before = 0;
        const char32_t c = char_before(text, word_start, before);
        if (before < sentence_start || !is_word_character(c))
            break;
        word_start = before;
        only = c;
        ++chars;
    }
    if (chars == 0)
        return true;
    // In "J. Smith" the word is the single capital "J", so the stop is taken as an initial's.
    if (chars == 1 && u_isUUppercase(static_cast<UChar32>(only)))
        return false;
    // The word is looked up in lower case and without its stop, "Dr." as "dr", so title_words must
    // hold its entries in that form.
    return !title_words().contains(pattern::unicode_lower(text.substr(word_start, stop - word_start)));
}

std::size_t skip_closing(std::string_view text, std::size_t pos)
{
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_closing_character(core::decode_utf8(text, next)))
            break;
        pos = next;
    }
    return pos;
}

// Offsets stay relative to the whole text: in " ab  " the range 0 to 5 becomes 1 to 3. An empty or
// all-space range gives nothing.
std::optional<TextRange> trimmed(std::string_view text, TextRange range)
{
    std::size_t start = range.start;
    while (start < range.end) {
        std::size_t next = start;
        if (!reader_space(core::decode_utf8(text, next)))
            break;
        start = next;
    }
    std::size_t end = range.end;
    while (end > start) {
        std::size_t before = 0;
        if (!reader_space(char_before(text, end, before)))
            break;
        end = before;
    }
    if (start == end)
        return std::nullopt;
    return TextRange { start, end };
}

// The ranges join without gaps, each starting where the one before ended, so no text is lost. Some
// are empty or only spaces, which split_sentences drops through trimmed.
std::vector<TextRange> raw_sentences(std::string_view text)
{
    std::vector<TextRange> out;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = core::decode_utf8(text, pos);
        // A line break always ends the range, with or without punctuation. The break itself opens
        // the next range, where trimming deals with it; pos is already past it, so the loop moves
        // on.
        if (c == U'\n' || c == U'\r') {
            out.push_back({ start, at });
            start = at;
            continue;
        }
        const bool terminator = c == U'!' || c == U'?' || c == U'\u2026' || (c == U'.' && full_stop_ends_sentence(text, start, at));
        if (!terminator)
            continue;
        const std::size_t after = skip_closing(text, pos);
        std::size_t next = after;
        // A terminator cuts only before a space or the end of the text: "3.5" stays whole because
        // "5" follows the stop, while `"Wait!" Then` is cut after the closing quote.
        if (after == text.size() || reader_space(core::decode_utf8(text, next))) {
            out.push_back({ start, after });
            start = after;
        }
        // Closing characters already skipped are not tested again as terminators, even when no cut
        // was made.
        pos = after;
    }
    out.push_back({ start, text.size() });
    return out;
}

}

// Half the processors, from 1 to 4: 1 gives 1, 6 gives 3 and 16 gives 4. An unknown count (0)
// gives 2.
unsigned passage_finder_thread_count(unsigned processors)
{
    constexpr unsigned MOST = 4;
    constexpr unsigned UNKNOWN = 2;
    return processors == 0 ? UNKNOWN : std::clamp(processors / 2, 1U, MOST);
}

// A key with a value of another type reads as absent, so an odd optional entry does not stop the
// load.
std::optional<std::string> config_optional_text(const core::Json& value, std::string_view key)
{
    if (!value.is_object())
        return std::nullopt;
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

Result<PassageConfig> read_passage_config(const std::filesystem::path& path, std::optional<std::string_view> sha256)
{
    auto bytes = read_checked_pack_file(path, MAX_SETTINGS_BYTES, sha256, FINDER_FILE_CHANGED);
    // A checksum mismatch keeps its exact text, without the path, so it can still be recognised by
    // comparison; other errors name the file.
    if (!bytes)
        return fail(bytes.error() == FINDER_FILE_CHANGED ? bytes.error() : path.string() + ": " + bytes.error());
    auto config = core::parse_json_text(*bytes);
    if (!config)
        return fail(path.string() + ": " + config.error());
    if (!settings_match(*config))
        return fail(std::string(FINDER_MISMATCH));
    // settings_match has already proved that the file's method equals this literal, so the two
    // must be changed together. The other two fields are not tested and may be absent.
    return PassageConfig { "fused-0.5", config_optional_text(*config, "hf"), config_optional_text(*config, "int8_file") };
}

namespace {

// Largest passage-finder model read into memory to be checked; the real one is under 70 MB.
constexpr std::size_t MAX_FINDER_MODEL_BYTES = std::size_t(1) << 30;

// With a digest, the session is made from exactly the bytes that were hashed.
Result<ModelSession> finder_session(const RuntimeHandle& runtime, const std::filesystem::path& model, unsigned threads,
    std::optional<std::string_view> sha256)
{
    // Without a digest the runtime opens the path itself, so MAX_FINDER_MODEL_BYTES does not
    // apply.
    if (!sha256)
        return create_model_session(runtime, model, threads);
    const std::string bytes = MF_TRY(read_checked_pack_file(model, MAX_FINDER_MODEL_BYTES, sha256, FINDER_FILE_CHANGED));
    return create_model_session_from_bytes(runtime, bytes, threads);
}

}

// The pointer leads into `outputs`, which must outlive it; null means that no output has the
// expected name.
const OutputDeclaration* find_embedding_output(const std::vector<OutputDeclaration>& outputs)
{
    const auto found = std::ranges::find(outputs, EMBEDDING_OUTPUT, &OutputDeclaration::name);
    return found == outputs.end() ? nullptr : &*found;
}

Result<PassageFinder> load_passage_finder(const RuntimeHandle& runtime, const std::filesystem::path& model,
    const std::filesystem::path& tokenizer, const std::filesystem::path& settings, unsigned threads, std::uint64_t size,
    const PassageFinderDigests& digests)
{
    // The small settings file comes first, so a pack that does not match is refused before the
    // large model is read.
    PassageConfig config = MF_TRY(read_passage_config(settings, digests.settings));
    Tokenizer query_tokenizer = MF_TRY(load_pack_tokenizer(tokenizer, QUERY_TOKEN_LIMIT, digests.tokenizer, FINDER_FILE_CHANGED));
    // The tokenizer file is read and checked once; the copy differs only in where it truncates.
    Tokenizer piece_tokenizer = query_tokenizer;
    piece_tokenizer.set_truncation(PIECE_TOKEN_LIMIT);
    ModelSession session = MF_TRY(finder_session(runtime, model, threads, digests.model));
    std::vector<std::string> inputs = MF_TRY(session_input_names(session));
    if (!inputs_acceptable(inputs))
        return fail(std::string(FINDER_MISMATCH));
    const std::vector<OutputDeclaration> outputs = MF_TRY(session_outputs(session));
    const OutputDeclaration* embedding = find_embedding_output(outputs);
    if (!embedding || !embedding_declaration_fits(*embedding, size))
        return fail(std::string(FINDER_MISMATCH));
    return PassageFinder { std::move(query_tokenizer), std::move(piece_tokenizer), std::move(session), std::move(inputs),
        std::move(config), size };
}

// The query is encoded as given, without the whitespace collapsing that pieces get.
Result<Embedding> embed_query(const PassageFinder& finder, std::string_view query)
{
    const Encoding encoding = MF_TRY(finder.query_tokenizer.encode(std::string(QUERY_PREFIX) + std::string(query)));
    return run_embedding_model(finder, encoding);
}

Result<Embedding> embed_piece(const PassageFinder& finder, std::string_view passage, std::size_t start, std::size_t end)
{
    // The order matters: on_boundary may index the text only once both offsets are known to lie
    // within it. An empty range passes and is encoded as the prefix alone.
    if (start > end || end > passage.size() || !on_boundary(passage, start) || !on_boundary(passage, end))
        return fail(std::string(PIECE_NOT_IN_PASSAGE));
    const Encoding encoding = MF_TRY(encode_passage_piece(finder, passage.substr(start, end - start)));
    return run_embedding_model(finder, encoding);
}

Result<Encoding> encode_passage_piece(const PassageFinder& finder, std::string_view piece)
{
    // Only the piece is collapsed, so spaces in the prefix reach the tokenizer unchanged.
    return finder.piece_tokenizer.encode(std::string(PIECE_PREFIX) + collapse_whitespace(piece));
}

Result<Embedding> run_embedding_model(const PassageFinder& finder, const Encoding& encoding)
{
    std::vector<ModelInput> inputs;
    for (const std::string& name : finder.input_names) {
        const auto& values = name == "input_ids" ? encoding.ids
            : name == "attention_mask"           ? encoding.attention_mask
                                                 : encoding.type_ids;
        inputs.push_back({ name, widen_token_values(values) });
    }
    ModelOutput output = MF_TRY(run_model(finder.model, inputs, std::string(EMBEDDING_OUTPUT)));
    if (output.element_type != ort::ElementType::Float)
        return fail(std::string(FINDER_MISMATCH));
    const auto size = static_cast<std::int64_t>(finder.size);
    // The model may have declared open dimensions, so this is where the size is settled: one row
    // of exactly finder.size floats. best_piece_per_passage relies on vectors of equal length.
    if (output.shape.size() != 2 || output.shape[0] != 1 || output.shape[1] != size || output.floats.size() != finder.size)
        return fail(std::string(FINDER_BAD_SHAPE));
    // Without std::move the floats would be copied, because a member of a local is not moved
    // implicitly.
    return std::move(output.floats);
}

// "  a \n b " becomes "a b", and text of only whitespace becomes empty.
std::string collapse_whitespace(std::string_view text)
{
    std::string out;
    for (std::string_view word : collect_whitespace_words(text)) {
        if (!out.empty())
            out += ' ';
        out += word;
    }
    return out;
}

std::vector<TextRange> split_sentences(std::string_view text)
{
    std::vector<TextRange> out;
    for (const TextRange& range : raw_sentences(text))
        if (auto kept = trimmed(text, range))
            out.push_back(*kept);
    return out;
}

// A sentence joins the last piece while the span from that piece's start to the sentence's end,
// gap included, stays within the limit. With limit 10, sentences at 0-3, 4-7 and 8-15 of an ASCII
// text give pieces 0-7 and 8-15. A single sentence over the limit is kept whole.
std::vector<TextRange> passage_pieces(std::string_view text, std::size_t char_limit)
{
    std::vector<TextRange> pieces;
    for (const TextRange& sentence : split_sentences(text)) {
        if (!pieces.empty()) {
            TextRange& last = pieces.back();
            if (core::utf8_char_count(text.substr(last.start, sentence.end - last.start)) <= char_limit) {
                last.end = sentence.end;
                continue;
            }
        }
        pieces.push_back(sentence);
    }
    return pieces;
}

// piece_vectors holds the vectors end to end, each as long as the query, and piece_passages names
// the passage of each. A passage without pieces keeps minus infinity and no piece.
std::vector<BestPiece> best_piece_per_passage(std::span<const float> piece_vectors,
    std::span<const std::size_t> piece_passages, std::size_t passage_count, std::span<const float> query)
{
    std::vector<BestPiece> best(passage_count, BestPiece { -std::numeric_limits<float>::infinity(), std::nullopt });
    if (query.empty())
        return best;
    // Whichever input is shorter sets the count, and an incomplete last vector is ignored: 10
    // floats with a query of 4 make 2 vectors.
    const std::size_t vectors = std::min(piece_passages.size(), piece_vectors.size() / query.size());
    for (std::size_t i = 0; i < vectors; ++i) {
        // Negative zero is the true neutral start of a sum: starting from +0.0 would turn a result
        // of -0.0 into +0.0.
        double sum = -0.0;
        for (std::size_t k = 0; k < query.size(); ++k)
            sum += static_cast<double>(query[k]) * static_cast<double>(piece_vectors[i * query.size() + k]);
        const auto score = static_cast<float>(sum);
        // A passage index at or above passage_count throws std::out_of_range.
        BestPiece& entry = best.at(piece_passages[i]);
        if (std::isnan(entry.score))
            continue;
        // A NaN score replaces any other and then stays, so it remains visible in the result. On
        // equal scores the earlier piece wins, and the test for no piece lets a first score of
        // minus infinity be recorded.
        if (std::isnan(score) || score > entry.score || !entry.piece)
            entry = { score, i };
    }
    return best;
}

}
