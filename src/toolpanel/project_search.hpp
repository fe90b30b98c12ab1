#pragma once

// The Tools panel's project search and the result cards it shows.

#include "core/search.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "store/library_store.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mirefold::toolpanel {

// However many items match, only this many result cards are laid out.
inline constexpr std::size_t SEARCH_CARD_LIMIT = 200;

inline constexpr std::string_view SEARCH_HINT
    = "Search document and folder titles, manuscript passages, cards, boards and relationship labels.";

// The hits of the query over the open project; none for an empty query. The entries are collected
// again only after the project changed, and the search runs again only when the query, an option
// or the project changed since the last; the hits stay kept in `state` until then.
const ProjectSearchHits& project_search_hits(ToolsPanelState& state, const store::LibraryStore& store);

// "0 matching items", "1 matching item", "1,234 matching items · Showing the first 200".
std::string search_count_line(std::size_t hits);

// What "Go to source →" of the hit opens; nothing for board folders and relationship labels.
std::optional<tool_action::OpenItem> search_hit_target(const core::SearchEntry& hit);
std::optional<tool_action::OpenItem> search_hit_target(const ShownSearchHit& hit);

// "block · 3 matches".
std::string search_hit_kind_line(const ShownSearchHit& hit);

// The text around the hit's first match, as `core::match_excerpt` cuts it.
std::string search_hit_excerpt(const ShownSearchHit& hit);

}
