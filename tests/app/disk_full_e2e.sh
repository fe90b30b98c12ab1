#!/usr/bin/env bash
# Writes in the real executable under a virtual display while its data folder sits on a small file
# system that is full: types into the open document, waits for the failed autosave's sentence,
# presses the window's own Close button, finds the window still open with its three choices, and
# saves a copy elsewhere (a folder on the ordinary file system), which must read back as a project.
# Needs root to mount the small file system; exits 77 (skipped) when the mount is refused. Run
# on a virtual display; writes its findings into $OUT.
set -u
APP=$1
DEV=$2
ROOT=$3
OUT=$4
FIXTURE=$5
TYPED=$6
source "$(dirname "${BASH_SOURCE[0]}")/window_driver.sh"

DATA=$ROOT/data
COPY=$ROOT/elsewhere/harbour-copy.json
mkdir -p "$DATA" "$ROOT/elsewhere"
if ! mount -t tmpfs -o size=1m tmpfs "$DATA" 2>"$OUT/mount.err"; then
  echo "a small file system could not be mounted for the data folder: $(cat "$OUT/mount.err")" >"$OUT/skipped"
  exit 77
fi
cleanup() {
  if [ -n "${app:-}" ] && kill -0 "$app" 2>/dev/null; then
    kill -KILL "$app"
    wait "$app" 2>/dev/null
  fi
  umount "$DATA" || umount -l "$DATA"
  frame_log_checks
}
trap cleanup EXIT

library_with_project "$DATA" proj-toolbar "$FIXTURE"
DIALOG_ANSWER=$COPY start diskfull "$DATA" '{"theme": "light", "uiLayout": "classical"}'
shot_showing open Fog Keepers
# Every byte left taken: the next write of the library fails for want of space.
dd if=/dev/zero of="$DATA/filler" bs=64k 2>/dev/null
cp "$DATA/library/projects/proj-toolbar.json" "$OUT/before.json"

click_text open Keepers --word || exit 0
xdotool key --delay 120 End
settle
xdotool type --delay 40 " $TYPED"
settle
shot_showing failed "Not saved" "No space left on device"
person_reads failed

width=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
xdotool mousemove --window "$wid" $((width - 23)) 24 click 1
settle
shot_showing asking "Save a copy elsewhere" "Keep writing" "Close without saving" "No space left on device"
kill -0 "$app" 2>/dev/null || problem "asking: the window closed with the words unsaved"
cp "$DATA/library/projects/proj-toolbar.json" "$OUT/after.json"

at=$(find_item asking "Save a copy elsewhere") || { problem "asking: no button to save a copy"; exit 0; }
# shellcheck disable=SC2086
xdotool mousemove --window "$wid" $at click 1
# The copy written, the window goes.
await_exit 10 || problem "saved: the window stayed open after the copy was saved"
wait "$app"
echo $? >"$OUT/diskfull.rc"
app=
[ -f "$COPY" ] && cp "$COPY" "$OUT/copy.json"
"$DEV" import "$COPY" >"$OUT/import.txt" 2>&1
