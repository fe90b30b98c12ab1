/*
 * Turns the snapshot choices held in ToolsPanelState into text for the controls and into actions
 * on a list. Keeping or restoring a snapshot changes nothing in the project here: each appends a
 * RunCommand and right after it a Notice that confirms it, and the project changes only when
 * carry_out_tool_actions runs them.
 */
#include "toolpanel/snapshots.hpp"

#include "core/chars.hpp"
#include "core/text.hpp"
#include "ui/formats.hpp"

#include <fmt/format.h>

namespace mirefold::toolpanel {

std::string snapshot_hint()
{
    return fmt::format("Keep up to {} snapshots per document. The oldest is removed when the limit is reached. Restoring first saves "
                       "the current version as \u201cBefore restore\u201d.",
        SNAPSHOT_LIMIT);
}

const core::File* settle_snapshot_file(ToolsPanelState& state, const core::Project& project)
{
    auto files = manuscript_documents(project);
    if (files.empty())
        return nullptr;
    for (const core::File* file : files)
        if (file->id == state.snapshot_file)
            return file;
    // The fallback is written back, so a later call finds this id in the loop above as long as the
    // document exists.
    state.snapshot_file = files.front()->id;
    return files.front();
}

void pick_snapshot_file(ToolsPanelState& state) { state.snapshot_choice.clear(); }

void pick_snapshot_version(ToolsPanelState& state) { state.confirm_restore = false; }

std::string snapshot_count_line(const core::File& file)
{
    return fmt::format("{} words · {}/{} snapshots", core::count_words(core::file_plain_text(file)), file.versions.size(), SNAPSHOT_LIMIT);
}

void keep_snapshot(ToolsPanelState& state, const core::File& file, std::vector<ToolAction>& actions)
{
    std::string label(core::trim_unicode_white(state.snapshot_name));
    // A name of white space alone is trimmed to nothing and gets the default label too.
    if (label.empty())
        label = "Snapshot";
    // The notice has to follow its command directly, because the executor hides it only when the
    // action just before it was refused.
    actions.push_back(tool_action::RunCommand { core::CreateSnapshot { file.id, std::move(label) }, std::nullopt });
    actions.push_back(tool_action::Notice { std::string(SNAPSHOT_SAVED_TEXT), ConfirmsCommand::Yes });
    state.snapshot_name.clear();
}

std::vector<ui::Choice> snapshot_version_choices(const core::File& file)
{
    // The empty id equals a cleared snapshot_choice, which chosen_snapshot reads as no choice.
    std::vector<ui::Choice> choices { { "", "Choose a snapshot" } };
    for (auto& entry : ui::snapshot_choice_labels(file.versions))
        choices.push_back({ std::move(entry.id), std::move(entry.label) });
    return choices;
}

const core::Snapshot* chosen_snapshot(const ToolsPanelState& state, const core::File& file)
{
    if (state.snapshot_choice.empty())
        return nullptr;
    for (const core::Snapshot& snapshot : file.versions)
        if (snapshot.id == state.snapshot_choice)
            return &snapshot;
    // A choice that belongs to another document, or to a snapshot since removed, ends here.
    return nullptr;
}

std::string snapshot_preview_text(const core::Snapshot& snapshot)
{
    std::string text = core::blocks_plain_text(snapshot.blocks);
    if (text.empty())
        return "(Empty document)";
    return ui::truncate_with_ellipsis(text, SNAPSHOT_PREVIEW_CHARS);
}

std::string restore_question(const core::Snapshot& snapshot)
{
    return fmt::format("Restore \u201c{}\u201d? The current version will be saved first. Links to removed passages are cleaned up.", snapshot.label);
}

void review_restore(ToolsPanelState& state) { state.confirm_restore = true; }

void restore_snapshot(ToolsPanelState& state, const core::File& file, const core::Snapshot& snapshot, std::vector<ToolAction>& actions)
{
    actions.push_back(tool_action::RunCommand { core::RestoreSnapshot { file.id, snapshot.id }, std::nullopt });
    actions.push_back(tool_action::Notice { std::string(SNAPSHOT_RESTORED_TEXT), ConfirmsCommand::Yes });
    // Withdrawing the confirmation means the next restore has to be reviewed again.
    state.confirm_restore = false;
    state.snapshot_choice.clear();
}

}
