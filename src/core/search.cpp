#include "core/search.hpp"

#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>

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

constexpr std::uint64_t BYTE_LOWS = 0x7F7F7F7F7F7F7F7FULL;

constexpr std::uint64_t repeated_byte(char c) { return 0x0101010101010101ULL * static_cast<unsigned char>(c); }

// The high bit of every byte of `v` that is zero, and no other bit: exact, no borrow crosses bytes.
constexpr std::uint64_t zero_bytes(std::uint64_t v) { return ~(((v & BYTE_LOWS) + BYTE_LOWS) | v | BYTE_LOWS); }

// Where `needle` (not empty) next starts in `hay` from `from`. Eight starts are tried at once on
// the needle's first and last bytes, and only where both agree are the bytes between compared: a
// common word begins with a common letter, and stopping at each of those cost more than the rest.
std::size_t find_bytes(std::string_view hay, std::string_view needle, std::size_t from)
{
    const std::size_t m = needle.size();
    if (from > hay.size() || hay.size() - from < m)
        return std::string_view::npos;
    if (m == 1 || std::endian::native != std::endian::little)
        return hay.find(needle, from);
    const char* const h = hay.data();
    const std::size_t last = hay.size() - m;
    const std::uint64_t first = repeated_byte(needle.front());
    const std::uint64_t closing = repeated_byte(needle.back());
    std::size_t i = from;
    for (; i + 7 <= last; i += 8) {
        std::uint64_t at_first = 0;
        std::uint64_t at_final = 0;
        std::memcpy(&at_first, h + i, 8);
        std::memcpy(&at_final, h + i + m - 1, 8);
        std::uint64_t both = zero_bytes(at_first ^ first) & zero_bytes(at_final ^ closing);
        for (; both != 0; both &= both - 1) {
            const std::size_t start = i + static_cast<std::size_t>(std::countr_zero(both)) / 8;
            if (std::memcmp(h + start + 1, needle.data() + 1, m - 2) == 0)
                return start;
        }
    }
    for (; i <= last; ++i)
        if (h[i] == needle.front() && std::memcmp(h + i, needle.data(), m) == 0)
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

    // Calls `found(start, end)` for each candidate, left to right; the next search starts at `end`.
    template<class Found>
    void scan(std::string_view text, Found&& found)
    {
        if (m_match_case || ascii_folding_suffices(text)) {
            std::string_view hay = text;
            std::string_view needle = m_match_case ? m_query : std::string_view(m_lowered_query);
            // Lowering changes only ASCII capitals: a query without letters is found in the text as it is.
            if (!m_match_case && m_has_letter) {
                ascii_lower_into(text, m_lowered_text);
                hay = m_lowered_text;
            }
            for (std::size_t pos = find_bytes(hay, needle, 0); pos != std::string_view::npos;
                 pos = find_bytes(hay, needle, pos + needle.size()))
                found(pos, pos + needle.size());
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
            found(m_folded_text.offsets[index], m_folded_text.offsets[index + needle.size()]);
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
    std::string m_lowered_text;
    std::optional<FoldedText> m_folded_query;
    FoldedText m_folded_text;
};

// Calls `found(start, end)` for each match the scanner finds in the text that the whole-words rule keeps.
template<class Found>
void scan_kept_matches(QueryScanner& scanner, std::string_view text, bool whole_words, Found&& found)
{
    scanner.scan(text, [&](std::size_t start, std::size_t end) {
        if (whole_words && (word_char_before(text, start) || word_char_at(text, end)))
            return;
        found(start, end);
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
        [&](std::size_t start, std::size_t end) { matches.push_back({start, end}); });
    return matches;
}

std::string match_excerpt(std::string_view text, MatchRange match)
{
    std::size_t s = match.start > 45 ? floor_char_boundary(text, match.start - 45) : 0;
    std::size_t e = floor_char_boundary(text, std::min(match.end + 100, text.size()));
    std::string out;
    if (s > 0)
        out += "\u2026";
    out.append(text.substr(s, e - s));
    if (e < text.size())
        out += "\u2026";
    return out;
}

namespace {

// Scans one entry and reports it when the query is found in it.
void search_entry(QueryScanner& scanner, const SearchEntry& entry, bool whole_words,
    const std::function<void(const SearchEntry&, std::string, std::uint64_t)>& hit)
{
    std::optional<MatchRange> first;
    std::uint64_t count = 0;
    scan_kept_matches(scanner, entry.text, whole_words, [&](std::size_t start, std::size_t end) {
        if (count++ == 0)
            first = MatchRange { start, end };
    });
    if (first)
        hit(entry, match_excerpt(entry.text, *first), count);
}

}

void for_each_search_hit(const std::vector<SearchEntry>& entries, std::string_view query, bool match_case,
    bool whole_words, const std::function<void(const SearchEntry&, std::string, std::uint64_t)>& hit)
{
    if (query.empty())
        return;
    QueryScanner scanner(query, match_case);
    for (const SearchEntry& entry : entries)
        search_entry(scanner, entry, whole_words, hit);
}

void for_each_project_search_hit(const Project& project, std::string_view query, bool match_case, bool whole_words,
    const std::function<void(const SearchEntry&, std::string, std::uint64_t)>& hit)
{
    if (query.empty())
        return;
    QueryScanner scanner(query, match_case);
    for_each_search_entry(project, [&](SearchEntry& entry) { search_entry(scanner, entry, whole_words, hit); });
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

namespace {

// The text a block's kept derivation holds, else its plain text read for this alone: a search reads
// nothing else a derivation gives, so one gathering of the entries leaves the slots as they were.
void block_plain_text_into(const Block& block, std::string& out)
{
    if (std::shared_ptr<const DerivedText> kept = kept_derived_text(block))
        out.assign(kept->plain_text());
    else
        html_to_plain_text_into(block.html, out);
}

// Gathers the project's entries one at a time into one entry that each visit may take from:
// a search that keeps none of them allocates no list, and every label is built in a string kept
// from entry to entry. A link is titled by the first entry with its endpoint's id, so the titles of
// the ids that links name are noted on the way.
class EntryWalker {
public:
    EntryWalker(const Project& project, const std::function<void(SearchEntry&)>& visit)
        : m_project(project), m_visit(visit)
    {
        for (const Link& link : project.links) {
            m_link_titles.try_emplace(link.from.id);
            m_link_titles.try_emplace(link.to.id);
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
        for (std::size_t n = 0; n < file.blocks.size(); ++n) {
            const Block& block = file.blocks[n];
            start(block.id, file.id, std::nullopt, "block");
            fmt::format_to(std::back_inserter(m_entry.title), "{} · Passage {}", label, n + 1);
            block_plain_text_into(block, m_entry.text);
            finish();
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
        finish(false);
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

    void finish(bool names_links = true)
    {
        if (names_links && !m_link_titles.empty())
            if (auto it = m_link_titles.find(m_entry.id); it != m_link_titles.end() && !it->second)
                it->second = m_entry.title;
        m_visit(m_entry);
    }

    const Project& m_project;
    const std::function<void(SearchEntry&)>& m_visit;
    SearchEntry m_entry;
    // The ids links name, with the title of the first entry of each id once it has come.
    std::unordered_map<std::string, std::optional<std::string>> m_link_titles;
};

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
