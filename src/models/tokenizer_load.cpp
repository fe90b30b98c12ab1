/*
 * Builds a Tokenizer from tokenizer.json text by reading each section into one TokenizerParts,
 * which the finished Tokenizer then shares as constant data. Each section has its own reader, and
 * the first one that fails ends the load with its message. The readers look members up through one
 * helper that treats null as missing, so defaults apply to both. The normaliser has to be read
 * before the added tokens, because their stored form depends on it.
 */
#include "models/tokenizer_parts.hpp"

#include "core/json_parse.hpp"
#include "platform/fs.hpp"

#include <fmt/format.h>

#include <limits>
#include <utility>

namespace mirefold::models {

namespace {

using core::Json;

// Tokenizer files of large vocabularies run to a few megabytes; far more is no tokenizer.
constexpr std::size_t MAX_TOKENIZER_BYTES = 64U * 1024U * 1024U;

// The text completes a sentence after a colon, so it is passed as a clause without a full stop.
// The returned error converts to the Result of whichever reader returns it.
std::unexpected<std::string> malformed(std::string_view what)
{
    return fail(fmt::format("The tokenizer file is malformed: {}.", what));
}

std::unexpected<std::string> unsupported(std::string_view kind, std::string_view name)
{
    return fail(fmt::format("The tokenizer file uses the {} \"{}\", which Mirefold cannot read.", kind, name));
}

// The member under `key`, or nothing when it is missing or null.
const Json* member(const Json& object, std::string_view key)
{
    // A value that is no object also yields nothing, so callers can look inside a member without
    // checking its kind first. The pointer refers into the parsed document and is good only while
    // that lives.
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

[[nodiscard]] Result<bool> read_bool(const Json& object, std::string_view key, bool fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    // Only a missing or null member takes the fallback; a value of the wrong kind fails the load
    // instead of being passed over.
    if (!value->is_boolean())
        return malformed(fmt::format("\"{}\" is not true or false", key));
    return value->get<bool>();
}

[[nodiscard]] Result<std::uint64_t> read_count(const Json& value, std::string_view what)
{
    if (!value.is_number_unsigned())
        return malformed(fmt::format("{} is not a whole number of at least 0", what));
    return value.get<std::uint64_t>();
}

[[nodiscard]] Result<std::uint32_t> read_id(const Json& value, std::string_view what)
{
    const std::uint64_t id = MF_TRY(read_count(value, what));
    // Tested before the cast, which would otherwise wrap: 4294967296 would silently become id 0.
    if (id > std::numeric_limits<std::uint32_t>::max())
        return malformed(fmt::format("{} is beyond the largest token id", what));
    return static_cast<std::uint32_t>(id);
}

[[nodiscard]] Result<std::string> read_string(const Json& object, std::string_view key, std::string_view fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return std::string(fallback);
    if (!value->is_string())
        return malformed(fmt::format("\"{}\" is not a string", key));
    return value->get<std::string>();
}

[[nodiscard]] Result<std::string> part_type(const Json& part, std::string_view what)
{
    // Unlike the optional strings, a missing type is an error, since nothing else says how to read
    // the section.
    const Json* type = member(part, "type");
    if (!type || !type->is_string())
        return malformed(fmt::format("the {} has no type", what));
    return type->get<std::string>();
}

[[nodiscard]] Result<std::optional<BertNormalizer>> read_normalizer(const Json& root)
{
    const Json* part = member(root, "normalizer");
    // Without a normaliser, texts go to the word splitting as they are written.
    if (!part)
        return std::nullopt;
    const std::string type = MF_TRY(part_type(*part, "normaliser"));
    if (type != "BertNormalizer")
        return unsupported("normaliser", type);
    BertNormalizer normalizer;
    normalizer.clean_text = MF_TRY(read_bool(*part, "clean_text", true));
    normalizer.handle_chinese_chars = MF_TRY(read_bool(*part, "handle_chinese_chars", true));
    normalizer.lowercase = MF_TRY(read_bool(*part, "lowercase", true));
    // Accents are stripped along with lower-casing unless the file says otherwise.
    normalizer.strip_accents = MF_TRY(read_bool(*part, "strip_accents", normalizer.lowercase));
    return normalizer;
}

[[nodiscard]] Result<SplitBehavior> read_split_behavior(const Json& part)
{
    const std::string name = MF_TRY(read_string(part, "behavior", ""));
    static const std::pair<std::string_view, SplitBehavior> BEHAVIORS[] = {
        { "Removed", SplitBehavior::Removed },
        { "Isolated", SplitBehavior::Isolated },
        { "MergedWithPrevious", SplitBehavior::MergedWithPrevious },
        { "MergedWithNext", SplitBehavior::MergedWithNext },
        { "Contiguous", SplitBehavior::Contiguous },
    };
    for (const auto& [text, behavior] : BEHAVIORS) {
        // Names must match exactly, capitals included; there is no default, so a name outside the
        // table fails.
        if (name == text)
            return behavior;
    }
    return unsupported("split behaviour", name);
}

[[nodiscard]] Result<SplitPattern> read_split(const Json& part)
{
    SplitPattern split;
    const Json* pattern = member(part, "pattern");
    // A regular expression wins when the pattern holds both kinds. Compiling it now means a
    // pattern that does not compile fails the load and not a later encoding.
    if (const Json* regex = pattern ? member(*pattern, "Regex") : nullptr; regex && regex->is_string()) {
        split.regex = MF_TRY(compile_regex(regex->get<std::string>()));
    } else if (const Json* literal = pattern ? member(*pattern, "String") : nullptr; literal && literal->is_string()) {
        split.literal = literal->get<std::string>();
    } else {
        return malformed("the split has no \"Regex\" or \"String\" pattern");
    }
    split.behavior = MF_TRY(read_split_behavior(part));
    split.invert = MF_TRY(read_bool(part, "invert", false));
    return split;
}

[[nodiscard]] Result<PreTokenizer> read_pre_tokenizer(const Json& root)
{
    PreTokenizer pre_tokenizer;
    const Json* part = member(root, "pre_tokenizer");
    // The default kind, None, stands for a file without this section.
    if (!part)
        return pre_tokenizer;
    const std::string type = MF_TRY(part_type(*part, "pre-tokeniser"));
    if (type == "BertPreTokenizer") {
        pre_tokenizer.kind = PreTokenizerKind::Bert;
    } else if (type == "Split") {
        pre_tokenizer.kind = PreTokenizerKind::Split;
        pre_tokenizer.split = MF_TRY(read_split(*part));
    } else {
        return unsupported("pre-tokeniser", type);
    }
    return pre_tokenizer;
}

[[nodiscard]] Result<WordPiece> read_model(const Json& root)
{
    const Json* part = member(root, "model");
    if (!part)
        return malformed("it has no model");
    const std::string type = MF_TRY(part_type(*part, "model"));
    if (type != "WordPiece")
        return unsupported("model", type);
    WordPiece model;
    model.unk_token = MF_TRY(read_string(*part, "unk_token", "[UNK]"));
    model.prefix = MF_TRY(read_string(*part, "continuing_subword_prefix", "##"));
    // When the file gives no limit, the default in WordPiece stays.
    if (const Json* limit = member(*part, "max_input_chars_per_word"))
        model.max_input_chars_per_word = MF_TRY(read_count(*limit, "\"max_input_chars_per_word\""));
    const Json* vocab = member(*part, "vocab");
    if (!vocab || !vocab->is_object())
        return malformed("the model has no vocabulary");
    for (const auto& [text, id_value] : vocab->items()) {
        const std::uint32_t id = MF_TRY(read_id(id_value, "a vocabulary id"));
        // Every entry is kept here under its full text, continuing ones too, so that an id can be
        // looked up by the text in the file.
        model.words.emplace(text, id);
        // With the prefix "##", the entry "##ing" is also stored as the continuation "ing", which
        // allows a lookup by the remaining part of a word without building a prefixed string. The
        // entry "##" alone is not longer than the prefix and stays a plain word.
        if (text.size() > model.prefix.size() && text.starts_with(model.prefix))
            model.continuations.emplace(text.substr(model.prefix.size()), id);
    }
    // The unknown token is looked up after the whole vocabulary is in, as it may stand anywhere in
    // it. Requiring it here ensures that unk_id is the id of a real entry.
    const auto unk = model.words.find(model.unk_token);
    if (unk == model.words.end())
        return fail(fmt::format("The tokenizer's unknown token \"{}\" is not in its vocabulary.", model.unk_token));
    model.unk_id = unk->second;
    return model;
}

void add_to_matcher(AddedTokenMatcher& matcher, AddedToken token)
{
    // The content must not be empty, as front() needs a first byte. The cast keeps bytes above
    // 127, which are negative where char is signed, from indexing before the table. The byte is
    // taken before the token is moved away.
    matcher.first_bytes[static_cast<unsigned char>(token.content.front())] = true;
    matcher.tokens.push_back(std::move(token));
}

// Tokens marked normalised are looked for in the normalised text, in their normalised form.
[[nodiscard]] Status read_added_tokens(const Json& root, TokenizerParts& parts)
{
    const Json* list = member(root, "added_tokens");
    // A file without added tokens is valid and leaves both matchers empty.
    if (!list)
        return {};
    if (!list->is_array())
        return malformed("\"added_tokens\" is not a list");
    for (const Json& entry : *list) {
        AddedToken token;
        const Json* id = member(entry, "id");
        if (!id)
            return malformed("an added token has no id");
        token.id = MF_TRY(read_id(*id, "an added token's id"));
        token.content = MF_TRY(read_string(entry, "content", ""));
        token.single_word = MF_TRY(read_bool(entry, "single_word", false));
        token.lstrip = MF_TRY(read_bool(entry, "lstrip", false));
        token.rstrip = MF_TRY(read_bool(entry, "rstrip", false));
        token.normalized = MF_TRY(read_bool(entry, "normalized", true));
        // Stored before normalising, so a lookup uses the text as the file writes it. If two
        // entries have the same content, the later id replaces the earlier one.
        parts.added_ids.insert_or_assign(token.content, token.id);
        // The token has to take the same form as the text it is sought in: with lower-casing on,
        // "[NEW]" is matched as "[new]". Without a normaliser the content stays as it is, but the
        // token still goes to the normalised matcher.
        if (token.normalized && parts.normalizer)
            token.content = normalize_bert(*parts.normalizer, token.content);
        // Normalising can leave nothing of a token. Such a token keeps its id for lookups but
        // cannot be matched in a text.
        if (token.content.empty())
            continue;
        // Moving the token leaves its flag unchanged, so the choice of matcher does not depend on
        // which argument is evaluated first.
        add_to_matcher(token.normalized ? parts.normalized_tokens : parts.raw_tokens, std::move(token));
    }
    return {};
}

[[nodiscard]] Result<std::uint32_t> read_type_id(const Json& piece)
{
    const Json* type_id = member(piece, "type_id");
    // The explicit Result gives both branches one type; a piece without a type id is of type 0.
    return type_id ? read_id(*type_id, "a type id") : Result<std::uint32_t>(0);
}

[[nodiscard]] Result<TemplatePiece> read_template_piece(const Json& entry, const Json& special_tokens)
{
    TemplatePiece piece;
    if (const Json* sequence = member(entry, "Sequence")) {
        const std::string id = MF_TRY(read_string(*sequence, "id", ""));
        if (id != "A" && id != "B")
            return malformed(fmt::format("the template names the sequence \"{}\"", id));
        // The ids and texts stay empty for a sequence; counting the special tokens relies on that.
        // Only 0 and 1 are ever stored, which is what lets the assembly take any value but 0 as
        // the second text.
        piece.sequence = id == "A" ? 0 : 1;
        piece.type_id = MF_TRY(read_type_id(*sequence));
        return piece;
    }
    const Json* special = member(entry, "SpecialToken");
    if (!special)
        return malformed("a template piece is neither a sequence nor a special token");
    const std::string name = MF_TRY(read_string(*special, "id", ""));
    piece.type_id = MF_TRY(read_type_id(*special));
    // The template only names a special token; its ids and texts stand in a separate table under
    // that name, and one name may expand to several tokens.
    const Json* token = member(special_tokens, name);
    const Json* ids = token ? member(*token, "ids") : nullptr;
    const Json* texts = token ? member(*token, "tokens") : nullptr;
    // Equal lengths are required because the assembly takes as many texts as there are ids and
    // would run past a shorter list.
    if (!ids || !texts || !ids->is_array() || !texts->is_array() || ids->size() != texts->size())
        return malformed(fmt::format("the template's special token \"{}\" has no matching ids and tokens", name));
    for (std::size_t i = 0; i < ids->size(); ++i) {
        piece.ids.push_back(MF_TRY(read_id((*ids)[i], "a special token id")));
        if (!(*texts)[i].is_string())
            return malformed(fmt::format("a token of the special token \"{}\" is not a string", name));
        piece.texts.push_back((*texts)[i].get<std::string>());
    }
    return piece;
}

[[nodiscard]] Result<std::vector<TemplatePiece>> read_template(const Json& part, std::string_view key)
{
    const Json* list = member(part, key);
    if (!list || !list->is_array())
        return malformed(fmt::format("the template has no \"{}\" list", key));
    const Json* special_tokens = member(part, "special_tokens");
    // Stands in for a missing table, so a template made of sequences alone still loads, while one
    // that names a special token fails in the piece reader. It is declared outside the loop to
    // outlive each use.
    const Json none = Json::object();
    std::vector<TemplatePiece> pieces;
    for (const Json& entry : *list)
        pieces.push_back(MF_TRY(read_template_piece(entry, special_tokens ? *special_tokens : none)));
    return pieces;
}

[[nodiscard]] Result<TemplatePiece> read_bert_token(const Json& part, std::string_view key, std::uint32_t type_id)
{
    const Json* pair = member(part, key);
    // The expected form is a list of exactly two, the text first and then the id, such as
    // ["[SEP]", 102].
    if (!pair || !pair->is_array() || pair->size() != 2 || !(*pair)[0].is_string())
        return malformed(fmt::format("\"{}\" is not a token and its id", key));
    TemplatePiece piece;
    piece.texts.push_back((*pair)[0].get<std::string>());
    piece.ids.push_back(MF_TRY(read_id((*pair)[1], "a special token id")));
    piece.type_id = type_id;
    return piece;
}

TemplatePiece sequence_piece(int sequence, std::uint32_t type_id)
{
    TemplatePiece piece;
    piece.sequence = sequence;
    piece.type_id = type_id;
    return piece;
}

// [CLS] A [SEP] for one text; [CLS] A [SEP] B [SEP] for a pair, the second text and its separator
// of type 1.
[[nodiscard]] Result<PostProcessor> read_bert_processing(const Json& part)
{
    const TemplatePiece cls = MF_TRY(read_bert_token(part, "cls", 0));
    const TemplatePiece sep = MF_TRY(read_bert_token(part, "sep", 0));
    // The separator is copied because the two in a pair differ only in type. Texts of 2 and 3
    // tokens give 1 + 2 + 1 = 4 entries of type 0, then 3 + 1 = 4 of type 1.
    TemplatePiece second_sep = sep;
    second_sep.type_id = 1;
    return PostProcessor {
        .single = { cls, sequence_piece(0, 0), sep },
        .pair = { cls, sequence_piece(0, 0), sep, sequence_piece(1, 1), second_sep },
    };
}

[[nodiscard]] Result<PostProcessor> read_post_processor(const Json& root)
{
    const Json* part = member(root, "post_processor");
    // Without this section no special tokens are added: a pair is the two texts end to end, told
    // apart only by types 0 and 1, and a token limit leaves its full length to the texts.
    if (!part)
        return PostProcessor { .single = { sequence_piece(0, 0) }, .pair = { sequence_piece(0, 0), sequence_piece(1, 1) } };
    const std::string type = MF_TRY(part_type(*part, "post-processor"));
    if (type == "BertProcessing")
        return read_bert_processing(*part);
    if (type != "TemplateProcessing")
        return unsupported("post-processor", type);
    PostProcessor processor;
    // Both lists are required, even if the program only ever encodes one kind of input.
    processor.single = MF_TRY(read_template(*part, "single"));
    processor.pair = MF_TRY(read_template(*part, "pair"));
    return processor;
}

[[nodiscard]] Result<std::optional<Padding>> read_padding(const Json& root)
{
    const Json* part = member(root, "padding");
    if (!part)
        return std::nullopt;
    Padding padding;
    const Json* strategy = member(*part, "strategy");
    // The strategy is either an object such as {"Fixed": 128} or the plain string "BatchLongest".
    // The member lookup finds nothing in a string, so the second form falls through to the
    // comparison below. It leaves the fixed length unset, and then only a multiple can add
    // padding.
    if (const Json* fixed = strategy ? member(*strategy, "Fixed") : nullptr)
        padding.fixed_length = MF_TRY(read_count(*fixed, "the fixed padding length"));
    else if (!strategy || *strategy != "BatchLongest")
        return malformed("the padding has no strategy");
    const std::string direction = MF_TRY(read_string(*part, "direction", "Right"));
    if (direction != "Right" && direction != "Left")
        return unsupported("padding direction", direction);
    padding.left = direction == "Left";
    // A multiple of 0 is accepted here and has no effect when padding.
    if (const Json* multiple = member(*part, "pad_to_multiple_of"))
        padding.multiple_of = MF_TRY(read_count(*multiple, "\"pad_to_multiple_of\""));
    if (const Json* id = member(*part, "pad_id"))
        padding.pad_id = MF_TRY(read_id(*id, "the padding id"));
    if (const Json* type_id = member(*part, "pad_type_id"))
        padding.pad_type_id = MF_TRY(read_id(*type_id, "the padding type id"));
    padding.pad_token = MF_TRY(read_string(*part, "pad_token", "[PAD]"));
    return padding;
}

// Only what the program sets itself is accepted: longest first, cut at the end, no stride.
[[nodiscard]] Result<std::optional<std::size_t>> read_truncation(const Json& root)
{
    const Json* part = member(root, "truncation");
    // No section means no limit until the program sets one.
    if (!part)
        return std::nullopt;
    const std::string strategy = MF_TRY(read_string(*part, "strategy", "LongestFirst"));
    if (strategy != "LongestFirst")
        return unsupported("truncation strategy", strategy);
    const std::string direction = MF_TRY(read_string(*part, "direction", "Right"));
    if (direction != "Right")
        return unsupported("truncation direction", direction);
    // A stride of 0 means no overlap and is let through; anything else is shown in the message as
    // its JSON text.
    if (const Json* stride = member(*part, "stride"); stride && *stride != 0)
        return unsupported("truncation stride", stride->dump());
    const Json* max_length = member(*part, "max_length");
    if (!max_length)
        return malformed("the truncation has no \"max_length\"");
    // The limit is not compared with the special tokens here; one that is too small shows up as a
    // failure when a text is encoded.
    return MF_TRY(read_count(*max_length, "\"max_length\""));
}

}

Result<Tokenizer> parse_tokenizer(std::string_view json_text)
{
    const Json root = MF_TRY(core::parse_json_text(json_text));
    if (!root.is_object())
        return malformed("it is not a JSON object");
    auto parts = std::make_shared<TokenizerParts>();
    // Must be stored in the parts before the added tokens are read, or those marked normalised
    // would keep their written form and miss the normalised text.
    parts->normalizer = MF_TRY(read_normalizer(root));
    parts->pre_tokenizer = MF_TRY(read_pre_tokenizer(root));
    parts->model = MF_TRY(read_model(root));
    MF_TRY_STATUS(read_added_tokens(root, *parts));
    parts->post_processor = MF_TRY(read_post_processor(root));
    parts->padding = MF_TRY(read_padding(root));
    parts->max_length = MF_TRY(read_truncation(root));
    // The parts hold their own copies of what they need, so the parsed document can go when this
    // returns. From here on they are shared as constant.
    return Tokenizer(std::move(parts));
}

Result<Tokenizer> load_tokenizer(const std::filesystem::path& path)
{
    auto text = platform::read_file_capped(path, MAX_TOKENIZER_BYTES);
    // Adds the path to the system's text. Errors from parsing are returned without it.
    if (!text)
        return fail(path.string() + ": " + text.error().text);
    return parse_tokenizer(*text);
}

}
