#!/usr/bin/env bash
# Formats a document with the toolbars of the real executable under a virtual display, driven by
# synthetic input, once in each layout: the first paragraph becomes a heading from the block format
# menu, the format popover sets its alignment, line spacing and first-line indent and links a word,
# the toolbar's Undo takes the link out again, and the command palette runs "Quote" on the second
# paragraph by Enter. The project file is copied after each save; screenshots and the words they
# show go to $OUT. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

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

# The toolbar's buttons, as centres: Heading 1 (its "H₁"), the format popover's opener ("Format")
# and Undo (its arrow, or its icon in the rail); the classical band's in the pane's header band,
# the rail's along the window's right edge.
declare -A at
toolbar_buttons() {
  local name=$1
  shift
  at[heading1]=$(find_item "$name" "H₁" --text "$@") || { problem "$name: no Heading 1 button"; return 1; }
  at[format]=$(find_item "$name" Format --text "$@") || { problem "$name: no Format button"; return 1; }
  at[undo]=$(find_item "$name" "↶" --text "$@" || find_item "$name" undo --icon "$@") || { problem "$name: no Undo button"; return 1; }
}

classical_buttons() {
  local format
  format=$(find_text "$1" Format --text --in 0 60 100000 100000 | cut -d' ' -f2)
  [ -n "$format" ] || { problem "$1: no Format button in the pane's header band"; return 1; }
  toolbar_buttons "$1" --in 0 $((format - 20)) 100000 $((format + 20))
}

mirefold_buttons() {
  local width
  read -r width _ < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
  toolbar_buttons "$1" --in $((width - 44)) 34 "$width" 100000
}

# Opens the chooser under LABEL and picks CHOICE from its list, which hangs below it.
choose() {
  local name=$1 label=$2 choice=$3 label_y
  shot_showing "$name" "$label"
  label_y=$(find_text "$name" "$label" --in 0 60 100000 100000 | cut -d' ' -f2)
  click_item "$name" "$label" --below --in 0 60 100000 100000 || return
  shot "$name-list"
  click_item "$name-list" "$choice" --text --in 0 $((label_y + 30)) 100000 100000
}

format_document() {
  local layout=$1 data=$ROOT/$1
  start "$layout" "$data" "{\"theme\": \"light\", \"uiLayout\": \"$layout\"}"
  shot "$layout-start"
  click_item "$layout-start" Import || return
  # The classical band is found by its small Format label, so that must be shown too.
  local band=()
  [ "$layout" = classical ] && band=(Format)
  shot_showing "$layout-open" Fog Keepers "${band[@]}"
  [ "$layout" = classical ] && person_reads "$layout-open"
  "${layout}_buttons" "$layout-open" || return

  # The caret into the first paragraph, the paragraph selected, then Heading 1.
  click_text "$layout-open" rolled || return
  press Home shift+End
  click_at "${at[heading1]}"
  click_at "${at[format]}"
  choose "$layout-align" Alignment center
  choose "$layout-line" spacing 1.5
  choose "$layout-indent" First-line "36 pt"
  keep_project "$data" "$layout-typography"

  # A word of the second paragraph selected, then linked from the popover's field.
  press Escape
  shot_showing "$layout-closed" Keepers
  click_text "$layout-closed" Keepers || return
  press Home shift+ctrl+Right
  click_at "${at[format]}"
  shot_showing "$layout-link" URL
  click_item "$layout-link" URL --below --in 0 60 100000 100000 || return
  xdotool type --delay 80 '  https://example.com/harbour '
  settle
  # "Add link" is the first "link" below the field ("Link URL" labels it from above).
  local field
  field=$(find_text "$layout-link" URL --in 0 60 100000 100000 | cut -d' ' -f2)
  shot_showing "$layout-add" Remove
  click_text "$layout-add" link --in 0 "$((field + 40))" 100000 100000 || return
  press Escape
  keep_project "$data" "$layout-linked"

  # The toolbar's Undo takes the link out again at the next save.
  click_at "${at[undo]}"
  keep_project "$data" "$layout-undone"

  # The palette, opened by its shortcut, runs the first command that "quo" lists.
  # Named apart from the project file kept as $layout-undone.json.
  shot "$layout-after-undo"
  click_text "$layout-after-undo" Keepers || return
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
  click_item controls-start Import || return
  shot_showing controls-open Fog Lighthouse
  local width
  read -r width _ < <(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')

  # The gear stands left of the three window buttons, over the strip's right end.
  click_item controls-open settings --icon --in 0 0 "$width" 34
  shot_showing controls-settings Appearance "Open projects"
  press Escape
  shot_showing controls-settings-closed Fog

  # The second document opened from the binder, then the first one's tab in the strip.
  click_text controls-settings-closed Lighthouse --in 0 40 100000 100000 || return
  shot_showing controls-second Lamps
  local tab
  tab=$(find_text controls-second Harbour --in 228 0 "$width" 34)
  [ -n "$tab" ] || { problem "controls-second: no Harbour tab in the top strip"; return 1; }
  click_at "$tab"
  shot_showing controls-first-again Fog

  # The caret into the second paragraph, then "Quote" from the rail's Commands list and a word
  # typed at the paragraph's end.
  click_text controls-first-again Keepers --in 0 60 100000 100000 || return
  # The rail's Commands button, its "⌘".
  click_item controls-first-again "⌘" --text --in $((width - 44)) 34 "$width" 100000 || return
  shot_showing controls-commands Quote "Close commands"
  # Clicked as a hand clicks: the button held over a few frames while the pointer wavers a point.
  local quote
  quote=$(find_text controls-commands Quote --in 0 40 "$width" 100000)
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
