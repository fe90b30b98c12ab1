# Shared by the window scripts that drive the real executable under a virtual display: sourced,
# never run. The sourcing script sets APP, ROOT and OUT; `start` sets $run, $app and $wid.
export ASAN_OPTIONS=detect_leaks=0
# One reading thread: the machine is shared, and many threads only slow tesseract down there.
export OMP_THREAD_LIMIT=1
problem() { echo "$1" >>"$OUT/problems"; }
frames() {
  local n
  n=$(grep -c "ui took" "$OUT/$run.err" 2>/dev/null)
  echo "${n:-0}"
}

# Waits until the window has drawn no frame for half a second (at most six seconds).
settle() {
  local last now
  last=$(frames)
  for _ in $(seq 12); do
    sleep 0.5
    now=$(frames)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}

# A window at rest waits for input: records a problem, headed LABEL, when it draws any frame in
# five seconds without input.
rests_for_5s() {
  local from
  from=$(frames)
  sleep 5
  [ "$(frames)" = "$from" ] || problem "$1: $(($(frames) - from)) frames drawn in 5 idle seconds"
}

# Clicks (a script may define its own finder instead) the centre of the first word WORD (any case) read in the screenshot NAME, below MIN_Y.
click_word() {
  local name=$1 word=$2 min_y=${3:-0} at
  at=$(awk -F'\t' -v w="$word" -v lo="$min_y" '
    NR > 1 && tolower($12) == tolower(w) { x = ($7 + $9 / 2) / 2; y = ($8 + $10 / 2) / 2
      if (y >= lo) { print int(x) " " int(y); exit } }' "$OUT/$name.tsv")
  if [ -z "$at" ]; then
    problem "$name: no word $word to click"
    return 1
  fi
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $at click 1
  settle
}

# A small move of the pointer: the frame it draws shows what the frame before placed, such as a
# hover text.
nudge() {
  xdotool mousemove_relative 1 0
  settle
}

# Holds KEY (or a chord such as ctrl+shift+f) down until the window has drawn a frame since the
# press, for 0.3 s at least and 5 s at most: a press and release that reach the window between two
# frames are not seen by the GUI library, and on a loaded machine a frame can take longer than any
# fixed pause.
key_down_for_a_frame() {
  local before
  before=$(frames)
  xdotool keydown "$1"
  sleep 0.3
  for _ in $(seq 47); do
    [ "$(frames)" -gt "$before" ] && break
    sleep 0.1
  done
  xdotool keyup "$1"
}

hold() {
  key_down_for_a_frame "$1"
  settle
}

# Waits until the first frame of the program started as $app writing to $OUT/$run.err is on
# screen (on a loaded machine that can be many seconds after it was drawn), then finds its window
# and rests the pointer inside it.
await_window() {
  for _ in $(seq 900); do grep -q "^first frame shown at" "$OUT/$run.err" 2>/dev/null && break; sleep 0.1; done
  wid=$(xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -1)
  [ -n "$wid" ] || problem "$run: no window"
  xdotool mousemove --window "$wid" 600 500
  settle
}

# Starts the program in the default window on a data folder with the given settings file text; the
# file dialog answers DIALOG_ANSWER when it is set, else the backup the script wrote.
start() {
  run=$1
  local data=$2 settings=$3
  rm -f "$data/window.ron"
  mkdir -p "$data"
  printf '%s' "$settings" >"$data/app-settings.json"
  MIREFOLD_DATA_DIR="$data" MIREFOLD_DEBUG=1 MIREFOLD_FILE_DIALOG_ANSWER="${DIALOG_ANSWER:-$ROOT/backup.json}" "$APP" 2>"$OUT/$run.err" & app=$!
  await_window
}

# Ends the program started as $app with the signal a desktop sends at log-out, and waits for it
# (at most ten seconds, then it is killed and the run has a problem).
stop_app() {
  kill -TERM "$app"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && { problem "$run: still running"; kill -KILL "$app"; }
  wait "$app" 2>/dev/null
}

# Makes DATA a library holding the project file FIXTURE as its one, active project ID.
library_with_project() {
  local data=$1 id=$2 fixture=$3
  mkdir -p "$data/library/projects"
  { printf '{"id":"%s","revision":1,"project":' "$id"; cat "$fixture"; printf '}'; } >"$data/library/projects/$id.json"
  printf '{\n  "active": "%s",\n  "progress": {}\n}' "$id" >"$data/library/settings.json"
}

# Types TEXT into the focused field and asks with Enter.
ask() {
  xdotool type --delay 20 "$1"
  settle
  xdotool key Return
  settle
}

# Finds the notice toast in the window's pixels (width and height as arguments, RGB bytes on
# standard input) by its fill, the text colour, in the run through the window's middle just above
# its bottom edge, 46 points above the window's; prints its rectangle as WxH+X+Y and whether its
# light letters on the dark fill need inverting, or fails when no toast is there.
TOAST_FINDER='
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
data = sys.stdin.buffer.read()
def px(x, y):
    i = (y * w + x) * 3
    return data[i:i + 3]
y, c = h - 49, w // 2
fill = px(c, y)
def same(p):
    return all(abs(p[k] - fill[k]) <= 6 for k in range(3))
x0 = x1 = c
while x0 > 0 and same(px(x0 - 1, y)):
    x0 -= 1
while x1 < w - 1 and same(px(x1 + 1, y)):
    x1 += 1
top = y
while top > 0 and same(px(x0 + 4, top - 1)):
    top -= 1
if not 80 <= x1 - x0 <= 600 or not 20 <= y - top <= 200:
    sys.exit(1)
print(f"{x1 - x0 + 1}x{h - 46 - top}+{x0}+{top}", "negate" if sum(fill) < 3 * 128 else "keep")
'

# The toast stands over the foot of the writing, where tesseract does not read its inverted
# letters among the lines around it: it is read on its own and its words added to NAME.txt.
read_toast() {
  local name=$1 box negate=()
  # shellcheck disable=SC2046
  box=$(convert "$OUT/$name.png" -depth 8 rgb:- | /usr/bin/python3 -c "$TOAST_FINDER" $(identify -format '%w %h' "$OUT/$name.png")) || return 0
  # shellcheck disable=SC2086
  set -- $box
  [ "$2" = negate ] && negate=(-negate)
  convert "$OUT/$name.png" -crop "$1" +repage -resize 300% -colorspace Gray "${negate[@]}" "$OUT/$name-toast.png"
  tesseract "$OUT/$name-toast.png" stdout 2>/dev/null >>"$OUT/$name.txt"
}

# Screenshot of the window and the words tesseract reads off it (at twice the size; dark
# screenshots are inverted first), as NAME.png, NAME.txt and NAME.tsv; a notice toast's words are
# added to NAME.txt.
shot() {
  local name=$1 negate=()
  [ "${dark:-0}" = 1 ] && negate=(-negate)
  xwd -id "$wid" -silent | convert xwd:- "$OUT/$name.png"
  convert "$OUT/$name.png" -resize 200% -colorspace Gray "${negate[@]}" "$OUT/$name-large.png"
  tesseract "$OUT/$name-large.png" "$OUT/$name" txt tsv >/dev/null 2>&1 || problem "could not read $name"
  read_toast "$name"
}

# True when what was read off the screenshot NAME holds every TEXT (any case).
shows_all() {
  local name=$1 text
  shift
  for text in "$@"; do
    grep -q -i -F -- "$text" "$OUT/$name.txt" || return 1
  done
}

# The page reading can pass over a block it takes for a picture (a small heading above a segmented
# control, say), and passes over it again in every screenshot of the same pixels; read as one
# uniform block of text, the same screenshot gives those words, which are added to NAME.txt and
# NAME.tsv.
read_as_block() {
  local name=$1
  tesseract "$OUT/$name-large.png" "$OUT/$name-block" --psm 6 txt tsv >/dev/null 2>&1 || return 0
  cat "$OUT/$name-block.txt" >>"$OUT/$name.txt"
  tail -n +2 "$OUT/$name-block.tsv" >>"$OUT/$name.tsv"
}

# A screenshot that must show every TEXT (any case): on a loaded machine the window can still be
# drawing the frame when the first one is taken, so a screenshot still missing a text after both
# readings is taken again, up to three more times.
shot_showing() {
  local name=$1
  shift
  shot "$name"
  for _ in 1 2 3; do
    shows_all "$name" "$@" && return 0
    read_as_block "$name"
    shows_all "$name" "$@" && return 0
    sleep 1
    settle
    shot "$name"
  done
  shows_all "$name" "$@" || read_as_block "$name"
}
