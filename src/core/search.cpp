#include "core/search.hpp"

#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirefold::core {

bool is_word_char(char32_t c)
{
    if (c < 0x80)
        return c == U'_' || is_ascii_alnum(c);
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

namespace {

char32_t fold(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

// Folded code points of a text with the byte offset where each starts (plus the end offset).
struct FoldedText {
    std::vector<char32_t> chars;
    std::vector<std::size_t> offsets;
};

// Refills `out`, keeping its storage: a search folds one text after another.
void fold_text(std::string_view text, FoldedText& out)
{
    out.chars.clear();
    out.offsets.clear();
    out.chars.reserve(text.size());
    out.offsets.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        out.offsets.push_back(pos);
        out.chars.push_back(fold(decode_utf8(text, pos)));
    }
    out.offsets.push_back(text.size());
}

bool word_char_before(std::string_view text, std::size_t pos)
{
    if (pos == 0)
        return false;
    std::size_t start = floor_char_boundary(text, pos - 1);
    return is_word_char(decode_utf8(text, start));
}

bool word_char_at(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return false;
    return is_word_char(decode_utf8(text, pos));
}

// The bits that make an ASCII capital its small letter, at every byte where `c` is a letter: a byte
// OR-ed with them equals a small letter exactly when it is that letter in either case, and a byte
// of a multi-byte character never does.
constexpr std::uint64_t case_bits(char c) { return is_ascii_letter(static_cast<unsigned char>(c)) ? swar::repeated(' ') : 0; }

bool equal_ignoring_ascii_case(const char* text, std::string_view lowered)
{
    for (std::size_t k = 0; k < lowered.size(); ++k)
        if (ascii_lower(text[k]) != lowered[k])
            return false;
    return true;
}

// Where `needle` (not empty) next starts in `hay` from `from`; with `ignore_case`, `needle` is
// ASCII-lowered and the text's ASCII letters match it in either case, without lowering the text
// first. Several starts are tried at once on the needle's first and last bytes, and only where both
// agree are the bytes between compared: a common word begins with a common letter, and stopping at
// each of those cost more than the rest.
std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from, bool ignore_case)
{
    const std::size_t m = needle.size();
    if (from > hay.size() || hay.size() - from < m)
        return std::string_view::npos;
    const char* const h = hay.data();
    const auto same = [&](std::size_t at) {
        return ignore_case ? equal_ignoring_ascii_case(h + at, needle) : std::memcmp(h + at, needle.data(), m) == 0;
    };
    const std::size_t last = hay.size() - m;
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen starts at a time where the processor has the instructions (every x86-64 one does).
    {
        const __m128i first = _mm_set1_epi8(needle.front());
        const __m128i closing = _mm_set1_epi8(needle.back());
        const __m128i first_case = _mm_set1_epi64x(static_cast<long long>(ignore_case ? case_bits(needle.front()) : 0));
        const __m128i closing_case = _mm_set1_epi64x(static_cast<long long>(ignore_case ? case_bits(needle.back()) : 0));
        for (; i + 15 <= last; i += 16) {
            const __m128i at_first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
            const __m128i at_final = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
            auto both = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(_mm_or_si128(at_first, first_case), first),
                _mm_cmpeq_epi8(_mm_or_si128(at_final, closing_case), closing))));
            for (; both != 0; both &= both - 1) {
                const std::size_t start = i + static_cast<std::size_t>(std::countr_zero(both));
                if (same(start))
                    return start;
            }
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t first = swar::repeated(needle.front());
        const std::uint64_t closing = swar::repeated(needle.back());
        const std::uint64_t first_case = ignore_case ? case_bits(needle.front()) : 0;
        const std::uint64_t closing_case = ignore_case ? case_bits(needle.back()) : 0;
        for (; i + 7 <= last; i += 8) {
            std::uint64_t at_first = 0;
            std::uint64_t at_final = 0;
            std::memcpy(&at_first, h + i, 8);
            std::memcpy(&at_final, h + i + m - 1, 8);
            std::uint64_t both
                = swar::zero_bytes((at_first | first_case) ^ first) & swar::zero_bytes((at_final | closing_case) ^ closing);
            for (; both != 0; both &= both - 1) {
                const std::size_t start = i + static_cast<std::size_t>(std::countr_zero(both)) / 8;
                if (same(start))
                    return start;
            }
        }
    }
    for (; i <= last; ++i)
        if (same(i))
            return i;
    return std::string_view::npos;
}

// A query made ready once for every text it is looked for in, with the buffers the texts are
// lowered or folded into, kept from text to text.
class QueryScanner {
public:
    QueryScanner(std::string_view query, bool match_case)
        : m_query(query), m_match_case(match_case), m_ascii(is_ascii(query))
    {
        for (char c : query) {
            m_has_k = m_has_k || c == 'k' || c == 'K';
            m_has_s = m_has_s || c == 's' || c == 'S';
            m_has_letter = m_has_letter || is_ascii_letter(static_cast<unsigned char>(c));
        }
        if (!match_case && m_ascii)
            m_lowered_query = ascii_lower(query);
    }

    // Calls `found(start, end)` for each candidate, left to right, while it returns true; the next
    // search starts at `end`.
    template<class Found>
    void scan(std::string_view text, Found&& found)
    {
        if (m_match_case || ascii_folding_suffices(text)) {
            const std::string_view needle = m_match_case ? m_query : std::string_view(m_lowered_query);
            // Lowering changes only ASCII capitals: a query without letters is found in the text as it is.
            const bool ignore_case = !m_match_case && m_has_letter;
            for (std::size_t pos = find_bytes(text, needle, 0, ignore_case); pos != std::string_view::npos;
                 pos = find_bytes(text, needle, pos + needle.size(), ignore_case))
                if (!found(pos, pos + needle.size()))
                    return;
            return;
        }
        if (!m_folded_query) {
            m_folded_query.emplace();
            fold_text(m_query, *m_folded_query);
        }
        const std::vector<char32_t>& needle = m_folded_query->chars;
        fold_text(text, m_folded_text);
        const auto begin = m_folded_text.chars.begin();
        const auto end = m_folded_text.chars.end();
        for (auto it = std::search(begin, end, needle.begin(), needle.end()); it != end;
             it = std::search(it + static_cast<std::ptrdiff_t>(needle.size()), end, needle.begin(), needle.end())) {
            auto index = static_cast<std::size_t>(it - begin);
            if (!found(m_folded_text.offsets[index], m_folded_text.offsets[index + needle.size()]))
                return;
        }
    }

private:
    // Only two non-ASCII characters fold to ASCII under simple case folding: KELVIN SIGN to "k" and
    // LONG S to "s". Without them in the text (or those letters in the query), an ASCII query can be
    // matched on ASCII-lowered bytes, since no byte of a multi-byte character equals an ASCII byte.
    bool ascii_folding_suffices(std::string_view text) const
    {
        return m_ascii && !(m_has_k && text.find("\xE2\x84\xAA") != std::string_view::npos)
            && !(m_has_s && text.find("\xC5\xBF") != std::string_view::npos);
    }

    std::string_view m_query;
    bool m_match_case = false;
    bool m_ascii = false;
    bool m_has_k = false;
    bool m_has_s = false;
    bool m_has_letter = false;
    std::string m_lowered_query;
    std::optional<FoldedText> m_folded_query;
    FoldedText m_folded_text;
};

// Calls `found(start, end)` for each match the scanner finds in the text that the whole-words rule
// keeps, while it returns true.
template<class Found>
void scan_kept_matches(QueryScanner& scanner, std::string_view text, bool whole_words, Found&& found)
{
    scanner.scan(text, [&](std::size_t start, std::size_t end) {
        if (whole_words && (word_char_before(text, start) || word_char_at(text, end)))
            return true;
        return found(start, end);
    });
}

}

std::vector<MatchRange> find_query_matches(std::string_view text, std::string_view query, bool match_case,
    bool whole_words)
{
    std::vector<MatchRange> matches;
    if (query.empty())
        return matches;
    QueryScanner scanner(query, match_case);
    scan_kept_matches(scanner, text, whole_words,
        [&](std::size_t start, std::size_t end) {
            matches.push_back({start, end});
            return true;
        });
    return matches;
}

void match_excerpt_into(std::string_view text, MatchRange match, std::string& out)
{
    std::size_t s = match.start > 45 ? floor_char_boundary(text, match.start - 45) : 0;
    std::size_t e = floor_char_boundary(text, std::min(match.end + 100, text.size()));
    out.clear();
    if (s > 0)
        out += "\u2026";
    out.append(text.substr(s, e - s));
    if (e < text.size())
        out += "\u2026";
}

std::string match_excerpt(std::string_view text, MatchRange match)
{
    std::string out;
    match_excerpt_into(text, match, out);
    return out;
}

namespace {

// Says whether an entry with this text is visited: asked before a passage's entry is made, so a
// search builds the title and copies the text of only the passages it finds.
using EntryText = std::function<bool(std::string_view)>;

// The text a block's kept derivation holds, else its plain text read for this alone: a search reads
// nothing else a derivation gives, so one gathering of the entries leaves the slots as they were.
// `kept` holds the derivation the text may lie in, `scratch` the text read.
std::string_view block_plain_text(const Block& block, std::shared_ptr<const DerivedText>& kept, std::string& scratch)
{
    kept = kept_derived_text(block);
    if (kept)
        return kept->plain_text(block);
    return html_plain_text_view(block.html, scratch);
}

// Asks for the memory of a text that is read next while this one is: each passage's markup lies
// in a block of memory of its own, and reading them one after the other otherwise waits for each.
constexpr std::size_t PREFETCH_DISTANCE = 2;

void prefetch_text(std::string_view text)
{
    constexpr std::size_t LINE = 64;
    constexpr std::size_t AHEAD = 16 * LINE;
    const std::size_t bytes = std::min(text.size(), AHEAD);
    for (std::size_t at = 0; at < bytes; at += LINE)
        __builtin_prefetch(text.data() + at);
}

// "<label> · Passage <number>", into `out`: made for every passage a search reads, so without
// a format string.
void passage_title_into(std::string& out, std::string_view label, std::size_t number)
{
    constexpr std::string_view PASSAGE = " \u00B7 Passage ";
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.assign(label);
    out.append(PASSAGE);
    out.append(digits, end);
}

// Gathers the project's entries one at a time into one entry that each visit may take from:
// a search that keeps none of them allocates no list, and every label is built in a string kept
// from entry to entry. A link is titled by the first entry with its endpoint's id, so the titles of
// the ids that links name are noted on the way, for entries that are not visited too.
class EntryWalker {
public:
    EntryWalker(const Project& project, const std::function<void(SearchEntry&)>& visit,
        const EntryText* wanted = nullptr)
        : m_project(project), m_visit(visit), m_wanted(wanted)
    {
        for (const Link& link : project.links) {
            m_link_titles.try_emplace(link.from.id);
            m_link_titles.try_emplace(link.to.id);
        }
        m_link_ids.resize(std::bit_ceil(m_link_titles.size() * 16 / 64 + 1));
        for (const auto& [id, title] : m_link_titles) {
            const std::size_t bit = link_id_bit(id);
            m_link_ids[bit / 64] |= std::uint64_t { 1 } << (bit % 64);
        }
    }

    void walk()
    {
        folder(m_project.tree, "");
        board_folder(m_project.wb_folder_tree, "");
        for (const Link& link : m_project.links)
            link_entry(link);
    }

private:
    void tree_node(const ManuscriptNode& node, const std::string& prefix)
    {
        if (const auto* f = std::get_if<Folder>(&node)) {
            folder(*f, prefix);
            return;
        }
        const auto& file = std::get<File>(node);
        const std::string label = prefix + file.title;
        emit(file.id, label, file.title, file.id, std::nullopt, "file");
        std::shared_ptr<const DerivedText> kept;
        for (std::size_t n = 0; n < file.blocks.size(); ++n) {
            const Block& block = file.blocks[n];
            if (n + PREFETCH_DISTANCE < file.blocks.size())
                prefetch_text(file.blocks[n + PREFETCH_DISTANCE].html);
            const std::string_view text = block_plain_text(block, kept, m_scratch);
            if (m_wanted && !(*m_wanted)(text)) {
                if (std::optional<std::string>* title = untitled_link_end(block.id))
                    passage_title_into(title->emplace(), label, n + 1);
                continue;
            }
            start(block.id, file.id, std::nullopt, "block");
            passage_title_into(m_entry.title, label, n + 1);
            m_entry.text.assign(text);
            note_link_title();
            m_visit(m_entry);
        }
        if (file.notes)
            for (const Note& note : *file.notes) {
                start(note.id, file.id, std::nullopt, "note");
                fmt::format_to(std::back_inserter(m_entry.title), "{} · {}", label, note.kind);
                m_entry.text.assign(note.text);
                finish();
            }
    }

    void board_node(const BoardNode& node, const std::string& prefix)
    {
        if (const auto* f = std::get_if<BoardFolder>(&node)) {
            board_folder(*f, prefix);
            return;
        }
        const auto& ref = std::get<BoardRef>(node);
        auto board = std::find_if(m_project.whiteboards.begin(), m_project.whiteboards.end(),
            [&](const Whiteboard& w) { return w.id == ref.wb_id; });
        if (board == m_project.whiteboards.end())
            return;
        emit(board->id, prefix + board->title, board->title, std::nullopt, board->id, "whiteboard");
        for (const Card& card : board->nodes) {
            start(card.id, std::nullopt, board->id, "node");
            fmt::format_to(std::back_inserter(m_entry.title), "{}{} / {}", prefix, board->title, card.title);
            fmt::format_to(std::back_inserter(m_entry.text), "{}\n{}\n", card.title, card.content);
            for (std::size_t i = 0; i < card.tags.size(); ++i) {
                if (i > 0)
                    m_entry.text += ' ';
                m_entry.text += card.tags[i];
            }
            finish();
        }
    }

    void folder(const Folder& f, const std::string& prefix)
    {
        const std::string label = prefix + f.title;
        emit(f.id, label, f.title, std::nullopt, std::nullopt, "folder");
        const std::string child_prefix = label + " / ";
        for (const auto& child : f.children)
            tree_node(child, child_prefix);
    }

    void board_folder(const BoardFolder& f, const std::string& prefix)
    {
        emit(f.id, prefix + f.title, f.title, std::nullopt, std::nullopt, "wbfolder");
        const std::string child_prefix = fmt::format("{}{} / ", prefix, f.title);
        for (const auto& child : f.children)
            board_node(child, child_prefix);
    }

    void link_entry(const Link& link)
    {
        const std::optional<std::string>& from = m_link_titles.at(link.from.id);
        const std::optional<std::string>& to = m_link_titles.at(link.to.id);
        start(link.id, std::nullopt, std::nullopt, "link");
        fmt::format_to(std::back_inserter(m_entry.title), "{} \u2194 {}", from ? *from : "undefined",
            to ? *to : "undefined");
        m_entry.text.assign(link.label);
        if (from)
            m_entry.endpoints.emplace_back(*from, link.from.id);
        if (to)
            m_entry.endpoints.emplace_back(*to, link.to.id);
        // Links name the tree's and the boards' entries only.
        visit_if_wanted();
    }

    void start(const std::string& id, const std::optional<std::string>& file_id,
        const std::optional<std::string>& board_id, std::string_view kind)
    {
        m_entry.id.assign(id);
        m_entry.title.clear();
        m_entry.text.clear();
        m_entry.endpoints.clear();
        m_entry.file_id = file_id;
        m_entry.board_id = board_id;
        m_entry.kind = kind;
    }

    void emit(const std::string& id, std::string_view title, std::string_view text,
        const std::optional<std::string>& file_id, const std::optional<std::string>& board_id, std::string_view kind)
    {
        start(id, file_id, board_id, kind);
        m_entry.title.assign(title);
        m_entry.text.assign(text);
        finish();
    }

    // The title slot of a link end with this id that no entry has titled yet, if there is one.
    std::optional<std::string>* untitled_link_end(const std::string& id)
    {
        if (m_link_titles.empty())
            return nullptr;
        if (const std::size_t bit = link_id_bit(id); (m_link_ids[bit / 64] & (std::uint64_t { 1 } << (bit % 64))) == 0)
            return nullptr;
        auto it = m_link_titles.find(id);
        return it != m_link_titles.end() && !it->second ? &it->second : nullptr;
    }

    // The bit of the filter an id falls on: its last eight bytes, which differ from id to id, mixed.
    std::size_t link_id_bit(std::string_view id) const
    {
        std::uint64_t tail = 0;
        const std::size_t bytes = std::min<std::size_t>(id.size(), 8);
        std::memcpy(&tail, id.data() + id.size() - bytes, bytes);
        tail = (tail ^ id.size()) * 0x9E3779B97F4A7C15ULL;
        return static_cast<std::size_t>(tail >> 32) & (m_link_ids.size() * 64 - 1);
    }

    void note_link_title()
    {
        if (std::optional<std::string>* title = untitled_link_end(m_entry.id))
            *title = m_entry.title;
    }

    void visit_if_wanted()
    {
        if (!m_wanted || (*m_wanted)(m_entry.text))
            m_visit(m_entry);
    }

    void finish()
    {
        note_link_title();
        visit_if_wanted();
    }

    const Project& m_project;
    const std::function<void(SearchEntry&)>& m_visit;
    const EntryText* m_wanted = nullptr;
    SearchEntry m_entry;
    // A passage's plain text, read here when its markup has to be read.
    std::string m_scratch;
    // The ids links name, with the title of the first entry of each id once it has come.
    std::unordered_map<std::string, std::optional<std::string>> m_link_titles;
    // A bit for each of those ids, set: most entries are named by no link, and the bits say so
    // without looking the id up.
    std::vector<std::uint64_t> m_link_ids;
};

}

namespace {

// Scans one entry and reports its first match and count when the query is found in it.
template<class Hit>
void search_entry(QueryScanner& scanner, const SearchEntry& entry, bool whole_words, Hit&& hit)
{
    std::optional<MatchRange> first;
    std::uint64_t count = 0;
    scan_kept_matches(scanner, entry.text, whole_words, [&](std::size_t start, std::size_t end) {
        if (count++ == 0)
            first = MatchRange { start, end };
        return true;
    });
    if (first)
        hit(entry, *first, count);
}

}

void for_each_search_hit(const std::vector<SearchEntry>& entries, std::string_view query, bool match_case,
    bool whole_words, const std::function<void(const SearchEntry&, std::string, std::uint64_t)>& hit)
{
    for_each_search_match(entries, query, match_case, whole_words,
        [&](const SearchEntry& entry, MatchRange first, std::uint64_t count) { hit(entry, match_excerpt(entry.text, first), count); });
}

void for_each_search_match(const std::vector<SearchEntry>& entries, std::string_view query, bool match_case,
    bool whole_words, const std::function<void(const SearchEntry&, MatchRange, std::uint64_t)>& hit)
{
    if (query.empty())
        return;
    QueryScanner scanner(query, match_case);
    for (const SearchEntry& entry : entries)
        search_entry(scanner, entry, whole_words, hit);
}

void for_each_project_search_hit(const Project& project, std::string_view query, bool match_case, bool whole_words,
    const std::function<void(const SearchEntry&, std::string_view)>& hit)
{
    if (query.empty())
        return;
    QueryScanner scanner(query, match_case);
    std::optional<MatchRange> first;
    const EntryText found = [&](std::string_view text) {
        first.reset();
        scan_kept_matches(scanner, text, whole_words, [&](std::size_t start, std::size_t end) {
            first = MatchRange { start, end };
            return false;
        });
        return first.has_value();
    };
    std::string excerpt;
    EntryWalker(project,
        [&](SearchEntry& entry) {
            match_excerpt_into(entry.text, *first, excerpt);
            hit(entry, excerpt);
        },
        &found)
        .walk();
}

std::vector<SearchHit> search_project_text(const std::vector<SearchEntry>& entries, std::string_view query,
    bool match_case, bool whole_words)
{
    std::vector<SearchHit> hits;
    for_each_search_hit(entries, query, match_case, whole_words,
        [&](const SearchEntry& entry, std::string excerpt, std::uint64_t count) {
            hits.push_back(SearchHit { entry, std::move(excerpt), count });
        });
    return hits;
}

void for_each_search_entry(const Project& project, const std::function<void(SearchEntry&)>& visit)
{
    EntryWalker(project, visit).walk();
}

std::vector<SearchEntry> collect_search_entries(const Project& project)
{
    std::vector<SearchEntry> entries;
    for_each_search_entry(project, [&entries](SearchEntry& entry) { entries.push_back(std::move(entry)); });
    return entries;
}

}
