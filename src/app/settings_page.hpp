#pragma once

// The settings page: drawing it, acting on what the writer changed, and removing the meaning pack without
// making the window wait.

#include "app/app_state.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::app {

// What the page reports after its frame; its caller acts on them once the page is drawn.
struct SettingsPageResult {
    bool changed = false;
    bool open_projects = false;
    bool bring_over = false;
};

// Every field back to its default at once, the layout and the spelling language included.
void restore_default_settings(Settings& settings, SettingsPageResult& result);

// True in the first frame the page is drawn after frames without it (or ever), when the probe for
// the earlier edition's data is refreshed.
bool settings_page_opened(SettingsPageMemory& memory, std::uint64_t frame);

using SettingsSaver = std::function<void(AppState&)>;

// After the page's frame: one save for every change of the frame, then the projects page or the
// bring-over that was asked for.
void finish_settings_page(AppState& state, const SettingsPageResult& result, const SettingsSaver& save = save_and_apply_settings);

inline constexpr int MEANING_REMOVAL_TRIES = 20;
inline constexpr std::string_view MEANING_SEARCH_READING = "Meaning search is reading. Try again in a moment.";

// The meaning pack's Remove: cancels a running download, then tries the passage finder's lock now
// and once in each later frame (20 tries in all), so the window thread never waits for a reader.
void begin_meaning_pack_removal(AppState& state);
// One try; true while tries are left after a failed one, so another frame is needed.
bool continue_meaning_pack_removal(AppState& state);

// "Mirefold 0.4.1 (preview edition)".
std::string about_line();

// The whole page inside the settings window; changes go straight into the state's record.
SettingsPageResult draw_settings_page(AppState& state, ui::Shell& shell);

}
