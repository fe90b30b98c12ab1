#pragma once

// What the project commands share: finding a command's target by id, placing nodes in a tree and giving
// copies new ids.

#include "core/model.hpp"
#include "core/notes.hpp"
#include "core/validate.hpp"
#include "platform/result.hpp"

#include <initializer_list>
#include <unordered_map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace mirefold::core {

inline constexpr const char* PENDING_NOTE_MARKER = "data-note-id=\"pending-publication-note\"";

// Old id to the id of its copy.
using IdRemap = std::unordered_map<std::string, std::string>;
using IdSet = std::unordered_set<std::string>;

std::string missing_target_error(const std::string& id);

// The id's entry when its kind is one of `allowed` (an empty list accepts every kind).
[[nodiscard]] Result<IdEntry> resolve_command_target(
    const IdIndex& index, const std::string& id, std::initializer_list<EntityKind> allowed);

// A folder, file, board folder or board reference that has a parent (the two roots are refused).
[[nodiscard]] Result<IdEntry> resolve_item_target(const IdIndex& index, const std::string& id);

[[nodiscard]] Status insert_tree_node(std::vector<ManuscriptNode>& children, std::optional<std::int64_t> index, ManuscriptNode node);
[[nodiscard]] Status insert_board_node(std::vector<BoardNode>& children, std::optional<std::int64_t> index, BoardNode node);

std::string remap_id(const IdRemap& map, const std::string& id);
[[nodiscard]] Result<std::string> remap_clipboard_endpoint(const IdSet& selection, const IdRemap& map, const std::string& id);

std::vector<std::size_t> count_insertion_markers(const std::vector<Block>& blocks);
std::string fill_insertion_marker(const std::string& html, const std::string& note_id);

const Note* find_note(const std::optional<std::vector<Note>>& notes, const std::string& id);

// Id rewriting of copied subtrees: an id the map holds becomes its copy's id, any other id stays.
void apply_id_remap_to_subtree(ManuscriptNode& node, const std::string& timestamp, const IdRemap& map);
void remap_block_note_ids(std::vector<Block>& blocks, const IdRemap& map);
void apply_id_remap_to_board_subtree(BoardNode& node, const IdRemap& map);

void remove_whiteboards_in_set(std::vector<Whiteboard>& whiteboards, const std::vector<std::string>& ids);
void remove_whiteboard(std::vector<Whiteboard>& whiteboards, const std::string& id);
void remove_card(std::vector<Card>& cards, const std::string& id);
void remove_cards_in_set(std::vector<Card>& cards, const IdSet& ids);
void remove_edges_of_card(std::vector<Edge>& edges, const std::string& id);
void remove_edges_touching_set(std::vector<Edge>& edges, const IdSet& ids);
void remove_links_touching_set(std::vector<Link>& links, const IdSet& ids);
void remove_link(std::vector<Link>& links, const std::string& id);
void remove_snapshot(std::vector<Snapshot>& versions, const std::string& id);

}
