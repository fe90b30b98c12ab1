#!/usr/bin/env bash
# Formats a document with the toolbars of the real executable under a virtual display, driven by
# synthetic input, once in each layout: the first paragraph becomes a heading from the block format
# menu, the format popover sets its alignment, line spacing and first-line indent and links a word,
# the toolbar's Undo takes the link out again, and the command palette runs "Quote" on the second
# paragraph by Enter. The project file is copied after each save; screenshots and the words they
# show go to $OUT. Run inside xvfb-run.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

# The centre (window points) of the first word WORD shown in the screenshot NAME at or right of
# MIN_X and below MIN_Y.
word_at() {
  awk -F'\t' -v w="$2" -v lo_x="${3:-0}" -v lo_y="${4:-0}" '
    NR > 1 && tolower($12) == tolower(w) { x = ($7 + $9 / 2) / 2; y = ($8 + $10 / 2) / 2
      if (x < lo_x || y < lo_y) next; print int(x) " " int(y); exit }' "$OUT/$1.tsv"
}

# The centre (window points) of the first word WORD shown in the screenshot NAME whose centre lies
# in the box X0 Y0 X1 Y1.
word_in() {
  awk -F'\t' -v w="$2" -v x0="$3" -v y0="$4" -v x1="$5" -v y1="$6" '
    NR > 1 && tolower($12) == tolower(w) { x = ($7 + $9 / 2) / 2; y = ($8 + $10 / 2) / 2
      if (x < x0 || y < y0 || x > x1 || y > y1) next; print int(x) " " int(y); exit }' "$OUT/$1.tsv"
}

click_at() {
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $1 click 1
  settle
}

# Clicks DX across and DY down from the word's centre.
click_word() {
  local at
  at=$(word_at "$1" "$2" "${5:-0}" "${6:-0}")
  if [ -z "$at" ]; then
    problem "$1: no word $2 to click"
    return 1
  fi
  set -- $at "${3:-0}" "${4:-0}"
  click_at "$(($1 + $3)) $(($2 + $4))"
}

press() {
  xdotool key --delay 120 "$@"
  settle
}

project_file() { ls "$1"/library/projects/*.json 2>/dev/null | head -1; }

# Waits past the editor's pause and the store's autosave (the window is quiet once both have run),
# then copies the project file.
keep_project() {
  quiet
  cp "$(project_file "$1")" "$OUT/$2.json"
}

"$DEV" backup-write "$FIXTURE" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

# The buttons of the toolbar by their order, as centres: the classical band from its Format
# button (found by its word), the rail's column from the window's size.
declare -A at
classical_buttons() {
  local format
  format=$(word_at "$1" Format 0 60)
  [ -n "$format" ] || { problem "$1: no Format button in the pane's header band"; return 1; }
  set -- $format
  # "Format" starts 10 into its button, which follows the third group's divider 374 points from the
  # band's first button; Undo is 4 right of the button (its text and 37 points).
  local left=$(($1 - 394)) y=$2
  at[heading1]="$((left + 50)) $y"
  at[format]="$1 $y"
  at[undo]="$((left + 461)) $y"
}

mirefold_buttons() {
  local width height h
  read -r width height < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
  h=30
  [ "$height" -lt 830 ] && h=26
  # Below the view and split buttons, 3 points, the divider and 3 points more.
  local x=$((width - 22)) top=$((34 + 3 + 4 * h + 7))
  at[heading1]="$x $((top + h + h / 2))"
  at[format]="$x $((top + 9 * h + 21 + h / 2))"
  at[undo]="$x $((top + 10 * h + 21 + h / 2))"
}

# Opens the chooser under LABEL and picks the choice at INDEX of its list, which hangs below it
# with rows 17 points apart.
choose() {
  local name=$1 label=$2 index=$3
  shot_showing "$name" "$label"
  click_word "$name" "$label" 0 24 0 60 || return
  shot "$name-list"
  click_word "$name" "$label" 0 $((24 + 38 + 17 * index)) 0 60
}

format_document() {
  local layout=$1 data=$ROOT/$1
  start "$layout" "$data" "{\"theme\": \"light\", \"uiLayout\": \"$layout\"}"
  shot "$layout-start"
  click_word "$layout-start" Import || return
  # The classical band is found by its small Format label, so that must be shown too.
  local band=()
  [ "$layout" = classical ] && band=(Format)
  shot_showing "$layout-open" Fog Keepers "${band[@]}"
  [ "$layout" = classical ] && person_reads "$layout-open"
  "${layout}_buttons" "$layout-open" || return

  # The caret into the first paragraph, the paragraph selected, then Heading 1.
  click_word "$layout-open" rolled || return
  press Home shift+End
  click_at "${at[heading1]}"
  click_at "${at[format]}"
  choose "$layout-align" Alignment 1
  choose "$layout-line" spacing 2
  choose "$layout-indent" First-line 5
  keep_project "$data" "$layout-typography"

  # A word of the second paragraph selected, then linked from the popover's field.
  press Escape
  shot_showing "$layout-closed" Keepers
  click_word "$layout-closed" Keepers || return
  press Home shift+ctrl+Right
  click_at "${at[format]}"
  shot_showing "$layout-link" URL
  click_word "$layout-link" URL 0 24 0 60 || return
  xdotool type --delay 80 '  https://example.com/harbour '
  settle
  # "Add link" is the first "link" below the field ("Link URL" labels it from above).
  local field
  field=$(word_at "$layout-link" URL 0 60 | cut -d' ' -f2)
  shot_showing "$layout-add" Remove
  click_word "$layout-add" link 0 0 0 "$((field + 40))" || return
  press Escape
  keep_project "$data" "$layout-linked"

  # The toolbar's Undo takes the link out again at the next save.
  click_at "${at[undo]}"
  keep_project "$data" "$layout-undone"

  # The palette, opened by its shortcut, runs the first command that "quo" lists.
  # Named apart from the project file kept as $layout-undone.json.
  shot "$layout-after-undo"
  click_word "$layout-after-undo" Keepers || return
  press ctrl+shift+p
  shot_showing "$layout-palette" Commands
  xdotool type --delay 80 'quo'
  settle
  shot_showing "$layout-query" Quote
  press Return
  keep_project "$data" "$layout-quoted"
  shot "$layout-end"
  kill -TERM "$app"
  wait "$app"
}

# The "mirefold" layout has no title bar: its top strip moves the window, and the settings gear,
# the window buttons and the tabs lie over it. Each takes its click: the gear opens the settings
# page, a tab of the strip becomes active, and a command of the rail's Commands list runs in the
# document and gives the keyboard back to it. The project holds a second document, opened from
# the binder so that the strip has two tabs.
mirefold_controls() {
  local data=$ROOT/controls
  /usr/bin/python3 - "$FIXTURE" "$ROOT/two-documents.json" <<'PY'
import copy, json, sys
project = json.load(open(sys.argv[1]))
files = project["tree"]["children"]
second = copy.deepcopy(files[0])
second["id"] = second["id"] + "-lighthouse"
second["title"] = "Lighthouse"
second["blocks"] = [dict(second["blocks"][0], id=second["blocks"][0]["id"] + "-l", html="Lamps burned across the shoal.")]
files.append(second)
json.dump(project, open(sys.argv[2], "w"))
PY
  "$DEV" backup-write "$ROOT/two-documents.json" "$ROOT/two-documents-backup.json" >/dev/null || problem "backup-write failed"
  DIALOG_ANSWER=$ROOT/two-documents-backup.json start mirefold-controls "$data" '{"theme": "light", "uiLayout": "mirefold"}'
  shot controls-start
  click_word controls-start Import || return
  shot_showing controls-open Fog Lighthouse
  local width
  read -r width _ < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')

  # The gear stands left of the three window buttons, 44 wide, over the strip's right end.
  click_at "$((width - 138 - 22)) 17"
  shot_showing controls-settings Appearance "Open projects"
  press Escape
  shot_showing controls-settings-closed Fog

  # The second document opened from the binder, then the first one's tab in the strip.
  click_word controls-settings-closed Lighthouse 0 0 0 40 || return
  shot_showing controls-second Lamps
  local tab
  tab=$(word_in controls-second Harbour 228 0 "$width" 34)
  [ -n "$tab" ] || { problem "controls-second: no Harbour tab in the top strip"; return 1; }
  click_at "$tab"
  shot_showing controls-first-again Fog

  # The caret into the second paragraph, then "Quote" from the rail's Commands list and a word
  # typed at the paragraph's end.
  click_word controls-first-again Keepers 0 0 0 60 || return
  local h=30 height
  read -r _ height < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
  [ "$height" -lt 830 ] && h=26
  click_at "$((width - 22)) $((34 + 3 + 4 * h + 7 + 12 * h + 21 + h / 2))"
  shot_showing controls-commands Quote "Close commands"
  # Clicked as a hand clicks: the button held over a few frames while the pointer wavers a point.
  local quote
  quote=$(word_in controls-commands Quote 0 40 "$width" 100000)
  [ -n "$quote" ] || { problem "controls-commands: no Quote in the Commands list"; return 1; }
  set -- $quote
  press_at "$1" "$2" down
  drag_to "$(($1 + 1))" "$2" down
  drag_to "$(($1 + 2))" "$2" down
  drag_to "$(($1 + 1))" "$2" down
  press_at "$(($1 + 1))" "$2" up
  settle
  press End
  xdotool type --delay 80 ' Tide'
  settle
  keep_project "$data" controls-quoted
  shot controls-end
  kill -TERM "$app"
  wait "$app"
}

format_document classical
format_document mirefold
mirefold_controls
