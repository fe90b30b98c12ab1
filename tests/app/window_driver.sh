# Shared by the window scripts that drive the real executable under a virtual display: sourced,
# never run. The sourcing script sets APP, ROOT and OUT; `start` sets $run, $app and $wid.
export ASAN_OPTIONS=detect_leaks=0
# One reading thread for the one OCR of a check: the machine is shared, and many threads only slow
# tesseract down there.
export OMP_THREAD_LIMIT=1
problem() { echo "$1" >>"$OUT/problems"; }
FRAME_LOG_PY="$(dirname "${BASH_SOURCE[0]}")/frame_log.py"
# What the program started as $run drew, frame by frame (ui/frame_log.hpp).
frame_log() { echo "$OUT/$run.frames"; }
# The log's size in bytes: a mark that the waits read on from.
log_size() { stat -c %s "$(frame_log)" 2>/dev/null || echo 0; }
frames() { grep -v '"kept_frame_mismatch":' "$(frame_log)" 2>/dev/null | grep -vc '"rest":true'; }

# The faces the interface draws in. Any other face in a log, the GUI library's own pixel font
# among them (it has no dashes, curly quotes or arrows), is a text a writer would see broken.
INTERFACE_FACES='^(ui|ui-bold|ui-heavy|serif|serif-bold|serif-italic|serif-bold-italic|symbols|cjk|builtin-mono)'$'\t'
# Checks every run's frame log of the script for texts in other faces.
interface_faces_only() {
  local log others
  for log in "$OUT"/*.frames; do
    [ -s "$log" ] || continue
    others=$(/usr/bin/python3 "$FRAME_LOG_PY" faces "$log" | grep -vE "$INTERFACE_FACES")
    [ -z "$others" ] || problem "$(basename "$log" .frames): texts drawn in other faces: $(tr '\n' ';' <<<"$others")"
  done
}
# A script that sets MIREFOLD_CHECK_KEPT_FRAME=1 has every frame its runs keep compared with the
# same frame drawn whole: a frame drawn only where it changed must look the same.
kept_frames_match() {
  local log differing
  for log in "$OUT"/*.frames; do
    [ -s "$log" ] || continue
    differing=$(/usr/bin/python3 "$FRAME_LOG_PY" mismatches "$log")
    [ -z "$differing" ] || problem "$(basename "$log" .frames): kept frames differ from frames drawn whole: $(tr '\n' ';' <<<"$differing")"
  done
}
# The checks of every run's frame log when the script ends; a script with an exit trap of its own
# calls it from there.
frame_log_checks() {
  interface_faces_only
  kept_frames_match
}
trap frame_log_checks EXIT

# Every input sent to the window marks the log, so the waits know which frames came after it, and
# is followed by a marker key (Pause) that the window counts in its next rest line instead of
# taking it as input. xdotool waits for the display to have handled its input before it exits, so
# the marker reaches the window after all of that input: a rest line that counts it comes after
# the window has reacted to every input sent before it, however late each event arrived.
mark=0
marks=0
xdotool() {
  local status=0
  case "${1:-}" in
    mousemove | mousemove_relative | click | mousedown | mouseup | key | keydown | keyup | type | windowsize | windowactivate | windowfocus)
      if [ -n "${run:-}" ]; then
        mark=$(log_size)
        command xdotool "$@" || status=$?
        command xdotool key Pause
        marks=$((marks + 1))
        return "$status"
      fi ;;
  esac
  command xdotool "$@"
}

# Waits until the window has taken every input sent so far and gone to rest: it has finished
# reacting. A minute without that is a problem.
settle() {
  /usr/bin/python3 "$FRAME_LOG_PY" settle "$(frame_log)" "$mark" "$marks" ||
    problem "$run: no rest after the input (${FUNCNAME[1]:-script})"
}

# Moves the pointer to X Y (window points) with the primary button held down (a drag) or up, and
# waits for a frame that saw it there so: while a drag lasts the window draws without rest.
drag_to() {
  local x=$1 y=$2 state=$3
  xdotool mousemove --window "$wid" "$x" "$y"
  /usr/bin/python3 "$FRAME_LOG_PY" seen "$(frame_log)" "$mark" "$x" "$y" "$state" ||
    problem "$run: no frame saw the pointer at $x $y with the button $state"
}

# Turns the mouse wheel COUNT times with the pointer at X Y (window points), down for button 5, up
# for 4, each notch drawn before the next.
wheel_at() {
  xdotool mousemove --window "$wid" "$1" "$2"
  for _ in $(seq "$4"); do
    xdotool click "$3"
    settle
  done
}

# Presses the primary button at X Y, or releases it there, and waits for a frame that saw it.
press_at() {
  local x=$1 y=$2 state=$3
  xdotool mousemove --window "$wid" "$x" "$y"
  if [ "$state" = down ]; then xdotool mousedown 1; else xdotool mouseup 1; fi
  /usr/bin/python3 "$FRAME_LOG_PY" seen "$(frame_log)" "$mark" "$x" "$y" "$state" ||
    problem "$run: no frame saw the button $state at $x $y"
}

# As settle, and waits further until no repaint is asked for at all: a save or a timer the input
# set off has run.
quiet() {
  /usr/bin/python3 "$FRAME_LOG_PY" quiet "$(frame_log)" "$mark" "$marks" ||
    problem "$run: never quiet after the input (${FUNCNAME[1]:-script})"
}

# Waits until a drawn frame has an active item, such as a text field that takes the keys: a field
# given the focus shows it on the window's next frame, which a one-point move of the pointer draws
# when the window has gone to rest before it.
await_field() {
  for _ in 1 2 3; do
    /usr/bin/python3 "$FRAME_LOG_PY" active "$(frame_log)" && return 0
    nudge
  done
  problem "$run: no field took the focus (${FUNCNAME[1]:-script})"
}

# A window at rest waits for input: records a problem, headed LABEL, when it draws any frame in
# five seconds without input.
rests_for_5s() {
  local from
  from=$(frames)
  sleep 5
  [ "$(frames)" = "$from" ] || problem "$1: $(($(frames) - from)) frames drawn in 5 idle seconds"
}

# Where the frame of the screenshot NAME drew TEXT, in window points: the centre, or with --rect
# the rectangle X0 Y0 X1 Y1, of the first drawn text or word TEXT (any case, a closing ellipsis
# aside) in reading order. False when the frame drew none. Options:
#   --in X0 Y0 X1 Y1  its centre in that box      --nth N    the Nth such (-1: the last)
#   --near Y          the nearest to the height Y --leftmost the leftmost
#   --word            a word only                 --text     a whole text only
#   --any             any whole text (no TEXT)    --last     a text's last word (its end)
#   --case            in that case only           --prefix   any that starts with TEXT
#   --icon            the icon of that name, for a control that shows no text
find_text() {
  local name=$1
  shift
  /usr/bin/python3 "$FRAME_LOG_PY" find "$OUT/$name.json" "$@"
}

# As find_text, for the interactive item whose rectangle holds that text or word (the smallest, a
# button inside its card rather than the card); with --below, the nearest item under it that
# spans its middle: the field under its label.
find_item() {
  local name=$1
  shift
  /usr/bin/python3 "$FRAME_LOG_PY" item "$OUT/$name.json" "$@"
}

# Clicks the point X Y (window points; one word "X Y" too), for a point that nothing drawn names,
# with the button CLICK_BUTTON (1 unless set; 3 opens a context menu), and waits for the window to
# rest after it, unless NO_SETTLE is set (a window that draws without rest, such as one with a
# moving progress bar).
click_at() {
  # shellcheck disable=SC2086,SC2048
  xdotool mousemove --window "$wid" $* click "${CLICK_BUTTON:-1}"
  [ -n "${NO_SETTLE:-}" ] || settle
}

# Clicks the centre of the drawn text or word TEXT in the screenshot NAME (the options of find_text).
click_text() {
  local at
  at=$(find_text "$@") || { problem "$1: no $2 to click"; return 1; }
  click_at "$at"
}

# Clicks the centre of the interactive item that holds the drawn text TEXT in the screenshot NAME
# (the options of find_item).
click_item() {
  local at
  at=$(find_item "$@") || { problem "$1: no item of $2 to click"; return 1; }
  click_at "$at"
}

# A small move of the pointer: the frame it draws shows what the frame before placed, such as a
# hover text.
nudge() {
  xdotool mousemove_relative 1 0
  settle
}

# Holds KEY (or a chord such as ctrl+shift+f) down until a drawn frame shows it down, then lets it
# go and waits for a frame that shows it up: a press and release that reach the window between two
# frames are not seen by the GUI library.
key_down_for_a_frame() {
  local key=$1
  xdotool keydown "$key"
  /usr/bin/python3 "$FRAME_LOG_PY" key "$(frame_log)" "$mark" "$key" down || problem "$run: no frame showed $key down"
  xdotool keyup "$key"
  /usr/bin/python3 "$FRAME_LOG_PY" key "$(frame_log)" "$mark" "$key" up || problem "$run: no frame showed $key up"
}

hold() {
  key_down_for_a_frame "$1"
  settle
}

# Waits until the program started as $app has drawn its first frames and gone to rest, then finds
# its window and rests the pointer inside it.
# Turns the display's key repeat off: a key held until a frame shows it down would otherwise
# repeat when that frame comes late, as it does on a loaded machine (a paste held that way pasted
# nine times). The server restores it when its last client goes, so this runs once the program
# is connected.
no_key_repeat() {
  /usr/bin/python3 -c 'import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    raise SystemExit(1)
x.XAutoRepeatOff(display)
x.XCloseDisplay(display)' || problem "$run: the key repeat could not be turned off"
}

await_window() {
  /usr/bin/python3 "$FRAME_LOG_PY" rest "$(frame_log)" 90 || problem "$run: never came to rest"
  # A program that ends after its first frame never maps a window: that fails the check, not hangs it.
  wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -1)
  [ -n "$wid" ] || problem "$run: no window"
  no_key_repeat
  # A window that opened under the pointer may not know where it is: a move away and back tells it.
  xdotool mousemove --window "$wid" 601 501
  xdotool mousemove --window "$wid" 600 500
  settle
}

# Starts APP (else $APP) as the run RUN with the environment given after it, logging its frames
# and its standard error in $OUT: the one place the program is started.
launch() {
  run=$1
  shift
  rm -f "$(frame_log)"
  mark=0
  marks=0
  env MIREFOLD_DEBUG=1 MIREFOLD_FRAME_LOG="$(frame_log)" "$@" "${PROGRAM:-$APP}" 2>"$OUT/$run.err" & app=$!
}

# Starts the program in the default window on a data folder with the given settings file text; the
# file dialog answers DIALOG_ANSWER when it is set, else the backup the script wrote.
start() {
  local data=$2 settings=$3
  rm -f "$data/window.ron"
  mkdir -p "$data"
  printf '%s' "$settings" >"$data/app-settings.json"
  launch "$1" MIREFOLD_DATA_DIR="$data" MIREFOLD_FILE_DIALOG_ANSWER="${DIALOG_ANSWER:-$ROOT/backup.json}"
  await_window
}

# Waits for the program started as $app to end, at most SECONDS: the process's end is the state
# waited for. False when it still runs.
await_exit() {
  for _ in $(seq $(($1 * 10))); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
  ! kill -0 "$app" 2>/dev/null
}

# Ends the program started as $app with the signal a desktop sends at log-out, and waits for it
# (at most ten seconds, then it is killed and the run has a problem).
stop_app() {
  kill -TERM "$app"
  await_exit 10 || { problem "$run: still running"; kill -KILL "$app"; }
  wait "$app" 2>/dev/null
}

# Makes DATA a library holding the project file FIXTURE as its one, active project ID.
library_with_project() {
  local data=$1 id=$2 fixture=$3
  mkdir -p "$data/library/projects"
  { printf '{"id":"%s","revision":1,"project":' "$id"; cat "$fixture"; printf '}'; } >"$data/library/projects/$id.json"
  printf '{\n  "active": "%s",\n  "progress": {}\n}' "$id" >"$data/library/settings.json"
}

# Puts TEXT on the display's clipboard, held by a small desktop program as any program that
# copied it holds it, until release_clipboard: the window takes it with Ctrl+V. Waits until the
# program owns the clipboard.
clipboard_holder=""
hold_clipboard() {
  local held=$OUT/clipboard.held answer="" fd
  rm -f "$held"
  mkfifo "$held"
  # Open for reading and writing, so that opening never waits for a writer that may not come.
  exec {fd}<>"$held"
  /usr/bin/python3 -c 'import sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(sys.argv[1], -1)
with open(sys.argv[2], "w") as told:
    told.write("held\n")
Gtk.main()' "$1" "$held" 2>>"$OUT/clipboard.err" & clipboard_holder=$!
  # The program says so through the pipe once it owns the clipboard; the read waits for that.
  read -r -t 30 -u "$fd" answer
  exec {fd}<&-
  rm -f "$held"
  [ "$answer" = held ] || problem "${run:-script}: the clipboard was never taken"
}
release_clipboard() {
  [ -n "$clipboard_holder" ] && kill "$clipboard_holder" 2>/dev/null
  wait "$clipboard_holder" 2>/dev/null
  clipboard_holder=""
}

# Types TEXT into the focused field and asks with Enter.
ask() {
  xdotool type --delay 20 "$1"
  settle
  hold Return
}

# Waits until the window is at rest (its last frame is on screen), then takes the screenshot NAME.png
# and writes what that frame drew: NAME.json (the frame's log line, which the finders read) and
# NAME.txt (its words, line by line). A frame drawn while the screenshot was taken means another
# try. With NO_SETTLE set the window is taken as it is, for one that does not rest (a moving
# progress bar).
shot() {
  local name=$1 before
  if [ -n "${NO_SETTLE:-}" ]; then
    command xwd -id "$wid" -silent | convert xwd:- "$OUT/$name.png"
    /usr/bin/python3 "$FRAME_LOG_PY" write "$(frame_log)" "$OUT/$name"
    return
  fi
  for _ in 1 2 3 4 5; do
    /usr/bin/python3 "$FRAME_LOG_PY" rest "$(frame_log)" || problem "$run: not at rest for $name"
    before=$(log_size)
    command xwd -id "$wid" -silent | convert xwd:- "$OUT/$name.png"
    [ "$(log_size)" = "$before" ] && break
  done
  /usr/bin/python3 "$FRAME_LOG_PY" write "$(frame_log)" "$OUT/$name"
}

# True when the words the screenshot NAME shows hold every TEXT (any case).
shows_all() {
  local name=$1 text
  shift
  for text in "$@"; do
    grep -q -i -F -- "$text" "$OUT/$name.txt" || return 1
  done
}

# A screenshot that must show every TEXT (any case): waits until the window rests on a frame that
# draws them all (a minute at most), then takes it.
shot_showing() {
  local name=$1
  shift
  /usr/bin/python3 "$FRAME_LOG_PY" showing "$(frame_log)" 60 "$@" || problem "$name: the window never rested showing $*"
  shot "$name"
}

# What a person sees: tesseract reads the screenshot NAME (at twice the size; a dark one inverted
# first) into NAME-read.txt, and a problem is recorded when fewer than half of the distinct words
# of four letters or more that the frame drew are among its words. One per window check.
person_reads() {
  local name=$1 negate=()
  [ "${dark:-0}" = 1 ] && negate=(-negate)
  convert "$OUT/$name.png" -resize 200% -colorspace Gray "${negate[@]}" "$OUT/$name-large.png"
  tesseract "$OUT/$name-large.png" "$OUT/$name-read" >/dev/null 2>&1 || problem "could not read $name"
  /usr/bin/python3 "$FRAME_LOG_PY" compare "$OUT/$name.txt" "$OUT/$name-read.txt" >"$OUT/$name-read.count" ||
    problem "$name: a person reads little of what was drawn ($(cat "$OUT/$name-read.count"))"
}

# Notes in $OUT/missing-glyphs.txt, for every text of the screenshot NAME holding TITLE, how many of
# its characters were drawn as the missing glyph: NAME, TITLE and the most of any such text, or
# "absent" when none held it. A box after the title keeps to the texts inside it.
drawn_whole() {
  local name=$1 title=$2
  shift 2
  printf '%s\t%s\t%s\n' "$name" "$title" "$(/usr/bin/python3 "$FRAME_LOG_PY" missing "$OUT/$name.json" "$title" "$@")" >>"$OUT/missing-glyphs.txt"
}

# Replaces the text of the focused field with TITLE through the clipboard (a character outside the
# keymap would be typed through a key the tool remaps, which a busy window may not have learnt of
# in time) and confirms it with Return.
paste_title() {
  await_field
  xdotool key ctrl+a
  hold_clipboard "$1"
  hold ctrl+v
  release_clipboard
  hold Return
}
