# Shared by the Tools panel's window scripts: keys, typing, and turning the wheel over the panel;
# they find and click what a screenshot shows with window_driver.sh's finders. Sourced after
# window_driver.sh, never run.

# Presses each KEY (or chord such as ctrl+End) in turn, each held down for a frame.
press() {
  local key
  for key in "$@"; do
    key_down_for_a_frame "$key"
  done
  settle
}

type_text() {
  xdotool type --delay 80 "$1"
  settle
}

# The left edge of the Tools panel: the window's width less the panel's 365 points.
panel_left() { echo $(($(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') - 365)); }

# Turns the mouse wheel over the Tools panel COUNT times (10 unless given), down for button 5,
# up for 4.
scroll_panel() {
  xdotool mousemove --window "$wid" $(($(panel_left) + 180)) 500
  for _ in $(seq "${2:-10}"); do xdotool click "$1"; done
  settle
}
