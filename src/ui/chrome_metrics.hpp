#pragma once

namespace mirefold::ui {

// The measures the window's chrome shares between its bars, rails and panels, in points.
struct ChromeMetrics {
    // The title bar across the top of the window.
    float title_bar_height = 48;
    // The command bar under it, and the row its buttons, fields and tabs stand in.
    float command_bar_height = 52;
    float command_row_height = 31;
    // The status bar along the bottom.
    float status_bar_height = 26;
    // How far the title, command and status bars keep their content from the window's sides.
    float bar_side_margin = 18;
    // Every rail column: the workspace's tools, the slim sidebar, the folded binder, the boards'.
    float rail_width = 44;
    // The widest a side panel can be dragged: the sidebar and the manuscript binder.
    float side_panel_max_width = 420;
};

inline constexpr ChromeMetrics CHROME {};

}
