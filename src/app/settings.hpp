#pragma once

// The writer's preferences and their settings file: the defaults, reading any stored form back, and saving.

#include "platform/fs.hpp"
#include "platform/locale.hpp"
#include "ui/palette.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace mirefold::app {

struct AppState;

inline constexpr std::string_view SETTINGS_FILE = "app-settings.json";

using ui::Theme;
enum class PageSize : std::uint8_t { A4, Letter };
enum class UiLayout : std::uint8_t { Classical, Mirefold };

// The writer's preferences; field order is the file's key order. The file keeps the choices as
// their texts ("light", "a4", "classical", ...); they are read into these values once, as the
// record is normalised.
struct Settings {
    Theme theme = Theme::Light;
    bool research_helper = true;
    bool continuity_pack = false;
    bool meaning_search = false;
    bool smart_typography = true;
    bool spellcheck = true;
    std::string spelling_language;
    bool plain_paste = false;
    bool focus_paragraph = false;
    bool typewriter = false;
    bool page_view = false;
    PageSize page_size = PageSize::A4;
    UiLayout ui_layout = UiLayout::Classical;
    bool sidebar_collapsed = false;

    bool operator==(const Settings&) const = default;
};

Settings default_settings();

// The record from any JSON value: an object by key, an array by position; a value of the wrong
// type anywhere gives the defaults in full, and a choice text that names no choice gives that
// field's default. Never fails.
Settings normalize_settings(const nlohmann::json& value);

// The settings file of the data folder, or nothing when it is missing, unreadable or not one JSON
// document (a byte-order mark, nesting of 128 levels or trailing text count as not JSON).
std::optional<Settings> load_settings(const std::filesystem::path& data_dir);

// The file's exact form: two-space indentation, keys in declared order, no final line feed.
std::string settings_json(const Settings& settings);

[[nodiscard]] platform::IoStatus save_settings(const std::filesystem::path& data_dir, const Settings& settings);

// Saves the record of the state; a failure becomes the error banner's text, while the change stays
// in force for the run. Then the palette follows the theme.
void save_and_apply_settings(AppState& state);

// "en-GB" or "en-US": the chosen language, else the system's first interface language.
std::string effective_spelling_language(const Settings& settings);
std::string spelling_language_for_system(std::string_view system_language);

// MIREFOLD_DEBUG present (whatever its value) at the first call; fixed for the run.
bool debug_flag_from_env();

using ui::Palette;
using ui::PaletteRole;

}
