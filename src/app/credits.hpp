#pragma once

// The settings page's licence notes: which open-source software and models the program and its
// optional downloads use, and the full licence text of the built-in spelling dictionaries.
#include "ui/palette.hpp"

#include <span>
#include <string_view>

namespace mirefold::ui {
class Shell;
}

namespace mirefold::app {

// The scroll area that holds the dictionaries' licence text, so the page stays short.
inline constexpr const char* DICTIONARY_LICENCE_AREA_ID = "dictionary-licence-text";
inline constexpr float DICTIONARY_LICENCE_AREA_HEIGHT = 220;
inline constexpr float DICTIONARY_LICENCE_SIZE = 11;
inline constexpr float CREDIT_PARAGRAPH_SIZE = 12;

// The credit paragraphs in the order they are shown: libraries, continuity pack, meaning search,
// spell checking.
std::span<const std::string_view> credit_paragraphs();

// "Open-source licenses" with the credit paragraphs and, nested, "The dictionaries' licence".
void credits_section(ui::Shell& shell, const ui::Palette& palette);

}
