/*
 * Runs the project search for the panel and words its results. A finished search is kept in
 * ToolsPanelState with the query, options and entry counter it was made for, and is handed out
 * again while all four still match. Shown hits point at the cached search entries instead of
 * copying them, so kind line, excerpt and target are derived from the entry when asked for.
 */
#include "toolpanel/project_search.hpp"

#include "ui/formats.hpp"

#include <fmt/format.h>

namespace mirefold::toolpanel {

const ProjectSearchHits& project_search_hits(ToolsPanelState& state, const store::LibraryStore& store)
{
    // Comes before the comparison below, which relies on the counter of the entries. Kept hits
    // hold pointers into these entries and must not be used once the entries have been replaced.
    const auto& entries = cached_search_entries(state, store);
    if (const auto& kept = state.search_hits; kept && kept->change_counter == state.search_entries_counter
        && kept->match_case == state.match_case && kept->whole_words == state.whole_words && kept->query == state.search_query)
        return kept->hits;
    ++state.searches_run;
    ProjectSearchHits hits;
    // Neither the entry's text nor an excerpt is copied per hit: on a large project that copy cost
    // more than the search, and only the cards in view show an excerpt.
    core::for_each_search_match(entries, state.search_query, state.match_case, state.whole_words,
        [&](const core::SearchEntry& entry, core::MatchRange first, std::uint64_t count) {
            // Compares the count before raising it, so the first 200 hits are stored while the
            // total goes on counting: 250 matches give 200 cards and a total of 250.
            if (hits.total++ < SEARCH_CARD_LIMIT)
                hits.shown.push_back(ShownSearchHit { &entry, first, count });
        });
    state.search_hits = KeptSearchHits { state.search_query, state.match_case, state.whole_words, state.search_entries_counter,
        std::move(hits) };
    return state.search_hits->hits;
}

std::string search_count_line(std::size_t hits)
{
    std::string line = fmt::format("{} {}", ui::group_digits(static_cast<std::int64_t>(hits)), hits == 1 ? "matching item" : "matching items");
    // Exactly 200 hits are all shown and get no addition; it starts at 201.
    if (hits > SEARCH_CARD_LIMIT)
        line += fmt::format(" · Showing the first {}", SEARCH_CARD_LIMIT);
    return line;
}

std::optional<tool_action::OpenItem> search_hit_target(const core::SearchEntry& hit)
{
    // The order decides what opens: the folder kind wins over any ids, and an entry carrying both
    // a file and a board opens the document.
    if (hit.kind == "folder")
        return tool_action::OpenItem { OpenKind::FolderItem, hit.id };
    if (hit.file_id)
        return tool_action::OpenItem { OpenKind::DocumentItem, *hit.file_id };
    if (hit.board_id)
        return tool_action::OpenItem { OpenKind::BoardItem, *hit.board_id };
    return std::nullopt;
}

std::string search_hit_kind_line(const ShownSearchHit& hit)
{
    return fmt::format("{} · {} {}", hit.entry->kind, ui::group_digits(static_cast<std::int64_t>(hit.match_count)),
        hit.match_count == 1 ? "match" : "matches");
}

std::optional<tool_action::OpenItem> search_hit_target(const ShownSearchHit& hit) { return search_hit_target(*hit.entry); }

std::string search_hit_excerpt(const ShownSearchHit& hit) { return core::match_excerpt(hit.entry->text, hit.first); }

}
