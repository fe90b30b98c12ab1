#include "research/passage_index.hpp"

#include <algorithm>
#include <array>
#include <bit>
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

// What a byte is to the word scan: a letter or digit of ASCII, an ASCII apostrophe, another ASCII
// character (which ends a piece), or a byte of a character beyond ASCII.
enum class ByteKind : std::uint8_t { Other, Word, Apostrophe, Beyond };

constexpr std::array<ByteKind, 256> BYTE_KINDS = [] {
    std::array<ByteKind, 256> kinds{};
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        if (c >= 0x80)
            kinds[c] = ByteKind::Beyond;
        else if (core::is_ascii_alnum(static_cast<char32_t>(c)))
            kinds[c] = ByteKind::Word;
        else if (c == '\'')
            kinds[c] = ByteKind::Apostrophe;
    }
    return kinds;
}();

ByteKind byte_kind(char c)
{
    return BYTE_KINDS[static_cast<unsigned char>(c)];
}

bool is_word_byte(char c)
{
    return byte_kind(c) == ByteKind::Word;
}

// Characters that are neither letters, marks, numbers nor apostrophes in every Unicode version, so
// no research word holds them: a scan may cut the text there.
bool is_known_separator(char32_t c)
{
    return c == 0xA0 || c == 0x2013 || c == 0x2014 || c == 0x2018 || c == 0x201C || c == 0x201D || c == 0x2026;
}

constexpr std::string_view RIGHT_QUOTE = "\u2019";

// The words of a piece made of ASCII letters and digits and apostrophes only, normalized as
// `pattern::normalize_word_token` does: lower-cased, ’ as ', a final 's dropped. Each word is
// written into `word`, which holds the whole piece, and passed on as a view of it.
void ascii_piece_words(std::string_view piece, std::string& word, auto&& emit)
{
    // A word is never longer than its piece: ’ becomes one byte.
    if (word.size() < piece.size())
        word.resize(piece.size());
    char* const out = word.data();
    const char* at = piece.data();
    const char* const end = at + piece.size();
    auto apostrophe_at = [&](const char* p) -> std::size_t {
        if (*p == '\'')
            return 1;
        return std::string_view(p, static_cast<std::size_t>(end - p)).starts_with(RIGHT_QUOTE) ? RIGHT_QUOTE.size() : 0;
    };
    while (at < end) {
        if (!is_word_byte(*at)) {
            at += std::max<std::size_t>(1, apostrophe_at(at));
            continue;
        }
        std::size_t length = 0;
        while (at < end && is_word_byte(*at))
            out[length++] = core::ascii_lower(*at++);
        // Whether the last apostrophe is followed by "s" alone: the 's the normal form drops.
        bool possessive = false;
        while (at < end) {
            const std::size_t mark = apostrophe_at(at);
            if (mark == 0 || at + mark >= end || !is_word_byte(at[mark]))
                break;
            at += mark;
            out[length++] = '\'';
            const std::size_t part = length;
            while (at < end && is_word_byte(*at))
                out[length++] = core::ascii_lower(*at++);
            possessive = length - part == 1 && out[part] == 's';
        }
        emit(std::string_view(out, possessive ? length - 2 : length));
    }
}

void regex_piece_words(std::string_view piece, auto&& emit)
{
    for (const pattern::Span& match : word_pattern().find_all(piece)) {
        const std::string word = pattern::normalize_word_token(piece.substr(match.start, match.end - match.start));
        emit(std::string_view(word));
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

// The piece that starts at `start`, read as `for_each_word` reads pieces; returns where the next
// piece starts.
std::size_t piece_words(std::string_view text, std::size_t start, std::string& word, auto&& emit)
{
    bool plain = true;
    std::size_t end = start;
    while (true) {
        while (end < text.size() && (byte_kind(text[end]) == ByteKind::Word || byte_kind(text[end]) == ByteKind::Apostrophe))
            ++end;
        if (end == text.size() || byte_kind(text[end]) != ByteKind::Beyond)
            break;
        std::size_t next = end;
        const char32_t cp = core::decode_utf8(text, next);
        if (is_known_separator(cp))
            break;
        plain = plain && cp == 0x2019;
        end = next;
    }
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
        if (plain)
            ascii_piece_words(piece, word, emit);
        else
            regex_piece_words(piece, emit);
    }
    if (end == text.size())
        return end;
    return end + (byte_kind(text[end]) == ByteKind::Beyond ? core::utf8_char_length(text, end) : 1);
}

constexpr std::uint64_t BYTE_ONES = 0x0101010101010101ULL;
constexpr std::uint64_t BYTE_HIGHS = 0x8080808080808080ULL;

// The high bit of each byte of `low7` (bytes below 0x80) that lies from `first` to `last`; seven-bit
// sums never carry into the next byte.
constexpr std::uint64_t bytes_between(std::uint64_t low7, unsigned first, unsigned last)
{
    const std::uint64_t from_first = (low7 + BYTE_ONES * (0x80 - first)) & BYTE_HIGHS;
    const std::uint64_t past_last = (low7 + BYTE_ONES * (0x7F - last)) & BYTE_HIGHS;
    return from_first & ~past_last;
}

// Copies the ASCII letters and digits that open `text` lower-cased to `out`, eight bytes at a time,
// and returns how many there were. `out` has room for eight bytes more than are copied.
std::size_t copy_word_bytes(std::string_view text, char* out)
{
    std::size_t at = 0;
    while (at + 8 <= text.size()) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, text.data() + at, 8);
        const std::uint64_t ascii = ~chunk & BYTE_HIGHS;
        const std::uint64_t low7 = chunk & ~BYTE_HIGHS;
        const std::uint64_t upper = bytes_between(low7, 'A', 'Z') & ascii;
        const std::uint64_t word = (bytes_between(low7, '0', '9') | upper | bytes_between(low7, 'a', 'z')) & ascii;
        const std::uint64_t lowered = chunk | (upper >> 2);
        std::memcpy(out + at, &lowered, 8);
        const std::uint64_t stop = ~word & BYTE_HIGHS;
        if (stop != 0)
            return at + static_cast<std::size_t>(std::countr_zero(stop)) / 8;
        at += 8;
    }
    while (at < text.size() && is_word_byte(text[at])) {
        out[at] = core::ascii_lower(text[at]);
        ++at;
    }
    return at;
}

// The most common piece: one word of ASCII letters and digits, perhaps with apostrophes inside,
// ended by the text's end, another ASCII character or a known separator. Reads it in one pass into
// `word` (which holds the whole text) and returns where its piece ends, or npos, having emitted
// nothing, when the piece that starts at `start` is any other.
std::size_t lone_word(std::string_view text, std::size_t start, std::string& word, auto&& emit)
{
    char* const out = word.data();
    std::size_t length = 0;
    std::size_t at = start;
    // Whether the last apostrophe is followed by "s" alone: the 's the normal form drops.
    bool possessive = false;
    while (true) {
        const std::size_t part = length;
        const std::size_t taken = copy_word_bytes(text.substr(at), out + length);
        at += taken;
        length += taken;
        possessive = part > 0 && taken == 1 && out[part] == 's';
        if (at == text.size() || byte_kind(text[at]) == ByteKind::Other)
            break;
        const std::size_t mark = text[at] == '\'' ? 1 : text.substr(at).starts_with(RIGHT_QUOTE) ? RIGHT_QUOTE.size() : 0;
        if (mark != 0) {
            if (at + mark >= text.size() || !is_word_byte(text[at + mark]))
                return std::string_view::npos;
            at += mark;
            out[length++] = '\'';
            continue;
        }
        std::size_t next = at;
        if (!is_known_separator(core::decode_utf8(text, next)))
            return std::string_view::npos;
        break;
    }
    emit(std::string_view(out, possessive ? length - 2 : length));
    return at;
}

// Whether the text is well-formed UTF-8, as core::is_valid_utf8 tells, with its ASCII runs passed
// over eight bytes at a time and only the other characters decoded.
bool is_well_formed(std::string_view text)
{
    for (std::size_t at = ascii_prefix_length(text); at < text.size(); at += ascii_prefix_length(text.substr(at))) {
        const std::size_t start = at;
        core::decode_utf8(text, at);
        if (!core::is_valid_utf8(text.substr(start, at - start)))
            return false;
    }
    return true;
}

// Every research word of the text, normalized, stop words included. The text is cut at ASCII
// characters outside words and at known separators; a piece holding nothing but ASCII letters,
// digits and apostrophes is read by hand, any other piece by the word pattern. `word` is a buffer
// kept from call to call.
void for_each_word(std::string_view text, std::string& word, auto&& emit)
{
    if (!is_well_formed(text)) {
        regex_piece_words(text, emit);
        return;
    }
    // Room for the longest word and the eight bytes a copy may write past it.
    if (word.size() < text.size() + 8)
        word.resize(text.size() + 8);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const ByteKind kind = byte_kind(text[pos]);
        if (kind == ByteKind::Other) {
            ++pos;
            continue;
        }
        if (kind == ByteKind::Word) {
            if (const std::size_t end = lone_word(text, pos, word, emit); end != std::string_view::npos) {
                pos = end;
                continue;
            }
        }
        pos = piece_words(text, pos, word, emit);
    }
}

const std::unordered_set<std::string_view>& stop_word_views()
{
    static const std::unordered_set<std::string_view> views(stop_words().begin(), stop_words().end());
    return views;
}

// The distinct words of the whole index, each met once: a record's words become small numbers, which
// are counted and sorted far faster than the words themselves. An open-addressing table of numbers
// finds a word with one hash and, mostly, one comparison; the words' bytes lie end to end.
class Vocabulary {
public:
    Vocabulary() : slots_(1024) { starts_.push_back(0); }

    // The word's number, or nothing for a word the index does not keep.
    std::optional<std::uint32_t> number_of(std::string_view word)
    {
        const Key key = Key::of(word);
        const std::uint64_t hash = hash_of(word, key);
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = hash & mask;
        for (; slots_[at].taken(); at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.head == key.head && slot.tail == key.tail
                && (word.size() <= Key::INLINE || this->word(slot.number()) == word))
                return slot.kept() ? std::optional<std::uint32_t>(slot.number()) : std::nullopt;
        }
        const auto number = static_cast<std::uint32_t>(hashes_.size());
        const bool kept = is_index_word(word);
        bytes_.append(word);
        starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        hashes_.push_back(hash);
        slots_[at] = Slot{key.head, key.tail, (number + 1) | (kept ? 0 : Slot::DROPPED)};
        if (hashes_.size() * 5 > slots_.size() * 3)
            grow();
        return kept ? std::optional<std::uint32_t>(number) : std::nullopt;
    }

    // Every number's place in the order of the words.
    std::vector<std::uint32_t> ranks() const
    {
        // The first eight bytes as a big-endian number order words as their bytes do (a word holds
        // no zero byte, so a short word's padding sorts it first); only words that share those
        // bytes are compared whole.
        struct Keyed {
            std::uint64_t key;
            std::uint32_t number;
        };
        std::vector<Keyed> order(size());
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            std::uint64_t key = 0;
            const std::string_view text = word(i);
            for (std::size_t k = 0; k < 8; ++k)
                key = (key << 8) | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0U);
            order[i] = {key, i};
        }
        std::ranges::sort(order, [&](const Keyed& a, const Keyed& b) {
            return a.key != b.key ? a.key < b.key : word(a.number) < word(b.number);
        });
        std::vector<std::uint32_t> rank(size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            rank[order[i].number] = i;
        return rank;
    }

    std::string_view word(std::uint32_t number) const
    {
        return std::string_view(bytes_).substr(starts_[number], starts_[number + 1] - starts_[number]);
    }

    std::size_t size() const { return hashes_.size(); }

private:
    // A word's first bytes and its length (LONG past INLINE bytes), which tell a short word apart
    // with two comparisons of numbers.
    struct Key {
        static constexpr std::size_t INLINE = 11;
        static constexpr std::uint32_t LONG = 0xFF;
        std::uint64_t head = 0;
        // Bytes 8 to 10, then the length in the top byte.
        std::uint32_t tail = 0;

        static Key of(std::string_view word)
        {
            Key key;
            key.head = little_endian_bytes(word.substr(0, 8));
            if (word.size() > 8)
                key.tail = static_cast<std::uint32_t>(little_endian_bytes(word.substr(8, INLINE - 8)));
            key.tail |= (word.size() <= INLINE ? static_cast<std::uint32_t>(word.size()) : LONG) << 24;
            return key;
        }

        // Up to eight bytes as a little-endian number, zero above them: two loads that may overlap
        // instead of a loop over the bytes.
        static std::uint64_t little_endian_bytes(std::string_view bytes)
        {
            const std::size_t n = bytes.size();
            const char* p = bytes.data();
            if (n >= 4) {
                std::uint32_t low = 0;
                std::uint32_t high = 0;
                std::memcpy(&low, p, 4);
                std::memcpy(&high, p + n - 4, 4);
                return static_cast<std::uint64_t>(low) | (static_cast<std::uint64_t>(high) << (8 * (n - 4)));
            }
            if (n == 0)
                return 0;
            auto byte = [&](std::size_t at) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[at])); };
            return byte(0) | (byte(n / 2) << (8 * (n / 2))) | (byte(n - 1) << (8 * (n - 1)));
        }
    };

    // The key and any bytes past it, then mixed so that every byte reaches the low bits that pick a
    // slot (a plain product would leave words that differ only late in the same slot).
    static std::uint64_t hash_of(std::string_view word, const Key& key)
    {
        std::uint64_t hash = key.head ^ static_cast<std::uint64_t>(key.tail) * 0x9E3779B97F4A7C15ULL;
        for (std::size_t at = Key::INLINE; at < word.size(); ++at)
            hash = (hash ^ static_cast<unsigned char>(word[at])) * 0x100000001B3ULL;
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ULL;
        return hash ^ (hash >> 33);
    }

    // A taken slot holds the word's key and its number plus one, the top bit set for a word the
    // index does not keep: sixteen bytes.
    struct Slot {
        static constexpr std::uint32_t DROPPED = 0x80000000U;
        std::uint64_t head = 0;
        std::uint32_t tail = 0;
        std::uint32_t mark = 0;

        bool taken() const { return mark != 0; }
        bool kept() const { return (mark & DROPPED) == 0; }
        std::uint32_t number() const { return (mark & ~DROPPED) - 1; }
    };

    void grow()
    {
        std::vector<Slot> slots(slots_.size() * 2);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : slots_) {
            if (!slot.taken())
                continue;
            std::size_t at = hashes_[slot.number()] & mask;
            while (slots[at].taken())
                at = (at + 1) & mask;
            slots[at] = slot;
        }
        slots_ = std::move(slots);
    }

    std::vector<Slot> slots_;
    // Every word's bytes, one after another; word n runs from starts_[n] to starts_[n + 1].
    std::string bytes_;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint64_t> hashes_;
};

// The distinct kept words of every record, record after record, each as its number in the high
// half and its count in the record in the low half, in the order first met.
struct CountedWords {
    std::vector<std::uint64_t> entries;
    // Where each record's entries start; one more than records.
    std::vector<std::size_t> starts{0};
};

CountedWords count_record_words(std::vector<IndexedPassage>& records, Vocabulary& vocabulary)
{
    // Per word number: the last record it was met in (plus one) and its count there.
    struct Tally {
        std::uint32_t met_in = 0;
        std::uint32_t count = 0;
    };
    std::vector<Tally> tallies;
    CountedWords out;
    out.starts.reserve(records.size() + 1);
    std::string buffer;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t first = out.entries.size();
        const auto record = static_cast<std::uint32_t>(i + 1);
        std::uint64_t tokens = 0;
        for_each_word(records[i].text, buffer, [&](std::string_view word) {
            const auto number = vocabulary.number_of(word);
            if (!number)
                return;
            ++tokens;
            if (*number >= tallies.size())
                tallies.resize(vocabulary.size());
            Tally& tally = tallies[*number];
            if (tally.met_in != record) {
                tally.met_in = record;
                tally.count = 0;
                out.entries.push_back(*number);
            }
            ++tally.count;
        });
        for (std::size_t k = first; k < out.entries.size(); ++k)
            out.entries[k] = out.entries[k] << 32 | tallies[out.entries[k]].count;
        records[i].token_count = tokens;
        out.starts.push_back(out.entries.size());
    }
    return out;
}

// A record that holds a word, and how often it does.
struct Holder {
    std::uint32_t record;
    std::uint32_t count;
};

// The records that hold each word, word by word in rank order (word r's from `word_start[r]` on),
// records in order within a word. `counted` holds each record's words as rank and count.
std::vector<Holder> holders_by_word(const std::vector<std::uint64_t>& counted, const std::vector<std::size_t>& starts,
                                    const std::vector<std::size_t>& word_start)
{
    std::vector<Holder> holders(counted.size());
    std::vector<std::size_t> next(word_start.begin(), word_start.end() - 1);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        for (std::size_t k = starts[i]; k < starts[i + 1]; ++k)
            holders[next[counted[k] >> 32]++] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(counted[k])};
    return holders;
}

// Every record's entries, record after record (record i's from `starts[i]` on): read word by word
// in rank order, the holders give each record its words already sorted, with no sort per record.
std::shared_ptr<const TermCounts::Store> term_store(const Vocabulary& vocabulary, const std::vector<std::uint32_t>& by_rank,
                                                    const std::vector<Holder>& holders,
                                                    const std::vector<std::size_t>& word_start,
                                                    const std::vector<std::size_t>& starts)
{
    auto store = std::make_shared<TermCounts::Store>();
    std::size_t bytes = 0;
    for (const std::uint32_t number : by_rank)
        bytes += vocabulary.word(number).size();
    // Reserved whole, so that appending a word never moves the bytes the earlier words' entries view.
    store->words.reserve(bytes);
    store->entries.resize(holders.size());
    std::vector<std::size_t> next_entry(starts.begin(), starts.end() - 1);
    for (std::uint32_t r = 0; r < by_rank.size(); ++r) {
        const std::size_t at = store->words.size();
        store->words.append(vocabulary.word(by_rank[r]));
        const std::string_view word = std::string_view(store->words).substr(at);
        for (std::size_t h = word_start[r]; h < word_start[r + 1]; ++h)
            store->entries[next_entry[holders[h].record]++] = {word, holders[h].count};
    }
    return store;
}

// Each record's term counts and the number of records that hold each word.
void count_terms(PassageIndex& index, const Vocabulary& vocabulary, CountedWords counted_words)
{
    const std::vector<std::uint32_t> rank = vocabulary.ranks();
    std::vector<std::uint32_t> by_rank(rank.size());
    for (std::uint32_t number = 0; number < rank.size(); ++number)
        by_rank[rank[number]] = number;
    // The entries now with each word's rank in the high half.
    std::vector<std::uint64_t>& counted = counted_words.entries;
    const std::vector<std::size_t>& starts = counted_words.starts;
    std::vector<std::uint64_t> frequency(rank.size(), 0);
    for (std::uint64_t& entry : counted) {
        const std::uint32_t r = rank[entry >> 32];
        entry = static_cast<std::uint64_t>(r) << 32 | (entry & 0xFFFFFFFFU);
        ++frequency[r];
    }
    std::vector<std::size_t> word_start(rank.size() + 1, 0);
    for (std::uint32_t r = 0; r < rank.size(); ++r)
        word_start[r + 1] = word_start[r] + frequency[r];
    const std::shared_ptr<const TermCounts::Store> store =
        term_store(vocabulary, by_rank, holders_by_word(counted, starts, word_start), word_start, starts);
    for (std::size_t i = 0; i < index.passages.size(); ++i)
        index.passages[i].term_counts = TermCounts(store, starts[i], starts[i + 1] - starts[i]);
    index.document_frequency.reserve(static_cast<std::size_t>(std::ranges::count_if(frequency, [](std::uint64_t n) { return n > 0; })));
    for (std::uint32_t r = 0; r < frequency.size(); ++r)
        if (frequency[r] > 0)
            index.document_frequency.emplace(vocabulary.word(by_rank[r]), frequency[r]);
}

// Whether a character has no lower-case form of its own and changes no other's: the no-break space
// and the general punctuation block (dashes, curly quotes, the ellipsis) hold no cased character.
bool is_caseless_punctuation(char32_t c)
{
    return c == 0xA0 || (c >= 0x2000 && c <= 0x206F);
}

// ASCII text lower-cases the same by hand as through the Unicode rules, and so does well-formed
// text whose other characters are caseless punctuation, which stays as it is.
std::string lower_case(std::string_view text)
{
    for (std::size_t at = ascii_prefix_length(text); at < text.size(); at += ascii_prefix_length(text.substr(at))) {
        const std::size_t start = at;
        const char32_t c = core::decode_utf8(text, at);
        if (!is_caseless_punctuation(c) || !core::is_valid_utf8(text.substr(start, at - start)))
            return pattern::unicode_lower(text);
    }
    return core::ascii_lower(text);
}

}

TermCounts::const_iterator TermCounts::find(std::string_view word) const
{
    const auto at = std::ranges::lower_bound(begin(), end(), word, {}, &Entry::first);
    return at != end() && at->first == word ? at : end();
}

std::uint64_t TermCounts::count_of(std::string_view word) const
{
    const auto at = find(word);
    return at == end() ? 0 : at->second;
}

const pattern::Regex& word_pattern()
{
    static const pattern::RegexPtr compiled = pattern::cached_js_regex(
        "[\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}]*(?:['’][\\p{L}\\p{N}][\\p{L}\\p{M}\\p{N}]*)*", "u");
    return *compiled;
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
    std::string buffer;
    for_each_word(text, buffer, [&](std::string_view word) {
        if (is_index_word(word))
            words.emplace_back(word);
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

namespace {

// The index of the snapshot whose entities give `sources`.
PassageIndex index_with_sources(const ResearchSnapshot& snapshot, const continuity::SavedAliasGroups& aliases,
                                const std::vector<continuity::CardEntry>& sources)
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
    count_terms(index, vocabulary, count_record_words(index.passages, vocabulary));
    std::uint64_t total_tokens = 0;
    for (const IndexedPassage& record : index.passages)
        total_tokens += record.token_count;
    if (!index.passages.empty())
        index.average_tokens = static_cast<double>(total_tokens) / static_cast<double>(index.passages.size());
    index.entities = continuity::build_entity_entries(sources, aliases.confirmed, aliases.ignored);
    return index;
}

}

PassageIndex build_passage_index(const ResearchSnapshot& snapshot, const std::vector<continuity::SavedAlias>& saved)
{
    const auto sources = board_item_entity_source(snapshot.entities);
    return index_with_sources(snapshot, continuity::group_saved_aliases(saved, sources), sources);
}

}
