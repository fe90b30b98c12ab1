/*
 * Reads the settings file into a Settings value, writes it back, and applies its theme. One table
 * ties each JSON key to a Settings member, and both reading and writing walk it, so a field added
 * there is handled in both directions. Loading goes from bytes through strict parsing to a
 * conversion that falls back to the defaults, and saving builds the whole text before writing it.
 * Apart from this, it works out the spelling language and reads the debug switch.
 */
#include "app/settings.hpp"

#include "app/app_state.hpp"

#include "core/json_string.hpp"
#include "store/atomic_write.hpp"
#include "store/json_read.hpp"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <variant>

namespace mirefold::app {

namespace {

// A settings file holds 14 short values; anything this large is not one.
constexpr std::size_t SETTINGS_READ_CAP = 1 << 20;

using Json = nlohmann::json;

// Pairs an enum value with its spelling in the file. Changing a text makes files that hold the old
// one fall back to the default for that field.
template<class E>
struct Choice {
    E value;
    std::string_view text;
};

constexpr Choice<Theme> THEME_CHOICES[] = { { Theme::Light, "light" }, { Theme::Dark, "dark" } };
constexpr Choice<PageSize> PAGE_SIZE_CHOICES[] = { { PageSize::A4, "a4" }, { PageSize::Letter, "letter" } };
constexpr Choice<UiLayout> LAYOUT_CHOICES[] = { { UiLayout::Classical, "classical" }, { UiLayout::Mirefold, "mirefold" } };

// The argument only selects the overload by its type and its value is ignored, which lets the
// templates below find the table for any of these enums.
constexpr std::span<const Choice<Theme>> choices_of(Theme) { return THEME_CHOICES; }
constexpr std::span<const Choice<PageSize>> choices_of(PageSize) { return PAGE_SIZE_CHOICES; }
constexpr std::span<const Choice<UiLayout>> choices_of(UiLayout) { return LAYOUT_CHOICES; }

// Exact, case-sensitive texts; anything else names no choice.
template<class E>
std::optional<E> parse_choice(std::string_view text)
{
    for (auto const& choice : choices_of(E {}))
        if (choice.text == text)
            return choice.value;
    return std::nullopt;
}

// A value missing from its table is written as the table's first text, so the result is never
// empty. A new enum value needs a table entry to survive saving and loading.
template<class E>
std::string_view choice_text(E value)
{
    for (auto const& choice : choices_of(value))
        if (choice.value == value)
            return choice.text;
    return choices_of(value).front().text;
}

using FieldMember = std::variant<std::string Settings::*, bool Settings::*, Theme Settings::*, PageSize Settings::*, UiLayout Settings::*>;

struct Field {
    std::string_view key;
    FieldMember member;
};

// The order is part of the format, because a settings array is read by position. Moving an entry
// would give such an array's values to other fields, so new ones belong at the end, with the array
// size raised in both places.
const std::array<Field, 14>& fields()
{
    static const std::array<Field, 14> table = { {
        { "theme", &Settings::theme },
        { "researchHelper", &Settings::research_helper },
        { "continuityPack", &Settings::continuity_pack },
        { "meaningSearch", &Settings::meaning_search },
        { "smartTypography", &Settings::smart_typography },
        { "spellcheck", &Settings::spellcheck },
        { "spellingLanguage", &Settings::spelling_language },
        { "plainPaste", &Settings::plain_paste },
        { "focusParagraph", &Settings::focus_paragraph },
        { "typewriter", &Settings::typewriter },
        { "pageView", &Settings::page_view },
        { "pageSize", &Settings::page_size },
        { "uiLayout", &Settings::ui_layout },
        { "sidebarCollapsed", &Settings::sidebar_collapsed },
    } };
    return table;
}

// False when the value has the wrong type; a choice text that names no choice keeps the default.
bool take_field(Settings& settings, const Field& field, const Json& value)
{
    // The visit deduces the member's type, and that alone decides which JSON type is accepted. For
    // the theme, "Dark" with a capital names no choice and gives the default, while the number 1
    // returns false and leaves the settings untouched.
    return std::visit(
        [&]<class T>(T Settings::*member) {
            if constexpr (std::is_same_v<T, bool>) {
                if (!value.is_boolean())
                    return false;
                settings.*member = value.get<bool>();
            } else {
                if (!value.is_string())
                    return false;
                if constexpr (std::is_same_v<T, std::string>)
                    settings.*member = value.get<std::string>();
                else
                    settings.*member = parse_choice<T>(value.get_ref<const std::string&>()).value_or(Settings {}.*member);
            }
            return true;
        },
        field.member);
}

// A single value of the wrong type, null included, rejects the whole input, not just its field.
// Missing keys keep their defaults and unknown keys are ignored. An array may be shorter than the
// table but not longer: ["dark", false] sets the theme and the research helper and leaves the rest
// at the defaults.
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

}

Settings default_settings()
{
    return Settings {};
}

Settings normalize_settings(const Json& value)
{
    return convert(value).value_or(default_settings());
}

// Empty means that the file could not be read or is not valid JSON. Valid JSON of the wrong shape
// still yields settings, namely the defaults.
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
        // The separator goes before each entry, so no comma follows the last one, which JSON would
        // not allow.
        out += first ? "\n  " : ",\n  ";
        first = false;
        core::append_json_string(out, field.key);
        out += ": ";
        std::visit(
            [&]<class T>(T Settings::*member) {
                if constexpr (std::is_same_v<T, bool>)
                    out += settings.*member ? "true" : "false";
                else if constexpr (std::is_same_v<T, std::string>)
                    core::append_json_string(out, settings.*member);
                else
                    core::append_json_string(out, choice_text(settings.*member));
            },
            field.member);
    }
    out += "\n}";
    return out;
}

platform::IoStatus save_settings(const std::filesystem::path& data_dir, const Settings& settings)
{
    return store::write_file_atomic(data_dir / SETTINGS_FILE, settings_json(settings));
}

// The palette changes even when writing fails, so the chosen theme still applies in this session
// while the error tells that it was not stored.
void save_and_apply_settings(AppState& state)
{
    if (auto saved = save_settings(state.data_dir, state.settings); !saved)
        state.error = "Settings could not be saved: " + saved.error().text;
    state.palette = ui::palette_for_theme(state.settings.theme);
}

// Only ASCII capitals are lowered, whatever the C locale. "en_PH" becomes "en-ph" and gives en-US,
// "en-AU" gives en-GB, and plain "en" or another language such as "de-DE" gives en-US.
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

// The stored choice counts only when it is exactly one of these two texts. Anything else, empty
// text included, follows the system language, which is asked for again on each call.
std::string effective_spelling_language(const Settings& settings)
{
    if (settings.spelling_language == "en-GB" || settings.spelling_language == "en-US")
        return settings.spelling_language;
    return spelling_language_for_system(platform::preferred_ui_language());
}

// The variable is looked up once, on the first call, so later changes to it have no effect. Its
// presence is what counts: a value of "0" also turns the flag on.
bool debug_flag_from_env()
{
    static const bool flag = std::getenv("MIREFOLD_DEBUG") != nullptr;
    return flag;
}

}
