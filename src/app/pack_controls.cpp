/*
 * Turns a model pack's slot into one frame of download controls and carries out the button's
 * action. draw_download_controls refreshes the cached install status when it is due, has
 * pack_controls_view work out the texts and the action, draws them and returns the action if the
 * button was clicked. Drawing does not start or cancel a download: the action takes effect once it
 * is given to apply_pack_action, which goes through a PackOperations or sets the cancel flag.
 */
#include "app/pack_controls.hpp"

#include "platform/clock.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <imgui.h>

namespace mirefold::app {

bool refresh_pack_status(models::PackSlot& slot, std::int64_t now_ms,
    const std::function<models::PackInstallStatus(const models::InstalledPack&)>& read)
{
    // A clock behind the last read gives age 0, so the cached status stays. Read at 1,000 ms, it
    // is kept at 1,499 and reread at 1,500.
    std::int64_t age = std::max<std::int64_t>(0, now_ms - slot.status_read_at);
    if (age < PACK_STATUS_MAX_AGE_MS)
        return false;
    slot.install_status = read(slot.installed);
    slot.status_read_at = now_ms;
    return true;
}

std::string whole_megabytes(std::uint64_t bytes)
{
    // 1,572,864 bytes are 1.5 and show as 2 MB; 500,000 bytes show as 0 MB.
    return fmt::format("{} MB", static_cast<std::uint64_t>(std::llround(static_cast<double>(bytes) / 1048576.0)));
}

PackControlsView pack_controls_view(const models::PackSlot& slot, std::string_view name, std::string_view ready_text)
{
    const auto& status = slot.install_status;
    PackControlsView view;
    view.size_line = fmt::format("{} download, kept on this device.", whole_megabytes(status.total_bytes));
    view.message = slot.error_text;
    // The first matching state wins: a running download, then a stale file, then a complete pack.
    // A pack both stale and complete therefore offers the update, not the removal.
    if (slot.download) {
        view.downloading = true;
        // A zero total would divide by zero, and present bytes above the total would overfill the
        // bar. 50 of 200 bytes give 0.25.
        view.progress = status.total_bytes == 0
            ? 0.0f
            : std::min(1.0f, static_cast<float>(static_cast<double>(status.present_bytes) / static_cast<double>(status.total_bytes)));
        view.progress_line = fmt::format("Downloading\u2026 {} of {}", whole_megabytes(status.present_bytes), whole_megabytes(status.total_bytes));
        view.button = "Cancel download";
        view.button_action = PackAction::Cancel;
    } else if (status.has_stale_file) {
        view.note = "Some files have a newer version; only those are downloaded.";
        view.button = fmt::format("Update {}", name);
        view.button_action = PackAction::Start;
    } else if (status.complete) {
        view.note = ready_text;
        view.button = fmt::format("Remove {} ({})", name, whole_megabytes(status.total_bytes));
        view.button_action = PackAction::Remove;
    } else {
        // Bytes already present change the label to a resume; the action is Start either way.
        view.button = status.present_bytes > 0 ? std::string("Resume download") : fmt::format("Download {}", name);
        view.button_action = PackAction::Start;
    }
    return view;
}

namespace {

using Role = ui::PaletteRole;

using ui::space;

void progress_bar(const ui::Palette& palette, float value)
{
    float width = ImGui::GetContentRegionAvail().x;
    // Dummy reserves the bar's 6 points and moves the cursor on, so the corner is read before it.
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, 6));
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(min, ImVec2(min.x + width, min.y + 6), palette[Role::Subtle], 3);
    if (value > 0)
        list.AddRectFilled(min, ImVec2(min.x + width * value, min.y + 6), palette[Role::Accent], 3);
}

}

PackAction draw_download_controls(ui::Shell& shell, const ui::Palette& palette, models::PackSlot& slot, std::string_view name,
    std::string_view ready_text)
{
    (void)refresh_pack_status(slot, platform::monotonic_millis());
    PackControlsView view = pack_controls_view(slot, name, ready_text);
    ui::IdScope id_scope(name);
    space(2);
    ui::small_text_label(shell, palette, view.size_line);
    space(6);
    if (view.downloading) {
        progress_bar(palette, view.progress);
        space(4);
        ui::small_text_label(shell, palette, view.progress_line);
        space(4);
    } else if (!view.note.empty()) {
        ui::small_text_label(shell, palette, view.note);
        space(4);
    }
    bool clicked = ui::colored_text_button(shell, palette, view.button, 40).clicked;
    if (!view.message.empty()) {
        space(4);
        ui::text_label(shell, view.message, ui::FACE_LABEL, palette[Role::Danger], ImGui::GetContentRegionAvail().x);
    }
    space(6);
    return clicked ? view.button_action : PackAction::None;
}

// The second function keeps a reference to pack, so pack must outlive the returned operations.
PackOperations continuity_pack_operations(models::ContinuityPackState& pack, models::RepaintRequest repaint)
{
    return { [repaint = std::move(repaint)](models::PackSlot& slot) { models::start_pack_download(slot, repaint); },
        [&pack](models::PackSlot& slot) {
            if (pack.runtime)
                models::pack_busy_error(slot, *pack.runtime);
        } };
}

void apply_pack_action(models::PackSlot& slot, PackAction action, const PackOperations& operations)
{
    switch (action) {
    case PackAction::Start:
        operations.start(slot);
        break;
    case PackAction::Cancel:
        // This only asks for the stop: slot.download stays set here, so the view keeps showing the
        // download until the slot lets it go.
        if (slot.download)
            slot.download->cancel->store(true);
        break;
    case PackAction::Remove:
        operations.remove(slot);
        break;
    case PackAction::None:
        break;
    }
}

}
