/*
 * Supports the publication notes block: it repairs the pickers' choices, lists what they offer,
 * and builds the commands for notes and layouts. settle_note_choices is meant to run before the
 * pickers and the layout are shown, since a document, passage or folder chosen earlier may have
 * left the project. Edits are not applied here; they leave as RunCommand actions.
 */
#include "toolpanel/publication_notes.hpp"

#include "core/chars.hpp"
#include "core/derived_text.hpp"
#include "core/lookup.hpp"
#include "core/text.hpp"
#include "editor/pickers.hpp"
#include "ui/formats.hpp"

#include <algorithm>

namespace mirefold::toolpanel {

namespace {

bool has_block(const core::File& file, const std::string& id)
{
    return std::ranges::any_of(file.blocks, [&](const core::Block& block) { return block.id == id; });
}

std::vector<editor::FolderChoice> manuscript_folders(const core::Project& project)
{
    std::vector<editor::FolderChoice> folders;
    editor::collect_folders(project.tree, folders);
    return folders;
}

bool is_layout_target(const core::Project& project, const std::string& id)
{
    // The project's own id stands for the whole project. The ids accepted here must stay the same
    // as those offered by layout_target_choices, or a picked scope would be reset at the next
    // repair.
    if (id == project.id)
        return true;
    auto folders = manuscript_folders(project);
    return std::ranges::any_of(folders, [&](const editor::FolderChoice& folder) { return folder.id == id; });
}

}

core::PublicationLayout default_publication_layout()
{
    return core::PublicationLayout { .author = "", .header = "{project}", .footer = "{page}", .suppress_first = true, .include_notes = false };
}

const core::File* settle_note_choices(ToolsPanelState& state, const core::Project& project)
{
    auto documents = manuscript_documents(project);
    // Returns before touching the state, so without documents the earlier choices, layout scope
    // included, stay as they were.
    if (documents.empty())
        return nullptr;
    auto chosen = std::ranges::find_if(documents, [&](const core::File* file) { return file->id == state.note_file; });
    const core::File* file = chosen == documents.end() ? documents.front() : *chosen;
    state.note_file = file->id;
    // Checked against the document settled just above, so the order matters. If the chosen
    // document is gone, the first one takes its place and a passage id it lacks is replaced by
    // that of its first block.
    if (!has_block(*file, state.note_block))
        state.note_block = file->blocks.empty() ? std::string() : file->blocks.front().id;
    if (!is_layout_target(project, state.layout_target))
        state.layout_target = project.id;
    return file;
}

std::vector<ui::Choice> note_file_choices(const core::Project& project)
{
    std::vector<ui::Choice> choices;
    for (const core::File* file : manuscript_documents(project))
        choices.push_back({ file->id, file->title });
    return choices;
}

std::vector<ui::Choice> note_block_choices(const core::File& file)
{
    std::vector<ui::Choice> choices;
    for (std::size_t i = 0; i < file.blocks.size(); ++i) {
        std::string text = ui::truncate_with_ellipsis(core::derived_text(file.blocks[i])->plain_text(file.blocks[i]), PASSAGE_LABEL_CHARS);
        // The number is only the position, counted from 1; the choice is stored by block id, so a
        // selected passage stays selected when others are inserted before it.
        choices.push_back({ file.blocks[i].id, "Passage " + std::to_string(i + 1) + ": " + text });
    }
    return choices;
}

std::vector<ui::Choice> layout_target_choices(const core::Project& project)
{
    std::vector<ui::Choice> choices { { project.id, "Entire project" } };
    for (const editor::FolderChoice& folder : manuscript_folders(project))
        choices.push_back({ folder.id, folder.title });
    return choices;
}

core::PublicationLayout shown_layout(const core::Project& project, const std::string& target)
{
    if (target == project.id)
        return project.publication.value_or(default_publication_layout());
    const core::Folder* folder = core::find_folder_node(project.tree, target);
    // A folder that no longer exists and one without a layout both end in the default.
    return folder && folder->publication ? *folder->publication : default_publication_layout();
}

bool can_attach_note(const ToolsPanelState& state)
{
    return !state.note_block.empty() && !core::trim_unicode_white(state.note_body).empty();
}

// Does not check can_attach_note itself, so callers must do so before calling.
void attach_note(ToolsPanelState& state, std::vector<ToolAction>& actions)
{
    std::string kind = state.endnote_selected ? "endnote" : "footnote";
    // Document and passage ids stay in the state, so another note can be attached to the same
    // place. No key is given at the end, unlike the edits below, which pass one per note or scope.
    actions.push_back(tool_action::RunCommand {
        core::AddNote { state.note_file, std::move(kind), std::move(state.note_body), state.note_block, std::nullopt }, std::nullopt });
    // The body was moved from, which leaves its content unspecified; clearing makes it reliably
    // empty.
    state.note_body.clear();
}

std::string note_label(const core::Note& note, std::size_t number) { return note.kind + " " + std::to_string(number); }

ToolAction note_text_action(const core::Note& note, std::string text)
{
    // The key contains the note's id, so edits to one note share a key while edits to different
    // notes do not.
    return tool_action::RunCommand { core::UpdateNote { note.id, std::move(text) }, "note:" + note.id };
}

ToolAction layout_action(const std::string& target, const core::PublicationLayout& layout)
{
    return tool_action::RunCommand { core::SetPublicationLayout { target, layout }, "layout:" + target };
}

std::uint64_t publication_total(const core::Project& project, std::uint64_t manuscript_words, bool include_notes)
{
    // With notes left out, the given word count is returned as it is. Otherwise 1000 manuscript
    // words and two notes of 12 and 8 words make 1020.
    if (!include_notes)
        return manuscript_words;
    std::uint64_t total = manuscript_words;
    for (const core::File* file : manuscript_documents(project)) {
        if (!file->notes)
            continue;
        for (const core::Note& note : *file->notes)
            total += core::count_words(note.text);
    }
    return total;
}

}
