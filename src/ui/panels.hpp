#pragma once

#include "ui/text_layout.hpp"

#include <string>

namespace mirefold::ui {

enum class PanelSide : std::uint8_t { Left, Right, Top, Bottom };

struct Margin {
    float left = 0, right = 0, top = 0, bottom = 0;
};

struct PanelSpec {
    std::string id;
    PanelSide side = PanelSide::Top;
    float size = 0;
    // A resizable panel keeps its size between frames within these limits.
    bool resizable = false;
    float min_size = 0;
    float max_size = 0;
    Color32 fill = 0;
    Margin margin;
};

// Cuts panels off the window's edges, the first on a side taking the outer place, and leaves the
// rest to the central area. Each panel and the central area are borderless GUI windows of exactly
// their rectangles.
class PanelLayout {
public:
    explicit PanelLayout(Rect window);

    // Opens the panel's window; call end() after its content.
    Rect begin(const PanelSpec& spec);
    void end();
    Rect begin_central(const std::string& id, Color32 fill, Margin margin = {});
    void end_central() { end(); }

    Rect remaining() const { return m_rest; }

private:
    Rect m_rest;
};

// Opens a borderless, unmovable GUI window filling the rectangle.
void begin_area(const std::string& id, Rect rect, Color32 fill, Margin margin);
void end_area();

}
