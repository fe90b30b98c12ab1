#pragma once

// How the Tools panel reaches the open project, the manuscript workspace and the planning space for one
// frame.

#include "app/app_state.hpp"
#include "toolpanel/tool_actions.hpp"

namespace mirefold::app {

// The Tools panel's view of the application for one frame: the open store, the manuscript
// workspace and the planning space, with notices and errors shown as the rest of the window shows
// them. Lives no longer than the frame that made it.
toolpanel::ToolHost tool_host(AppState& state);

}
