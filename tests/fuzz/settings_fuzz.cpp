// Feeds arbitrary bytes to both settings readers: the library's settings.json and the program's
// app-settings.json. Whatever reads must write out as a text that reads back the same.
#include "app/settings.hpp"
#include "store/json_read.hpp"
#include "store/library_settings.hpp"
#include "fuzz_support.hpp"

using namespace mirefold;

namespace {

void check_library_settings(std::string_view text)
{
    auto settings = store::parse_library_settings(text);
    if (!settings)
        return;
    auto written = store::library_settings_text(*settings);
    if (!written)
        return;
    auto again = store::parse_library_settings(*written);
    if (!again || !(*again == *settings))
        __builtin_trap();
}

void check_app_settings(std::string_view text)
{
    auto parsed = store::parse_json_strict(text);
    if (!parsed)
        return;
    const app::Settings settings = app::normalize_settings(parsed->value);
    auto again = store::parse_json_strict(app::settings_json(settings));
    if (!again || !(app::normalize_settings(again->value) == settings))
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::input_text(data, size);
    check_library_settings(text);
    check_app_settings(text);
    return 0;
}
