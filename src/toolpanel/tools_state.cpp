/*
 * Turns tab numbers into texts and keeps two readings of the project, its word count and its
 * search entries, in the panel's state between frames. Both are keyed by the store's change
 * counter alone, not by project, so the state must be reset when another project opens.
 */
#include "toolpanel/tools_state.hpp"

#include "core/block_html.hpp"
#include "core/text.hpp"

#include <array>

namespace mirefold::toolpanel {

namespace {

struct TabTexts {
    std::string_view title;
    std::string_view heading;
};

// Indexed by the tab's number without a bounds check, so the rows must keep ToolTab's order.
constexpr std::array<TabTexts, TOOL_TAB_COUNT> TAB_TEXTS { {
    { "Search & snapshots", "Find & review" },
    { "Notes & document details", "Document details" },
    { "Connections", "Related writing & ideas" },
    { "Writing progress", "Writing progress" },
    { "Export & recovery", "Backups & manuscript exports" },
} };

}

std::optional<ToolTab> tool_tab_from_index(std::optional<int> index)
{
    if (!index || *index < 0 || *index >= TOOL_TAB_COUNT)
        return std::nullopt;
    return static_cast<ToolTab>(*index);
}

std::string_view tool_tab_title(ToolTab tab) { return TAB_TEXTS[static_cast<std::size_t>(tab)].title; }

std::string_view tool_tab_heading(ToolTab tab) { return TAB_TEXTS[static_cast<std::size_t>(tab)].heading; }

std::vector<const core::File*> manuscript_documents(const core::Project& project)
{
    std::vector<const core::File*> files;
    core::collect_files(project.tree.children, files);
    return files;
}

std::uint64_t cached_word_count(ToolsPanelState& state, const store::LibraryStore& store)
{
    if (!store.project)
        return 0;
    // The flag is needed because the kept counter starts at 0 and would match a store still at 0
    // before anything was counted.
    if (state.word_count_cached && state.word_count_counter == store.change_count)
        return state.word_count;
    state.word_count = core::manuscript_word_count(*store.project);
    state.word_count_counter = store.change_count;
    state.word_count_cached = true;
    return state.word_count;
}

const std::vector<core::SearchEntry>& cached_search_entries(ToolsPanelState& state, const store::LibraryStore& store)
{
    if (!state.search_entries || state.search_entries_counter != store.change_count) {
        // Replacing the vector invalidates references returned earlier and the entry pointers in
        // kept hits.
        state.search_entries = store.project ? core::collect_search_entries(*store.project) : std::vector<core::SearchEntry> {};
        state.search_entries_counter = store.change_count;
    }
    return *state.search_entries;
}

}
