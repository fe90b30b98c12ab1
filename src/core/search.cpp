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

void for_each_search_hit(const std::vector<SearchEntry>& entries, std::string_view query, bool match_case,
    bool whole_words, const std::function<void(const SearchEntry&, std::string, std::uint64_t)>& hit)
{
    if (query.empty())
        return;
    QueryScanner scanner(query, match_case);
    for (const SearchEntry& entry : entries) {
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
std::string block_plain_text(const Block& block)
{
    if (std::shared_ptr<const DerivedText> kept = kept_derived_text(block))
        return kept->plain_text();
    return html_to_plain_text(block.html);
}

void collect_folder_entries(const Folder& folder, const std::string& prefix, std::vector<SearchEntry>& entries)
{
    std::string label = prefix + folder.title;
    entries.push_back({folder.id, label, folder.title, {}, std::nullopt, std::nullopt, "folder"});
    std::string child_prefix = label + " / ";
    for (const auto& child : folder.children)
        collect_tree_search_entries(child, child_prefix, entries);
}

void collect_board_folder_entries(const BoardFolder& folder, const std::string& prefix, const Project& project,
    std::vector<SearchEntry>& entries)
{
    entries.push_back({folder.id, prefix + folder.title, folder.title, {}, std::nullopt, std::nullopt, "wbfolder"});
    std::string child_prefix = fmt::format("{}{} / ", prefix, folder.title);
    for (const auto& child : folder.children)
        collect_board_search_entries(child, child_prefix, project, entries);
}

}

void collect_tree_search_entries(const ManuscriptNode& node, const std::string& prefix, std::vector<SearchEntry>& entries)
{
    if (const auto* folder = std::get_if<Folder>(&node)) {
        collect_folder_entries(*folder, prefix, entries);
        return;
    }
    const auto& file = std::get<File>(node);
    std::string label = prefix + file.title;
    entries.push_back({file.id, label, file.title, {}, file.id, std::nullopt, "file"});
    for (std::size_t n = 0; n < file.blocks.size(); ++n) {
        const Block& block = file.blocks[n];
        entries.push_back({block.id, fmt::format("{} · Passage {}", label, n + 1), block_plain_text(block), {}, file.id,
            std::nullopt, "block"});
    }
    if (file.notes)
        for (const Note& note : *file.notes)
            entries.push_back({note.id, fmt::format("{} · {}", label, note.kind), note.text, {}, file.id, std::nullopt, "note"});
}

void collect_board_search_entries(const BoardNode& node, const std::string& prefix, const Project& project,
    std::vector<SearchEntry>& entries)
{
    if (const auto* folder = std::get_if<BoardFolder>(&node)) {
        collect_board_folder_entries(*folder, prefix, project, entries);
        return;
    }
    const auto& ref = std::get<BoardRef>(node);
    auto board = std::find_if(project.whiteboards.begin(), project.whiteboards.end(),
        [&](const Whiteboard& w) { return w.id == ref.wb_id; });
    if (board == project.whiteboards.end())
        return;
    entries.push_back({board->id, prefix + board->title, board->title, {}, std::nullopt, board->id, "whiteboard"});
    for (const Card& card : board->nodes) {
        std::string tags;
        for (std::size_t i = 0; i < card.tags.size(); ++i) {
            if (i > 0)
                tags += ' ';
            tags += card.tags[i];
        }
        entries.push_back({card.id, fmt::format("{}{} / {}", prefix, board->title, card.title),
            fmt::format("{}\n{}\n{}", card.title, card.content, tags), {}, std::nullopt, board->id, "node"});
    }
}

std::vector<SearchEntry> collect_search_entries(const Project& project)
{
    std::vector<SearchEntry> entries;
    collect_folder_entries(project.tree, "", entries);
    collect_board_folder_entries(project.wb_folder_tree, "", project, entries);
    std::unordered_map<std::string_view, std::size_t> first_by_id;
    for (std::size_t i = 0; i < entries.size(); ++i)
        first_by_id.try_emplace(entries[i].id, i);
    std::vector<SearchEntry> link_entries;
    auto find_entry = [&](const std::string& id) -> const SearchEntry* {
        auto it = first_by_id.find(id);
        return it == first_by_id.end() ? nullptr : &entries[it->second];
    };
    for (const Link& link : project.links) {
        const SearchEntry* from = find_entry(link.from.id);
        const SearchEntry* to = find_entry(link.to.id);
        SearchEntry entry{link.id,
            fmt::format("{} \u2194 {}", from ? from->title : "undefined", to ? to->title : "undefined"), link.label, {},
            std::nullopt, std::nullopt, "link"};
        if (from)
            entry.endpoints.emplace_back(from->title, from->id);
        if (to)
            entry.endpoints.emplace_back(to->title, to->id);
        link_entries.push_back(std::move(entry));
    }
    std::move(link_entries.begin(), link_entries.end(), std::back_inserter(entries));
    return entries;
}

}
