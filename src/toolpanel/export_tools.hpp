#pragma once

// The Tools panel's export section: the formats, the scope and options, and the preview an export is saved
// from.

#include "toolpanel/tools_state.hpp"
#include "platform/result.hpp"
#include "store/library_store.hpp"
#include "ui/controls.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::toolpanel {

inline constexpr std::string_view STALE_EXPORT_TEXT = "The draft or display order changed. Refresh the export preview.";
inline constexpr std::string_view PREVIEW_READY_TEXT = "Preview ready. Exports include the listed document titles and bodies.";
inline constexpr std::string_view STALE_PREVIEW_WARNING = "The draft or options changed. Refresh the preview before downloading.";
inline constexpr std::string_view DEFAULT_EXPORT_FORMAT = "txt";
inline constexpr std::string_view DEFAULT_PAGE_PRESET = "a4";

// One choice of the "export-format" dropdown and what saving in it produces.
struct ExportFormat {
    std::string_view key;
    std::string_view choice_label;
    std::string_view label;
    std::string_view extension;
    bool open_after_saving = false;
};

// The five formats, in the dropdown's order.
std::span<const ExportFormat> export_formats();

// The format with the key; any other key saves plain text.
const ExportFormat& export_format(std::string_view key);

// A file made from the preview, ready for the save dialog.
struct ExportFile {
    std::string file_name;
    std::string bytes;
    std::string label;
    std::string extension;
    bool open_after_saving = false;
};

// "Entire manuscript" keyed by the root folder's id, then every folder and document of the
// manuscript in tree order, one em dash per level before its kind and title.
std::vector<ui::Choice> export_scope_choices(const core::Project& project);

// The choices' defaults, applied whenever the block is drawn: a scope that is no longer among the
// choices becomes the whole manuscript, an empty format "txt", an empty page preset "a4".
void settle_export_options(ToolsPanelState& state, const core::Project& project);

// Builds the preview of the chosen scope and order; a failure leaves the earlier preview and
// puts its sentence in the status line.
void refresh_export_preview(ToolsPanelState& state, const store::LibraryStore& store, bool binder_sorted_by_title);

// The test the block draws with: the preview matches the change counter, the scope and the order
// option. The binder's sort is not compared.
bool preview_is_current(const ToolsPanelState& state, std::uint64_t change_counter);

// Whether the save and print buttons can be pressed.
bool can_export_preview(const ToolsPanelState& state, std::uint64_t change_counter);

// The file of the chosen format made from the preview, after the strict test, which also compares
// the binder's sort when the preview followed the binder's order.
[[nodiscard]] Result<ExportFile> export_from_preview(
    const ToolsPanelState& state, std::uint64_t change_counter, bool binder_sorted_by_title);

// The print preview page made from the preview, after the strict test.
[[nodiscard]] Result<std::string> print_preview_html(
    const ToolsPanelState& state, std::uint64_t change_counter, bool binder_sorted_by_title);

// The preview box's first line: "3 documents · Manual manuscript order".
std::string export_summary_line(const ExportPreview& preview);

// One line per exported document: "1. Title", "Untitled document" for an empty title.
std::vector<std::string> export_order_lines(const ExportPreview& preview);

}
