#include "research/lexical_stats.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "core/chars.hpp"
#include "core/collation.hpp"
#include "core/utf8.hpp"
#include "pattern/tokens.hpp"
#include "core/text_offsets.hpp"
#include "research/passage_index.hpp"
#include "research/question_patterns.hpp"
#include "research/question_router.hpp"
#include "research/tool_arguments.hpp"
#include "research/tool_calls.hpp"

namespace mirefold::research {

namespace {

// Words: the letters, marks and digits of the regular-expression engine's Unicode tables, which are
// those of Unicode 14. ICU knows later characters; for the engine they are unassigned, and a word
// must not change with the library that happens to class its characters.
constexpr std::uint8_t ENGINE_UNICODE_MAJOR = 14;

enum class WordChar : std::uint8_t { none, letter_or_digit, mark };

WordChar unicode_word_char(char32_t c)
{
    const auto mask = static_cast<std::uint32_t>(U_GET_GC_MASK(static_cast<UChar32>(c)));
    const bool letter_or_digit = (mask & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
    if (!letter_or_digit && (mask & U_GC_M_MASK) == 0)
        return WordChar::none;
    UVersionInfo age;
    u_charAge(static_cast<UChar32>(c), age);
    if (age[0] > ENGINE_UNICODE_MAJOR)
        return WordChar::none;
    return letter_or_digit ? WordChar::letter_or_digit : WordChar::mark;
}

// One character of well-formed UTF-8 with where the next begins; ASCII, most of a text, is read
// and classed without a call.
struct ScannedChar {
    char32_t c;
    std::size_t next;
    WordChar kind;
};

ScannedChar scan_char(std::string_view text, std::size_t pos)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80)
        return {byte, pos + 1, core::is_ascii_alnum(byte) ? WordChar::letter_or_digit : WordChar::none};
    std::size_t next = pos;
    const char32_t c = core::decode_utf8(text, next);
    return {c, next, unicode_word_char(c)};
}

// One word of the scan; `ascii` when all its bytes are ASCII.
struct WordSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    bool ascii = true;
};

// Past the letters, marks and digits from `pos`; clears `ascii` on a character outside ASCII.
std::size_t skip_word_chars(std::string_view text, std::size_t pos, bool& ascii)
{
    while (pos < text.size()) {
        const ScannedChar at = scan_char(text, pos);
        if (at.kind == WordChar::none)
            break;
        ascii = ascii && at.c < 0x80;
        pos = at.next;
    }
    return pos;
}

// Past an apostrophe (straight or curly) that a letter or digit follows, or `pos` itself.
std::size_t skip_joining_apostrophe(std::string_view text, std::size_t pos, bool& ascii)
{
    if (pos >= text.size())
        return pos;
    const ScannedChar apostrophe = scan_char(text, pos);
    if ((apostrophe.c != '\'' && apostrophe.c != U'\u2019') || apostrophe.next >= text.size())
        return pos;
    const ScannedChar after = scan_char(text, apostrophe.next);
    if (after.kind != WordChar::letter_or_digit)
        return pos;
    ascii = ascii && apostrophe.c < 0x80 && after.c < 0x80;
    return after.next;
}

// Calls `on_word` with each word, left to right: a letter or digit, then letters, marks and digits,
// runs of them joined by single apostrophes. The engine refuses a text that is not UTF-8 as a whole,
// so such a text has no words.
template<class OnWord>
void for_each_counted_word(std::string_view text, OnWord&& on_word)
{
    if (!core::is_valid_utf8(text))
        return;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const ScannedChar first = scan_char(text, pos);
        if (first.kind != WordChar::letter_or_digit) {
            pos = first.next;
            continue;
        }
        WordSpan word{pos, first.next, first.c < 0x80};
        for (;;) {
            word.end = skip_word_chars(text, word.end, word.ascii);
            const std::size_t joined = skip_joining_apostrophe(text, word.end, word.ascii);
            if (joined == word.end)
                break;
            word.end = joined;
        }
        on_word(word);
        pos = word.end;
    }
}

// Positions of the first `limit` of `n` words in display order: most used first, equal counts in the
// order of their words, and words equal in that order as they came. Only words that can be among
// the first `limit` get a key.
template<class CountOf, class WordOf>
std::vector<std::size_t> display_order(std::size_t n, std::size_t limit, CountOf count_of, WordOf word_of)
{
    limit = std::min(limit, n);
    if (limit == 0)
        return {};
    std::vector<std::uint64_t> counts(n);
    for (std::size_t i = 0; i < n; ++i)
        counts[i] = count_of(i);
    std::vector<std::uint64_t> highest = counts;
    std::ranges::nth_element(highest, highest.begin() + static_cast<std::ptrdiff_t>(limit - 1), std::greater<>{});
    const std::uint64_t least = highest[limit - 1];
    struct Ranked {
        std::uint64_t count;
        std::string key;
        std::size_t position;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < n; ++i)
        if (counts[i] >= least)
            ranked.push_back({counts[i], core::locale_order_key(word_of(i)), i});
    const auto middle = ranked.begin() + static_cast<std::ptrdiff_t>(limit);
    std::partial_sort(ranked.begin(), middle, ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (const int r = a.key.compare(b.key); r != 0)
            return r < 0;
        return a.position < b.position;
    });
    std::vector<std::size_t> order;
    order.reserve(limit);
    for (auto at = ranked.begin(); at != middle; ++at)
        order.push_back(at->position);
    return order;
}

struct LastUse {
    std::uint64_t document = 0;
    std::uint64_t word_position = 0;
    const ResearchSourceRef* location = nullptr;
};

// A distinct word of the pass. Its text lives in an excerpt or in the pass's own store.
struct WordRecord {
    std::string_view word;
    std::size_t hash = 0;
    const ResearchSourceRef* first_seen = nullptr;
    std::uint64_t count = 0;
    LastUse last_use;
};

// Positions of records by their word: open addressing with linear probing, at most half full. A
// slot keeps the high half of the word's hash beside the position plus one (zero: empty), so a probe
// reads a record only when that half matches; a node-based map would chase a pointer on every probe.
class WordIndex {
public:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    std::size_t find(const std::vector<WordRecord>& records, std::string_view word, std::size_t hash) const
    {
        for (std::size_t at = hash & mask(); slots_[at].position != 0; at = (at + 1) & mask())
            if (slots_[at].tag == tag_of(hash) && records[slots_[at].position - 1].word == word)
                return slots_[at].position - 1;
        return NONE;
    }

    // Takes in the last of the records.
    void add(const std::vector<WordRecord>& records)
    {
        if (records.size() * 2 <= slots_.size()) {
            place(records.back().hash, records.size() - 1);
            return;
        }
        slots_.assign(slots_.size() * 2, {});
        for (std::size_t i = 0; i < records.size(); ++i)
            place(records[i].hash, i);
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t position = 0;
    };

    static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    std::size_t mask() const { return slots_.size() - 1; }

    void place(std::size_t hash, std::size_t position)
    {
        std::size_t at = hash & mask();
        while (slots_[at].position != 0)
            at = (at + 1) & mask();
        slots_[at] = {tag_of(hash), static_cast<std::uint32_t>(position + 1)};
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1024);
};

// Whether a document's excerpts come apart, another document's between them. Then a word's last use
// in one document is not its last use overall, and the pass keeps one per document and word.
bool documents_interleave(const std::vector<ScopeExcerpt>& excerpts)
{
    std::unordered_set<std::string_view> left;
    for (std::size_t i = 1; i < excerpts.size(); ++i) {
        const std::string_view previous = excerpts[i - 1].document_id;
        if (excerpts[i].document_id == previous)
            continue;
        left.insert(previous);
        if (left.contains(excerpts[i].document_id))
            return true;
    }
    return false;
}

struct WordPass {
    const LexicalOptions& options;
    LexicalStatsResult& result;
    bool interleaved = false;
    std::vector<WordRecord> records{};
    WordIndex record_at{};
    // Lower-cased words that differ from their text, for the views above.
    std::deque<std::string> lowered_words{};
    // Only for interleaved documents, keyed by the document's ordinal and the word's record.
    std::unordered_map<std::uint64_t, LastUse> last_use_in_document{};
    std::unordered_map<std::string_view, std::uint64_t> document_ordinal{};
    std::uint64_t document = 0;
    // The lower-cased word in hand, kept between words so that its room is reused.
    std::string lowered{};

    void count_term(const ScopeExcerpt& excerpt)
    {
        if (options.term.empty())
            return;
        const std::size_t n = whole_word_matches(excerpt.text, options.term, options.case_sensitive).size();
        result.term_count += n;
        if (n > 0 && result.occurrences.size() < MAX_OCCURRENCES)
            result.occurrences.push_back({excerpt.location, n});
    }

    // The word's record; `word` is a view into the excerpt, `key` the form it is counted under.
    WordRecord& record(const ScopeExcerpt& excerpt, std::string_view word, std::string_view key)
    {
        const std::size_t hash = std::hash<std::string_view>{}(key);
        if (const std::size_t found = record_at.find(records, key, hash); found != WordIndex::NONE) {
            ++records[found].count;
            return records[found];
        }
        // A lowered key lives in `lowered` only until the next word: the record keeps a stored copy.
        if (key.data() != word.data())
            key = lowered_words.emplace_back(key);
        records.push_back(WordRecord{key, hash, &excerpt.location, 1, {}});
        record_at.add(records);
        return records.back();
    }

    // ASCII words, most of an English text, are lowered in place of the full Unicode mapping, which
    // gives the same letters for them. A word already in lower case is its own key.
    std::string_view fold_case(std::string_view word, bool ascii)
    {
        if (options.case_sensitive)
            return word;
        if (ascii) {
            if (std::ranges::none_of(word, [](char c) { return core::is_ascii_upper(static_cast<unsigned char>(c)); }))
                return word;
            lowered.assign(word);
            for (char& c : lowered)
                c = core::ascii_lower(c);
        } else {
            lowered = pattern::unicode_lower(word);
            if (lowered == word)
                return word;
        }
        return lowered;
    }

    LastUse& last_use_of(WordRecord& word)
    {
        if (!interleaved)
            return word.last_use;
        const auto position = static_cast<std::uint64_t>(&word - records.data());
        return last_use_in_document[(document << 32) | position];
    }

    void count_word(const ScopeExcerpt& excerpt, std::string_view word, bool ascii)
    {
        WordRecord& counted = record(excerpt, word, fold_case(word, ascii));
        const std::uint64_t w = result.total_words;
        LastUse& last = last_use_of(counted);
        if (last.location != nullptr && last.document == document) {
            const std::uint64_t distance = w - last.word_position;
            if (distance <= options.echo_window) {
                ++result.echo_count;
                if (result.echoes.size() < MAX_ECHOES)
                    result.echoes.push_back({*last.location, excerpt.location, std::string(counted.word), distance});
            }
        }
        last = LastUse{document, w, &excerpt.location};
        ++result.total_words;
    }

    void read(const ScopeExcerpt& excerpt)
    {
        document = document_ordinal.try_emplace(excerpt.document_id, document_ordinal.size()).first->second;
        count_term(excerpt);
        const std::string_view text = excerpt.text;
        for_each_counted_word(text, [&](const WordSpan& word) {
            count_word(excerpt, text.substr(word.start, word.end - word.start), word.ascii);
        });
    }

    // The most used words, in display order, as the result lists them.
    std::vector<VocabularyEntry> vocabulary() const
    {
        const std::vector<std::size_t> order = display_order(
            records.size(), MAX_VOCABULARY_ENTRIES, [&](std::size_t i) { return records[i].count; },
            [&](std::size_t i) { return records[i].word; });
        std::vector<VocabularyEntry> entries;
        entries.reserve(order.size());
        for (const std::size_t i : order)
            entries.push_back({*records[i].first_seen, std::string(records[i].word), records[i].count});
        return entries;
    }
};

Result<std::string> read_term(const nlohmann::json& arguments)
{
    const nlohmann::json* value = argument_value(arguments, "term");
    if (!value_is_set(value))
        return std::string();
    if (!value->is_string() || core::utf16_length(value->get_ref<const std::string&>()) > MAX_TERM_UNITS)
        return fail(std::string(TERM_TOO_LONG));
    return value->get<std::string>();
}

Result<std::vector<std::string>> read_compare_terms(const nlohmann::json& arguments)
{
    const nlohmann::json* value = argument_value(arguments, "compareTerms");
    if (value == nullptr)
        return std::vector<std::string>{};
    if (!value->is_array() || value->size() > MAX_COMPARE_TERMS)
        return fail(std::string(COMPARE_WORDS_ONLY));
    std::vector<std::string> terms;
    for (const nlohmann::json& term : *value) {
        if (!term.is_string() || !is_single_word(term.get_ref<const std::string&>()))
            return fail(std::string(COMPARE_WORDS_ONLY));
        terms.push_back(term.get<std::string>());
    }
    return terms;
}

// A page or passage range stands for itself by its first passage; a whole scope by its own item.
std::vector<ResearchSourceRef> scope_locations(const ResearchSnapshot& snapshot, const nlohmann::json& arguments,
                                               const ToolScope& scope)
{
    const bool narrowed = std::ranges::any_of(std::initializer_list<std::string_view>{"page", "blockFrom", "blockTo"},
                                              [&](std::string_view key) { return value_is_set(argument_value(arguments, key)); });
    if (narrowed) {
        if (scope.excerpts.empty())
            return {};
        return {scope.excerpts.front().location};
    }
    if (const SnapshotEntity* item = find_snapshot_entity(snapshot, scope.scope->id))
        return {item->source};
    return {};
}

}

std::vector<pattern::Span> lexical_words(std::string_view text)
{
    std::vector<pattern::Span> words;
    for_each_counted_word(text, [&](const WordSpan& word) { words.push_back({word.start, word.end}); });
    return words;
}

const SnapshotEntity* find_snapshot_entity(const ResearchSnapshot& snapshot, std::string_view id)
{
    const auto found = std::ranges::find(snapshot.entities, id, &SnapshotEntity::id);
    return found == snapshot.entities.end() ? nullptr : &*found;
}

Result<LexicalStatsResult> run_query_lexical_stats(const ResearchSnapshot& snapshot, const nlohmann::json& arguments)
{
    MF_TRY_STATUS(read_tool_arguments(arguments, {"term", "proximity", "caseSensitive", "compareTerms"}));
    LexicalOptions options;
    options.term = MF_TRY(read_term(arguments));
    options.echo_window =
        MF_TRY(bounded_argument_or(arguments, "proximity", DEFAULT_ECHO_WINDOW, "Echo window", 1, MAX_ECHO_WINDOW));
    const ToolScope scope = MF_TRY(resolve_tool_scope(snapshot, arguments));
    const nlohmann::json* case_sensitive = argument_value(arguments, "caseSensitive");
    options.case_sensitive = case_sensitive != nullptr && case_sensitive->is_boolean() && case_sensitive->get<bool>();
    options.compare_terms = MF_TRY(read_compare_terms(arguments));
    LexicalStatsResult result = lexical_statistics(scope.excerpts, options);
    result.scope_locations = scope_locations(snapshot, arguments, scope);
    result.scope_label = scope.scope->path;
    result.page_count = scope.page_count;
    return result;
}

std::vector<TermComparison> compare_term_counts(const std::vector<std::string>& terms,
                                                const std::vector<ScopeExcerpt>& excerpts, bool case_sensitive)
{
    std::vector<TermComparison> comparisons;
    comparisons.reserve(terms.size());
    for (const std::string& term : terms) {
        TermComparison comparison{term, {}, 0};
        for (const ScopeExcerpt& excerpt : excerpts) {
            const std::size_t n = whole_word_matches(excerpt.text, term, case_sensitive).size();
            comparison.count += n;
            if (n > 0 && comparison.locations.size() < MAX_COMPARISON_LOCATIONS)
                comparison.locations.push_back(excerpt.location);
        }
        comparisons.push_back(std::move(comparison));
    }
    return comparisons;
}

void sort_vocabulary(std::vector<VocabularyEntry>& entries)
{
    const std::vector<std::size_t> order = display_order(
        entries.size(), entries.size(), [&](std::size_t i) { return entries[i].count; },
        [&](std::size_t i) { return std::string_view(entries[i].word); });
    std::vector<VocabularyEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

LexicalStatsResult lexical_statistics(const std::vector<ScopeExcerpt>& excerpts, const LexicalOptions& options)
{
    LexicalStatsResult result;
    result.term = options.term;
    result.echo_window = options.echo_window;
    WordPass pass{.options = options, .result = result, .interleaved = documents_interleave(excerpts)};
    for (const ScopeExcerpt& excerpt : excerpts)
        pass.read(excerpt);
    result.comparisons = compare_term_counts(options.compare_terms, excerpts, options.case_sensitive);
    result.distinct_words = pass.records.size();
    result.vocabulary = pass.vocabulary();
    result.capped = result.occurrences.size() == MAX_OCCURRENCES || result.echo_count > result.echoes.size() ||
                    result.distinct_words > MAX_VOCABULARY_ENTRIES;
    return result;
}

}
