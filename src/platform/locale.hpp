#pragma once

// The user's preferred interface language.

#include <string>

namespace mirefold::platform {

// The user's first preferred interface language as a language name ("en-GB", "de_DE"), from the
// locale environment (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG); empty when none is set.
std::string preferred_ui_language();

}
