#pragma once

#include "app/settings.hpp"
#include "store/library_store.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace mirefold::app {

// The modal window that may be open; global shortcuts are off while one is.
enum class AppDialog : std::uint8_t { SettingsPage, ProjectsPage, DeleteRecoveryCopy, DeleteManuscriptItem, ContinuityResearch };

struct Notice {
    std::string text;
    std::chrono::steady_clock::time_point set_at;
};

// The one application record, owned by the window thread for the whole run.
struct AppState {
    std::filesystem::path data_dir;
    std::optional<store::LibraryStore> store;
    std::optional<std::string> error;
    Settings settings;
    std::optional<AppDialog> dialog;
    std::optional<Notice> notice;
    std::optional<std::string> action_error;
    Palette palette;
    bool boards_space = false;
    bool focus_mode = false;
    bool close_handled = false;
    bool sidebar_open_narrow = false;
    std::optional<bool> applied_theme;
    std::optional<int> open_tool;
};

}
