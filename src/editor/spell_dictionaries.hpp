#pragma once

// The built-in spelling dictionaries of each language, with their licence text.

#include <string_view>

namespace mirefold::editor {

inline constexpr std::string_view SPELLING_BRITISH = "en-GB";
inline constexpr std::string_view SPELLING_AMERICAN = "en-US";

// The built-in dictionary texts, part of the program and never read from disk. All use CR LF line
// ends. One affix text serves both word lists.
std::string_view spelling_affix_text();
// The word list of a language: American for exactly "en-US", British for any other text.
std::string_view spelling_word_list(std::string_view language);
// The licence text of the two dictionary packages, for the settings page's licence notes.
std::string_view spelling_dictionaries_licence();

}
