#pragma once

// The faces the interface's texts are drawn in, named for what they show.

#include "ui/font_families.hpp"

#include <string_view>

namespace mirefold::ui {

// A family at a size: what every label, measure and layout of interface text is given.
struct TextFace {
    std::string_view family;
    float size = 0;

    // The same family at `factor` times the size, for text that follows a zoom.
    constexpr TextFace scaled(float factor) const { return { family, size * factor }; }
};

// The faces the interface's texts share, named for what they show.
// Counts, the status bar, the small labels over fields and the grey hints under lists.
inline constexpr TextFace FACE_CAPTION { FAMILY_PROPORTIONAL, 10 };
// Secondary lines: sources, kinds, badges, save state.
inline constexpr TextFace FACE_SMALL { FAMILY_PROPORTIONAL, 11 };
// The label text of controls, panels and pages.
inline constexpr TextFace FACE_LABEL { FAMILY_PROPORTIONAL, 12 };
// The lines of a row under its heading.
inline constexpr TextFace FACE_ROW_TEXT { FAMILY_PROPORTIONAL, 12.5f };
// Running interface text: notices, menu items, buttons, excerpts.
inline constexpr TextFace FACE_BODY { FAMILY_PROPORTIONAL, 13 };
// The running text of a dialog: its message, the research dialog's question hint.
inline constexpr TextFace FACE_DIALOG_TEXT { FAMILY_PROPORTIONAL, 14 };
// Small bold headings: column heads and the capitals over a section.
inline constexpr TextFace FACE_SMALL_HEADING { FAMILY_UI_BOLD, 11 };
// The bold heading of one row of a list: a review, a fact, a link, a copy.
inline constexpr TextFace FACE_ROW_HEADING { FAMILY_UI_BOLD, 12.5f };
// The bold label text: the headings over a list and the top-level rows of the binder.
inline constexpr TextFace FACE_LABEL_BOLD { FAMILY_UI_BOLD, 12 };
// Bold text at the body size: item and section titles and the bold buttons.
inline constexpr TextFace FACE_BODY_BOLD { FAMILY_UI_BOLD, 13 };
// A dialog's or a page's heading.
inline constexpr TextFace FACE_HEADING { FAMILY_UI_BOLD, 20 };
// The title a writer types: the project's name and a card's title.
inline constexpr TextFace FACE_TITLE_FIELD { FAMILY_SERIF_BOLD, 15 };

}
