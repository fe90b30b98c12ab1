#pragma once

// The command bodies, each run by the executor on its private working copy of the project.

#include "core/command_targets.hpp"
#include "core/commands.hpp"

namespace mirefold::core {

struct CommandContext {
    Project& project;
    const IdIndex& index;
    IdAllocator& ids;
    const std::string& timestamp;
    CopiedIds& copied_ids;
};

// contentModified for a change at `command_millis`: never at or before the previous one.
std::string next_content_modified(const std::string& previous, std::int64_t command_millis);

// The anchor pass of one file: its notes rebuilt from the anchors in its blocks.
[[nodiscard]] Status prune_file_anchors(File& file, IdAllocator& ids);

// apply_command once the input has given its index, by validation or as a settled project.
[[nodiscard]] Result<CommandOutcome> apply_command_over_index(const Project& project, const IdIndex& index,
    const ProjectCommand& command, const std::string& timestamp, std::int64_t command_millis, IdGenerator generator);

// Replaces the file's blocks, stamps its `modified` and drops the relationships to blocks that are gone.
[[nodiscard]] Status replace_file_blocks(Project& project, const std::string& file_id, std::vector<Block> blocks,
    const std::string& timestamp);

// Appends a snapshot of the file's current blocks and notes, keeping at most the last 25.
[[nodiscard]] Status create_file_snapshot(File& file, std::string label, const std::string& timestamp, IdAllocator& ids);

// The file (kind 2) that an id resolved against the index names.
[[nodiscard]] Result<File*> resolved_file(CommandContext& ctx, const std::string& file_id);
[[nodiscard]] Result<Whiteboard*> resolved_whiteboard(CommandContext& ctx, const std::string& board_id);

[[nodiscard]] Status run_kind(CommandContext& ctx, const AddNote& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const UpdateNote& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const SetPublicationLayout& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const ReplaceText& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const InsertItem& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const MoveItem& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const DuplicateItem& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const DeleteItem& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const ReplaceDocument& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const MergeBlocks& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const CreateSnapshot& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const RestoreSnapshot& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const CreateBoard& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const AddCard& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const DeleteCards& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const PasteCards& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const UpdateCard& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const UpdateFileMetadata& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const Rename& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const AddEdge& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const AddLink& command);
[[nodiscard]] Status run_kind(CommandContext& ctx, const RemoveLink& command);

}
