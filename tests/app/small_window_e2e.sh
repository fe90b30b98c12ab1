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

# The planning space at the small sizes: the project gets fourteen boards, the first holding
# "Harbour", a card of the least size near the canvas's top-left corner, joined to two cards that
# lie far out of view.
add_small_window_boards() {
  /usr/bin/python3 - "$1" <<'PY'
import json, sys
path = sys.argv[1]
project = json.load(open(path))
stamp = "2026-01-02T03:04:05.678Z"
def card(id, title, x, y):
    return {"id": id, "type": "note", "title": title, "content": "", "x": x, "y": y, "w": 160, "h": 100, "tags": []}
boards = [{"id": "sb%02d" % n, "title": "Plan %02d" % n, "created": stamp, "modified": stamp, "nodes": [], "edges": []}
          for n in range(1, 15)]
boards[0]["nodes"] = [card("sc1", "Harbour", -20, 0), card("sc2", "Lighthouse", 3000, 0), card("sc3", "Ferry", 0, 3000)]
boards[0]["edges"] = [{"id": "se1", "from": "sc1", "to": "sc2", "label": "rival"}, {"id": "se2", "from": "sc1", "to": "sc3", "label": ""}]
project["whiteboards"] = boards
project["wbFolderTree"]["children"] = [{"id": "sr%02d" % n, "type": "board", "wbId": b["id"]} for n, b in enumerate(boards, 1)]
json.dump(project, open(path, "w"))
PY
}
add_small_window_boards "$ROOT/long-name.json" &&
  "$DEV" backup-write "$ROOT/long-name.json" "$ROOT/backup.json" >/dev/null || problem "backup-write of the boards failed"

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

# The rectangle "X0 Y0 X1 Y1" of the leftmost drawn text or word TEXT in the screenshot NAME.
text_rect() { local name=$1; shift; find_text "$name" "$@" --leftmost --rect; }

# Turns the wheel at X Y, a notch at a time (down, or up with WHEEL_BUTTON=4), until the screenshot
# NAME shows TEXT whole between the heights TOP and BOTTOM; each notch is drawn before the next
# screenshot is read.
wheel_until_shown() {
  local name=$1 text=$2 x=$3 y=$4 top=$5 bottom=$6 r y0 y1
  for _ in $(seq 0 24); do
    shot "$name"
    if r=$(text_rect "$name" "$text" --case --in 0 "$top" 100000 100000); then
      read -r _ y0 _ y1 <<<"$r"
      ((y0 >= top && y1 <= bottom)) && return 0
    fi
    wheel_at "$x" "$y" "${WHEEL_BUTTON:-5}" 1
  done
  problem "$name: $text never came above $bottom under the wheel"
  return 1
}

# The problems of the popover in the screenshot NAME, read against BEFORE, the same window before
# it opened: its controls and texts are what the frame added; two of its controls, or one of its
# texts and one of its controls, must not lie on each other.
popover_apart() {
  local before=$1 name=$2 found
  found=$(/usr/bin/python3 - "$OUT/$before.json" "$OUT/$name.json" <<'PY'
import json, sys
before, after = (json.load(open(p)) for p in sys.argv[1:3])
def same(a, b):
    return max(abs(x - y) for x, y in zip(a, b)) <= 0.5
def new(kind, key):
    old = before.get(kind, [])
    return [e for e in after.get(kind, []) if not any(key(e) == key(o) and same(e["rect"], o["rect"]) for o in old)]
items = [i for i in new("items", lambda e: e["id"]) if i["rect"][3] - i["rect"][1] > 1]
texts = [t for t in new("texts", lambda e: e["text"]) if t.get("words")]
def cross(a, b):
    return min(a[2], b[2]) - max(a[0], b[0]) > 0.5 and min(a[3], b[3]) - max(a[1], b[1]) > 0.5
def inside(a, b):
    return a[0] >= b[0] - 0.5 and a[1] >= b[1] - 0.5 and a[2] <= b[2] + 0.5 and a[3] <= b[3] + 0.5
for n, a in enumerate(items):
    for b in items[n + 1:]:
        if cross(a["rect"], b["rect"]) and not inside(a["rect"], b["rect"]) and not inside(b["rect"], a["rect"]):
            print("items", a["rect"], b["rect"])
for t in texts:
    for i in items:
        if cross(t["rect"], i["rect"]) and not inside(t["rect"], i["rect"]):
            print("text", repr(t["text"]), t["rect"], "on item", i["rect"])
PY
)
  [ -z "$found" ] || problem "$name: $(tr '\n' ';' <<<"$found")"
}

# The window's pointer must land where it is sent: a point moved to is the one the next frame saw.
pointer_maps() {
  local name=$1 x=$(($2 / 2)) y=$(($3 - 60)) seen
  xdotool mousemove --window "$wid" "$x" "$y"
  settle
  seen=$(/usr/bin/python3 "$FRAME_LOG_PY" pointer "$(frame_log)")
  [ "$seen" = "$x $y" ] || { problem "$name: the pointer sent to $x $y was seen at ${seen:-none}"; return 1; }
}

# The width of the card "Harbour" as saved, once the window has written what it was told.
harbour_width() {
  quiet
  /usr/bin/python3 - "$1" <<'PY'
import glob, json, sys
for path in glob.glob(sys.argv[1] + "/library/projects/*.json"):
    for board in json.load(open(path))["project"]["whiteboards"]:
        for card in board["nodes"]:
            if card["title"] == "Harbour":
                print(int(card["w"]) if card["w"] == int(card["w"]) else card["w"])
PY
}

# The planning space at 760 x 520 and 1024 x 700 in the layout's running window: the card popover
# of "Harbour" with its two connections and its position fields open scrolls under the wheel until
# its last controls show, and its Width field takes a typed width that reaches the disk; no text of
# the popover lies on its controls. The library's last row of fourteen comes into view under the
# wheel and opens its board.
check_boards_small() {
  local layout=$1 size w h r x0 y0 x1 y1 px py width=160 fx fy lx ly
  for size in "760 520" "1024 700"; do
    set -- $size
    w=$1 h=$2
    local tag="$layout-boards-${w}x$h"
    xdotool windowsize "$wid" "$w" "$h"
    settle
    /usr/bin/python3 "$FRAME_LOG_PY" sized "$(frame_log)" "$w" "$h" || problem "$run: the window never drew at $w x $h"
    pointer_maps "$tag-space" "$w" "$h"
    shot "$tag-space"
    if ! find_text "$tag-space" "Plan 01" --case >/dev/null; then
      if [ "$layout" = classical ]; then
        click_text "$tag-space" Boards --case --in 0 0 100000 48 || return
      elif ((w < 900)); then
        click_item "$tag-space" boards --icon --in 0 0 44 "$h" || return
      else
        click_text "$tag-space" Boards --case --in 0 0 420 300 || return
      fi
    fi
    # The pointer leaves the space switch, whose hover text would lie over the card.
    pointer_maps "$tag-board" "$w" "$h" || return
    shot_showing "$tag-board" Harbour
    # The import's notice would lie over the popover's last fields: it is dismissed.
    if r=$(text_rect "$tag-board" "Imported as a separate project." --case); then
      read -r x0 y0 x1 y1 <<<"$r"
      click_item "$tag-board" close --icon --in "$x1" "$((y0 - 8))" 100000 "$((y1 + 8))" || return
      shot "$tag-board"
    fi
    # "Harbour" is selected first, so that the frame before the popover already draws its fields.
    r=$(text_rect "$tag-board" Harbour --case --text) || { problem "$tag-board: no Harbour card"; return; }
    read -r x0 y0 x1 y1 <<<"$r"
    click_at "$x0 $y0"
    shot "$tag-selected"
    # Its title starts 15 in and 47 down; a right-click 6 points inside its bottom-right corner (the
    # card as wide as the disk says) opens the popover there, clear of the card's own fields.
    px=$((x0 - 15 + ${width%.*} - 6)) py=$((y0 - 47 + 100 - 6))
    CLICK_BUTTON=3 click_at "$px $py"
    shot_showing "$tag-popover" "Card type"
    wheel_until_shown "$tag-popover" "Position" "$((px + 100))" "$((py + 40))" 0 "$h" || return
    # The section stays open for the card once opened.
    find_text "$tag-popover" Width --case --text >/dev/null || click_text "$tag-popover" Position --case --word || return
    wheel_until_shown "$tag-popover-end" "Delete card" "$((px + 100))" "$((py + 40))" 0 "$h" || return
    wheel_until_shown "$tag-popover-end" Height "$((px + 100))" "$((py + 40))" 0 "$h" || return
    # One notch more takes the popover to its end, the buttons whole above its bottom margin.
    wheel_at "$((px + 100))" "$((py + 40))" 5 1
    shot "$tag-popover-end"
    popover_apart "$tag-selected" "$tag-popover-end"
    # Width follows the pointer's drag, a unit a point: pulled 40 points right, the card is wider.
    r=$(find_item "$tag-popover-end" Width --case --below) || { problem "$tag-popover-end: no Width field"; return; }
    read -r fx fy <<<"$r"
    press_at "$fx" "$fy" down
    for step in 1 2 3 4; do drag_to $((fx + 10 * step)) "$fy" down; done
    press_at $((fx + 40)) "$fy" up
    settle
    r=$(harbour_width "$ROOT/$layout")
    /usr/bin/python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)' "${r:-0}" "$width" ||
      problem "$tag: dragging Width left the card $r wide on disk, not wider than $width"
    width=${r:-$width}
    hold Escape
    shot "$tag-closed"

    # The library: the slim sidebar of the "mirefold" layout opens to the full one first.
    if [ "$layout" = mirefold ] && ((w < 900)); then
      click_item "$tag-closed" chevronRight --icon --in 0 0 44 "$h" || return
      shot_showing "$tag-closed" "Plan 01"
    fi
    r=$(text_rect "$tag-closed" "Plan 01" --case --leftmost) || { problem "$tag-closed: no library rows"; return; }
    read -r x0 y0 x1 y1 <<<"$r"
    lx=$x1 ly=$y1
    wheel_until_shown "$tag-library" "Plan 14" "$lx" "$ly" 0 "$((h - 26))" || return
    click_text "$tag-library" "Plan 14" --case --leftmost || return
    # Plan 14 holds no card: the canvas says so once it shows that board.
    shot_showing "$tag-opened" "An empty board"
    # Back to the first board for the next size.
    WHEEL_BUTTON=4 wheel_until_shown "$tag-back" "Plan 01" "$lx" "$ly" 0 "$((h - 26))" || return
    click_text "$tag-back" "Plan 01" --case --leftmost || return
  done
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
  check_boards_small "$layout"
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
