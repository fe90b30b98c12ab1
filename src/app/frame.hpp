#pragma once

// One frame of the application, its autosaves and the forced saves of Ctrl+S, closing and updates.

#include "app/app_state.hpp"
#include "app/update_state.hpp"
#include "ui/input.hpp"
#include "ui/window_shell.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mirefold::app {

inline constexpr double NOTICE_SECONDS = 9.0;
inline constexpr double NOTICE_REPAINT_SECONDS = 0.5;
inline constexpr float NARROW_WINDOW = 900.0f;

// One frame of the application: chrome and central area, shortcuts, banner, notice, timing and
// the close request. Keeps nothing of its own between frames.
void update_app(AppState& state, ui::Shell& shell, ui::FrameInput& input);

// The frame's autosaves of the editors and the store; the seconds until the next is due. An
// autosave that fails puts the store's sentence in the error banner.
std::optional<double> run_autosaves(AppState& state);

// Ctrl+S, the first close request and the exit hook force the open project to disk.
void save_project_now(AppState& state);

using InstallerLauncher = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The hand-over of a verified installer: writes the open work first, then starts the installer
// and ends the process at once with code 0. When the work cannot be written the installer is not
// started; that failure and a refused start are recorded in the update section and the frame goes on.
void hand_over_update(AppState& state, const std::filesystem::path& installer, const InstallerLauncher& launch = launch_installer);

bool has_open_project(const AppState& state);

// The continuity findings waiting for the writer, for the rail and the command bar; nothing while
// the research helper is off.
std::optional<std::size_t> pending_reviews(const AppState& state);

// Undo, redo, save and focus mode; only while no dialog is open and a project is.
void apply_global_shortcuts(AppState& state, ui::FrameInput& input);

// Whether a notice set at `set_at` is still shown at `now` (exactly nine seconds still shows; a
// clock that reads earlier than the stored instant counts as no time passed).
bool notice_visible(std::chrono::steady_clock::time_point set_at, std::chrono::steady_clock::time_point now);

// Which sidebar the "mirefold" layout shows at a window width.
enum class SidebarKind : std::uint8_t { Full, Slim };
SidebarKind sidebar_kind(float window_width, bool open_narrow, bool collapsed_setting);

// The frame's two debug lines, written only while MIREFOLD_DEBUG is present.
std::string frame_time_line(double milliseconds);

}
