#pragma once

// The window's panels along its sides and the central area left between them.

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

class PanelLayout;

// An open panel or central area: a borderless, unmovable GUI window of exactly its rectangle, its
// content clipped to the rectangle inside the margins. The window closes when the area goes out
// of scope.
class [[nodiscard]] PanelArea {
public:
    PanelArea(const std::string& id, Rect rect, Color32 fill, Margin margin);
    ~PanelArea();
    PanelArea(const PanelArea&) = delete;
    PanelArea& operator=(const PanelArea&) = delete;

    Rect rect() const { return m_rect; }

private:
    friend class PanelLayout;
    // A panel's area, with the handle of a resizable panel on its inner edge.
    PanelArea(const PanelSpec& spec, Rect rect);
    void open_window(const std::string& id, Color32 fill);
    void open_content(Margin margin);

    Rect m_rect;
};

// Cuts panels off the window's edges, the first on a side taking the outer place, and leaves the
// rest to the central area.
class PanelLayout {
public:
    explicit PanelLayout(Rect window);

    PanelArea open_panel(const PanelSpec& spec);
    PanelArea open_central(const std::string& id, Color32 fill, Margin margin = {});

    Rect remaining() const { return m_rest; }

private:
    Rect m_rest;
};

}
