/*
 * Adds and edits notes and sets publication layouts, with one run_kind overload per command type.
 * Each resolves its ids first, then changes ctx.project in place and returns an empty Status on
 * success. A new note is written in two places that must agree: an entry in file.notes, and its id
 * in the html of one block.
 */
#include "core/command_kinds.hpp"
#include "core/lookup.hpp"

namespace mirefold::core {

namespace {

void append_note(File& file, std::string id, const AddNote& command)
{
    if (!file.notes)
        file.notes.emplace();
    file.notes->push_back(Note { std::move(id), command.kind, command.text });
}

// Used when the command brings new blocks with a marker where the note goes. The blocks are
// replaced before the file is searched, so the marker is looked for in the new ones.
Status add_note_at_marker(CommandContext& ctx, const AddNote& command)
{
    MF_TRY_STATUS(replace_file_blocks(ctx.project, command.file_id, *command.blocks, ctx.timestamp));
    File* file = MF_TRY(resolved_file(ctx, command.file_id));
    std::vector<std::size_t> marked = count_insertion_markers(file->blocks);
    // Two markers fail just as none does, with the same message.
    if (marked.size() != 1)
        return fail("missing insertion marker");
    std::string id = MF_TRY(generate_id(ctx.ids));
    Block& block = file->blocks[marked.front()];
    block.html = fill_insertion_marker(block.html, id);
    append_note(*file, std::move(id), command);
    return {};
}

Status add_note_at_block(CommandContext& ctx, const AddNote& command)
{
    File* file = MF_TRY(resolved_file(ctx, command.file_id));
    std::optional<std::size_t> position;
    if (command.anchor_block_id)
        position = position_block(file->blocks, *command.anchor_block_id);
    if (!position)
        return fail("missing note anchor block");
    std::string id = MF_TRY(generate_id(ctx.ids));
    // The id is copied, not moved, because attach_note_anchor still needs it.
    append_note(*file, id, command);
    Block& block = file->blocks[*position];
    if (block.tag == "hr")
        return fail("Choose a text passage or table for the note.");
    return attach_note_anchor(block, id);
}

}

Status run_kind(CommandContext& ctx, const AddNote& command)
{
    // Stops on an unresolved file before either path changes anything.
    MF_TRY(resolved_file(ctx, command.file_id));
    if (command.blocks)
        return add_note_at_marker(ctx, command);
    return add_note_at_block(ctx, command);
}

Status run_kind(CommandContext& ctx, const UpdateNote& command)
{
    IdEntry entry = MF_TRY(resolve_command_target(ctx.index, command.note_id, { EntityKind::Note }));
    File* file = entry.owner_id ? find_file_from_root_mut(ctx.project, std::string(*entry.owner_id)) : nullptr;
    // A file without a notes list counts as a missing note.
    if (!file || !file->notes)
        return fail(missing_target_error(command.note_id));
    for (Note& note : *file->notes)
        if (note.id == command.note_id) {
            note.text = command.text;
            return {};
        }
    return fail(missing_target_error(command.note_id));
}

Status run_kind(CommandContext& ctx, const SetPublicationLayout& command)
{
    IdEntry entry = MF_TRY(resolve_command_target(ctx.index, command.target_id, { EntityKind::Project, EntityKind::Folder }));
    if (entry.entity_kind == EntityKind::Project) {
        ctx.project.publication = command.layout;
        return {};
    }
    Folder* folder = find_folder_node_mut(ctx.project.tree, command.target_id);
    if (!folder)
        return fail(missing_target_error(command.target_id));
    folder->publication = command.layout;
    return {};
}

}
