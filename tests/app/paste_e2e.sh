#!/usr/bin/env bash
# Pastes a long text that another program holds on the clipboard into the real executable under a
# virtual display: HOLDER holds it as a desktop program holds a large copy, and hands it over in
# increments. Ctrl+V at the end of a paragraph; the project file is copied once the paste is saved.
# Then a holder that never answers: the paste says why nothing came. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
PASTE=$6
HOLDER=$7
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

press() {
  xdotool key --delay 120 "$@"
  settle
}

DATA=$ROOT/data
library_with_project "$DATA" proj-toolbar "$FIXTURE"
start paste "$DATA" '{"theme": "light", "uiLayout": "classical"}'
shot_showing open Fog Keepers

# Holds the text of FILE on the clipboard with the holder's OPTIONS; waits for it to say "held"
# once it owns the clipboard.
hold_text() {
  local answer=""
  exec {held}< <(exec "$HOLDER" "$@" 2>>"$OUT/holder.err")
  holder=$!
  read -r -t 30 -u "$held" answer
  [ "$answer" = held ] || problem "the holder never took the clipboard"
}
let_go() {
  kill "$holder" 2>/dev/null
  exec {held}<&-
}

hold_text "$PASTE"
click_text open wall --word || exit 0
press End
press ctrl+v
quiet
shot pasted
cp "$DATA/library/projects/proj-toolbar.json" "$OUT/pasted.json"
let_go

hold_text "$PASTE" --silent
press ctrl+v
shot_showing silent clipboard
let_go
stop_app
