/*
 * Turns the project into a flat list of linkable entries and builds the pickers, link commands and
 * link lists of the relationships section from it. Documents and their passages come first, then
 * boards and their cards, and later lookups go by id alone. Nothing here edits the project: adding
 * and removing append or return a command. Entries and links are handed out as pointers, which
 * hold only while the vector they lead into is unchanged.
 */
#include "toolpanel/relationships.hpp"

#include "core/chars.hpp"
#include "editor/pickers.hpp"

#include <algorithm>

namespace mirefold::toolpanel {

namespace {

constexpr std::string_view DOT = " \xC2\xB7 ";

void document_entries(const core::Project& project, std::vector<RelationshipEntry>& entries)
{
    std::vector<editor::LinkEndpointChoice> choices;
    std::string prefix = project.tree.title + " / ";
    for (const core::ManuscriptNode& child : project.tree.children)
        editor::collect_file_blocks(child, prefix, choices);
    // Holds the id of the last file seen, since a passage opens through its document. For file f1,
    // block b1, file f2, block b2, the passage b1 opens f1 and b2 opens f2. This relies on each
    // file coming before its own blocks.
    std::string document_id;
    for (editor::LinkEndpointChoice& choice : choices) {
        if (choice.type == "file")
            document_id = choice.id;
        entries.push_back({ choice.id, std::move(choice.label), choice.type, { OpenKind::DocumentItem, document_id } });
    }
}

void board_entries(const core::Project& project, std::vector<RelationshipEntry>& entries)
{
    for (const core::Whiteboard& board : project.whiteboards) {
        tool_action::OpenItem opens { OpenKind::BoardItem, board.id };
        entries.push_back({ board.id, "Board" + std::string(DOT) + board.title, "whiteboard", opens });
        // A card keeps its own id as the link's endpoint, but its opens action names the board it
        // lies on.
        for (const core::Card& card : board.nodes)
            entries.push_back({ card.id, "Card" + std::string(DOT) + board.title + " / " + card.title, "node", opens });
    }
}

}

std::vector<RelationshipEntry> relationship_entries(const core::Project& project)
{
    std::vector<RelationshipEntry> entries;
    document_entries(project, entries);
    board_entries(project, entries);
    return entries;
}

const RelationshipEntry* find_entry(const std::vector<RelationshipEntry>& entries, const std::string& id)
{
    // A linear search in which the first entry wins if two share an id.
    auto found = std::ranges::find(entries, id, &RelationshipEntry::id);
    return found == entries.end() ? nullptr : &*found;
}

const RelationshipEntry* link_source_entry(const ToolsPanelState& state, const std::vector<RelationshipEntry>& entries)
{
    return state.link_source.empty() ? nullptr : find_entry(entries, state.link_source);
}

std::vector<ui::Choice> link_source_choices(const std::vector<RelationshipEntry>& entries)
{
    std::vector<ui::Choice> choices { { "", "Choose writing or an idea" } };
    for (const RelationshipEntry& entry : entries)
        choices.push_back({ entry.id, entry.label });
    return choices;
}

std::vector<ui::Choice> link_target_choices(const std::vector<RelationshipEntry>& entries, const std::string& source_id)
{
    std::vector<ui::Choice> choices { { "", "Choose related material" } };
    // Leaving the source out of the list does not clear state.link_target. If b is the target and
    // then becomes the source, the state still holds b, and can_add_relationship is what refuses
    // it.
    for (const RelationshipEntry& entry : entries)
        if (entry.id != source_id)
            choices.push_back({ entry.id, entry.label });
    return choices;
}

// Does not check that a source exists; relationships_section returns before asking when there is
// none.
bool can_add_relationship(const ToolsPanelState& state, const std::vector<RelationshipEntry>& entries)
{
    return !state.link_target.empty() && state.link_target != state.link_source && find_entry(entries, state.link_target) != nullptr;
}

void add_relationship(ToolsPanelState& state, const std::vector<RelationshipEntry>& entries, std::vector<ToolAction>& actions)
{
    const RelationshipEntry* source = link_source_entry(state, entries);
    const RelationshipEntry* target = find_entry(entries, state.link_target);
    // Checked again here, so a missing end or a link from an item to itself adds nothing and
    // leaves the typed label in place.
    if (!source || !target || source->id == target->id)
        return;
    std::string_view label = core::trim_unicode_white(state.link_label);
    // The label is copied into the command before link_label is cleared below, as the trimmed text
    // may be a view of that same string. "  cites " is stored as "cites", and "   " as no label.
    core::AddLink link { { source->kind, source->id }, { target->kind, target->id },
        label.empty() ? std::nullopt : std::optional<std::string>(label) };
    actions.push_back(tool_action::RunCommand { std::move(link), std::nullopt });
    state.link_label.clear();
}

std::vector<const core::Link*> source_links(const core::Project& project, const std::string& source_id)
{
    std::vector<const core::Link*> links;
    // One test covers both ends, so a link from the source to itself is listed once.
    for (const core::Link& link : project.links)
        if (link.from.id == source_id || link.to.id == source_id)
            links.push_back(&link);
    return links;
}

const core::Endpoint& other_end(const core::Link& link, const std::string& source_id)
{
    // Expects a link that touches the source. For a link from a to b, asking from a gives b and
    // asking from b gives a; an unrelated id would give a.
    return link.from.id == source_id ? link.to : link.from;
}

ToolAction remove_link_action(const core::Link& link) { return tool_action::RunCommand { core::RemoveLink { link.id }, std::nullopt }; }

}
