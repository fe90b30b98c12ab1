#include "research/passage_index.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include "core/chars.hpp"
#include "core/utf8.hpp"
#include "pattern/patterns.hpp"
#include "pattern/tokens.hpp"

namespace mirefold::research {

namespace {

constexpr std::array<std::string_view, 7> INDEXED_CARD_KINDS{"character", "location", "timeline", "lore",
                                                             "note",      "image",    "card"};

bool is_indexed_card_kind(std::string_view kind)
{
    return std::ranges::find(INDEXED_CARD_KINDS, kind) != INDEXED_CARD_KINDS.end();
}

std::string card_text(const SnapshotEntity& item)
{
    std::string text = item.title;
    if (item.text && !item.text->empty())
        text.append(text.empty() ? "" : "\n").append(*item.text);
    return text;
}

bool is_word_byte(char c)
{
    return core::is_ascii_alnum(static_cast<unsigned char>(c));
}

// Characters that are neither letters, marks, numbers nor apostrophes in every Unicode version, so
// no research word holds them: a scan may cut the text there.
bool is_known_separator(char32_t c)
{
    return c == 0xA0 || c == 0x2013 || c == 0x2014 || c == 0x2018 || c == 0x201C || c == 0x201D || c == 0x2026;
}

constexpr std::string_view RIGHT_QUOTE = "\u2019";

// The words of a piece made of ASCII letters and digits and apostrophes only, normalized as
// `pattern::normalize_word_token` does: lower-cased, ’ as ', a final 's dropped.
void ascii_piece_words(std::string_view piece, std::string& word, auto&& emit)
{
    std::size_t pos = 0;
    auto take_alnum = [&] {
        while (pos < piece.size() && is_word_byte(piece[pos]))
            word += core::ascii_lower(piece[pos++]);
    };
    auto apostrophe_at = [&](std::size_t at) -> std::size_t {
        if (piece[at] == '\'')
            return 1;
        return piece.substr(at).starts_with(RIGHT_QUOTE) ? RIGHT_QUOTE.size() : 0;
    };
    while (pos < piece.size()) {
        if (!is_word_byte(piece[pos])) {
            pos += std::max<std::size_t>(1, apostrophe_at(pos));
            continue;
        }
        word.clear();
        take_alnum();
        while (pos < piece.size()) {
            const std::size_t mark = apostrophe_at(pos);
            if (mark == 0 || pos + mark >= piece.size() || !is_word_byte(piece[pos + mark]))
                break;
            pos += mark;
            word += '\'';
            take_alnum();
        }
        if (word.size() >= 2 && word.ends_with("'s"))
            word.resize(word.size() - 2);
        emit(word);
    }
}

void regex_piece_words(std::string_view piece, std::string& word, auto&& emit)
{
    for (const pattern::Span& match : word_pattern().find_all(piece)) {
        word = pattern::normalize_word_token(piece.substr(match.start, match.end - match.start));
        emit(word);
    }
}

// Bytes of ASCII at the start of the text, read eight at a time: what follows them starts a
// character, so the text is well-formed exactly when the rest is.
std::size_t ascii_prefix_length(std::string_view text)
{
    std::size_t at = 0;
    for (std::uint64_t chunk = 0; at + 8 <= text.size(); at += 8) {
        std::memcpy(&chunk, text.data() + at, 8);
        if ((chunk & 0x8080808080808080ULL) != 0)
            break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    return at;
}

// Every research word of the text, normalized, stop words included. The text is cut at ASCII
// characters outside words and at known separators; a piece holding nothing but ASCII letters,
// digits and apostrophes is read by hand, any other piece by the word pattern.
void for_each_word(std::string_view text, auto&& emit)
{
    std::string word;
    if (!core::is_valid_utf8(text.substr(ascii_prefix_length(text)))) {
        regex_piece_words(text, word, emit);
        return;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        bool plain = true;
        std::size_t end = pos;
        while (end < text.size()) {
            const char c = text[end];
            if (static_cast<unsigned char>(c) < 0x80) {
                if (!is_word_byte(c) && c != '\'')
                    break;
                ++end;
                continue;
            }
            std::size_t next = end;
            const char32_t cp = core::decode_utf8(text, next);
            if (is_known_separator(cp))
                break;
            if (cp != 0x2019)
                plain = false;
            end = next;
        }
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            if (plain)
                ascii_piece_words(piece, word, emit);
            else
                regex_piece_words(piece, word, emit);
        }
        pos = end < text.size() ? end + core::utf8_char_length(text, end) : end;
    }
}

const std::unordered_set<std::string_view>& stop_word_views()
{
    static const std::unordered_set<std::string_view> views(stop_words().begin(), stop_words().end());
    return views;
}

// The distinct words of the whole index, each met once: a record's words become small numbers, which
// are counted and sorted far faster than the words themselves. An open-addressing table of numbers
// finds a word with one hash and, mostly, one comparison.
class Vocabulary {
public:
    Vocabulary() : slots_(1024) {}

    // The word's number, or nothing for a word the index does not keep.
    std::optional<std::uint32_t> number_of(std::string_view word)
    {
        const std::uint64_t hash = hash_of(word);
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        for (; slots_[at].number != 0; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.holds(word) && (word.size() <= Slot::INLINE || words_[slot.number - 1] == word)) {
                const std::uint32_t number = slot.number - 1;
                return kept_[number] ? std::optional<std::uint32_t>(number) : std::nullopt;
            }
        }
        const auto number = static_cast<std::uint32_t>(words_.size());
        words_.emplace_back(word);
        hashes_.push_back(hash);
        kept_.push_back(is_index_word(word) ? 1 : 0);
        slots_[at] = Slot::of(word, number);
        if (words_.size() * 5 > slots_.size() * 3)
            grow();
        return kept_[number] ? std::optional<std::uint32_t>(number) : std::nullopt;
    }

    // Every number's place in the order of the words.
    std::vector<std::uint32_t> ranks() const
    {
        std::vector<std::uint32_t> order(words_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) { return words_[a] < words_[b]; });
        std::vector<std::uint32_t> rank(words_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            rank[order[i]] = i;
        return rank;
    }

    const std::string& word(std::uint32_t number) const { return words_[number]; }

private:
    // A taken slot holds the word's number plus one and its first bytes, so that a short word is
    // told apart in the slot itself without reaching for the word list.
    struct Slot {
        static constexpr std::size_t INLINE = 11;
        static constexpr std::uint8_t LONG = 0xFF;
        std::uint32_t number = 0;
        std::uint8_t length = 0;
        std::array<char, INLINE> prefix{};

        static Slot of(std::string_view word, std::uint32_t number)
        {
            Slot slot;
            slot.number = number + 1;
            slot.length = word.size() <= INLINE ? static_cast<std::uint8_t>(word.size()) : LONG;
            std::copy_n(word.begin(), std::min(word.size(), INLINE), slot.prefix.begin());
            return slot;
        }

        // Whether the word may be this slot's: certainly so for a short word.
        bool holds(std::string_view word) const
        {
            if (word.size() <= INLINE)
                return length == word.size() && std::equal(word.begin(), word.end(), prefix.begin());
            return length == LONG && std::equal(prefix.begin(), prefix.end(), word.begin());
        }
    };

    // FNV-1a, folded so that the low bits that pick a slot depend on every byte.
    static std::uint64_t hash_of(std::string_view word)
    {
        std::uint64_t hash = 14695981039346656037ULL;
        for (const char c : word)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        return hash ^ (hash >> 29);
    }

    void grow()
    {
        std::vector<Slot> slots(slots_.size() * 2);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t number = 0; number < words_.size(); ++number) {
            std::size_t at = hashes_[number] & mask;
            while (slots[at].number != 0)
                at = (at + 1) & mask;
            slots[at] = Slot::of(words_[number], number);
        }
        slots_ = std::move(slots);
    }

    std::vector<Slot> slots_;
    std::vector<std::string> words_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint8_t> kept_;
};

// The kept words of every record as numbers, record after record.
struct NumberedWords {
    std::vector<std::uint32_t> numbers;
    // Where each record's numbers start; one more entry than records.
    std::vector<std::size_t> starts{0};
};

NumberedWords number_words(const std::vector<IndexedPassage>& records, Vocabulary& vocabulary)
{
    NumberedWords out;
    out.starts.reserve(records.size() + 1);
    for (const IndexedPassage& record : records) {
        for_each_word(record.text, [&](const std::string& word) {
            if (const auto number = vocabulary.number_of(word))
                out.numbers.push_back(*number);
        });
        out.starts.push_back(out.numbers.size());
    }
    return out;
}

// Each record's term counts and the number of records that hold each word.
void count_terms(PassageIndex& index, const Vocabulary& vocabulary, const NumberedWords& words)
{
    const std::vector<std::uint32_t> rank = vocabulary.ranks();
    std::vector<std::uint32_t> by_rank(rank.size());
    for (std::uint32_t number = 0; number < rank.size(); ++number)
        by_rank[rank[number]] = number;
    std::vector<std::uint64_t> frequency(rank.size(), 0);
    std::vector<std::uint32_t> ranks;
    for (std::size_t i = 0; i < index.passages.size(); ++i) {
        IndexedPassage& record = index.passages[i];
        ranks.clear();
        for (std::size_t k = words.starts[i]; k < words.starts[i + 1]; ++k)
            ranks.push_back(rank[words.numbers[k]]);
        record.token_count = ranks.size();
        std::ranges::sort(ranks);
        std::size_t distinct = 0;
        for (std::size_t k = 0; k < ranks.size(); ++k)
            distinct += k == 0 || ranks[k] != ranks[k - 1];
        std::vector<TermCounts::Entry> entries;
        entries.reserve(distinct);
        for (std::size_t k = 0; k < ranks.size();) {
            std::size_t next = k + 1;
            while (next < ranks.size() && ranks[next] == ranks[k])
                ++next;
            entries.emplace_back(vocabulary.word(by_rank[ranks[k]]), next - k);
            ++frequency[ranks[k]];
            k = next;
        }
        record.term_counts = TermCounts(std::move(entries));
    }
    index.document_frequency.reserve(static_cast<std::size_t>(std::ranges::count_if(frequency, [](std::uint64_t n) { return n > 0; })));
    for (std::uint32_t r = 0; r < frequency.size(); ++r)
        if (frequency[r] > 0)
            index.document_frequency.emplace(vocabulary.word(by_rank[r]), frequency[r]);
}

// ASCII text lower-cases the same by hand as through the Unicode rules.
std::string lower_case(std::string_view text)
{
    return core::is_ascii(text) ? core::ascii_lower(text) : pattern::unicode_lower(text);
}

}

TermCounts::const_iterator TermCounts::find(std::string_view word) const
{
    const auto at = std::ranges::lower_bound(entries_, word, {}, [](const Entry& entry) { return std::string_view(entry.first); });
    return at != entries_.end() && at->first == word ? at : entries_.end();
}

std::uint64_t TermCounts::count_of(std::string_view word) const
{
    const auto at = find(word);
    return at == entries_.end() ? 0 : at->second;
}

const pattern::Regex& word_pattern()
{
    static const pattern::RegexPtr compiled = pattern::cached_js_regex(
        "[\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}]*(?:['’][\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}]*)*", "u");
    return *compiled;
}

const pattern::Regex& name_token_pattern()
{
    // The same token the continuity scan matches names with.
    return pattern::word_pattern();
}

const pattern::Regex& quoted_phrase_pattern()
{
    static const pattern::RegexPtr compiled = pattern::cached_js_regex("[\"“]([^\"”]+)[\"”]", "u");
    return *compiled;
}

const std::unordered_set<std::string>& stop_words()
{
    static const auto words = pattern::split_words(
        "a an and are as at be been but by did do does for from had has have he her hers him his how i if in into "
        "is it its me my of on or our she so than that the their them then there these they this those to was we "
        "were what when where which who whom why will with you your");
    return words;
}

const std::unordered_set<std::string>& question_words()
{
    // The same list the continuity scan uses for name-like words.
    return pattern::question_words();
}

bool is_index_word(std::string_view normalized)
{
    return !normalized.empty() && !stop_word_views().contains(normalized);
}

std::vector<std::string> index_tokens(std::string_view text)
{
    std::vector<std::string> words;
    for_each_word(text, [&](std::string& word) {
        if (is_index_word(word))
            words.push_back(word);
    });
    return words;
}

std::vector<continuity::CardEntry> board_item_entity_source(const std::vector<SnapshotEntity>& entities)
{
    std::vector<continuity::CardEntry> sources;
    sources.reserve(entities.size());
    for (const SnapshotEntity& item : entities)
        sources.push_back({item.id, item.title, item.kind});
    return sources;
}

PassageIndex index_passages(const ResearchSnapshot& snapshot, const continuity::SavedAliasGroups& aliases)
{
    PassageIndex index;
    index.project_id = snapshot.project_id;
    index.content_modified = snapshot.content_modified;
    std::size_t records = snapshot.entities.size();
    for (const SnapshotDocument& document : snapshot.documents)
        records += document.passages.size();
    index.passages.reserve(records);
    for (const SnapshotDocument& document : snapshot.documents)
        for (const SnapshotPassage& passage : document.passages) {
            IndexedPassage& record = index.passages.emplace_back();
            record.location = passage.source;
            record.ref = "block:" + passage.id;
            record.kind = "manuscript";
            record.text = passage.text;
            record.document_id = document.id;
        }
    for (const SnapshotEntity& item : snapshot.entities)
        if (is_indexed_card_kind(item.kind)) {
            IndexedPassage& record = index.passages.emplace_back();
            record.location = item.source;
            record.ref = "card:" + item.id;
            record.kind = "card";
            record.text = card_text(item);
            record.card_id = item.id;
        }
    for (std::size_t i = 0; i < index.passages.size(); ++i) {
        index.passages[i].position = i;
        index.passages[i].lower_text = lower_case(index.passages[i].text);
    }
    Vocabulary vocabulary;
    count_terms(index, vocabulary, number_words(index.passages, vocabulary));
    std::uint64_t total_tokens = 0;
    for (const IndexedPassage& record : index.passages)
        total_tokens += record.token_count;
    if (!index.passages.empty())
        index.average_tokens = static_cast<double>(total_tokens) / static_cast<double>(index.passages.size());
    index.entities =
        continuity::build_entity_entries(board_item_entity_source(snapshot.entities), aliases.confirmed, aliases.ignored);
    return index;
}

PassageIndex build_passage_index(const ResearchSnapshot& snapshot, const std::vector<continuity::SavedAlias>& saved)
{
    const auto sources = board_item_entity_source(snapshot.entities);
    return index_passages(snapshot, continuity::group_saved_aliases(saved, sources));
}

}
