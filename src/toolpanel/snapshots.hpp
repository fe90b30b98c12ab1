#pragma once

// The Tools panel's snapshots of a document: keeping one, previewing it and restoring it.

#include "core/model.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "ui/controls.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::toolpanel {

// A document keeps at most this many snapshots; the oldest goes first.
inline constexpr std::size_t SNAPSHOT_LIMIT = 25;
// The preview shows at most this many characters of the snapshot's text.
inline constexpr std::size_t SNAPSHOT_PREVIEW_CHARS = 1500;
inline constexpr std::string_view SNAPSHOT_SAVED_TEXT = "Snapshot saved with this document.";
inline constexpr std::string_view SNAPSHOT_RESTORED_TEXT = "Snapshot restored; the previous draft was saved first.";

// The hint that opens the section, naming the limit.
std::string snapshot_hint();

// The chosen document, falling back to the first one when the choice names none (the chosen
// snapshot stays); nothing when the manuscript has no document.
const core::File* settle_snapshot_file(ToolsPanelState& state, const core::Project& project);

// The writer picked a document in the "snapshot-file" dropdown, the same one too.
void pick_snapshot_file(ToolsPanelState& state);

// The writer picked a row of the "snapshot-version" dropdown.
void pick_snapshot_version(ToolsPanelState& state);

// "1204 words · 3/25 snapshots", counted from the document as stored.
std::string snapshot_count_line(const core::File& file);

// "Keep document snapshot": the trimmed name (or "Snapshot") as a new snapshot, then its notice.
void keep_snapshot(ToolsPanelState& state, const core::File& file, std::vector<ToolAction>& actions);

// "Choose a snapshot" (an empty value), then the document's snapshots newest first.
std::vector<ui::Choice> snapshot_version_choices(const core::File& file);

// The snapshot the choice names, nothing when it names none of the document's.
const core::Snapshot* chosen_snapshot(const ToolsPanelState& state, const core::File& file);

// The snapshot's text for the preview box, shortened; "(Empty document)" for no text at all.
std::string snapshot_preview_text(const core::Snapshot& snapshot);

// The confirmation line shown before a restore.
std::string restore_question(const core::Snapshot& snapshot);

// "Review snapshot restore": the confirmation shows from the next frame.
void review_restore(ToolsPanelState& state);

// "Restore reviewed snapshot": the restore, then its notice; the choice is emptied.
void restore_snapshot(ToolsPanelState& state, const core::File& file, const core::Snapshot& snapshot, std::vector<ToolAction>& actions);

}
