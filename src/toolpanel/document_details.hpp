#pragma once

// The Tools panel's details of the open document: its point of view, location, draft status, notes and tags.

#include "core/model.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirefold::toolpanel {

inline constexpr std::string_view NO_DOCUMENT_DETAILS_TEXT =
    "Open a document to see its point of view, location, draft status, notes and tags here.";

// The tags of a text written one per line: each line trimmed of white space, blank lines dropped;
// order, duplicates and letter case are kept. A carriage return before a line feed is dropped too.
std::vector<std::string> parse_tag_lines(std::string_view text);

// The document the focused pane shows, looked up in the manuscript; nothing when none is open or
// it is no longer there.
const core::File* details_document(const core::Project& project, const std::optional<std::string>& focused_id);

// Keeps the writer's text while it still reads as the stored tags of this file, so half-typed
// lines survive between frames; anything else (another file, tags changed elsewhere) shows the
// stored tags one per line.
void settle_tags_buffer(ToolsPanelState& state, const core::File& file);

// The command for an edit of any of the four metadata fields: it carries all four texts.
ToolAction metadata_action(const core::File& file, const core::Meta& meta);

// The command for an edit of the tags text: the tags it reads as.
ToolAction tags_action(const core::File& file, std::string_view text);

}
