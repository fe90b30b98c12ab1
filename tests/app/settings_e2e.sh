#!/usr/bin/env bash
# Drives the settings page of the real executable under a virtual display: the page in both
# palettes, the bring-over of a real browser profile pressed twice, and the update row through the
# check, the download and the hand-over to the stub installer against the loopback server, after
# which the program must have ended with code 0. The caller starts the server and makes the profile.
# Screenshots and the words each one shows go to $OUT. Run on a virtual display.
# Usage: settings_e2e.sh APP ROOT OUT MANIFEST_URL PUBLIC_KEY CA_FILE STUB_OUT
set -u
APP=$1
ROOT=$2
OUT=$3
export MIREFOLD_TEST_UPDATE_MANIFEST=$4 MIREFOLD_TEST_UPDATE_KEY=$5 MIREFOLD_TEST_UPDATE_CA=$6 MIREFOLD_STUB_OUT=$7
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

# Scrolls the settings page to its end, with the pointer over the page.
scroll_to_end() {
  local size
  size=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  # shellcheck disable=SC2086
  set -- $size
  xdotool mousemove --window "$wid" $(($1 / 2)) $(($2 / 2))
  for _ in $(seq 40); do xdotool click 5; done
  settle
}

# Like shot_showing, for a text that a worker or the server brings: waits up to three minutes for a
# frame that draws every TEXT, then takes the screenshot (at once with NO_SETTLE set).
shot_waiting() {
  local name=$1
  shift
  /usr/bin/python3 "$FRAME_LOG_PY" drawn "$(frame_log)" 180 "$@" || problem "$name: not shown: $*"
  shot "$name"
}

# Presses the bring-over button, closes the dialog to see the notice, and opens the page again
# from the title bar's Settings button, which also looks for the earlier edition's data again. The
# button is clicked where the first screenshot of the library page showed it: the title bar does not
# change.
bring_over() {
  local name=$1
  shift
  click_text end-light "Bring" || return 1
  hold Escape
  shot_waiting "$name" "$@"
  click_text projects-light "Settings" || return 1
  scroll_to_end
  shot_showing "$name-page" "Bring over projects"
}

# The texts the check reads at the top and the end of the page, in each palette.
top_light=("Settings" "Appearance" "Light" "UI layout" "Smart typography" "Spellcheck" "English")
top_dark=("Appearance" "Top bars, or a full-height page" "Curly quotes and dashes")
end_light=("Your data" "Library folder" "Bring over projects from the previous version" "About" "Mirefold 0.4.1"
  "Open-source licenses" "Updates" "only goes online when you" "Check for updates" "Restore default settings")
end_dark=("Library folder" "Check for updates" "Restore default settings")

page_in() {
  local palette=$1 data=$ROOT/$1
  local -n top="top_$1" end="end_$1"
  start "page-$palette" "$data" "{\"theme\": \"$palette\"}"
  shot_showing "projects-$palette" "Settings"
  click_text "projects-$palette" "Settings"
  shot_showing "top-$palette" "${top[@]}"
  scroll_to_end
  shot_showing "end-$palette" "${end[@]}"
  [ "$palette" = light ] && person_reads "end-$palette"
}

dark=0
page_in light
# The profile was found when the page opened: the first press brings the project over, the second
# finds nothing new.
bring_over bring-first "Brought 1 project over"
bring_over bring-second "No new projects to bring over"

click_text bring-second-page "Check" || true
shot_waiting update-available "is available" "Update and restart"
# The download lasts some twenty seconds at the server's pace: the first screenshot is taken at
# once, without waiting for the window to rest, which it does not while the bar moves.
NO_SETTLE=1 click_text update-available "restart" || true
NO_SETTLE=1 shot_waiting update-downloading "Downloading"
# The program ending after the hand-over is the state waited for.
if ! await_exit 60; then
  problem "the program did not exit after the hand-over"
  shot update-stuck
  kill -TERM "$app"
fi
wait "$app"
echo $? >"$OUT/exit-code"

dark=1
page_in dark
kill -TERM "$app"
wait "$app" 2>/dev/null
exit 0
