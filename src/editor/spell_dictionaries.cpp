/*
 * Gives out views over dictionary texts linked into the program. They stay valid for the whole
 * run, so a worker thread can hold one without owning a copy.
 */
#include "editor/spell_dictionaries.hpp"

#include <cstddef>

// Generated at build time by spell_embed.cmake from the npm dictionary packages.
namespace mirefold::editor::embedded {
// The arrays are declared without a bound, so each length comes from the paired size constant, not
// from a terminator.
extern const char EN_AFF[];
extern const std::size_t EN_AFF_SIZE;
extern const char EN_GB_DIC[];
extern const std::size_t EN_GB_DIC_SIZE;
extern const char EN_US_DIC[];
extern const std::size_t EN_US_DIC_SIZE;
extern const char DICTIONARIES_LICENCE[];
extern const std::size_t DICTIONARIES_LICENCE_SIZE;
}

namespace mirefold::editor {

std::string_view spelling_affix_text()
{
    return { embedded::EN_AFF, embedded::EN_AFF_SIZE };
}

std::string_view spelling_word_list(std::string_view language)
{
    if (language == SPELLING_AMERICAN)
        return { embedded::EN_US_DIC, embedded::EN_US_DIC_SIZE };
    return { embedded::EN_GB_DIC, embedded::EN_GB_DIC_SIZE };
}

std::string_view spelling_dictionaries_licence()
{
    return { embedded::DICTIONARIES_LICENCE, embedded::DICTIONARIES_LICENCE_SIZE };
}

}
