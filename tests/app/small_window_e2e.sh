#!/usr/bin/env bash
# Opens a project with a long name in the real executable under a virtual display, in each layout,
# and sizes the window to its least size (760 x 520) and to 1024 x 700. At each size the frame on
# screen must have every control of the window's chrome whole and on its own: no two interactive
# items of the bars, the tab strip and the pane's header band lie on each other, and no text there
# runs onto a control it is not the label of; and every control of the block format menu is
# reached and clicked, and changes the first paragraph as it says (in the "mirefold" layout the
# rail's, scrolled into view by the wheel). Then, in the default window, a project and a document
# with 200-character titles: each title is cut with "…" inside its own space, on the projects page
# and in the Outliner. The problems found go to $OUT/problems. Run on a virtual display.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

# The longest name the title bar shows whole.
NAME="The Harbour Keepers and the Long Winter of the Northern Shoal"
/usr/bin/python3 - "$FIXTURE" "$ROOT/long-name.json" "$NAME" <<'PY'
import json, sys
project = json.load(open(sys.argv[1]))
project["projectName"] = sys.argv[3]
json.dump(project, open(sys.argv[2], "w"))
PY
"$DEV" backup-write "$ROOT/long-name.json" "$ROOT/backup.json" >/dev/null || problem "backup-write failed"

# Records a problem for each pair of controls, or control and text, that lie on each other in
# the screenshot NAME: the chrome above the document, the status bar along the bottom and the
# 44-point columns along both sides (the rails and the slim sidebar). The one text let through is
# the project's name in the 48-point title bar: it stays centred on the bar whatever the bar holds,
# so in a narrow window it lies under the switch and Settings, which are painted over it.
controls_apart() {
  local name=$1 width=$2 height=$3 found
  found=$( (/usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" 0 0 "$width" 181
    /usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" 0 "$((height - 26))" "$width" "$height"
    /usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" "$((width - 44))" 181 "$width" "$((height - 26))"
    /usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" 0 181 44 "$((height - 26))") \
    | grep -Ev "^text '${NAME:0:40}[^']*' \[-?[0-9]+ -?([0-9]|[1-3][0-9]) [0-9]+ ([0-9]|[1-4][0-9])\] on item ")
  [ -z "$found" ] || problem "$name: $(tr '\n' ';' <<<"$found")"
}

# The block format menu's controls in the order they are tried, each with what its click makes of
# the first paragraph, selected whole: a block kind, or a mark turned on or off.
BLOCK_MENU=("H₁ h1" "H₂ h2" "¶ p" "B strong" "I em" "U u" "• ≡|ul" "1. ≡|ol" "❞ blockquote")

# The first block of the project file in DATA as its tag and the marks its text carries, one line.
first_block() {
  /usr/bin/python3 - "$(ls "$1"/library/projects/*.json 2>/dev/null | head -1)" <<'PY'
import json, sys
try:
    block = json.load(open(sys.argv[1]))["project"]["tree"]["children"][0]["blocks"][0]
except (OSError, ValueError, KeyError, IndexError):
    raise SystemExit(1)
html = block.get("html", "")
print(block.get("tag", ""), " ".join(m for m in ("strong", "em", "u") if "<%s>" % m in html))
PY
}

# The rectangle of the control showing GLYPH in the screenshot NAME within the box, "X0 Y0 X1 Y1".
control_rect() { find_item "$1" "$2" --text --case --rect --in "${@:3}"; }

# Scrolls the rail's writing area with the wheel over it until the control showing GLYPH stands
# whole inside the area (TOP to BOTTOM) in the screenshot left as $shown, each turn waited on.
# False when it never does.
rail_scroll_to() {
  local glyph=$1 width=$2 top=$3 bottom=$4 rect x0 y0 x1 y1 turn
  for turn in $(seq 0 12); do
    shown="$run-rail-$turn"
    shot "$shown"
    rect=$(control_rect "$shown" "$glyph" $((width - 44)) "$top" "$width" "$bottom") || rect=""
    if [ -n "$rect" ]; then
      read -r x0 y0 x1 y1 <<<"$rect"
      # The frame log cuts an item to what its area shows: a whole button is as high as the rail's.
      ((y1 - y0 >= 25)) && return 0
      ((y0 <= top + 1)) && { wheel_at $((width - 22)) $(((top + bottom) / 2)) 4 1; continue; }
    fi
    wheel_at $((width - 22)) $(((top + bottom) / 2)) 5 1
  done
  return 1
}

# Every control of the block format menu is reached and clicked, and does what it says to the
# first paragraph: in the "mirefold" layout the rail's, scrolled into view by the wheel over the
# rail where the window is too low for the whole column, with no text there on a control; in the
# "classical" layout the pane's header band's. Each effect is read from the project file after
# the save.
block_menu_reachable() {
  local layout=$1 width=$2 height=$3 data=$4 name="$layout-$2x$3" entry glyph effect before after at on want_on
  # The rail's writing area lies between its top reserve and its lower group of seven buttons (the
  # research helper is on), 26 high below a window of 830 points.
  local top=34 bottom=$((height - (7 * 26 + 8)))
  select_first_paragraph "$name" "$width" "$height" || return
  for entry in "${BLOCK_MENU[@]}"; do
    if [[ $entry == *"|"* ]]; then glyph=${entry%|*} effect=${entry#*|}; else glyph=${entry% *} effect=${entry##* }; fi
    [ "$glyph" = B ] && { select_first_paragraph "$name" "$width" "$height" || return; }
    before=$(first_block "$data")
    if [ "$layout" = mirefold ]; then
      rail_scroll_to "$glyph" "$width" "$top" "$bottom" || { problem "$name: the rail never shows $glyph whole"; continue; }
      controls_apart_in "$shown" $((width - 44)) "$top" "$width" "$bottom"
      at=$(find_item "$shown" "$glyph" --text --case --in $((width - 44)) "$top" "$width" "$bottom")
    else
      shown="$name-band-$effect"
      shot "$shown"
      local format
      format=$(find_text "$shown" Format --text --in 0 60 "$width" "$height" | cut -d' ' -f2)
      at=""
      [ -n "$format" ] && at=$(find_item "$shown" "$glyph" --text --case --in 0 $((format - 20)) "$width" $((format + 20)))
    fi
    [ -n "$at" ] || { problem "$name: no $glyph control to click"; continue; }
    click_at "$at"
    quiet
    after=$(first_block "$data")
    case $effect in
      strong | em | u)
        [[ " ${before#* } " == *" $effect "* ]] && want_on=0 || want_on=1
        if [[ " ${after#* } " == *" $effect "* ]]; then on=1; else on=0; fi
        ((on == want_on)) || problem "$name: $glyph left the paragraph as \"$after\" (was \"$before\")" ;;
      *)
        [ "${after%% *}" = "$effect" ] || problem "$name: $glyph made the paragraph \"$after\", not $effect" ;;
    esac
  done
}

# The caret into the first paragraph of the screenshot NAME's document, left of the rail, and the
# paragraph selected whole.
select_first_paragraph() {
  shot "$1-text"
  click_text "$1-text" rolled --in 0 60 $(($2 - 44)) "$3" || return 1
  press_keys Home shift+End
}

# Keys pressed one after the other, each taken before the next.
press_keys() {
  xdotool key --delay 120 "$@"
  settle
}

# As controls_apart, in the box X0 Y0 X1 Y1 of the screenshot NAME.
controls_apart_in() {
  local found
  found=$(/usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$1.json" "$2" "$3" "$4" "$5")
  [ -z "$found" ] || problem "$1: $(tr '\n' ';' <<<"$found")"
}

check_layout() {
  local layout=$1
  start "small-$layout" "$ROOT/$layout" "{\"theme\": \"light\", \"uiLayout\": \"$layout\", \"researchHelper\": true}"
  shot "$layout-start"
  click_item "$layout-start" Import || return
  shot_showing "$layout-open" Fog Keepers
  local size
  for size in "760 520" "1024 700"; do
    set -- $size
    xdotool windowsize "$wid" "$1" "$2"
    settle
    /usr/bin/python3 "$FRAME_LOG_PY" sized "$(frame_log)" "$1" "$2" || problem "$run: the window never drew at $1 x $2"
    shot "$layout-$1x$2"
    controls_apart "$layout-$1x$2" "$1" "$2"
    block_menu_reachable "$layout" "$1" "$2" "$ROOT/$layout"
  done
  stop_app
}

check_layout classical
check_layout mirefold

# The projects page's rows and the Outliner: a 200-character title is cut with "…" within its
# own space, before the row's Open button and before the Outliner's Status column.
LONG=$(/usr/bin/python3 -c 'print(("Harbour keepers of the northern shoal " * 6)[:200])')
/usr/bin/python3 - "$FIXTURE" "$ROOT/long-titles.json" "$LONG" <<'PY'
import json, sys
project = json.load(open(sys.argv[1]))
project["projectName"] = sys.argv[3]
def first_file(node):
    for child in node.get("children", []):
        if child.get("type") == "file":
            return child
        found = first_file(child)
        if found:
            return found
first_file(project["tree"])["title"] = sys.argv[3]
json.dump(project, open(sys.argv[2], "w"))
PY
"$DEV" backup-write "$ROOT/long-titles.json" "$ROOT/long-backup.json" >/dev/null || problem "backup-write of the long titles failed"

# Prints each drawn text that starts as the long title and begins inside the box X0 Y0 X1 Y1, as
# "min_x max_x text".
long_title_in() {
  /usr/bin/python3 - "$OUT/$1.json" "$LONG" "$2" "$3" "$4" "$5" <<'PY'
import json, sys
frame = json.load(open(sys.argv[1]))
head = sys.argv[2][:12].lower()
x0, y0, x1, y1 = (float(v) for v in sys.argv[3:7])
for text in frame.get("texts", []):
    r = text["rect"]
    if text["text"].lower().startswith(head) and x0 <= r[0] <= x1 and y0 <= (r[1] + r[3]) / 2 <= y1:
        print(int(r[0]), int(r[2] + 0.5), text["text"])
PY
}

# The left edge of the first drawn text TEXT in the screenshot NAME, below TOP.
text_left() { find_text "$1" "$2" --case --in 0 "$3" 100000 100000 --rect | cut -d' ' -f1; }

# Each line of long_title_in's answer is cut with "…" (at its end, or in its middle as the
# projects page cuts names) and ends at the right edge given, or before it.
cut_within() {
  local name=$1 right=$2 found=$3 left end text
  [ -n "$found" ] || { problem "$name: the long title is not drawn"; return; }
  while read -r left end text; do
    [[ $text == *…* ]] || problem "$name: the long title is not cut with an ellipsis ($text)"
    ((end <= right)) || problem "$name: the long title runs to $end, past $right"
  done <<<"$found"
}

check_long_titles() {
  DIALOG_ANSWER=$ROOT/long-backup.json start long "$ROOT/long" '{"theme": "light", "uiLayout": "classical"}'
  shot long-start
  click_item long-start Import || return
  shot long-open
  click_item long-open Outliner || return
  shot long-outline
  # The table starts at its heading, right of the binder.
  local status table
  status=$(text_left long-outline Status 48)
  table=$(text_left long-outline "Manuscript outline" 48)
  [ -n "$status" ] && [ -n "$table" ] || { problem "long-outline: no outline table"; stop_app; return; }
  cut_within long-outline "$status" "$(long_title_in long-outline "$table" 100 100000 900)"
  check_outline_beside_tools

  # A second copy of the project, so that the page lists a row with an Open button.
  click_item long-outline Settings || return
  shot long-settings
  click_item long-settings Open --in 0 48 100000 100000 || return
  shot long-projects
  click_item long-projects Import --in 0 48 100000 100000 || return
  shot long-imported
  click_item long-imported Settings || return
  shot long-settings-again
  click_item long-settings-again Open --in 0 48 100000 100000 || return
  shot_showing long-projects-two "2 projects"
  # The rows lie below the page's "On this device" heading; each name ends before its Open button.
  local open top
  open=$(find_item long-projects-two Open --case --rect | cut -d' ' -f1)
  top=$(find_text long-projects-two "On this device" --case --rect | cut -d' ' -f2)
  [ -n "$open" ] && [ -n "$top" ] || { problem "long-projects-two: no row with an Open button"; stop_app; return; }
  cut_within long-projects-two "$open" "$(long_title_in long-projects-two 0 "$top" "$open" 100000)"
  stop_app
}

# In the least window with the Tools panel open, the Outliner (shown in the screenshot long-outline
# at the window's own size) keeps its title column and the details that fit: no column title or
# cell is drawn as a lone "…", and the long title shows its start. The window then goes back to
# its size with the panel closed.
check_outline_beside_tools() {
  local geometry width height panel table lone
  geometry=$(command xdotool getwindowgeometry --shell "$wid")
  width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  click_text long-outline Search --in 0 20 "$((width - 365))" 100000 || return
  xdotool windowsize "$wid" 760 520
  settle
  /usr/bin/python3 "$FRAME_LOG_PY" sized "$(frame_log)" 760 520 || problem "$run: the window never drew at 760 x 520"
  shot long-outline-tools
  panel=$((760 - 365))
  table=$(text_left long-outline-tools "Manuscript outline" 48)
  if [ -z "$table" ]; then
    problem "long-outline-tools: no outline table beside the Tools panel"
  else
    lone=$(/usr/bin/python3 - "$OUT/long-outline-tools.json" "$table" "$panel" <<'PY'
import json, sys
frame = json.load(open(sys.argv[1]))
x0, x1 = float(sys.argv[2]), float(sys.argv[3])
for text in frame.get("texts", []):
    r = text["rect"]
    if text["text"] == "\u2026" and x0 <= r[0] < x1:
        print(int(r[0]), int(r[1]))
PY
)
    [ -z "$lone" ] || problem "long-outline-tools: lone ellipses at $(tr '\n' ';' <<<"$lone")"
    # Beside the binder and the panel the table is too narrow for any detail column: the title
    # column takes the width and shows the title's start.
    cut_within long-outline-tools "$panel" "$(long_title_in long-outline-tools "$table" 100 "$panel" 520)"
  fi
  xdotool windowsize "$wid" "$width" "$height"
  settle
  shot long-outline-closing
  click_text long-outline-closing Search --in 0 20 "$((width - 365))" 100000 || return
  shot long-outline
}

check_long_titles
