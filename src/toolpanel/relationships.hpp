#pragma once

// The Tools panel's relationships between documents, passages, boards and cards.

#include "core/model.hpp"
#include "toolpanel/tool_actions.hpp"
#include "toolpanel/tools_state.hpp"
#include "ui/controls.hpp"

#include <string>
#include <vector>

namespace mirefold::toolpanel {

// One item a relationship can join: a document, a passage, a board or a card.
struct RelationshipEntry {
    std::string id;
    std::string label;
    // The endpoint type a link stores: "file", "block", "whiteboard" or "node".
    std::string kind;
    tool_action::OpenItem opens;

    bool operator==(const RelationshipEntry&) const = default;
};

// Every document with its passages in manuscript order, then every board with its cards.
std::vector<RelationshipEntry> relationship_entries(const core::Project& project);

const RelationshipEntry* find_entry(const std::vector<RelationshipEntry>& entries, const std::string& id);

// The chosen source; a choice that names no entry any more is left as it is, so the picker shows
// its placeholder until the writer picks again.
const RelationshipEntry* link_source_entry(const ToolsPanelState& state, const std::vector<RelationshipEntry>& entries);

// "link-source": the placeholder, then every entry.
std::vector<ui::Choice> link_source_choices(const std::vector<RelationshipEntry>& entries);
// "link-target": the placeholder, then every entry but the source.
std::vector<ui::Choice> link_target_choices(const std::vector<RelationshipEntry>& entries, const std::string& source_id);

bool can_add_relationship(const ToolsPanelState& state, const std::vector<RelationshipEntry>& entries);
// Adds the link from the source to the target with the trimmed label (none when blank), then
// empties the label; both choices stay.
void add_relationship(ToolsPanelState& state, const std::vector<RelationshipEntry>& entries, std::vector<ToolAction>& actions);

// The links that touch the source, in stored order.
std::vector<const core::Link*> source_links(const core::Project& project, const std::string& source_id);
// The end of the link that is not the source; a link from the source to itself gives its `to` end.
const core::Endpoint& other_end(const core::Link& link, const std::string& source_id);

ToolAction remove_link_action(const core::Link& link);

}
