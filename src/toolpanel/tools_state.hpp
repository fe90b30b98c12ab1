#pragma once

// What the Tools panel keeps between frames: the chosen tab and the state of each section.

#include "core/progress.hpp"
#include "core/search.hpp"
#include "export/document.hpp"
#include "store/library_store.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirefold::toolpanel {

// The five tabs of the Tools panel, in the order of their numbers.
enum class ToolTab : std::uint8_t {
    SearchAndSnapshots = 0,
    NotesAndDetails = 1,
    Connections = 2,
    WritingProgress = 3,
    ExportAndRecovery = 4,
};

inline constexpr int TOOL_TAB_COUNT = 5;

// The tab with that number; nothing for a number outside 0 to 4 (the closed panel).
std::optional<ToolTab> tool_tab_from_index(std::optional<int> index);

// The title the panel header shows for the tab.
std::string_view tool_tab_title(ToolTab tab);

// The heading that opens the tab's body.
std::string_view tool_tab_heading(ToolTab tab);

// One change of a reviewed replacement as the writer reads it: the text around the match now, and
// around its replacement afterwards.
struct ReviewChange {
    std::string before;
    std::string after;

    bool operator==(const ReviewChange&) const = default;
};

// One manuscript document that a reviewed replacement changes, with its plain text now and after.
struct ReviewRow {
    std::string title;
    std::string before;
    std::uint64_t count = 0;
    std::string after;
    // Each match in the document, in order.
    std::vector<ReviewChange> changes;

    bool operator==(const ReviewRow&) const = default;
};

// A replacement computed for the writer to read, with everything needed to apply exactly it.
struct ReplaceReview {
    std::string query;
    std::string replacement;
    std::string reviewed_modified;
    std::vector<ReviewRow> rows;
    std::optional<std::string> scope;
    bool match_case = false;
    bool whole_words = false;
    std::uint64_t total = 0;

    bool operator==(const ReplaceReview&) const = default;
};

// The export the writer last previewed; files are saved and printed only from it.
struct ExportPreview {
    std::string scope;
    exporter::ExportDocument document;
    std::uint64_t change_counter = 0;
    bool use_binder_order = false;
    bool title_order = false;
};

// The writing progress as the Writing progress tab last read it, keyed by the store's change
// counter and saved revision.
struct ToolsProgressCache {
    std::uint64_t change_counter = 0;
    std::uint64_t revision = 0;
    std::optional<core::Progress> progress;
};

// A hit that gets a card: its entry among the kept search entries, which live as long as the hits
// found in them, and where its first match is; the excerpt is cut only when the card is drawn.
struct ShownSearchHit {
    const core::SearchEntry* entry = nullptr;
    core::MatchRange first;
    std::uint64_t match_count = 0;

    bool operator==(const ShownSearchHit&) const = default;
};

// What one frame's search shows: every hit is counted, only those that get a card are kept.
struct ProjectSearchHits {
    // The first SEARCH_CARD_LIMIT hits, in entry order.
    std::vector<ShownSearchHit> shown;
    // Every hit, shown or not.
    std::size_t total = 0;
};

// The hits of the last search with what they were searched for: the same query and options over
// the same change of the project give the same hits, so the frames in between draw these.
struct KeptSearchHits {
    std::string query;
    bool match_case = false;
    bool whole_words = false;
    std::uint64_t change_counter = 0;
    ProjectSearchHits hits;
};

// What every tab of the Tools panel keeps between frames for the open project; in memory only,
// and put back to its initial values whenever another project becomes the open one.
struct ToolsPanelState {
    bool word_count_cached = false;
    std::uint64_t word_count_counter = 0;
    std::uint64_t word_count = 0;
    std::string search_query;
    std::string replacement_text;
    std::string replace_scope;
    std::string snapshot_file;
    std::string snapshot_name;
    std::string snapshot_choice;
    std::string note_file;
    std::string note_block;
    std::string note_body;
    std::string layout_target;
    std::string link_source;
    std::string link_target;
    std::string link_label;
    std::string export_scope;
    std::string export_format;
    std::string page_preset;
    std::string status_message;
    std::optional<ReplaceReview> replace_review;
    std::optional<std::string> goal_text;
    std::optional<ExportPreview> export_preview;
    std::optional<std::pair<std::string, std::string>> tags_buffer;
    std::uint64_t search_entries_counter = 0;
    std::optional<std::vector<core::SearchEntry>> search_entries;
    std::optional<KeptSearchHits> search_hits;
    // How many times the hits were searched for, rather than drawn from those kept.
    std::uint64_t searches_run = 0;
    ToolsProgressCache progress_cache;
    bool match_case = false;
    bool whole_words = false;
    bool confirm_restore = false;
    bool endnote_selected = false;
    bool use_binder_order = false;
    bool use_page_boundaries = false;
    bool focus_search = false;
};

// The manuscript documents in tree order.
std::vector<const core::File*> manuscript_documents(const core::Project& project);

// The open project's manuscript word count, counted again only when the store's change counter
// moved since the last count. Zero without an open project.
std::uint64_t cached_word_count(ToolsPanelState& state, const store::LibraryStore& store);

// The searchable entries of the open project, collected again only when the store's change
// counter moved since they were collected.
const std::vector<core::SearchEntry>& cached_search_entries(ToolsPanelState& state, const store::LibraryStore& store);

}
