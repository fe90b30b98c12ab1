/*
 * Draws the update row from the phase held in UpdateUi and turns a press of its button into a
 * check or a download. The status text and the button are laid side by side, then the phase picks
 * what goes beneath them. The drawing helpers keep no state of their own: what they show comes
 * from UpdateUi and the job behind it. A press changes the phase in the middle of a frame, so
 * whatever is drawn after the button follows the new phase while the status beside it still shows
 * the old one.
 */
#include "app/update_row.hpp"

#include "app/settings.hpp"
#include "ui/controls.hpp"
#include "ui/font_families.hpp"
#include "ui/gui_scope.hpp"
#include "ui/label.hpp"
#include "ui/widgets.hpp"
#include "ui/window_shell.hpp"

#include <algorithm>
#include <cstdlib>
#include <imgui.h>

namespace mirefold::app {

UpdateWorkerSetup update_worker_setup()
{
    UpdateWorkerSetup setup;
    // Workers call this after posting, so the window thread can pick up an outcome without waiting
    // for the next timed repaint.
    setup.wake = ui::wake_window_thread;
#ifdef MIREFOLD_UPDATE_TEST_HOOKS
    // Only in test builds, and only with the debug switch: the window test's loopback server, its
    // key made at test time and its own certificate authority.
    if (debug_flag_from_env()) {
        // An unset variable leaves the value that UpdateWorkerSetup's own initialisers gave.
        if (const char* url = std::getenv("MIREFOLD_TEST_UPDATE_MANIFEST"))
            setup.manifest_url = url;
        if (const char* key = std::getenv("MIREFOLD_TEST_UPDATE_KEY"))
            setup.public_key = key;
        if (const char* ca = std::getenv("MIREFOLD_TEST_UPDATE_CA"))
            setup.hooks.ca_file = ca;
    }
#endif
    return setup;
}

std::string update_available_note(const AvailableRelease& release)
{
    std::string note = "Mirefold closes, installs the update and opens again, keeping your projects and settings.";
    if (!release.notes.empty())
        note += " What's new: " + release.notes;
    return note;
}

namespace {

using Role = ui::PaletteRole;

void draw_update_status(const UpdateUi& ui, ui::Shell& shell, const ui::Palette& p, float width)
{
    ui::draw_title_with_subtitle(shell, p, "Updates", update_status_text(ui), width);
}

void draw_update_controls(UpdateUi& ui, ui::Shell& shell, const ui::Palette& p)
{
    bool downloading = std::holds_alternative<update_phase::Downloading>(ui.phase);
    // A running download counts as a release too, so the button reads "Updating…" rather than
    // falling back to the check labels.
    bool release = downloading || std::holds_alternative<update_phase::Available>(ui.phase);
    bool checking = std::holds_alternative<update_phase::Checking>(ui.phase);
    bool disabled = downloading || checking;
    const char* label = release ? (downloading ? "Updating\u2026" : "Update and restart") : (checking ? "Checking\u2026" : "Check for updates");
    ImGui::BeginDisabled(disabled);
    bool clicked = ui::colored_text_button(shell, p, label, 40).clicked;
    // Closed before the early return below, because ImGui needs each BeginDisabled matched on
    // every path.
    ImGui::EndDisabled();
    if (!clicked || disabled)
        return;
    if (release)
        start_update_download(ui, update_worker_setup());
    else
        start_update_check(ui, update_worker_setup());
}

void small_muted(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    ui::text_label(shell, text, ui::FACE_LABEL, p[Role::Muted], ImGui::GetContentRegionAvail().x);
}

void download_bar(const UpdateUi& ui, const ui::Palette& p)
{
    auto [received, total] = update_download_progress(ui);
    // Zero means no total was announced; leaving here also keeps the division below from dividing
    // by zero.
    if (total == 0)
        return;
    ImGui::Dummy(ImVec2(0, 8));
    float width = ImGui::GetContentRegionAvail().x;
    // The position is read before the Dummy reserves the bar's 8 pixels, since the Dummy moves the
    // cursor past them.
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, 8));
    // With a width of 400 and 25 of 100 bytes received, 100 pixels are filled. The clamp keeps the
    // bar inside its track if more arrives than was announced.
    float filled = width * std::min(1.0f, static_cast<float>(static_cast<double>(received) / static_cast<double>(total)));
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(min, ImVec2(min.x + width, min.y + 8), p[Role::Subtle], 4);
    if (filled > 0)
        list.AddRectFilled(min, ImVec2(min.x + filled, min.y + 8), p[Role::Accent], 4);
}

void failure_box(ui::Shell& shell, const ui::Palette& p, std::string_view text)
{
    ImGui::Dummy(ImVec2(0, 8));
    float width = ImGui::GetContentRegionAvail().x;
    // The text starts 13 pixels in, so wrapping at width - 23 leaves 10 free at the right. The
    // height is needed before painting, because the box behind the text is drawn first.
    ui::Galley galley = ui::label_galley(shell, text, ui::FACE_LABEL, p[Role::Text], width - 23);
    ImVec2 min = ImGui::GetCursorScreenPos();
    ImVec2 max(min.x + width, min.y + galley.height + 12);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(min, max, p[Role::Subtle], 4);
    list.AddRectFilled(min, ImVec2(min.x + 3, max.y), p[Role::Accent], 4, ImDrawFlags_RoundCornersLeft);
    ui::paint_galley(shell, galley, min.x + 13, min.y + 6);
    // Draw list calls do not move the layout cursor, so this reserves the painted area for
    // whatever follows.
    ImGui::Dummy(ImVec2(width, galley.height + 12));
}

}

void draw_update_row(UpdateUi& ui, ui::Shell& shell, const ui::Palette& p)
{
    // The frame's poll, after the page is drawn, may take the worker's outcome; this frame then
    // still shows the old phase, so one more frame follows to show the new one.
    if (std::holds_alternative<update_phase::Checking>(ui.phase) || std::holds_alternative<update_phase::Downloading>(ui.phase))
        shell.request_repaint_after(0.25);
    float avail = ImGui::GetContentRegionAvail().x;
    ImVec2 start = ImGui::GetCursorScreenPos();
    {
        ui::GroupScope row;
        draw_update_status(ui, shell, p, avail - SETTINGS_CONTROL_COLUMN);
        ImGui::SameLine(0, 0);
        // The button is placed from the saved start, so it stays level with the row's top however
        // tall the status gets. With 600 available, the status gets 410 and the button starts at
        // 420.
        ImGui::SetCursorScreenPos(ImVec2(start.x + avail - SETTINGS_CONTROL_COLUMN + 10, start.y));
        ui::GroupScope right;
        draw_update_controls(ui, shell, p);
    }
    // Tested after the button has run: a press that starts the download shows the bar's branch in
    // the same frame, not the notice.
    if (auto* available = std::get_if<update_phase::Available>(&ui.phase)) {
        ImGui::Dummy(ImVec2(0, 8));
        small_muted(shell, p, update_available_note(available->release));
    } else if (std::holds_alternative<update_phase::Downloading>(ui.phase)) {
        download_bar(ui, p);
    } else if (auto* failed = std::get_if<update_phase::Failed>(&ui.phase)) {
        failure_box(shell, p, failed->text);
    }
}

}
