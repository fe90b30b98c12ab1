#include "core/command_kinds.hpp"
#include "core/lookup.hpp"
#include "core/text.hpp"

#include <algorithm>

namespace mirefold::core {

namespace {

// The one file or board a command works on, with the links beside it. In a valid project every id
// names one entity, so finding it by kind in its place says what the index would.
struct LocalPart {
    File* file = nullptr;
    std::string folder_id;
    Whiteboard* whiteboard = nullptr;
};

template<class Match>
File* file_where(Folder& folder, std::string& folder_id, const Match& match)
{
    for (ManuscriptNode& child : folder.children) {
        if (Folder* sub = std::get_if<Folder>(&child)) {
            if (File* found = file_where(*sub, folder_id, match))
                return found;
            continue;
        }
        File& file = std::get<File>(child);
        if (match(file)) {
            folder_id = folder.id;
            return &file;
        }
    }
    return nullptr;
}

// The part a command is confined to; none for commands that reach further (the tree, several
// files, links alone) or whose target is not there, which the full path then words.
struct PartOf {
    Project& project;

    std::optional<LocalPart> file(const std::string& id) const
    {
        LocalPart part;
        part.file = file_where(project.tree, part.folder_id, [&](const File& f) { return f.id == id; });
        return part.file ? std::optional(part) : std::nullopt;
    }

    std::optional<LocalPart> board(const std::string& id) const
    {
        Whiteboard* board = find_whiteboard(project.whiteboards, id);
        return board ? std::optional(LocalPart { nullptr, {}, board }) : std::nullopt;
    }

    std::optional<LocalPart> board_of_card(const std::string& card_id) const
    {
        auto holds = [&](const Whiteboard& w) { return std::ranges::any_of(w.nodes, [&](const Card& c) { return c.id == card_id; }); };
        auto it = std::ranges::find_if(project.whiteboards, holds);
        return it == project.whiteboards.end() ? std::nullopt : std::optional(LocalPart { nullptr, {}, &*it });
    }

    std::optional<LocalPart> operator()(const AddNote& c) const { return file(c.file_id); }
    std::optional<LocalPart> operator()(const ReplaceDocument& c) const { return file(c.file_id); }
    std::optional<LocalPart> operator()(const MergeBlocks& c) const { return file(c.file_id); }
    std::optional<LocalPart> operator()(const CreateSnapshot& c) const { return file(c.file_id); }
    std::optional<LocalPart> operator()(const RestoreSnapshot& c) const { return file(c.file_id); }
    std::optional<LocalPart> operator()(const UpdateFileMetadata& c) const { return file(c.file_id); }
    std::optional<LocalPart> operator()(const AddCard& c) const { return board(c.board_id); }
    std::optional<LocalPart> operator()(const DeleteCards& c) const { return board(c.board_id); }
    std::optional<LocalPart> operator()(const PasteCards& c) const { return board(c.board_id); }
    std::optional<LocalPart> operator()(const AddEdge& c) const { return board(c.board_id); }
    std::optional<LocalPart> operator()(const UpdateCard& c) const { return board_of_card(c.card_id); }

    std::optional<LocalPart> operator()(const ReplaceText& c) const
    {
        return c.scope.file_scope ? file(*c.scope.file_scope) : std::nullopt;
    }

    std::optional<LocalPart> operator()(const UpdateNote& c) const
    {
        LocalPart part;
        part.file = file_where(project.tree, part.folder_id, [&](const File& f) {
            return f.notes && std::ranges::any_of(*f.notes, [&](const Note& n) { return n.id == c.note_id; });
        });
        return part.file ? std::optional(part) : std::nullopt;
    }

    std::optional<LocalPart> operator()(const Rename& c) const
    {
        if (auto part = file(c.target_id))
            return part;
        if (auto part = board(c.target_id))
            return part;
        return board_of_card(c.target_id);
    }

    template<class Other>
    std::optional<LocalPart> operator()(const Other&) const
    {
        return std::nullopt;
    }
};

// The command on its one part in place. The part and the links are copied first: the copies keep
// what the index views while the command edits the originals, and are put back on a refusal.
Result<CommandEffect> apply_to_part(Project& project, LocalPart part, const ProjectCommand& command,
    const std::string& timestamp, std::int64_t command_millis, IdGenerator generator)
{
    std::optional<File> file_before;
    std::optional<Whiteboard> board_before;
    if (part.file)
        file_before = *part.file;
    else
        board_before = *part.whiteboard;
    std::vector<Link> links_before = project.links;
    const std::string modified_before = project.content_modified;
    IndexStandIns stand_ins { file_before ? &*file_before : nullptr, board_before ? &*board_before : nullptr, &links_before };
    // The command resolves nothing inside the other files, so their content stays out of the index;
    // the ids it brings in are looked for there instead.
    const IdIndex index = index_valid_project(project, stand_ins, IndexReach::OutsideFileContent);
    const std::string_view own_file = file_before ? std::string_view(file_before->id) : std::string_view();
    IdAllocator ids = id_allocator_over_index(index, std::move(generator));
    ids.also_in_use = [&](std::string_view id) {
        return find_any_id(index, id) || other_files_hold(project.tree, own_file, { id });
    };
    CommandEffect effect;
    CommandContext ctx { project, index, ids, timestamp, effect.copied_ids };
    auto refuse = [&](std::string error) -> Result<CommandEffect> {
        if (part.file)
            *part.file = std::move(*file_before);
        else
            *part.whiteboard = std::move(*board_before);
        project.links = std::move(links_before);
        project.content_modified = modified_before;
        return fail(std::move(error));
    };

    Status ran = std::visit([&](const auto& kind) { return run_kind(ctx, kind); }, command);
    if (ran && part.file)
        ran = prune_file_anchors(*part.file, ids);
    if (!ran)
        return refuse(std::move(ran).error());
    bool part_same = part.file ? *part.file == *file_before : *part.whiteboard == *board_before;
    if (part_same && project.links == links_before)
        return effect;

    project.content_modified = next_content_modified(modified_before, command_millis);
    LocalChange change { part.file, part.folder_id, part.whiteboard, &links_before, IndexReach::OutsideFileContent };
    if (!known_valid_after_local_change(index, change, project))
        if (auto valid = validate_project_lean(project); !valid)
            return refuse(std::move(valid).error());
    effect.changed = true;
    if (part.file && !part_same)
        effect.word_change = file_word_change(*file_before, *part.file);
    return effect;
}

// The command on a copy that then takes the project's place: for an input not known valid, which is
// validated whole first, and for commands that reach beyond one part.
Result<CommandEffect> apply_to_copy(Project& project, ProjectState state, const ProjectCommand& command,
    const std::string& timestamp, std::int64_t command_millis, IdGenerator generator)
{
    Result<CommandOutcome> outcome = [&]() -> Result<CommandOutcome> {
        if (state == ProjectState::Unchecked)
            return apply_command(project, command, timestamp, std::move(generator));
        const IdIndex index = index_valid_project(project);
        return apply_command_over_index(project, index, command, timestamp, command_millis, std::move(generator));
    }();
    if (!outcome)
        return fail(std::move(outcome).error());
    CommandEffect effect { outcome->changed, std::move(outcome->copied_ids), 0 };
    if (effect.changed) {
        effect.word_change = net_word_change(project, outcome->project);
        project = std::move(outcome->project);
    }
    return effect;
}

}

Result<CommandEffect> apply_command_in_place(Project& project, ProjectState state, const ProjectCommand& command,
    std::string timestamp, IdGenerator generator)
{
    std::optional<std::int64_t> command_millis = parse_iso_millis(timestamp);
    if (!command_millis)
        return fail("invalid command timestamp");
    if (state == ProjectState::Settled)
        if (std::optional<LocalPart> part = std::visit(PartOf { project }, command))
            return apply_to_part(project, std::move(*part), command, timestamp, *command_millis, std::move(generator));
    return apply_to_copy(project, state, command, timestamp, *command_millis, std::move(generator));
}

Result<CommandEffect> execute_command_in_place(Project& project, ProjectState state, const ProjectCommand& command)
{
    return apply_command_in_place(project, state, command, now_iso_timestamp(), [] { return new_uuid_text(); });
}

}
