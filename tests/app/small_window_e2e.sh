#!/usr/bin/env bash
# Opens a project with a long name in the real executable under a virtual display, in each layout,
# and sizes the window to its least size (760 x 520) and to 1024 x 700. At each size the frame on
# screen must have every control of the window's chrome whole and on its own: no two interactive
# items of the bars, the tab strip and the pane's header band lie on each other, and no text there
# runs onto a control it is not the label of. The pairs found go to $OUT/problems. Run inside
# xvfb-run.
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
# 44-point columns along both sides (the rails and the slim sidebar).
controls_apart() {
  local name=$1 width=$2 height=$3 found
  found=$(/usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" 0 0 "$width" 181
    /usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" 0 "$((height - 26))" "$width" "$height"
    /usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" "$((width - 44))" 181 "$width" "$((height - 26))"
    /usr/bin/python3 "$FRAME_LOG_PY" overlaps "$OUT/$name.json" 0 181 44 "$((height - 26))")
  [ -z "$found" ] || problem "$name: $(tr '\n' ';' <<<"$found")"
}

check_layout() {
  local layout=$1
  start "small-$layout" "$ROOT/$layout" "{\"theme\": \"light\", \"uiLayout\": \"$layout\", \"researchHelper\": true}"
  shot "$layout-start"
  click_word "$layout-start" Import || return
  shot_showing "$layout-open" Fog Keepers
  local size
  for size in "760 520" "1024 700"; do
    set -- $size
    xdotool windowsize "$wid" "$1" "$2"
    settle
    /usr/bin/python3 "$FRAME_LOG_PY" sized "$(frame_log)" "$1" "$2" || problem "$run: the window never drew at $1 x $2"
    shot "$layout-$1x$2"
    controls_apart "$layout-$1x$2" "$1" "$2"
  done
  stop_app
}

check_layout classical
check_layout mirefold
