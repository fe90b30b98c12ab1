#pragma once

// The settings page's row for checking for, downloading and installing a newer release.

#include "app/update_state.hpp"
#include "ui/palette.hpp"

namespace mirefold::ui {
class Shell;
}

namespace mirefold::app {

// The width a settings row keeps at its right for its control.
inline constexpr float SETTINGS_CONTROL_COLUMN = 190;

// Where the update workers go: the build's manifest address and key, waking the window thread.
UpdateWorkerSetup update_worker_setup();

// The update row of the settings page: the status at the left, the one button at the right, and
// under it what the phase adds (the notice before installing, the download bar, the failure box).
void draw_update_row(UpdateUi& ui, ui::Shell& shell, const ui::Palette& palette);

// The sentence under the row while a release is available.
std::string update_available_note(const AvailableRelease& release);

}
