#pragma once

// The download controls of an optional model pack: what they show of its install status and what their one
// button does.

#include "models/pack_runtime.hpp"
#include "ui/palette.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::app {

// What the writer asked of a pack's controls in one frame.
enum class PackAction : std::uint8_t { Start = 0, Cancel = 1, Remove = 2, None = 255 };

inline constexpr std::int64_t PACK_STATUS_MAX_AGE_MS = 500;

// Rereads the slot's install status when it is at least half a second old (a read time in the
// future counts as fresh), so the pack folder is read at most twice a second however often the
// page is drawn. True when it was read.
bool refresh_pack_status(models::PackSlot& slot, std::int64_t now_ms,
    const std::function<models::PackInstallStatus(const models::InstalledPack&)>& read = models::pack_install_status);

// Whole megabytes of 1,048,576 bytes, rounded to the nearest: "2 MB".
std::string whole_megabytes(std::uint64_t bytes);

// Everything the controls show for a slot, and what their one button does.
struct PackControlsView {
    std::string size_line;
    bool downloading = false;
    float progress = 0;
    std::string progress_line;
    std::string note;
    std::string button;
    PackAction button_action = PackAction::None;
    std::string message;
};
PackControlsView pack_controls_view(const models::PackSlot& slot, std::string_view name, std::string_view ready_text);

// Draws the controls from the cached status (refreshing it when due); the action clicked, or None.
PackAction draw_download_controls(ui::Shell& shell, const ui::Palette& palette, models::PackSlot& slot, std::string_view name,
    std::string_view ready_text);

// How an action reaches the pack: the real ones start the download thread and remove the files;
// tests put a fake in their place.
struct PackOperations {
    std::function<void(models::PackSlot&)> start;
    std::function<void(models::PackSlot&)> remove;
};
PackOperations continuity_pack_operations(models::ContinuityPackState& pack, models::RepaintRequest repaint);

// Start and Remove through the operations; Cancel sets the running download's cancel flag, which
// the download thread polls.
void apply_pack_action(models::PackSlot& slot, PackAction action, const PackOperations& operations);

}
