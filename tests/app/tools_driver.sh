# Shared by the Tools panel's window scripts: finding words that a screenshot shows, clicking them and
# the fields below them, typing, and turning the wheel over the panel. Sourced after
# window_driver.sh, never run.

# The centre (window points) of the first word WORD shown in the screenshot NAME at or right of
# MIN_X and below MIN_Y (and above MAX_Y when given).
word_at() {
  awk -F'\t' -v w="$2" -v lo_x="${3:-0}" -v lo_y="${4:-0}" -v hi_y="${5:-100000}" '
    NR > 1 && tolower($12) == tolower(w) { x = ($7 + $9 / 2) / 2; y = ($8 + $10 / 2) / 2
      if (x < lo_x || y < lo_y || y > hi_y) next; print int(x) " " int(y); exit }' "$OUT/$1.tsv"
}

click_at() {
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $1 click 1
  settle
}

click_word() {
  local at
  at=$(word_at "$1" "$2" "${3:-0}" "${4:-0}" "${5:-100000}")
  if [ -z "$at" ]; then
    problem "$1: no word $2 to click"
    return 1
  fi
  click_at "$at"
}

# Clicks DY points below the word (a field under its label).
click_below() {
  local at
  at=$(word_at "$1" "$2" "${4:-0}" "${5:-0}")
  if [ -z "$at" ]; then
    problem "$1: no word $2 to click below"
    return 1
  fi
  set -- $at "$3"
  click_at "$1 $(($2 + $3))"
}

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
