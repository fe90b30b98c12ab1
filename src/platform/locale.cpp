#include "platform/locale.hpp"

#include <cstdlib>
#include <string_view>

namespace mirefold::platform {

std::string preferred_ui_language()
{
    for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string_view text(value);
        // LANGUAGE lists several languages separated by colons; the first is preferred.
        text = text.substr(0, text.find(':'));
        // "en_GB.UTF-8@euro": the codeset and modifier are not part of the language name.
        text = text.substr(0, text.find_first_of(".@"));
        if (text.empty() || text == "C" || text == "POSIX")
            continue;
        return std::string(text);
    }
    return {};
}

}
