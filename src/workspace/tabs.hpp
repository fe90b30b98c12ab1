#pragma once

// The open tabs of a pane, as the strip shows them.

#include "core/model.hpp"
#include "store/library_store.hpp"
#include "workspace/workspace.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::workspace {

inline constexpr std::string_view UNTITLED_DOCUMENT = "Untitled document";
inline constexpr std::size_t TAB_LABEL_CHARS = 32;

// An open tab as the strip shows it, copied out of the project.
struct OpenTab {
    std::string file_id;
    std::string title;

    bool operator==(const OpenTab&) const = default;
};

// The tab of a document of the project, or nothing for an id that names no document.
std::optional<OpenTab> open_tab_filter_map(const core::Project& project, const std::string& tab_id);

// The title a tab, its close button's hover text and its drag label show.
std::string tab_title(std::string_view title);

// The tab's label cut to `max_chars` characters with "…"; a shorter title is shown whole.
std::string tab_label(std::string_view title, std::size_t max_chars = TAB_LABEL_CHARS);

// Makes room for one more tab in a full strip: the leftmost tab other than the active one goes.
void evict_for_new_tab(std::vector<std::string>& tabs, const std::optional<std::string>& active_tab);

// Takes the tab out; a removed active tab hands over to the tab now at its place, else to the last
// tab, else to none. False when the tab was not there.
bool remove_tab(std::vector<std::string>& tabs, std::optional<std::string>& active_tab, const std::string& file_id);

// Opens the document in the focused pane after saving the editors: an open tab is only activated;
// a new one goes right after the active tab, and a full strip first loses its leftmost inactive tab.
void open_document_tab(Workspace& workspace, store::LibraryStore& store, const std::string& file_id);

// Closes the focused pane's tab after saving the editors; a closed active tab hands over to its
// right neighbour, or to the last tab. A pane emptied so is closed too unless it is the only one.
void close_document_tab(Workspace& workspace, store::LibraryStore& store, const std::string& file_id);

}
