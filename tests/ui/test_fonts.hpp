#pragma once

#include "ui/font_library.hpp"

namespace mirefold::test_support {

// One library with the system's fonts for every test of a binary; assembling it reads the font
// files once.
inline ui::FontLibrary& fonts()
{
    static ui::FontLibrary* library = [] {
        auto* l = new ui::FontLibrary;
        ui::install_font_families(*l);
        return l;
    }();
    return *library;
}

}
