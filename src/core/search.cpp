#include "core/search.hpp"

#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/text.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace mirefold::core {

bool is_word_char(char32_t c)
{
    return c == U'_' || (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

namespace {

char32_t fold(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

// Folded code points of a text with the byte offset where each starts (plus the end offset).
struct FoldedText {
    std::vector<char32_t> chars;
    std::vector<std::size_t> offsets;
};

FoldedText fold_text(std::string_view text)
{
    FoldedText out;
    out.chars.reserve(text.size());
    out.offsets.reserve(text.size() + 1);
    std::size_t pos = 0;
    while (pos < text.size()) {
        out.offsets.push_back(pos);
        out.chars.push_back(fold(decode_utf8(text, pos)));
    }
    out.offsets.push_back(text.size());
    return out;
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

// Only two non-ASCII characters fold to ASCII under simple case folding: KELVIN SIGN to "k" and
// LONG S to "s". Without them in the text (or those letters in the query), an ASCII query can be
// matched on ASCII-lowered bytes, since no byte of a multi-byte character equals an ASCII byte.
bool ascii_folding_suffices(std::string_view text, std::string_view query)
{
    if (!is_ascii(query))
        return false;
    bool has_k = false;
    bool has_s = false;
    for (char c : query) {
        has_k = has_k || c == 'k' || c == 'K';
        has_s = has_s || c == 's' || c == 'S';
    }
    return !(has_k && text.find("\xE2\x84\xAA") != std::string_view::npos)
        && !(has_s && text.find("\xC5\xBF") != std::string_view::npos);
}

// Calls `found(start, end)` for each candidate, left to right; the next search starts at `end`.
template<class Found>
void scan_matches(std::string_view text, std::string_view query, bool match_case, Found&& found)
{
    if (match_case || ascii_folding_suffices(text, query)) {
        std::string lowered_text;
        std::string lowered_query;
        std::string_view hay = text;
        std::string_view needle = query;
        if (!match_case) {
            lowered_text.resize(text.size());
            std::transform(text.begin(), text.end(), lowered_text.begin(), [](char c) { return ascii_lower(c); });
            lowered_query.resize(query.size());
            std::transform(query.begin(), query.end(), lowered_query.begin(), [](char c) { return ascii_lower(c); });
            hay = lowered_text;
            needle = lowered_query;
        }
        for (std::size_t pos = hay.find(needle); pos != std::string_view::npos; pos = hay.find(needle, pos + needle.size()))
            found(pos, pos + needle.size());
        return;
    }
    FoldedText hay = fold_text(text);
    FoldedText needle = fold_text(query);
    auto begin = hay.chars.begin();
    for (auto it = std::search(begin, hay.chars.end(), needle.chars.begin(), needle.chars.end());
         it != hay.chars.end();
         it = std::search(it + static_cast<std::ptrdiff_t>(needle.chars.size()), hay.chars.end(), needle.chars.begin(),
             needle.chars.end())) {
        auto index = static_cast<std::size_t>(it - begin);
        found(hay.offsets[index], hay.offsets[index + needle.chars.size()]);
    }
}

}

std::vector<MatchRange> find_query_matches(std::string_view text, std::string_view query, bool match_case,
    bool whole_words)
{
    std::vector<MatchRange> matches;
    if (query.empty())
        return matches;
    scan_matches(text, query, match_case, [&](std::size_t start, std::size_t end) {
        if (whole_words && (word_char_before(text, start) || word_char_at(text, end)))
            return;
        matches.push_back({start, end});
    });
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

std::vector<SearchHit> search_project_text(const std::vector<SearchEntry>& entries, std::string_view query,
    bool match_case, bool whole_words)
{
    std::vector<SearchHit> hits;
    for (const SearchEntry& entry : entries) {
        auto matches = find_query_matches(entry.text, query, match_case, whole_words);
        if (matches.empty())
            continue;
        SearchHit hit{entry, match_excerpt(entry.text, matches.front()), matches.size()};
        hits.push_back(std::move(hit));
    }
    return hits;
}

namespace {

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
        entries.push_back({block.id, fmt::format("{} · Passage {}", label, n + 1), derived_text(block)->plain_text(), {},
            file.id, std::nullopt, "block"});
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
