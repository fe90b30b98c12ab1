/*
 * Turns one text or a pair of texts into an Encoding by tokenizing each, cutting it to the room
 * the special tokens leave, laying it out by the template and padding the result. The work runs on
 * a Sequence per text, whose ids and token texts must stay the same length, since later steps walk
 * both by the number of ids. The loaded parts are only read here; the truncation limit is the one
 * thing a Tokenizer changes after construction.
 */
#include "models/tokenizer.hpp"

#include "core/utf8.hpp"
#include "models/tokenizer_parts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace mirefold::models {

namespace {

// The tokens of one text before the special tokens join them.
struct Sequence {
    std::vector<std::uint32_t> ids;
    std::vector<std::string> tokens;

    void resize(std::size_t length)
    {
        ids.resize(length);
        tokens.resize(length);
    }
};

// Records the text as found, not the token's content, which may be a normalised form.
void add_token(Sequence& sequence, const AddedToken& token, std::string_view text)
{
    sequence.ids.push_back(token.id);
    sequence.tokens.emplace_back(text);
}

// Added tokens are found in the text as written first, then in each normalised stretch between
// them; what is left is split into words and each word into vocabulary entries.
void tokenize_normalized(const TokenizerParts& parts, std::string_view text, Sequence& sequence)
{
    for (const TextPiece& piece : split_added_tokens(parts.normalized_tokens, text)) {
        if (piece.token) {
            add_token(sequence, *piece.token, piece.text);
            continue;
        }
        for (std::string_view word : pre_tokenize(parts.pre_tokenizer, piece.text))
            word_pieces(parts.model, word, sequence.ids, sequence.tokens);
    }
}

[[nodiscard]] Result<Sequence> tokenize(const TokenizerParts& parts, std::string_view text)
{
    // Checked once here because the normalising and splitting functions take UTF-8 as given.
    if (!core::is_valid_utf8(text))
        return fail("The text to tokenize is not valid UTF-8.");
    Sequence sequence;
    for (const TextPiece& piece : split_added_tokens(parts.raw_tokens, text)) {
        // Normalising stretch by stretch leaves raw added tokens as written. The normalised string
        // is a temporary that lives until the call returns, which is long enough because Sequence
        // keeps its own copies of the token texts.
        if (piece.token)
            add_token(sequence, *piece.token, piece.text);
        else if (parts.normalizer)
            tokenize_normalized(parts, normalize_bert(*parts.normalizer, piece.text), sequence);
        else
            tokenize_normalized(parts, piece.text, sequence);
    }
    return sequence;
}

std::size_t special_token_count(const std::vector<TemplatePiece>& pieces)
{
    // Sequence pieces carry no ids and so add nothing, while one special token may add several.
    std::size_t count = 0;
    for (const TemplatePiece& piece : pieces)
        count += piece.ids.size();
    return count;
}

[[nodiscard]] Result<std::size_t> room_for_texts(std::size_t max_length, const std::vector<TemplatePiece>& pieces, bool pair)
{
    const std::size_t special = special_token_count(pieces);
    // Without this check the unsigned subtraction below would wrap to a huge room. A limit equal
    // to the special tokens passes and leaves room 0, so the texts are cut to nothing.
    if (max_length < special)
        return fail(fmt::format("The token limit {} is below the {} special tokens of {}.", max_length, special,
            pair ? "a pair of texts" : "one text"));
    return max_length - special;
}

// Longest first: a text within half the room stays whole and the other takes the rest; otherwise
// each gets half, the longer (or, at equal lengths, the second) the odd token.
void truncate_pair(Sequence& first, Sequence& second, std::size_t room)
{
    // With room 8, lengths 10 and 3 become 5 and 3: the shorter is within half, so the longer gets
    // 8 - 3. With room 7, lengths 6 and 6 become 3 and 4.
    std::size_t shorter = std::min(first.ids.size(), second.ids.size());
    if (shorter + std::max(first.ids.size(), second.ids.size()) <= room)
        return;
    // The inner minimum keeps the subtraction from wrapping when even the shorter text exceeds the
    // room; the branch below then replaces the 0.
    std::size_t longer = room - std::min(shorter, room);
    if (shorter > room / 2) {
        shorter = room / 2;
        longer = room - shorter;
    }
    const bool first_is_shorter = first.ids.size() <= second.ids.size();
    // The minimum matters because resize would otherwise lengthen a short text with zero ids and
    // empty tokens.
    first.resize(std::min(first.ids.size(), first_is_shorter ? shorter : longer));
    second.resize(std::min(second.ids.size(), first_is_shorter ? longer : shorter));
}

// The iterator type decides whether token texts are copied or moved. The range behind it must hold
// at least as many entries as ids.
template<class TokenIterator>
void append(Encoding& encoding, const std::vector<std::uint32_t>& ids, TokenIterator tokens, std::uint32_t type_id)
{
    encoding.ids.insert(encoding.ids.end(), ids.begin(), ids.end());
    encoding.tokens.insert(encoding.tokens.end(), tokens, tokens + static_cast<std::ptrdiff_t>(ids.size()));
    encoding.type_ids.insert(encoding.type_ids.end(), ids.size(), type_id);
    encoding.attention_mask.insert(encoding.attention_mask.end(), ids.size(), 1);
}

// A sequence's token texts are moved into the encoding where the template places it for the last
// time, and copied where a template places it again later.
void append_sequence(Encoding& encoding, Sequence& sequence, std::uint32_t type_id, bool last_use)
{
    if (last_use)
        append(encoding, sequence.ids, std::make_move_iterator(sequence.tokens.begin()), type_id);
    else
        append(encoding, sequence.ids, sequence.tokens.cbegin(), type_id);
}

Encoding assemble(const std::vector<TemplatePiece>& pieces, Sequence& first, Sequence* second)
{
    Encoding encoding;
    for (auto piece = pieces.begin(); piece != pieces.end(); ++piece) {
        if (!piece->sequence) {
            append(encoding, piece->ids, piece->texts.begin(), piece->type_id);
            continue;
        }
        Sequence* sequence = *piece->sequence == 0 ? &first : second;
        // A single-text template may name the second sequence; there is none then, and the piece
        // is left out.
        if (!sequence)
            continue;
        // Special tokens have no sequence value, so they never compare equal here. Moving before
        // the last use would leave a later placement with emptied token texts.
        const bool last_use = std::none_of(piece + 1, pieces.end(), [&](const TemplatePiece& later) { return later.sequence == piece->sequence; });
        append_sequence(encoding, *sequence, piece->type_id, last_use);
    }
    return encoding;
}

template<class T>
void pad_list(std::vector<T>& list, std::size_t count, const T& value, bool left)
{
    list.insert(left ? list.begin() : list.end(), count, value);
}

void pad(Encoding& encoding, const Padding& padding)
{
    std::size_t target = padding.fixed_length.value_or(encoding.ids.size());
    // Rounds up: length 13 with a multiple of 8 gives 13 + (8 - 5) = 16. The test for 0 comes
    // first because a remainder by 0 is undefined.
    if (padding.multiple_of && *padding.multiple_of > 0 && target % *padding.multiple_of != 0)
        target += *padding.multiple_of - target % *padding.multiple_of;
    // Padding only lengthens; an encoding already at or past the target is left whole.
    if (encoding.ids.size() >= target)
        return;
    const std::size_t count = target - encoding.ids.size();
    pad_list(encoding.ids, count, padding.pad_id, padding.left);
    pad_list(encoding.type_ids, count, padding.pad_type_id, padding.left);
    pad_list(encoding.attention_mask, count, std::uint32_t { 0 }, padding.left);
    pad_list(encoding.tokens, count, padding.pad_token, padding.left);
}

Encoding finish(const TokenizerParts& parts, const std::vector<TemplatePiece>& pieces, Sequence& first, Sequence* second)
{
    // Padding follows assembly so that the special tokens count towards the target length.
    Encoding encoding = assemble(pieces, first, second);
    if (parts.padding)
        pad(encoding, *parts.padding);
    return encoding;
}

}

// The parts must not be null. The limit is read through m_parts, which is declared first and so
// already set, because the parameter has been moved from by then.
Tokenizer::Tokenizer(std::shared_ptr<const TokenizerParts> parts)
    : m_parts(std::move(parts))
    , m_max_length(m_parts->max_length)
{
}

Result<Encoding> Tokenizer::encode(std::string_view text) const
{
    const std::vector<TemplatePiece>& pieces = m_parts->post_processor.single;
    Sequence sequence = MF_TRY(tokenize(*m_parts, text));
    if (m_max_length) {
        const std::size_t room = MF_TRY(room_for_texts(*m_max_length, pieces, false));
        // Compared first, since resizing a shorter text would add empty tokens.
        if (sequence.ids.size() > room)
            sequence.resize(room);
    }
    return finish(*m_parts, pieces, sequence, nullptr);
}

Result<Encoding> Tokenizer::encode_pair(std::string_view first, std::string_view second) const
{
    const std::vector<TemplatePiece>& pieces = m_parts->post_processor.pair;
    Sequence a = MF_TRY(tokenize(*m_parts, first));
    Sequence b = MF_TRY(tokenize(*m_parts, second));
    if (m_max_length)
        truncate_pair(a, b, MF_TRY(room_for_texts(*m_max_length, pieces, true)));
    return finish(*m_parts, pieces, a, &b);
}

void Tokenizer::set_truncation(std::size_t max_length)
{
    m_max_length = max_length;
}

void Tokenizer::clear_truncation()
{
    // Also drops a limit that came from the tokenizer file; it is not restored.
    m_max_length.reset();
}

std::optional<std::uint32_t> Tokenizer::token_to_id(std::string_view token) const
{
    // Added tokens win over a vocabulary entry of the same text. They are keyed by their text as
    // written in the file, while continuing entries are found in the vocabulary with their prefix
    // on.
    if (const auto added = m_parts->added_ids.find(token); added != m_parts->added_ids.end())
        return added->second;
    if (const auto entry = m_parts->model.words.find(token); entry != m_parts->model.words.end())
        return entry->second;
    return std::nullopt;
}

}
