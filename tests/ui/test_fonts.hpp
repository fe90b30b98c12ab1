#pragma once

#include "ui/font_library.hpp"
#include "ui/text_layout.hpp"

#include <string>
#include <utility>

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

// Text in one family and size, wrapped at `wrap` (by default, not at all).
inline ui::LayoutJob one_style_job(std::string text, std::string family, float size, float wrap = 1e9f)
{
    ui::LayoutJob job;
    job.text = std::move(text);
    job.wrap_width = wrap;
    ui::LayoutSection section;
    section.byte_end = job.text.size();
    section.format.family = std::move(family);
    section.format.size = size;
    job.sections.push_back(std::move(section));
    return job;
}

}
