#pragma once

// The project commands the editor, binder and boards send, each one change to the project, with what it gives
// back.

#include "core/command_targets.hpp"
#include "core/ids.hpp"
#include "core/model.hpp"
#include "core/project_state.hpp"
#include "platform/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirefold::core {

// A position in a child list; absent appends.
using ChildIndex = std::optional<std::int64_t>;

using InsertedNode = std::variant<ManuscriptNode, BoardNode>;

// Where a find-and-replace runs: one file, or every manuscript file when `file_scope` is absent.
struct ReplaceScope {
    std::optional<std::string> file_scope;
    bool match_case = false;
    bool whole_words = false;
};

struct AddNote {
    std::string file_id;
    std::string kind;
    std::string text;
    std::optional<std::string> anchor_block_id;
    // The file's new blocks holding the pending-note marker; absent for the block form.
    std::optional<std::vector<Block>> blocks;
};

struct UpdateNote {
    std::string note_id;
    std::string text;
};

struct SetPublicationLayout {
    std::string target_id;
    std::optional<PublicationLayout> layout;
};

struct ReplaceText {
    std::string reviewed_content_modified;
    std::string query;
    std::string replacement;
    ReplaceScope scope;
};

struct InsertItem {
    std::string parent_id;
    ChildIndex index;
    InsertedNode node;
};

struct MoveItem {
    std::string item_id;
    std::string destination_id;
    ChildIndex index;
};

struct DuplicateItem {
    std::string item_id;
    std::string destination_id;
    ChildIndex index;
};

struct DeleteItem {
    std::string target_id;
};

struct ReplaceDocument {
    std::string file_id;
    std::vector<Block> blocks;
};

struct MergeBlocks {
    std::string file_id;
    std::string removed_block_id;
    std::string kept_block_id;
    std::string html;
};

struct CreateSnapshot {
    std::string file_id;
    std::optional<std::string> label;
};

struct RestoreSnapshot {
    std::string file_id;
    std::string snapshot_id;
};

struct CreateBoard {
    std::string parent_id;
    ChildIndex index;
    Whiteboard whiteboard;
};

struct AddCard {
    std::string board_id;
    Card card;
};

struct DeleteCards {
    std::string board_id;
    std::vector<std::string> card_ids;
};

struct PasteCards {
    std::string board_id;
    std::vector<Card> cards;
    std::vector<Edge> edges;
    std::vector<Link> links;
};

struct UpdateCard {
    std::string card_id;
    std::optional<std::string> type;
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<std::vector<std::string>> tags;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> w;
    std::optional<double> h;
};

struct UpdateFileMetadata {
    std::string file_id;
    std::optional<std::string> title;
    std::optional<std::vector<std::string>> tags;
    std::optional<Meta> meta;
};

struct Rename {
    std::string target_id;
    std::string title;
};

struct AddEdge {
    std::string board_id;
    std::string from;
    std::string to;
    std::optional<std::string> label;
};

struct AddLink {
    Endpoint from;
    Endpoint to;
    std::optional<std::string> label;
};

struct RemoveLink {
    std::string link_id;
};

// One change to a project; the alternatives keep the order of the command kinds.
using ProjectCommand = std::variant<AddNote, UpdateNote, SetPublicationLayout, ReplaceText, InsertItem, MoveItem,
    DuplicateItem, DeleteItem, ReplaceDocument, MergeBlocks, CreateSnapshot, RestoreSnapshot, CreateBoard, AddCard,
    DeleteCards, PasteCards, UpdateCard, UpdateFileMetadata, Rename, AddEdge, AddLink, RemoveLink>;

// Source id to the id of its copy, for DuplicateItem and PasteCards.
using CopiedIds = IdRemap;

struct CommandOutcome {
    Project project;
    bool changed = false;
    CopiedIds copied_ids;
};

// What a command applied in place did; the words are the manuscript's net change.
struct CommandEffect {
    bool changed = false;
    CopiedIds copied_ids;
    std::int64_t word_change = 0;
};

// Applies the command with the current time and random UUIDs as fresh ids.
[[nodiscard]] Result<CommandOutcome> execute_command(const Project& project, const ProjectCommand& command);

// Applies the command to a copy of the project: the input is never changed, and a project that comes
// back has passed validation.
[[nodiscard]] Result<CommandOutcome> apply_command(
    const Project& project, const ProjectCommand& command, std::string timestamp, IdGenerator generator);

// The same command on the project itself: the refusals, the project and the effect are those of
// apply_command, and a refused command leaves the project as it was. A settled project is not
// validated again, and a command on one file or one board copies, checks and counts that part only.
[[nodiscard]] Result<CommandEffect> apply_command_in_place(Project& project, ProjectState state,
    const ProjectCommand& command, std::string timestamp, IdGenerator generator);

// What is known of a project that passed validation: settled when a command's anchor pass would
// leave every file as it is, so the first command after opening need not go over the whole project.
[[nodiscard]] ProjectState state_of_valid_project(const Project& project);

// The same with the current time and random UUIDs.
[[nodiscard]] Result<CommandEffect> execute_command_in_place(Project& project, ProjectState state, const ProjectCommand& command);

}
