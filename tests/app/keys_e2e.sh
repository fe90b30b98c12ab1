#!/usr/bin/env bash
# Types in the real executable under a virtual display, in the two ways a writer's keys reach it
# together: three tables inserted from the command palette take "A", Tab, "B", Tab, "C" (keys held
# as a person holds them) in their cells, and the document's title stays; then " abcd" and Return,
# sent with no pause between them so that they share frames, five rounds in a row at the end of a
# paragraph; then keys typed while the window is stopped. The project file is copied after each
# part's save. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
# Every frame the runs draw is compared with the same frame drawn whole.
export MIREFOLD_CHECK_KEPT_FRAME=1

press() {
  xdotool key --delay 120 "$@"
  settle
}

keep_project() {
  quiet
  cp "$DATA/library/projects/proj-toolbar.json" "$OUT/$1.json"
}

# Puts the caret at the end of the paragraph that holds WORD in the screenshot NAME.
caret_after() {
  click_text "$1" "$2" --word || return 1
  press End
}

DATA=$ROOT/data
library_with_project "$DATA" proj-toolbar "$FIXTURE"
start keys "$DATA" '{"theme": "light", "uiLayout": "classical"}'
shot_showing open Fog Keepers

caret_after open wall || exit 0
for round in 1 2 3; do
  press ctrl+shift+p
  await_field
  xdotool type --delay 80 table
  settle
  shot_showing "palette-$round" Table
  press Return
  xdotool type --delay 120 A
  press Tab
  xdotool type --delay 120 B
  press Tab
  xdotool type --delay 120 C
  settle
  # The paragraph after the table takes the caret for the next one.
  press ctrl+End
done
shot tables
keep_project tables

shot before-order
caret_after before-order Keepers || exit 0
for round in 1 2 3 4 5; do
  xdotool key --delay 0 space a b c d Return
  settle
done
shot order
keep_project order

# A window stopped for a moment, as on a loaded machine, takes the keys of the stopped stretch in
# one frame when it goes on: typed at a person's pace, with marks, Home, End and a word selected
# among them, they land as they land in a window that draws each. The first round is that window;
# five stopped rounds follow, each in a paragraph of its own.
stretch=(ctrl+b space d e f ctrl+b space g Home ctrl+i h ctrl+i End ctrl+shift+Left ctrl+b End)
for round in 0 1 2 3 4 5; do
  ((round == 0)) || press Return
  xdotool type --delay 100 ab
  settle
  if ((round == 0)); then
    for key in "${stretch[@]}"; do press "$key"; done
  else
    kill -STOP "$app"
    xdotool key --delay 100 "${stretch[@]}"
    kill -CONT "$app"
    if ! kill -0 "$app" 2>/dev/null; then
      wait "$app"
      problem "$run: the program ended with status $? while it was stopped"
      exit 0
    fi
    settle
  fi
done
shot stopped
keep_project stopped
stop_app
