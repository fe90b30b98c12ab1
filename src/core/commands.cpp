#include "core/commands.hpp"

#include "core/command_kinds.hpp"
#include "core/lookup.hpp"
#include "core/notes.hpp"

#include <algorithm>

namespace mirefold::core {

namespace {

// Rebuilds every file's notes from the anchors in its blocks, depth first.
Status prune_anchors_in(Folder& folder, IdAllocator& ids)
{
    for (ManuscriptNode& child : folder.children) {
        if (Folder* sub = std::get_if<Folder>(&child))
            MF_TRY_STATUS(prune_anchors_in(*sub, ids));
        else
            MF_TRY_STATUS(prune_file_anchors(std::get<File>(child), ids));
    }
    return {};
}

// Whether the anchor pass leaves every file below `folder` as it is. Only a file with notes, or
// with markup that mentions an anchor, can change; it is passed on a copy, and a pass that would
// need a fresh id counts as a change.
bool anchors_settled_in(const Folder& folder)
{
    for (const ManuscriptNode& child : folder.children) {
        if (const Folder* sub = std::get_if<Folder>(&child)) {
            if (!anchors_settled_in(*sub))
                return false;
            continue;
        }
        const File& file = std::get<File>(child);
        const bool mentions = std::ranges::any_of(file.blocks, [](const Block& block) { return mentions_note_anchor(block.html); });
        if (!file.notes && !mentions)
            continue;
        File passed = file;
        bool wanted_id = false;
        prune_note_anchors(passed, [&wanted_id] {
            wanted_id = true;
            return std::string("settling");
        });
        if (wanted_id || !(passed == file))
            return false;
    }
    return true;
}

}

ProjectState state_of_valid_project(const Project& project)
{
    return anchors_settled_in(project.tree) ? ProjectState::Settled : ProjectState::Unchecked;
}

std::string next_content_modified(const std::string& previous, std::int64_t command_millis)
{
    std::int64_t after_previous = parse_iso_millis(previous).value_or(command_millis) + 1;
    return iso_timestamp_from_millis(std::max(after_previous, command_millis));
}

Status prune_file_anchors(File& file, IdAllocator& ids)
{
    std::optional<std::string> error;
    prune_note_anchors(file, fresh_id_callback(ids, error));
    if (error)
        return fail(*error);
    return {};
}

Result<CommandOutcome> execute_command(const Project& project, const ProjectCommand& command)
{
    return apply_command(project, command, now_iso_timestamp(), [] { return new_uuid_text(); });
}

Result<CommandOutcome> apply_command(const Project& project, const ProjectCommand& command, std::string timestamp, IdGenerator generator)
{
    std::optional<std::int64_t> command_millis = parse_iso_millis(timestamp);
    if (!command_millis)
        return fail("invalid command timestamp");
    // The working copy equals the input, so the input is validated in its place: the index then
    // views texts that stay put while the command edits the copy.
    IdIndex index = MF_TRY(validate_project_lean(project));
    return apply_command_over_index(project, index, command, timestamp, *command_millis, std::move(generator));
}

Result<CommandOutcome> apply_command_over_index(const Project& project, const IdIndex& index, const ProjectCommand& command,
    const std::string& timestamp, std::int64_t command_millis, IdGenerator generator)
{
    CommandOutcome outcome { project, false, {} };
    Project& working = outcome.project;
    IdAllocator ids = id_allocator_over_index(index, std::move(generator));
    CommandContext ctx { working, index, ids, timestamp, outcome.copied_ids };
    MF_TRY_STATUS(std::visit([&](const auto& kind) { return run_kind(ctx, kind); }, command));
    MF_TRY_STATUS(prune_anchors_in(working.tree, ids));
    if (working == project)
        return outcome;
    working.content_modified = next_content_modified(project.content_modified, command_millis);
    if (!known_valid_after_change(project, index, working))
        MF_TRY(validate_project_lean(working));
    outcome.changed = true;
    return outcome;
}

}
