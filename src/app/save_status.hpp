#pragma once

// What the chrome says about saving, and the coloured dot and text that say it.

#include "store/library_store.hpp"
#include "ui/palette.hpp"
#include "ui/window_shell.hpp"

#include <string_view>

namespace mirefold::app {

inline constexpr ui::Color32 SAVED_GREEN = ui::rgba(0x41, 0x9b, 0x83);
inline constexpr ui::Color32 SAVING_AMBER = ui::rgba(0xc7, 0x9b, 0x51);

inline constexpr std::string_view SAVED_TEXT = "Saved on this device";
inline constexpr std::string_view OPENED_TEXT = "Opened on this device";
inline constexpr std::string_view SAVING_TEXT = "Saving\u2026";
inline constexpr std::string_view NOT_SAVED_TEXT = "Not saved";
inline constexpr std::string_view CONFLICT_TEXT = "Another window has newer work";

struct SaveStatus {
    std::string_view text;
    ui::Color32 color = 0;

    bool operator==(const SaveStatus&) const = default;
};

// What the chrome says about saving. A failed save or a conflict is shown for as long as the store
// keeps it, also over edits still in the editor: autosave is off then, so "Saving…" would be
// untrue, and no state reads as saved while the store holds a save error.
SaveStatus save_status(store::SaveState state, bool document_dirty, bool save_error, const ui::Palette& palette);
// `edits_refused`: an open document holds edits the store refused to save.
SaveStatus save_status(const store::LibraryStore& store, bool document_dirty, bool edits_refused, const ui::Palette& palette);
// The store still holds the sentence of a failed save of the open project.
bool holds_save_error(const store::LibraryStore& store);

// The dot and the text, one frame height high, and at least `slot_width` wide.
void save_status_label(ui::Shell& shell, const ui::Palette& palette, const SaveStatus& status, float slot_width = 0);

// As wide as the label is with the longest text of the states it moves between while the writer
// works (opened, saving, saved): a row that keeps this slot for the label stands still as the
// writer types. A failed save or a conflict, which lasts until it is dealt with, may widen it.
float save_status_slot_width(ui::Shell& shell, const ui::Palette& palette);

}
