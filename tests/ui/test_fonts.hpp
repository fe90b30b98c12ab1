#pragma once

#include "ui/font_library.hpp"

namespace mirefold::ui::test_support {

// One library with the system's fonts for every test of a binary; assembling it reads the font
// files once.
inline FontLibrary& fonts()
{
    static FontLibrary* library = [] {
        auto* l = new FontLibrary;
        install_font_families(*l);
        return l;
    }();
    return *library;
}

}
