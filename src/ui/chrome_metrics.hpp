#pragma once

// The sizes the window's bars, rails and panels agree on.

namespace mirefold::ui {

// The measures the window's chrome shares between its bars, rails and panels, in points.
struct ChromeMetrics {
    // The row the command bar's buttons, fields and tabs stand in.
    float command_row_height = 31;
    // How far the title, command and status bars keep their content from the window's sides.
    float bar_side_margin = 18;
    // Every rail column: the workspace's tools, the slim sidebar, the folded binder, the boards'.
    float rail_width = 44;
    // The widest a side panel can be dragged: the sidebar and the manuscript binder.
    float side_panel_max_width = 420;
};

inline constexpr ChromeMetrics CHROME {};

}
