#!/usr/bin/env bash
# Drives the window chrome of the real executable under a virtual display with synthetic input:
# creates, renames, imports and opens projects, switches spaces, opens the settings and projects
# dialogs, opens the two delete dialogs and the continuity research by name, maximises and restores
# the window with double clicks on the title bar, and closes the window with its own Close button
# in both layouts and both palettes, once over an open dropdown list.
# Screenshots and the words each one shows go to $OUT. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"
# Every frame the runs draw is compared with the same frame drawn whole.
export MIREFOLD_CHECK_KEPT_FRAME=1

resize() {
  xdotool windowsize "$wid" "$1" "$2"
  settle
}

# Closes the window with its own Close button at the top right corner.
close_with_mouse() {
  local width y=$1
  # A resize reaches the window a moment after the request; a click that came too early is tried again.
  for _ in 1 2 3; do
    settle
    width=$(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    [ -n "$width" ] || break
    xdotool mousemove --window "$wid" $((width - 23)) "$y" click 1
    await_exit 5 && break
  done
  if kill -0 "$app" 2>/dev/null; then
    problem "$run: the Close button did not close the window"
    kill -TERM "$app"
  fi
  wait "$app"
  echo $? >"$OUT/$run.rc"
}

# With a dropdown list open, the one click on the Close button folds the list and closes the window.
close_over_open_list() {
  shot_showing "wide-bar-$palette" "Links"
  click_text "wide-bar-$palette" "Links" --in 0 48 100000 100
  shot_showing "links-$palette" "Relationship source"
  click_text "links-$palette" "idea" --in 0 100 100000 100000
  shot "links-list-$palette"
  /usr/bin/python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1]))["popups"] else 1)' "$OUT/links-list-$palette.json" \
    || problem "$run: the source dropdown's list did not open"
  local width
  width=$(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  xdotool mousemove --window "$wid" $((width - 23)) 24 click 1
  if ! await_exit 10; then
    problem "$run: the Close button only folded the open dropdown list away"
    kill -TERM "$app"
  fi
  wait "$app"
  echo $? >"$OUT/$run.rc"
}

# Whether the frame the screenshot NAME took was drawn with the window maximised (yes or no).
maximized_in() {
  /usr/bin/python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1])).get("maximized") is (sys.argv[2] == "yes") else 1)' \
    "$OUT/$1.json" "$2"
}

# A double click on the title bar's drag area, right of the centred name, maximises the window and
# a second one restores it. The window system takes every press there for a move, so the window
# counts the presses itself. The checks run without a window manager, so nothing resizes the
# window: the state the window gave itself, which each frame logs, is what is checked. The pointer
# is brought there first and the window left to rest, so the two presses reach it together.
double_click_title_bar() {
  local x
  x=$(($(xdotool getwindowgeometry "$wid" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') * 68 / 100))
  xdotool mousemove --window "$wid" "$x" 24
  settle
  xdotool click --repeat 2 --delay 40 1
  settle
  shot "title-maximized-$palette"
  maximized_in "title-maximized-$palette" yes || problem "$palette: a double click on the title bar did not maximise the window"
  xdotool click --repeat 2 --delay 40 1
  settle
  shot "title-restored-$palette"
  maximized_in "title-restored-$palette" no || problem "$palette: a second double click on the title bar did not restore the window"
}

# An emoji past U+FFFF and a CJK character: the GUI library's own fields lost the one and could not
# draw the other.
EMOJI=$'\U0001F600'
CJK=$'\u5869'

project_with() { grep -l -F "$2" "$1"/library/projects/*.json 2>/dev/null | head -1; }
active_project() { sed -n 's/.*"active": *"\([^"]*\)".*/\1/p' "$1/library/settings.json"; }

"$DEV" gen-project --words 3000 --seed 11 "$ROOT/generated.json" >/dev/null || problem "gen-project failed"
"$DEV" backup-write "$ROOT/generated.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

# Scenario group: one palette, starting with an empty library in the classical layout.
classical_group() {
  local palette=$1 data=$2 name=$3 renamed=$4
  # The command bar's labels the check reads.
  local bar=("Settings" "Write" "Boards" "Writing space" "Saved on this device" "Search" "Research" "Notes" "Links" "Progress" "Export")
  dark=0
  [ "$palette" = dark ] && dark=1
  start "classical-$palette" "$data" "{\"theme\": \"$palette\", \"uiLayout\": \"classical\"}"
  shot_showing "projects-page-$palette" "YOUR SPACE TO CREATE" "A little space. A bigger story." "New project name" "Create project" \
    "On this device" "0 projects" "Your stories will live here." "Import project as a separate copy" \
    "Private by default. Your writing saves on this device."
  [ "$palette" = light ] && person_reads "projects-page-$palette"
  click_text "projects-page-$palette" "Give" || xdotool mousemove --window "$wid" 500 300 click 1
  xdotool type --delay 20 "$name"
  settle
  # A CJK character and an emoji past U+FFFF pasted: the project file holds them as they were
  # given, and the fields draw them. Pasted, not typed: a character outside the keymap is typed
  # through a key the tool remaps for it, which a busy window may not have learnt of in time.
  hold_clipboard " $CJK$EMOJI"
  hold ctrl+v
  release_clipboard
  hold Return
  quiet
  [ -n "$(project_with "$data" "$name $CJK$EMOJI")" ] || problem "$palette: no project named $name $CJK$EMOJI on disk"
  shot_showing "classical-$palette" "${bar[@]}" "$CJK$EMOJI"

  # The command bar's title field, at its left end, shows the project's name.
  click_item "classical-$palette" "${name%% *}" --in 0 48 100000 100
  hold ctrl+a
  xdotool type --delay 20 "$renamed"
  hold Return
  quiet
  [ -n "$(project_with "$data" "\"projectName\":\"$renamed\"")$(project_with "$data" "\"projectName\": \"$renamed\"")" ] \
    || problem "$palette: the renamed project $renamed is not on disk"

  click_text "classical-$palette" "Boards" --in 0 0 100000 48
  shot_showing "boards-$palette" "Planning space"
  # The switch stays where it was; its muted label reads better where it was active.
  click_text "classical-$palette" "Write" --in 0 0 100000 48
  shot_showing "write-$palette" "Settings"

  click_text "write-$palette" "Settings" --in 0 0 100000 48
  shot_showing "settings-$palette" "Settings" "Open projects" "Appearance"
  hold Escape
  shot_showing "settings-closed-$palette" "Writing space"

  click_text "settings-closed-$palette" "Settings" --in 0 0 100000 48
  shot_showing "settings-again-$palette" "Open projects"
  click_text "settings-again-$palette" "Open" --in 0 48 100000 100000
  shot_showing "projects-dialog-$palette" "Projects" "Your project library" "1 project" "Currently open" "Import project as a separate copy"
  click_text "projects-dialog-$palette" "Import" --in 0 48 100000 100000
  [ "$(ls "$data"/library/projects/*.json | wc -l)" = 2 ] || problem "$palette: the import made no second project"
  shot_showing "imported-$palette" "Settings"

  click_text "imported-$palette" "Settings" --in 0 0 100000 48
  shot_showing "settings-third-$palette" "Open projects"
  click_text "settings-third-$palette" "Open" --in 0 48 100000 100000
  shot_showing "projects-two-$palette" "2 projects" "Currently open" "$renamed"
  local row
  row=$(find_text "projects-two-$palette" "${renamed##* }" --word --case | cut -d' ' -f2)
  click_item "projects-two-$palette" "Open" --in 0 48 100000 100000 --near "${row:-0}"
  local wanted
  wanted=$(basename "$(project_with "$data" "$renamed")" .json)
  quiet
  [ "$(active_project "$data")" = "$wanted" ] || problem "$palette: the other project did not open ($(active_project "$data") not $wanted)"
  shot_showing "reopened-$palette" "$renamed" "Writing space"
  double_click_title_bar

  # Focus mode keeps the status bar and puts the focus bar where the bars were; it leads back.
  hold ctrl+shift+f
  shot_showing "focus-$palette" "Leave focus" "Writing space"
  click_text "focus-$palette" "Leave" --in 0 0 100000 48
  shot_showing "focus-left-$palette" "Settings" "Search" "Writing space"

  resize 1200 860
  shot_showing "narrow-bar-$palette" "Writing space" "Settings"
  resize 1320 860
  if [ "$palette" = light ]; then close_over_open_list; else close_with_mouse 24; fi
}

mirefold_group() {
  local palette=$1 data=$2
  dark=0
  [ "$palette" = dark ] && dark=1
  start "mirefold-$palette" "$data" "{\"theme\": \"$palette\", \"uiLayout\": \"mirefold\"}"
  shot_showing "mirefold-$palette" "Write" "Boards" "Writing space" "on this device"
  resize 899 860
  shot "slim-$palette"
  resize 900 860
  shot_showing "full-900-$palette" "Boards"
  close_with_mouse 17
}

# The dialogs that no control of the window opens yet, opened at start by name: deleting the recovery
# copy kept when the other project was opened, deleting the open project's first manuscript item,
# and the continuity research.
dialogs_group() {
  local palette=$1 data=$2 settings
  dark=0
  [ "$palette" = dark ] && dark=1
  settings="{\"theme\": \"$palette\", \"uiLayout\": \"classical\"}"
  export MIREFOLD_OPEN_DIALOG=DeleteRecoveryCopy
  start "delete-copy-$palette" "$data" "$settings"
  shot_showing "delete-copy-$palette" "Delete this recovery copy?" "This removes only this recovery copy." "does not prove that you"
  hold Escape
  shot_showing "delete-copy-closed-$palette" "Writing space"
  close_with_mouse 24
  # The projects created in the window are empty: the imported one, the largest file, has chapters.
  local imported
  imported=$(basename "$(ls -S "$data"/library/projects/*.json | head -1)" .json)
  sed -i "s/\"active\": *\"[^\"]*\"/\"active\": \"$imported\"/" "$data/library/settings.json"
  export MIREFOLD_OPEN_DIALOG=DeleteManuscriptItem
  start "delete-item-$palette" "$data" "$settings"
  shot_showing "delete-item-$palette" "Delete manuscript item?" "and everything in it?" "You can undo this from the command bar."
  hold Escape
  shot_showing "delete-item-closed-$palette" "Writing space"
  close_with_mouse 24
  export MIREFOLD_OPEN_DIALOG=ContinuityResearch
  start "research-$palette" "$data" "$settings"
  shot_showing "research-$palette" "Read-only continuity research" "Quiet continuity checks" "Project memory"
  hold Escape
  shot_showing "research-closed-$palette" "Writing space"
  close_with_mouse 24
  unset MIREFOLD_OPEN_DIALOG
}

classical_group light "$ROOT/light" "Salt Flats" "Fen Road"
mirefold_group light "$ROOT/light"
dialogs_group light "$ROOT/light"
classical_group dark "$ROOT/dark" "Heron Marsh" "Reed Bank"
mirefold_group dark "$ROOT/dark"
dialogs_group dark "$ROOT/dark"
