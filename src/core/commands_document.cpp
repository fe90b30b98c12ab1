/*
 * Applies the commands that edit one manuscript file, plus find-and-replace, which may edit
 * several. Handlers that change blocks hand a complete new block list to replace_file_blocks,
 * which also keeps the project's links in step, and snapshots are taken through
 * create_file_snapshot. Notes are not matched to their anchors here: the callers run the anchor
 * pass once the handler has succeeded.
 */
#include "core/command_kinds.hpp"
#include "core/derived_text.hpp"
#include "core/lookup.hpp"
#include "core/replace.hpp"

namespace mirefold::core {

namespace {

constexpr std::size_t SNAPSHOT_RETENTION = 25;

}

Result<File*> resolved_file(CommandContext& ctx, const std::string& file_id)
{
    MF_TRY(resolve_command_target(ctx.index, file_id, { EntityKind::File }));
    File* file = find_file_from_root_mut(ctx.project, file_id);
    if (!file)
        return fail(missing_target_error(file_id));
    return file;
}

// Blocks are matched by id. If a file holding a, b, c gets a, c, d, then b counts as removed and
// links touching b go, while links to a and c stay.
Status replace_file_blocks(Project& project, const std::string& file_id, std::vector<Block> blocks, const std::string& timestamp)
{
    File* file = find_file_from_root_mut(project, file_id);
    if (!file)
        return fail(missing_target_error(file_id));
    IdSet kept;
    for (const Block& block : blocks)
        kept.insert(block.id);
    IdSet removed;
    // This and the next call read the old blocks, so both must come before the move that
    // overwrites them.
    collect_removed_block_ids(file->blocks, kept, removed);
    carry_derived_texts(file->blocks, blocks);
    file->blocks = std::move(blocks);
    file->modified = timestamp;
    remove_links_touching_set(project.links, removed);
    return {};
}

Status create_file_snapshot(File& file, std::string label, const std::string& timestamp, IdAllocator& ids)
{
    std::string id = MF_TRY(generate_id(ids));
    file.versions.push_back(Snapshot { std::move(id), timestamp, std::move(label), file.blocks, file.notes });
    // Snapshots are appended, so the oldest are at the front: with 26, one is erased and 25 stay.
    // The push and the erase both invalidate pointers into file.versions.
    if (file.versions.size() > SNAPSHOT_RETENTION)
        file.versions.erase(file.versions.begin(),
            file.versions.begin() + static_cast<std::ptrdiff_t>(file.versions.size() - SNAPSHOT_RETENTION));
    file.modified = timestamp;
    return {};
}

Status run_kind(CommandContext& ctx, const ReplaceDocument& command)
{
    MF_TRY(resolved_file(ctx, command.file_id));
    return replace_file_blocks(ctx.project, command.file_id, command.blocks, ctx.timestamp);
}

Status run_kind(CommandContext& ctx, const MergeBlocks& command)
{
    File* file = MF_TRY(resolved_file(ctx, command.file_id));
    auto removed = position_block(file->blocks, command.removed_block_id);
    auto kept = position_block(file->blocks, command.kept_block_id);
    // Either block may come first: positions 3 and 4 pass in both orders. The same id given twice
    // is refused, since no position is its own neighbour.
    if (!removed || !kept || (*removed + 1 != *kept && *kept + 1 != *removed))
        return fail("merge requires two adjacent blocks in the same file");
    std::vector<Block> blocks = file->blocks;
    // Must come before the erase, which shifts later blocks down: with removed at 2 and kept at 3,
    // the kept block ends up at 2.
    blocks[*kept].html = command.html;
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(*removed));
    return replace_file_blocks(ctx.project, command.file_id, std::move(blocks), ctx.timestamp);
}

Status run_kind(CommandContext& ctx, const CreateSnapshot& command)
{
    File* file = MF_TRY(resolved_file(ctx, command.file_id));
    return create_file_snapshot(*file, command.label.value_or("Snapshot"), ctx.timestamp, ctx.ids);
}

Status run_kind(CommandContext& ctx, const RestoreSnapshot& command)
{
    File* file = MF_TRY(resolved_file(ctx, command.file_id));
    const Snapshot* snapshot = find_snapshot(file->versions, command.snapshot_id);
    if (!snapshot)
        return fail("snapshot does not belong to this file");
    // Copied out because the "Before restore" snapshot changes file->versions, where this pointer
    // leads. With 25 snapshots held, restoring the oldest would even push out the one being
    // restored.
    std::vector<Block> blocks = snapshot->blocks;
    std::vector<Note> notes = snapshot->notes.value_or(std::vector<Note> {});
    MF_TRY_STATUS(create_file_snapshot(*file, "Before restore", ctx.timestamp, ctx.ids));
    MF_TRY_STATUS(replace_file_blocks(ctx.project, command.file_id, std::move(blocks), ctx.timestamp));
    // A file without notes stays without a list when the snapshot has none either; otherwise the
    // snapshot's notes replace the file's, even with an empty list.
    if (!notes.empty() || file->notes)
        file->notes = std::move(notes);
    return {};
}

Status run_kind(CommandContext& ctx, const UpdateFileMetadata& command)
{
    File* file = MF_TRY(resolved_file(ctx, command.file_id));
    if (command.title)
        file->title = *command.title;
    // Tags and meta are replaced whole, not merged with the old ones.
    if (command.tags)
        file->tags = *command.tags;
    if (command.meta)
        file->meta = *command.meta;
    file->modified = ctx.timestamp;
    return {};
}

Status run_kind(CommandContext& ctx, const ReplaceText& command)
{
    // Each change moves content_modified at least a millisecond past its previous value, so an
    // equal stamp means the text is still the one reviewed.
    if (command.reviewed_content_modified != ctx.project.content_modified)
        return fail("project changed since replacement review; review again");
    if (command.query.empty() || !within_utf16_length(command.query, 1000)
        || !within_utf16_length(command.replacement, 10000))
        return fail("invalid replacement text");
    if (command.scope.file_scope)
        MF_TRY(resolved_file(ctx, *command.scope.file_scope));
    ReplaceOptions options { command.scope.file_scope, command.scope.match_case, command.scope.whole_words };
    // The plan is worked out in full before the first file is edited; a plan without files leaves
    // the project as it is.
    ReplacementPlan plan = plan_scope_replacement(ctx.project, command.query, command.replacement, options);
    for (FileReplacement& replacement : plan.files)
        MF_TRY_STATUS(replace_file_blocks(ctx.project, replacement.file_id, std::move(replacement.blocks), ctx.timestamp));
    return {};
}

}
