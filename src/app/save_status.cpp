/*
 * Turns the store's save state, the editor's unsaved edits and any held error into one text and
 * colour, and draws them as a dot with a label. The overload taking the store gathers the inputs
 * and leaves the choice to the other one. Label and slot width measure text through the same
 * helper, so that they agree.
 */
#include "app/save_status.hpp"

#include "ui/label.hpp"

#include <algorithm>
#include <imgui.h>

namespace mirefold::app {

using store::SaveState;
using Role = ui::PaletteRole;

// The order decides: a conflict beats a failed save, and both beat unsaved edits. The error flag
// matters only for the two settled states.
SaveStatus save_status(SaveState state, bool document_dirty, bool save_error, const ui::Palette& p)
{
    SaveStatus failed { NOT_SAVED_TEXT, p[Role::Danger] };
    if (state == SaveState::WindowConflict)
        return { CONFLICT_TEXT, p[Role::Danger] };
    if (state == SaveState::SaveFailed)
        return failed;
    if (document_dirty)
        return { SAVING_TEXT, SAVING_AMBER };
    switch (state) {
    case SaveState::NoProject:
        return save_error ? failed : SaveStatus { OPENED_TEXT, SAVED_GREEN };
    case SaveState::Saved:
        return save_error ? failed : SaveStatus { SAVED_TEXT, SAVED_GREEN };
    default:
        return { SAVING_TEXT, SAVING_AMBER };
    }
}

// Refused edits come before everything else, even a window conflict.
SaveStatus save_status(const store::LibraryStore& store, bool document_dirty, bool edits_refused, const ui::Palette& p)
{
    if (edits_refused)
        return { NOT_SAVED_TEXT, p[Role::Danger] };
    return save_status(store.save_state, document_dirty, holds_save_error(store), p);
}

// An error held while no project is open does not count as a failed save.
bool holds_save_error(const store::LibraryStore& store) { return store.error.has_value() && store.project.has_value(); }

namespace {

// The dot is 6 wide and the gap 6, matching the offsets used when painting the label.
constexpr float DOT_AND_GAP = 12;

ui::Galley status_galley(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    return ui::label_galley(shell, text, ui::FACE_SMALL, p[Role::Muted]);
}

}

// Painting on the draw list does not move the cursor, so the closing dummy item claims the space.
// Text 90 wide takes 102 unless the slot is wider.
void save_status_label(ui::Shell& shell, const ui::Palette& p, const SaveStatus& status, float slot_width)
{
    ImVec2 pos = ImGui::GetCursorScreenPos();
    float height = ImGui::GetFrameHeight();
    ui::Galley text = status_galley(shell, p, status.text);
    float mid = pos.y + height / 2;
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(pos.x + 3, mid), 3, status.color);
    ui::paint_galley(shell, text, pos.x + 6 + 6, mid - text.height / 2);
    // Only as wide as the dot and the text unless the row keeps a slot, so a row can carry on to
    // its right.
    ImGui::Dummy(ImVec2(std::max(DOT_AND_GAP + text.width, slot_width), height));
}

float save_status_slot_width(ui::Shell& shell, const ui::Palette& p)
{
    float widest = 0;
    for (std::string_view text : { SAVED_TEXT, OPENED_TEXT, SAVING_TEXT })
        widest = std::max(widest, status_galley(shell, p, text).width);
    return DOT_AND_GAP + widest;
}

}
