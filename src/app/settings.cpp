#include "app/settings.hpp"

#include "store/atomic_write.hpp"
#include "store/json_read.hpp"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <functional>
#include <nlohmann/json.hpp>

namespace mirefold::app {

namespace {

// A settings file holds 14 short values; anything this large is not one.
constexpr std::size_t SETTINGS_READ_CAP = 1 << 20;

using Json = nlohmann::json;

struct Field {
    std::string_view key;
    std::string Settings::*text = nullptr;
    bool Settings::*flag = nullptr;
};

const std::array<Field, 14>& fields()
{
    static const std::array<Field, 14> table = { {
        { "theme", &Settings::theme, nullptr },
        { "researchHelper", nullptr, &Settings::research_helper },
        { "continuityPack", nullptr, &Settings::continuity_pack },
        { "meaningSearch", nullptr, &Settings::meaning_search },
        { "smartTypography", nullptr, &Settings::smart_typography },
        { "spellcheck", nullptr, &Settings::spellcheck },
        { "spellingLanguage", &Settings::spelling_language, nullptr },
        { "plainPaste", nullptr, &Settings::plain_paste },
        { "focusParagraph", nullptr, &Settings::focus_paragraph },
        { "typewriter", nullptr, &Settings::typewriter },
        { "pageView", nullptr, &Settings::page_view },
        { "pageSize", &Settings::page_size, nullptr },
        { "uiLayout", &Settings::ui_layout, nullptr },
        { "sidebarCollapsed", nullptr, &Settings::sidebar_collapsed },
    } };
    return table;
}

bool take_field(Settings& settings, const Field& field, const Json& value)
{
    if (field.text) {
        if (!value.is_string())
            return false;
        settings.*field.text = value.get<std::string>();
    } else {
        if (!value.is_boolean())
            return false;
        settings.*field.flag = value.get<bool>();
    }
    return true;
}

std::optional<Settings> convert(const Json& value)
{
    Settings settings = default_settings();
    if (value.is_object()) {
        for (auto const& field : fields())
            if (auto it = value.find(std::string(field.key)); it != value.end() && !take_field(settings, field, *it))
                return std::nullopt;
        return settings;
    }
    if (value.is_array()) {
        if (value.size() > fields().size())
            return std::nullopt;
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!take_field(settings, fields()[i], value[i]))
                return std::nullopt;
        return settings;
    }
    return std::nullopt;
}

void append_json_string(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20)
                out += fmt::format("\\u{:04x}", c);
            else
                out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

Palette make_palette(std::array<Color, 20> hex, bool dark)
{
    Palette palette;
    palette.dark = dark;
    // Stored as 0xRRGGBB above; the GUI library packs colours with red in the low byte.
    for (std::size_t i = 0; i < hex.size(); ++i) {
        Color c = hex[i];
        palette.colors[i] = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16) | 0xFF000000u;
    }
    return palette;
}

}

Settings default_settings()
{
    return Settings {};
}

Settings normalize_settings(const Json& value)
{
    Settings settings = convert(value).value_or(default_settings());
    if (settings.theme != "dark" && settings.theme != "light")
        settings.theme = "light";
    if (settings.page_size != "a4" && settings.page_size != "letter")
        settings.page_size = "a4";
    if (settings.ui_layout != "mirefold" && settings.ui_layout != "classical")
        settings.ui_layout = "classical";
    return settings;
}

std::optional<Settings> load_settings(const std::filesystem::path& data_dir)
{
    auto bytes = platform::read_file_capped(data_dir / SETTINGS_FILE, SETTINGS_READ_CAP);
    if (!bytes)
        return std::nullopt;
    auto parsed = store::parse_json_strict(*bytes);
    if (!parsed)
        return std::nullopt;
    return normalize_settings(parsed->value);
}

std::string settings_json(const Settings& settings)
{
    std::string out = "{";
    bool first = true;
    for (auto const& field : fields()) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        append_json_string(out, field.key);
        out += ": ";
        if (field.text)
            append_json_string(out, settings.*field.text);
        else
            out += settings.*field.flag ? "true" : "false";
    }
    out += "\n}";
    return out;
}

platform::IoStatus save_settings(const std::filesystem::path& data_dir, const Settings& settings)
{
    return store::write_file_atomic(data_dir / SETTINGS_FILE, settings_json(settings));
}

std::string spelling_language_for_system(std::string_view system_language)
{
    std::string name(system_language);
    std::replace(name.begin(), name.end(), '_', '-');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (name.size() > 2 && name.starts_with("en-")) {
        static constexpr std::string_view US_LIKE[] = { "en-us", "en-ph", "en-pr", "en-um", "en-vi", "en-as", "en-gu", "en-mp" };
        for (auto region : US_LIKE)
            if (name == region || (name.starts_with(region) && name.size() > region.size() && name[region.size()] == '-'))
                return "en-US";
        return "en-GB";
    }
    return "en-US";
}

std::string effective_spelling_language(const Settings& settings)
{
    if (settings.spelling_language == "en-GB" || settings.spelling_language == "en-US")
        return settings.spelling_language;
    return spelling_language_for_system(platform::preferred_ui_language());
}

bool debug_flag_from_env()
{
    static const bool flag = std::getenv("MIREFOLD_DEBUG") != nullptr;
    return flag;
}

Palette light_palette()
{
    return make_palette({ 0xf5f5f9, 0xffffff, 0xf9f9fc, 0xf1eff7, 0x243443, 0x78818f, 0x7f4f8f, 0xeee6f2, 0xffffff, 0xe6e7ee,
                            0xffffff, 0xe9e6f0, 0xb54848, 0xc79b51, 0x8e5e9d, 0x3f8f7a, 0x4a78b5, 0xa0603f, 0xb5507a, 0x6b7a8f },
        false);
}

Palette dark_palette()
{
    return make_palette({ 0x011720, 0x022432, 0x011c27, 0x092d3b, 0xe6edf1, 0x8da7b5, 0xc9a3d6, 0x3a2f4d, 0x1d1326, 0x173c4a,
                            0x06293a, 0x173c4a, 0xf0a0a0, 0xe2bd7c, 0xc9a3d6, 0x79c7b0, 0x8db4e8, 0xe0a07e, 0xec9cbd, 0xa9b8cc },
        true);
}

Palette palette_for_theme(std::string_view theme)
{
    return theme == "dark" ? dark_palette() : light_palette();
}

}
